#pragma once
// Program-wide state of the application shell: the board view, the picture slots loaded at
// start-up, the title screen, the selection strobe, the seat-label font, the dungeon drawing
// tables, the settings store and the end of the process.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/gdi/gdi.h"
#include "platform/checked.h"

// Engine viewport of the board view (picViewPort with its 600 x 600 back buffer).
extern std::int32_t MainViewport;

// Picture slots, in the order they are created at start-up.
extern std::int32_t PicGameBoard;
extern std::int32_t PicBoardBuffer;   // blank work picture the size of PicGameBoard
extern std::int32_t PicGamePieces;
extern std::int32_t PicPieceMask;
extern std::int32_t PicSquareBase;
extern std::int32_t PicSquareBuffer;  // blank work picture the size of PicSquareBase
extern std::int32_t PicSquareMask;
extern std::int32_t PicVictory;
extern std::int32_t PicFlags;
extern std::int32_t PicNewVicWord;
extern std::int32_t PicHistory;
extern std::int32_t PicHintPiece;
extern std::int32_t PicHintMove;
extern std::int32_t PicHintConfirm;
extern std::int32_t PicHintShade;     // 144 x 144, filled with RGB(127, 127, 127)

// The title picture, loaded only while the title screen shows.
extern std::int32_t PicTitleScreen;
extern bool TitleLoaded;

// Colour strobe of the selection squares.
extern std::int32_t StrobeSquares;

// Font of the seat labels: face "Italics", 8 points, bold.
extern StdFont LabelFont;

// Dungeon drawing tables: origin and step by the holding team (1..4), and the place of a
// prisoner inside its block of ten by its position modulo 10.
extern CheckedArray<std::int32_t, 1, 4> DungeonOriginX;
extern CheckedArray<std::int32_t, 1, 4> DungeonOriginY;
extern CheckedArray<std::int32_t, 1, 4> DungeonStepX;
extern CheckedArray<std::int32_t, 1, 4> DungeonStepY;
extern CheckedArray<std::int32_t, 0, 9> DungeonSlotColumn;
extern CheckedArray<std::int32_t, 0, 9> DungeonSlotRow;

// Fills the dungeon drawing tables.
void FillDungeonTables();

// Resets everything above to its value before start-up (tests).
void ResetAppState();

// The command line after the program's own name, as one text (Latin-1).
extern std::string CommandLine;

// The saved game that a command line names, as the path to open ("" for none): the switches
// removed, the rest trimmed and matched without regard to letter case (app/mainloop.cpp).
std::string CommandLineGame(const std::string& commandLine);

// The per-user settings store, section "Settings". Keys match without regard to letter case;
// a key never written reads as "".
std::string GetSetting(const std::string& key);
void SaveSetting(const std::string& key, const std::string& value);
// Keeps the store in this file instead of the user's configuration folder ("" restores it).
void SetSettingsFile(const std::string& path);
// While a batch lives, the settings are read from and written to one open store, and the
// file is written once, when the outermost batch commits (or goes; Commit reports a failed
// write as error 75, the going says nothing).
class SettingsBatch {
 public:
  SettingsBatch();
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;
  void Commit();

 private:
  bool done_ = false;
};

// Ends the process at once (ShutDown's last step). Tests install a hook that returns instead.
void EndProgram();
void SetEndProgramHook(std::function<void()> hook);
