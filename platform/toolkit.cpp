#include "platform/toolkit.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "platform/screen.h"
#include "platform/windowwait.h"

namespace plat {
namespace {
int ShowBox(const std::string& prompt, int style, const std::string& title) {
  QMessageBox box(QApplication::activeWindow());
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
}  // namespace

void PrepareToolkit() {
  // The X backing store sends repaints through the connection itself: the shared-memory way
  // syncs with the server before every repaint of an area it sent last, a round trip (and
  // two wake-ups) for each of the squares' 20 strobes a second, where a few squares' pixels
  // cost less to send. A choice made already in the environment stays.
  ::setenv("QT_XCB_NO_MITSHM", "1", 0);
}

void InstallToolkit() {
  SetMsgBoxHandler(ShowBox);
  InstallFaces();
  InstallDesktop();
  InstallWindowWait();
}
}  // namespace plat
