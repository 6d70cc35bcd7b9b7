#pragma once
// The saved-game text, stored through the game-file packer.
#include <string>
#include <string_view>

// Both report success (false after an error was logged); the caller sets GameSaved and
// SaveFileName only on success.
bool SaveGame(const std::string& FileName);
bool LoadGame(const std::string& FileName);

// The plain saved-game text of the current game, as SaveGame stores it (raises on failure).
std::string CurrentGameText();
// LoadGame from a saved-game text in memory: the same staged checks, no file.
bool LoadGameText(const std::string& text);

// The game's name, type of game and captured-king rule as the main window's first status
// line shows them: "Name (Allied Neighbors/Kingdom Gained)".
std::string GameDescription();

// Reads a saved-game text as LoadGame does, changing nothing; raises the first fault found.
void CheckSavedGameText(std::string_view text);
