#include "turn/modal.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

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
  // Top first, then Left; each half in whole units, the fraction dropped.
  int y = top + height / 2 - dlg.height() / 2;
  int x = left + width / 2 - dlg.width() / 2;
  dlg.move(x, y);
}
