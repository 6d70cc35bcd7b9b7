// The built program on a desktop with a window manager: where its window opens, what the
// settings store keeps of it over several runs, and that a person's move of it holds.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include "tests/desktop/xdesktop.h"
#include "tests/support/testenv.h"

namespace {
// Twips at 96 pixels per inch, as the store keeps the window's edges.
constexpr int kTwips = 15;

class ProgramWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    OV_NEED_DESKTOP();
    ASSERT_TRUE(x_.ok()) << "cannot open the display " << std::getenv("DISPLAY");
    ASSERT_TRUE(x_.WindowManagerReady())
        << "no window manager came up on the display (scripts/deps.sh installs openbox)";
    home_ = QString::fromStdString(ovtest::ProgramFolder());
    // The program's own folder, with its pack, and a settings store of this test alone.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ovtest::BuiltProgramFolder()) + "r.cpd", home_ + "r.cpd"));
    QDir().mkpath(home_ + "config");
    // Not a first run: the read-me would go to a desktop handler.
    Store().setValue("Settings/First", "Done");
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(5000);
    }
  }

  QSettings& Store() {
    if (!store_) store_ = std::make_unique<QSettings>(home_ + "config/Ostrevale/Ostrevale.ini", QSettings::IniFormat);
    store_->sync();
    return *store_;
  }
  // The four edges as stored, in pixels.
  QRect Stored() {
    QSettings& s = Store();
    auto px = [&](const char* key) { return s.value(QString("Settings/") + key).toInt() / kTwips; };
    return QRect(px("MainLeft"), px("MainTop"), px("MainWidth"), px("MainHeight"));
  }
  void StoreEdges(const QRect& r) {
    QSettings& s = Store();
    s.setValue("Settings/MainLeft", r.left() * kTwips);
    s.setValue("Settings/MainTop", r.top() * kTwips);
    s.setValue("Settings/MainWidth", r.width() * kTwips);
    s.setValue("Settings/MainHeight", r.height() * kTwips);
    s.sync();
  }

  // Starts the program and returns its main window's outer frame once it has settled.
  QRect Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OSTREVALE_HOME", home_);
    env.insert("XDG_CONFIG_HOME", home_ + "config");
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(OV_PROGRAM_EXE, {});
    EXPECT_TRUE(program_.waitForStarted()) << "cannot start " << OV_PROGRAM_EXE;
    window_ = 0;
    EXPECT_TRUE(xdesk::WaitUntil(
        [this] {
          const auto w = x_.Windows(program_.processId(), "Ostrevale");
          if (!w.empty()) window_ = w.front();
          return window_ != 0;
        },
        std::chrono::seconds(60)))
        << "the main window did not appear";
    if (!window_) return {};
    const std::optional<QRect> r = x_.SettledFrame(window_);
    EXPECT_TRUE(r.has_value()) << "the window manager gave the window no frame";
    return r.value_or(QRect());
  }
  // Closes the main window by its close box; the program saves and ends.
  void Exit() {
    x_.Close(window_);
    EXPECT_TRUE(program_.waitForFinished(30000)) << "the program did not end after its window closed";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
  }

  xdesk::Display x_;
  QString home_;
  std::unique_ptr<QSettings> store_;
  QProcess program_;
  xcb_window_t window_ = 0;
};

QRect FirstRun(const QRect& screen) { return QRect(screen.width() / 2 - 310, 10, 620, 700); }

TEST_F(ProgramWindow, OpensAt620By700AtTop10AndThreeRestartsChangeNothing) {
  const QRect first = FirstRun(x_.Screen());
  EXPECT_EQ(Start(), first);
  Exit();
  EXPECT_EQ(Stored(), first);
  for (int run = 2; run <= 4; ++run) {
    SCOPED_TRACE("start " + std::to_string(run));
    EXPECT_EQ(Start(), first);
    Exit();
    EXPECT_EQ(Stored(), first);
  }
}

