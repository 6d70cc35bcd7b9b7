// Placeholder until the states are built.
#include "app/states.h"

void StepComputerThink() {}
void StepComputerShow() {}
