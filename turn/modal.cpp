#include "turn/modal.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "platform/screen.h"
#include "rules/shell.h"

namespace {
ModalHook g_hook;
}

void SetModalHook(ModalHook hook) { g_hook = std::move(hook); }

int ShowModal(QDialog& dlg) {
  if (g_hook) {
    QPointer<QDialog> guard(&dlg);
    // A copy: the hook may install the next one while it runs.
    QTimer::singleShot(0, &dlg, [guard, hook = g_hook] {
      if (guard) hook(*guard);
    });
  }
  return dlg.exec();
}

void CentreOnMainWindow(QDialog& dlg) {
  int left = 0, top = 0, width = 0, height = 0;
  if (!Shell().MainWindowGeometry(left, top, width, height)) return;
  // Outer frames of both windows; each half in whole units, the fraction dropped.
  plat::CentreFrameOver(dlg, left, top, width, height);
}