TEST_F(ProgramWindow, ThePersonsFirstMoveAndResizeAreKeptAndComeBack) {
  Start();
  const QRect moved(140, 60, 700, 760);
  x_.MoveResize(window_, moved);
  EXPECT_EQ(x_.SettledFrame(window_), moved);
  Exit();
  EXPECT_EQ(Stored(), moved);
  EXPECT_EQ(Start(), moved);
  Exit();
  EXPECT_EQ(Stored(), moved);
}

// Run on a 1280 x 1024 screen and again on an 800 x 600 one.
TEST_F(ProgramWindow, AStoredFrameWholeOnTheScreenComesBackExactlyOnePartlyOffIsMovedOnAndOneOnNoScreenGetsTheFirstRunPlace) {
  const QSize screen = x_.Screen().size();
  const bool small = screen == QSize(800, 600);
  ASSERT_TRUE(small || screen == QSize(1280, 1024)) << screen.width() << " x " << screen.height();
  struct Case {
    const char* what;
    QRect stored, on1280x1024, on800x600;
  };
  const Case cases[] = {
      {"whole on the screen", {100, 50, 620, 500}, {100, 50, 620, 500}, {100, 50, 620, 500}},
      // Beyond an 800-wide screen: on no screen there.
      {"1000 px from the left", {1000, 100, 620, 700}, {660, 100, 620, 700}, {90, 0, 620, 600}},
      {"half off the right edge", {500, 100, 620, 500}, {500, 100, 620, 500}, {180, 100, 620, 500}},
      {"off the left edge", {-300, 200, 620, 700}, {0, 200, 620, 700}, {0, 0, 620, 600}},
      {"on no screen", {3000, 100, 620, 700}, FirstRun(x_.Screen()), {90, 0, 620, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect want = small ? c.on800x600 : c.on1280x1024;
    StoreEdges(c.stored);
    EXPECT_EQ(Start(), want);
    Exit();
    EXPECT_EQ(Stored(), want);
  }
}
// The layout's bounds hold for a drag too: at least 100 high and 20 wide, outer frame.
TEST_F(ProgramWindow, ADragOfTheCornerStopsAt20By100) {
  Start();
  x_.MoveResize(window_, QRect(140, 60, 10, 30));
  EXPECT_EQ(x_.SettledFrame(window_), QRect(140, 60, 20, 100));
  x_.MoveResize(window_, QRect(140, 60, 400, 30));
  EXPECT_EQ(x_.SettledFrame(window_), QRect(140, 60, 400, 100));
  Exit();
}
// A window as large as the X server allows would hold gigabytes of picture.
TEST_F(ProgramWindow, AStoredSizeBeyondTheScreenIsCutToTheScreen) {
  StoreEdges(QRect(0, 0, 1000000, 1000000));
  EXPECT_EQ(Start(), QRect(QPoint(0, 0), x_.Screen().size()));
  Exit();
}
// As when the X server ends with the session under a running program.
TEST_F(ProgramWindow, ItsDisplayConnectionCutEndsItWithTheFailureStatusNotACrash) {
  Start();
  ASSERT_NE(window_, 0u);
  x_.CutClient(window_);
  ASSERT_TRUE(program_.waitForFinished(30000)) << "the program went on without its display";
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << "it crashed";
  EXPECT_EQ(program_.exitCode(), 1);
}

TEST_F(ProgramWindow, AMaximisedWindowComesBackMaximisedAndKeepsItsNormalFrame) {
  const QRect normal(120, 70, 640, 720);
  StoreEdges(normal);
  Store().setValue("Settings/MainWindow", "2");
  Store().sync();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("start " + std::to_string(run));
    EXPECT_GT(Start().width(), normal.width());  // maximised
    Exit();
    EXPECT_EQ(Stored(), normal);
    EXPECT_EQ(Store().value("Settings/MainWindow").toString().toStdString(), "2");
  }
  Store().setValue("Settings/MainWindow", "0");
  Store().sync();
  EXPECT_EQ(Start(), normal);
  Exit();
}
}  // namespace
