/*
 * Holds the storage behind the game state and the shared loop state, along with the pointer
 * through which lower layers reach the shell. The two resets cover separate sets of globals, so a
 * fresh start calls both, in either order. Neither one changes the installed shell.
 */
#include "rules/state.h"

#include "rules/shared.h"
#include "rules/shell.h"

BoardGrid Board;
GrowList<SquareRef> IndicatorSquares;
std::int32_t IndicatorSquareCount = 0;
GrowList<SquareRef> MoveablePieces;
std::int32_t MoveablePieceCount = 0;
GrowList<MoveRecord> MoveList;
std::int32_t MoveCount = 0;
CheckedArray<HistoricMove, 0, 2> MoveHistory;
CheckedArray<DungeonRecord, 1, 4> Dungeons;
std::string GameName;
std::int32_t GameType = 1;
std::int32_t KingCaptureRule = 1;
CheckedArray<std::int32_t, 0, 3> PlayerType;
CheckedArray<VBool, 1, 4> CastleRight;
CheckedArray<VBool, 1, 4> TeamOut;
std::int32_t CurrentTeam = 1;
std::int32_t RoundNumber = 1;

void ResetGameState() {
  // This also zeroes Region and Owner, so the board's layout must be set again before play.
  Board.Fill(BoardSquare{});
  IndicatorSquares.Reset();
  IndicatorSquareCount = 0;
  MoveablePieces.Reset();
  MoveablePieceCount = 0;
  MoveList.Reset();
  MoveCount = 0;
  MoveHistory.Fill(HistoricMove{});
  for (int t = 1; t <= 4; ++t) {
    // Count and Pieces change together, because SavedGameText reads Pieces(1) up to Pieces(Count).
    Dungeons(t).Count = 0;
    Dungeons(t).Pieces.Reset();
  }
  GameName.clear();
  GameType = 1;
  KingCaptureRule = 1;
  PlayerType.Fill(PlayerHuman);
  CastleRight.Fill(VTrue);
  TeamOut.Fill(VFalse);
  CurrentTeam = 1;
  RoundNumber = 1;
}

std::int32_t GameState = StateNoGame;
std::int32_t ReturnState = StateNoGame;
double StateStartTime = 0;
double StateElapsed = 0;
bool MouseClicked = false;
std::int32_t ClickX = 0, ClickY = 0;
bool ClickLeft = false, ClickRight = false;
std::int32_t MoveFromX = 0, MoveFromY = 0, MoveToX = 0, MoveToY = 0;
bool RedrawBoard = false;
bool ViewportChanged = false;
bool QuitGame = false;
bool GamePaused = false;
bool ShowNewGameDialog = false;
bool GameSaved = true;
std::string SaveFileName;
std::int32_t NetMode = 0;
std::string FieldSep(1, '\x01');
// The count constructor is needed here: a "\0" literal would be read as an empty string.
std::string NulSep(1, '\0');
CheckedArray<std::int32_t, 0, 3> SeatNode;
std::int32_t MyNode = 0;
GrowList<std::string> NodeName;
std::string MyName;
int HalfMadeSteps = 0;

void ResetSharedState() {
  GameState = ReturnState = StateNoGame;
  StateStartTime = StateElapsed = 0;
  MouseClicked = ClickLeft = ClickRight = false;
  ClickX = ClickY = 0;
  MoveFromX = MoveFromY = MoveToX = MoveToY = 0;
  RedrawBoard = ViewportChanged = QuitGame = GamePaused = ShowNewGameDialog = false;
  GameSaved = true;
  SaveFileName.clear();
  NetMode = 0;
  SeatNode.Fill(0);
  MyNode = 0;
  NodeName.Reset();
  MyName.clear();
  // No HalfMadeStep may be alive here, or its destructor would take the count from 0 to -1.
  HalfMadeSteps = 0;
}

namespace {
ShellServices g_defaultShell;
// Never null, so Shell() can be called before any shell is installed.
ShellServices* g_shell = &g_defaultShell;
}  // namespace
// Unlike the empty defaults this changes state, so an override must clear GamePaused itself.
void ShellServices::ClearPause() { GamePaused = false; }

ShellServices& Shell() { return *g_shell; }
void SetShell(ShellServices* shell) { g_shell = shell ? shell : &g_defaultShell; }
