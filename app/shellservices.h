#pragma once
// Installs the main window's implementation of the shell services that lower layers call.
void InstallShellServices();
