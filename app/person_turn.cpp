// Placeholder until the states are built.
#include "app/states.h"

void StepNoGame() {}
void StepPickPiece() {}
void StepPickTarget() {}
void StepConfirmMove() {}
void StepGameOver() {}
