// Placeholder until the states are built.
#include "app/states.h"

void StepTitle() {}
