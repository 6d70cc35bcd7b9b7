#pragma once
// Small helpers shared by the turn flow's two dialogs: form units, the dialog font and the
// keys of a classic dialog (Enter presses the focused button, Esc only the cancel button).
#include <QDialog>
#include <QFont>

class QPushButton;
class QWidget;

namespace formkit {
// Places a control by its layout in twips (15 to a pixel).
void PlaceTwips(QWidget* w, int left, int top, int width, int height);
int Twips(int twips);
// Times New Roman 9.75 pt, with the given style.
QFont DialogFont(bool bold, bool italic);
// A label: plain text, centred, in the dialog font.
void SetupLabel(QWidget* label, bool bold, bool italic);

// A dialog whose Esc presses the cancel button (or nothing without one) and whose Enter
// presses the button that has the focus (or nothing).
class ClassicDialog : public QDialog {
 public:
  using QDialog::QDialog;
  void SetCancelButton(QPushButton* b) { cancel_ = b; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPushButton* cancel_ = nullptr;
};
}  // namespace formkit
