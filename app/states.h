#pragma once
// Program entry, start-up and shut-down, the frame loop, the piece line, and the step of
// each game state, run once per pass of the frame loop by RunPass, and the board
// refresh and presenting that the steps share.

// The program: StartUp, then passes of the frame loop until QuitGame (app/mainloop.cpp).
void Main();
// One pass of the frame loop: pause wait, strobes and frame rate, state timer, the step of
// GameState, a yield and a 10 ms sleep.
void RunPass();
// The loop's state at the start of a run: the title, no game yet, the New Game dialog to come.
void EnterFirstTitle();
// Prepares every resource of the run and shows the main window (app/startup.cpp).
void StartUp();
// Releases the pack and the engines, saves the settings and ends the process.
void ShutDown();
// The piece line of the main window: the piece on (X, Y) and what stands on (ToX, ToY);
// an empty first square clears it (app/pieceline.cpp).
void ShowPiece(int X, int Y, int ToX, int ToY);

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
// Gives back what a computer's turn took here (its menus, the piece line, its own state 9)
// when the turn has ended without its last step or this machine has stopped choosing; run at
// the top of every pass.
void CheckComputerTurn();
// Forgets any computer's turn under way here (a fresh run, tests).
void ResetComputerTurn();

// Shared building blocks (app/mainloop.cpp): board, history and dungeons redrawn while
// RedrawBoard is set; then RedrawBoard cleared.
void RefreshBoard();
// FlipViewport(MainViewport) while ViewportChanged is set.
void PresentBoard();
