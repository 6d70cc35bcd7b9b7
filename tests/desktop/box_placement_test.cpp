// Message boxes under a window manager, as the toolkit shows them: each one's outer frame
// centred on the frame of the window it speaks for, also right after a file dialog closed
// (when no window is active yet).
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <optional>

#include "platform/msgbox.h"
#include "platform/toolkit.h"
#include "tests/desktop/shell_on_desktop.h"

namespace {
class BoxPlacement : public ShellOnDesktop {
 protected:
  void SetUp() override {
    ShellOnDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frmMain& f = MainForm();
    f.SetOuterGeometry(170, 90, 640, 720);
    f.show();
    f.SettleOuterGeometry();
    // The real boxes and file dialogs; the next test gets its scripted ones back.
    plat::InstallToolkit();
  }
  struct Shown {
    std::string title;
    QRect frame;
  };
  // Answers the file dialog with `path` and closes every box that opens, once the window
  // manager has framed it and the program has placed it, noting where it was.
  void Answer(const QString& path) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [this, path] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<QFileDialog*>(modal); d && d->isVisible()) {
        // The path typed into the name line, as a person does.
        if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        // Once the dialog holds the name, Open, from the event loop: a box the dialog
        // itself might show would wait on this very timer otherwise.
        if (d->selectedFiles() == QStringList{path}) QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
      } else if (auto* b = qobject_cast<QMessageBox*>(modal); b && b->isVisible() && !looking_) {
        const auto id = static_cast<xcb_window_t>(b->winId());
        if (!x_.OuterFrame(id)) return;
        // The program centres the box once the window manager has framed it, which takes
        // its time on a loaded machine: the wait ends when the frame is centred, and the
        // frame it ends with is checked.
        looking_ = true;
        std::optional<QRect> frame;
        xdesk::WaitUntil([&] {
          frame = x_.OuterFrame(id);
          return frame && frame->topLeft() == CentredCorner(main_, frame->size());
        });
        looking_ = false;
        shown_.push_back({b->windowTitle().toStdString(), frame.value_or(QRect())});
        b->done(QMessageBox::Ok);
      }
    });
    poll->start(20);
    poll_ = poll;
  }
  void TearDown() override {
    delete poll_;
    ShellOnDesktop::TearDown();
  }
  static QPoint CentredCorner(const QRect& owner, const QSize& outer) {
    return QPoint(owner.left() + owner.width() / 2 - outer.width() / 2,
                  owner.top() + owner.height() / 2 - outer.height() / 2);
  }
  std::vector<Shown> shown_;
  QTimer* poll_ = nullptr;
  QRect main_;  // the main window's outer frame
  bool looking_ = false;
};

TEST_F(BoxPlacement, TheBoxesOfADamagedGameFileCentreOnTheMainWindowAfterTheOpenDialog) {
  const std::string damaged = ovtest::ProgramFolder() + "damaged.ovc";
  ovtest::WriteFile(damaged, std::string(300, '\x7f') + "not a game");
  const std::optional<QRect> main = x_.SettledFrame(static_cast<xcb_window_t>(MainForm().winId()));
  ASSERT_EQ(main, QRect(170, 90, 640, 720));
  main_ = *main;
  Answer(QString::fromStdString(damaged));
  MainForm().mnuGameLoad->trigger();
  ASSERT_FALSE(shown_.empty()) << "no box told of the damaged file";
  for (const Shown& s : shown_) {
    SCOPED_TRACE(s.title);
    ASSERT_FALSE(s.frame.isEmpty());
    EXPECT_EQ(s.frame.topLeft(), CentredCorner(*main, s.frame.size()));
  }
}
}  // namespace
