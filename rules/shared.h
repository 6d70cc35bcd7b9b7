#pragma once
// Loop and shell state that the rules, the turn flow, the computer and NetPlay all touch.
// The shell owns its meaning; it lives here so the lower layers can reach it.
#include <cstdint>
#include <string>

#include "rules/state.h"

enum : int {
  StateNoGame = 0, StatePickPiece = 1, StatePickTarget = 2, StateConfirmMove = 3, StateGameOver = 4,
  StateTitle = 5, StateVictory = 6, StateVictoryFlags = 7, StateComputerThink = 8, StateComputerShow = 9,
};

extern std::int32_t GameState;
extern std::int32_t ReturnState;
extern double StateStartTime;  // engine seconds; 0 = not started
extern double StateElapsed;
extern bool MouseClicked;
extern std::int32_t ClickX, ClickY;
extern bool ClickLeft, ClickRight;
extern std::int32_t MoveFromX, MoveFromY, MoveToX, MoveToY;
extern bool RedrawBoard;
extern bool ViewportChanged;
extern bool QuitGame;
extern bool GamePaused;
extern bool ShowNewGameDialog;
extern bool GameSaved;
extern std::string SaveFileName;

// NetPlay mode and separators.
extern std::int32_t NetMode;  // 0 none, 1 hosting requested, 2 hosting, 3 joining requested, 4 connected
extern std::string FieldSep;  // the character of code 1
extern std::string NulSep;    // the character of code 0
// NetPlay seats and nodes: the node that plays each seat (by team - 1; the host is node 0),
// this machine's node, the players' names by node, and this machine's player name.
extern CheckedArray<std::int32_t, 0, 3> SeatNode;
extern std::int32_t MyNode;
extern GrowList<std::string> NodeName;
extern std::string MyName;

// Steps under way in which this machine's game has changed further than the NetPlay messages
// sent so far tell (a move applied and not yet announced, a resignation, a new game on its
// way out). While any runs, a host gives no late joiner the game: what it would send and the
// messages that follow would not agree. Each such step holds one `HalfMadeStep` for its length.
extern int HalfMadeSteps;
class HalfMadeStep {
 public:
  HalfMadeStep() { ++HalfMadeSteps; }
  ~HalfMadeStep() { --HalfMadeSteps; }
  HalfMadeStep(const HalfMadeStep&) = delete;
  HalfMadeStep& operator=(const HalfMadeStep&) = delete;
};

// Resets the items above to their start values.
void ResetSharedState();
