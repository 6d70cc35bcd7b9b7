#include "netplay/inputbox.h"

#include <QInputDialog>
#include <QLabel>

#include "platform/qtext.h"

namespace {
InputBoxFn g_handler;
}

void SetInputBoxHandler(InputBoxFn fn) { g_handler = std::move(fn); }

std::string InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
  if (g_handler) return g_handler(prompt, title, defaultText);
  QInputDialog box(owner);
  box.setWindowTitle(plat::ToQ(title));
  box.setLabelText(plat::ToQ(prompt));
  box.setTextValue(plat::ToQ(defaultText));
  // A prompt may carry a peer's name: shown as it is, never read as markup.
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  return box.exec() == QDialog::Accepted ? plat::FromQ(box.textValue()) : std::string();
}
