// The NetPlay window on a desktop with a window manager: the place stored for it comes back
// exactly where its frame lies whole on the screen, and is moved on where it does not. Run on
// a 1280 x 1024 screen and again on an 800 x 600 one.
#include <QCoreApplication>

#include "tests/desktop/shell_on_desktop.h"

namespace {
class ChatWindowPlace : public ShellOnDesktop {
 protected:
  void SetUp() override {
    ShellOnDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The main window shows, as it always does when the NetPlay window opens.
    frmMain& f = MainForm();
    f.SetOuterGeometry(10, 10, 620, 560);
    f.show();
    f.SettleOuterGeometry();
  }
};

TEST_F(ChatWindowPlace, AStoredPlacePartlyOffTheScreenIsMovedOnWithItsSize) {
  const QRect screen = x_.Screen();
  struct Case {
    const char* what;
    QRect stored;  // the window's inner rectangle, as it is kept
  };
  const Case cases[] = {
      {"whole on the screen", {100, 80, 420, 400}},
      {"1000 px from the left", {1000, 100, 420, 400}},
      {"off the left edge and the bottom", {-200, screen.height() - 150, 420, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSetting("ChatLeft", std::to_string(c.stored.left() * 15));
    SaveSetting("ChatTop", std::to_string(c.stored.top() * 15));
    SaveSetting("ChatWidth", std::to_string(c.stored.width() * 15));
    SaveSetting("ChatHeight", std::to_string(c.stored.height() * 15));
    Host();
    frmChat& chat = ChatForm();
    const auto id = static_cast<xcb_window_t>(chat.winId());
    ASSERT_TRUE(xdesk::WaitUntil([&] { return x_.OuterFrame(id).has_value(); })) << "no frame";
    const QRect frame = x_.SettledFrame(id).value_or(QRect());
    EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << " x "
                                        << frame.height();
    const bool onScreen = screen.intersects(c.stored);
    if (onScreen) {
      EXPECT_EQ(chat.size(), c.stored.size());
    }
    const QMargins m(chat.geometry().left() - frame.left(), chat.geometry().top() - frame.top(),
                     frame.right() - chat.geometry().right(), frame.bottom() - chat.geometry().bottom());
    if (onScreen && screen.contains(c.stored.marginsAdded(m))) {
      EXPECT_EQ(chat.geometry(), c.stored);
    } else if (onScreen) {
      // Moved just as far as it takes: an edge of the frame on the screen's edge.
      EXPECT_TRUE(frame.left() == 0 || frame.right() == screen.right() || frame.top() == 0 ||
                  frame.bottom() == screen.bottom());
    }
    DestroyChatForm();
    ResetNetState();
    QCoreApplication::processEvents();
  }
}
}  // namespace
