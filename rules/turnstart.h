#pragma once
// Handing the board to the team whose turn it is.
#include "platform/errorlog.h"

// Clears the square marks and indicators, then starts CurrentTeam's turn: a person picks a
// piece (its movable pieces marked, the state clock started), the computer thinks. Each step
// is logged under the caller's handler.
void StartCurrentTeamTurn(ErrorHandler& h);
