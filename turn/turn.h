#pragma once
// Applying a move (made here, received over NetPlay, or chosen by the computer), the victory
// test, the turn advance, the computer's pawn options and resignation.
#include <cstdint>
#include <string>

#include "platform/errorlog.h"
#include "rules/state.h"

// The winning team, and the second team of a winning alliance (0 when one team won alone).
extern std::int32_t Winner;
extern std::int32_t CoWinner;

// The "GAMV" message of the move being applied here: kind 0 until a pawn option is chosen.
extern std::string NetMoveMsg;
// The pawn option of the last received "GAMV": kind 0 none, 1 capture on (Arg1, Arg2),
// 2 prisoner number Arg1 of the keep owner's dungeon freed onto the pawn's square.
extern std::int32_t NetMoveKind;
extern std::int32_t NetMoveArg1;
extern std::int32_t NetMoveArg2;

// The answer of the concede dialog.
extern std::int32_t ConcedeTeam;
extern VBool ConcedeChosen;
extern VBool ResignWithdrawn;

// The person's move here, from (MoveFromX, MoveFromY) to (MoveToX, MoveToY).
void AcceptMove();
// A person's move made at another machine, with the pawn option in NetMoveKind/Arg1/Arg2.
void NetAcceptMove();
// The computer's move for CurrentTeam.
void CarryOutAImove();
// The computer's pawn option for the pawn on the target square.
void AIpawnOptions();
// CurrentTeam gives up; -1 is a request made here, anything else a received one naming the
// team conceded to.
void DoResign(std::int32_t ConcedeTo);

// Sets Winner, CoWinner and GameState 6 when a team or an alliance has won.
void TestForVictory();
// Passes the turn to the next team still in play and readies the frame loop for it; its
// failures are reported through the handler of the procedure that performs it.
void AdvanceTurn(ErrorHandler& h, bool clearMouse);

// Whether `other` is
// an enemy of `team` under the current GameType (under Anarchy every other code, 0 included).
bool IsEnemyTeam(int team, int other);

// Resets the items above to their start values (a fresh run, tests).
void ResetTurnState();
