// The frame loop's sleep on a real display: what the window system sends meanwhile is handled
// at once, and the sleep still lasts as long as asked.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/windowwait.h"
#include "tests/desktop/xdesktop.h"
#include "tests/support/testenv.h"

namespace {
class Closing : public QWidget {
 public:
  bool closed = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    closed = true;
    e->ignore();
  }
};

TEST(WindowWait, AWindowClosedDuringTheSleepIsHandledBeforeItEnds) {
  OV_NEED_DESKTOP();
  xdesk::Display x;
  ASSERT_TRUE(x.ok());
  ASSERT_TRUE(x.WindowManagerReady());
  Closing w;
  w.setWindowTitle("Sleeping");
  w.resize(200, 100);
  w.show();
  const auto id = static_cast<xcb_window_t>(w.winId());
  ASSERT_TRUE(xdesk::WaitUntil([&] {
    QCoreApplication::processEvents();
    return x.OuterFrame(id).has_value();
  }));
  QCoreApplication::processEvents();
  plat::InstallWindowWait();
  // The close comes while the sleep is under way, from another client as a person's would.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x.Close(id);
  });
  const auto start = std::chrono::steady_clock::now();
  plat::SleepMs(600);
  const auto slept = std::chrono::steady_clock::now() - start;
  closer.join();
  ovtest::Clock::Reset();
  EXPECT_TRUE(w.closed);
  EXPECT_GE(slept, std::chrono::milliseconds(600));
}
}  // namespace
