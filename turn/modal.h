#pragma once
// Shows the turn flow's dialogs modally. A hook, when installed, is called once each dialog is
// on screen, inside its modal loop, so that tests can drive it with keys and clicks.
#include <functional>

class QDialog;

using ModalHook = std::function<void(QDialog&)>;
void SetModalHook(ModalHook hook);  // empty removes it

// dlg.exec(), with the hook run once the dialog shows.
int ShowModal(QDialog& dlg);

// Geometry of the main window in pixels, for centring a dialog over it; false when the shell
// gives none. Sets dlg's position by the centring rule of the dialogs.
void CentreOnMainWindow(QDialog& dlg);
