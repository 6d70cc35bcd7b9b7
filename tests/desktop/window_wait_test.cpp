// The frame loop's sleep on a real display: what the window system sends meanwhile is handled
// at once, and the sleep still lasts as long as asked.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/windowwait.h"
#include "tests/desktop/xdesktop.h"
#include "tests/support/testenv.h"
#include "tests/support/wait.h"

namespace {
class Closing : public QWidget {
 public:
  bool closed = false;
  bool sleeping = false;       // set by the test around each sleep
  bool closedInSleep = false;  // whether the close was handled while one ran

 protected:
  void closeEvent(QCloseEvent* e) override {
    closed = true;
    closedInSleep = sleeping;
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
  // The close comes while a sleep is under way, from another client as a person's would; on a
  // loaded machine it may come during a later one. Nothing else hands out events meanwhile.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x.Close(id);
  });
  auto shortest = std::chrono::steady_clock::duration::max();
  const bool closed = ovtest::WaitUntil([&] { return w.closed; },
                                        [&] {
                                          w.sleeping = true;
                                          const auto start = std::chrono::steady_clock::now();
                                          plat::SleepMs(600);
                                          shortest = std::min(shortest, std::chrono::steady_clock::now() - start);
                                          w.sleeping = false;
                                        });
  closer.join();
  ovtest::Clock::Reset();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(w.closedInSleep);
  EXPECT_GE(shortest, std::chrono::milliseconds(600));
}
}  // namespace
