#pragma once
// The saved-game text, stored through the game-file packer.
#include <string>

// Both report success (false after an error was logged); the caller sets GameSaved and
// SaveFileName only on success.
bool SaveGame(const std::string& FileName);
bool LoadGame(const std::string& FileName);
