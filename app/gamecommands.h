#pragma once
// The New, Load and Save Game commands of the main window's Game menu.

void mnuGameNew_Click();
void mnuGameLoad_Click();
void mnuGameSave_Click();
