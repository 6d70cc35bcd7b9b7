#pragma once
// The step of each game state, run once per pass of the frame loop by RunPass, and the board
// refresh and presenting that the steps share.

// A person's turn and no game (app/person_turn.cpp).
void StepNoGame();
void StepPickPiece();
void StepPickTarget();
void StepConfirmMove();
void StepGameOver();
// Title and victory screens (app/title.cpp, app/victory.cpp).
void StepTitle();
void StepVictory();
void StepVictoryFlags();
// A computer's turn (app/computer_turn.cpp).
void StepComputerThink();
void StepComputerShow();

// Shared building blocks (app/mainloop.cpp): board, history and dungeons redrawn while
// RedrawBoard is set; then RedrawBoard cleared.
void RefreshBoard();
// FlipViewport(MainViewport) while ViewportChanged is set.
void PresentBoard();
