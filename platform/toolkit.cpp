#include "platform/toolkit.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QShowEvent>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "platform/screen.h"
#include "platform/windowwait.h"

namespace plat {
namespace {
// The window a box speaks for: the dialog open, else the window in front, else the main
// window. Right after a file dialog closes no window is active yet, and a box without an
// owner would open wherever the window manager puts it.
QWidget* BoxOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

// A box centred by its outer frame over its owner's, as the program's dialogs are. The box
// settles its size as it shows and may change it once more after that.
class OwnedBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (!event->spontaneous()) Centre();
  }
  void resizeEvent(QResizeEvent* event) override {
    QMessageBox::resizeEvent(event);
    if (isVisible()) Centre();
  }

 private:
  void Centre() {
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner) return;
    const QRect f = owner->frameGeometry();
    CentreFrameOver(*this, f.left(), f.top(), f.width(), f.height());
  }
};

int ShowBox(const std::string& prompt, int style, const std::string& title) {
  OwnedBox box(BoxOwner());
  box.setWindowTitle(ToQ(title));
  box.setText(ToQ(prompt));
  box.setTextFormat(Qt::PlainText);
  switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (style & 7) {
    case vbOKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case vbYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case vbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    case QMessageBox::Cancel: return vbCancel;
    default: return vbOK;
  }
}
// exit() called while the application object still exists comes from inside the toolkit: it
// ends the process so when its connection to the display breaks (the X server went away with
// the session). The windows cannot be taken down any more then, and the exit handlers would
// destroy them all the same and crash. Every file the program writes is already complete.
void EndWithTheToolkit(int status, void*) {
  if (!QCoreApplication::instance()) return;
  std::fflush(nullptr);
  ::_exit(status);
}
}  // namespace

void PrepareToolkit() {
  // The X backing store sends repaints through the connection itself: the shared-memory way
  // syncs with the server before every repaint of an area it sent last, a round trip (and
  // two wake-ups) for each of the squares' 20 strobes a second, where a few squares' pixels
  // cost less to send. A choice made already in the environment stays.
  ::setenv("QT_XCB_NO_MITSHM", "1", 0);
}

void InstallToolkit() {
  // Registered after the program's own tables exist, so it runs before their exit handlers.
  static const bool guarded = ::on_exit(EndWithTheToolkit, nullptr) == 0;
  (void)guarded;
  SetMsgBoxHandler(ShowBox);
  InstallFaces();
  InstallDesktop();
  InstallWindowWait();
}
}  // namespace plat
