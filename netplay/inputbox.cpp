#include "netplay/inputbox.h"

#include <QInputDialog>

#include "platform/qtext.h"

namespace {
InputBoxFn g_handler;
}

void SetInputBoxHandler(InputBoxFn fn) { g_handler = std::move(fn); }

std::string InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
  if (g_handler) return g_handler(prompt, title, defaultText);
  bool ok = false;
  const QString answer = QInputDialog::getText(owner, plat::ToQ(title), plat::ToQ(prompt), QLineEdit::Normal,
                                               plat::ToQ(defaultText), &ok);
  return ok ? plat::FromQ(answer) : std::string();
}
