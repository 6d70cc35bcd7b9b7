// Placeholder until the game commands are built.
#include "app/gamecommands.h"

void mnuGameNew_Click() {}
void mnuGameLoad_Click() {}
void mnuGameSave_Click() {}
