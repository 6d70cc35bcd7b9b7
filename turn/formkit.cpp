/*
 * Converts form measurements to pixels, styles labels and handles the dialog keys, so that dialogs
 * built on it share one look and keyboard behaviour.
 */
#include "turn/formkit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/screen.h"

namespace formkit {

// Integer division drops any remainder: 3930 twips give 262 pixels.
int Twips(int twips) { return twips / 15; }

void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

QFont DialogFont(bool bold, bool italic) {
  return plat::Face(QStringLiteral("Times New Roman"), 9.75, bold, italic);
}

void SetupLabel(QWidget* w, bool bold, bool italic) {
  // The cast is unchecked, so w must really be a QLabel.
  auto* label = static_cast<QLabel*>(w);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(DialogFont(bold, italic));
}

void ClassicDialog::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      if (cancel_ && cancel_->isVisible() && cancel_->isEnabled()) cancel_->click();
      // Accepted even when nothing was clicked, so QDialog's own Esc handling never closes the
      // dialog.
      e->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isVisible() && b->isEnabled()) b->click();
      e->accept();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}
}  // namespace formkit
