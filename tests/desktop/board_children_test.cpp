// The controls over the board in a real window: the Pause button of a game the computer
// plays in, as the X server shows it, after the game is started from the title and by
// Ctrl+N, through the computers' moves.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/frmnewgame.h"
#include "platform/msgbox.h"
#include "tests/desktop/shell_on_desktop.h"
#include "tests/support/wait.h"

namespace {
class BoardChildren : public ShellOnDesktop {
 protected:
  void SetUp() override {
    ShellOnDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartWithPack();
    EnterFirstTitle();
    frmMain& f = MainForm();
    const auto shown = [&] { return TitleLoaded && f.windowHandle() && f.windowHandle()->isExposed(); };
    ASSERT_TRUE(ovtest::WaitUntil(shown, RunPass)) << "the title was not shown";
  }

  // The New Game dialog, once it is open: the computer takes Blue, Black and Red, and Enter
  // starts the game.
  static void AnswerNewGameWithComputers() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
      auto* d = dynamic_cast<frmNewGame*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      poll->deleteLater();
      for (int i = 1; i < 4; ++i) d->cmbPlayer[i]->setCurrentIndex(PlayerBalanced);
      QTest::keyClick(d, Qt::Key_Return);
    });
    poll->start(20);
  }

  // The pixels the X server holds under the Pause button, and the button as the toolkit
  // draws it over the board that is presented.
  static QImage OnScreen(const QRect& r) {
    frmMain& f = MainForm();
    const QPoint at = f.picViewPort->mapTo(&f, r.topLeft());
    return f.screen()->grabWindow(f.winId(), at.x(), at.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  static bool PauseShows() {
    frmMain& f = MainForm();
    const QRect r = f.cmdPause->geometry();
    const QImage want = f.picViewPort->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    return f.cmdPause->isVisible() && OnScreen(r) == want;
  }
  // Passes of the frame loop until the button shows; then White's pawn goes two squares
  // ahead and the three computers answer; the button still shows after that.
  void ExpectPauseThroughARound(const char* how) {
    SCOPED_TRACE(how);
    frmMain& f = MainForm();
    ASSERT_TRUE(ovtest::WaitUntil(PauseShows, RunPass)) << "the Pause button is not on the screen";
    // It is not the board showing through: the button's face is not the board's corner.
    const QPoint mid = f.cmdPause->geometry().center();
    EXPECT_NE(OnScreen(QRect(mid, QSize(1, 1))).pixel(0, 0), f.picViewPort->Surface().pixel(mid));
    ASSERT_EQ(GameState, StatePickPiece);
    const int cell = static_cast<int>(f.picViewPort->width() / 17.0 + 0.5);
    const struct {
      Qt::MouseButton button;
      int x, y, next;
    } clicks[] = {{Qt::LeftButton, 8, 13, StatePickTarget},
                  {Qt::LeftButton, 8, 11, StateConfirmMove},
                  {Qt::RightButton, 8, 11, 0}};  // 0: Blue's turn
    for (const auto& c : clicks) {
      QTest::mouseClick(f.picViewPort, c.button, {}, QPoint(c.x * cell + cell / 2, c.y * cell + cell / 2));
      ASSERT_TRUE(ovtest::WaitUntil([&] { return c.next ? GameState == c.next : CurrentTeam != 1; }, RunPass))
          << "White's move stopped short of state " << c.next;
    }
    const auto answered = [] { return RoundNumber == 2 && GameState == StatePickPiece; };
    ASSERT_TRUE(ovtest::WaitUntil(answered, RunPass, std::chrono::seconds(60))) << "the computers did not answer";
    EXPECT_TRUE(ovtest::WaitUntil(PauseShows, RunPass)) << "the Pause button is gone after the computers' moves";
  }
};

TEST_F(BoardChildren, PauseShowsInAComputersGameStartedFromTheTitleAndByCtrlN) {
  frmMain& f = MainForm();
  f.mnuOptionsShowComp->setChecked(false);  // the computer's moves come quicker
  AnswerNewGameWithComputers();
  QTest::mouseClick(f.picViewPort, Qt::LeftButton, {}, QPoint(300, 300));
  const auto started = [] {
    return GameState == StateComputerThink || GameState == StateComputerShow || GameState == StatePickPiece;
  };
  ASSERT_TRUE(ovtest::WaitUntil(started, RunPass)) << "no game started from the title";
  ASSERT_EQ(PlayerType(1), PlayerBalanced);
  ExpectPauseThroughARound("from the title");

  // A game under way is not saved: the question before a new game is answered Yes.
  ovtest::Boxes::Answer(vbYes);
  AnswerNewGameWithComputers();
  QTest::keyClick(&f, Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(ovtest::WaitUntil([] { return RoundNumber == 1 && CurrentTeam == 1; }, RunPass)) << "no new game by Ctrl+N";
  ExpectPauseThroughARound("by Ctrl+N");
  EXPECT_EQ(ErrorLog(), "");
}
}  // namespace
