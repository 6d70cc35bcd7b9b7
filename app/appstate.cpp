/*
 * Holds the shell's global state, builds the tables that place dungeon prisoners on the board
 * view, and ends the process. FillDungeonTables must run before DrawDungeons uses the tables:
 * while they are zero, every prisoner lands at (0, 0). ResetAppState clears the pictures, font and
 * tables, but leaves CommandLine and the end hook as they are.
 */
#include "app/appstate.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

std::int32_t MainViewport = 0;
std::int32_t PicGameBoard = 0, PicBoardBuffer = 0, PicGamePieces = 0, PicPieceMask = 0;
std::int32_t PicSquareBase = 0, PicSquareBuffer = 0, PicSquareMask = 0, PicVictory = 0;
std::int32_t PicFlags = 0, PicNewVicWord = 0, PicHistory = 0, PicHintPiece = 0;
std::int32_t PicHintMove = 0, PicHintConfirm = 0, PicHintShade = 0;
std::int32_t PicTitleScreen = 0;
bool TitleLoaded = false;
std::int32_t StrobeSquares = 0;
StdFont LabelFont;
CheckedArray<std::int32_t, 1, 4> DungeonOriginX;
CheckedArray<std::int32_t, 1, 4> DungeonOriginY;
CheckedArray<std::int32_t, 1, 4> DungeonStepX;
CheckedArray<std::int32_t, 1, 4> DungeonStepY;
CheckedArray<std::int32_t, 0, 9> DungeonSlotColumn;
CheckedArray<std::int32_t, 0, 9> DungeonSlotRow;
std::string CommandLine;

void FillDungeonTables() {
  // White at the bottom right growing left and up, Blue bottom left, Black top left,
  // Red top right: each dungeon a triangle in its own corner of the board view.
  const int originX[] = {497, 23, 73, 548};
  const int originY[] = {548, 497, 22, 73};
  const int stepX[] = {-35, 35, 35, -35};
  const int stepY[] = {-35, -35, 35, 35};
  for (int t = 1; t <= 4; ++t) {
    DungeonOriginX(t) = originX[t - 1];
    DungeonOriginY(t) = originY[t - 1];
    DungeonStepX(t) = stepX[t - 1];
    DungeonStepY(t) = stepY[t - 1];
  }
  // The index is the prisoner's position modulo 10, so slot 0 is the tenth piece, at the tip of a
  // 4-3-2-1 triangle. White's sixth prisoner has column 1, row 1 and lands at (497 - 35, 548 - 35)
  // = (462, 513).
  const int column[] = {0, 0, 1, 2, 3, 0, 1, 2, 0, 1};
  const int row[] = {3, 0, 0, 0, 0, 1, 1, 1, 2, 2};
  for (int s = 0; s <= 9; ++s) {
    DungeonSlotColumn(s) = column[s];
    DungeonSlotRow(s) = row[s];
  }
}

void ResetAppState() {
  MainViewport = 0;
  PicGameBoard = PicBoardBuffer = PicGamePieces = PicPieceMask = 0;
  PicSquareBase = PicSquareBuffer = PicSquareMask = PicVictory = 0;
  PicFlags = PicNewVicWord = PicHistory = PicHintPiece = 0;
  PicHintMove = PicHintConfirm = PicHintShade = 0;
  PicTitleScreen = 0;
  TitleLoaded = false;
  StrobeSquares = 0;
  LabelFont = StdFont();
  DungeonOriginX.Fill(0);
  DungeonOriginY.Fill(0);
  DungeonStepX.Fill(0);
  DungeonStepY.Fill(0);
  DungeonSlotColumn.Fill(0);
  DungeonSlotRow.Fill(0);
}

namespace {
std::function<void()> g_endHook;
}

void SetEndProgramHook(std::function<void()> hook) { g_endHook = std::move(hook); }

void EndProgram() {
  // With a hook installed this call returns, so code after EndProgram can still run.
  if (g_endHook) {
    g_endHook();
    return;
  }
  // No window event and no further pass may run: leave without unwinding into Qt.
  std::fflush(nullptr);
  // _Exit runs no destructors or exit handlers, hence the explicit flush of the open streams
  // before it.
  std::_Exit(0);
}
