// The dialogs over the main window under a window manager: each one's outer frame centred on
// the main window's outer frame, as the window manager shows them.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "app/frmmain.h"
#include "app/frmnewgame.h"
#include "app/shellservices.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "tests/desktop/xdesktop.h"
#include "turn/frmconcede.h"
#include "turn/frmpawnoptions.h"
#include "turn/turn.h"

namespace {
class DialogPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    OV_NEED_DESKTOP();
    ASSERT_TRUE(x_.ok());
    ASSERT_TRUE(x_.WindowManagerReady()) << "no window manager on the display";
    ResetGameState();
    ResetSharedState();
    ResetTurnState();
    DestroyMainForm();
    InstallShellServices();
    CurrentTeam = 1;
    frmMain& f = MainForm();
    f.SetOuterGeometry(170, 90, 640, 720);
    f.show();
    f.SettleOuterGeometry();
  }
  void TearDown() override {
    frmNewGame::SetScript({});
    DestroyMainForm();
  }
  // The outer frame of a shown window once the window manager has framed it.
  QRect Frame(QWidget& w) {
    EXPECT_TRUE(xdesk::WaitUntil([&] { return x_.OuterFrame(static_cast<xcb_window_t>(w.winId())).has_value(); }));
    return x_.SettledFrame(static_cast<xcb_window_t>(w.winId())).value_or(QRect());
  }
  static QPoint CentredCorner(const QRect& owner, const QSize& outer) {
    return QPoint(owner.left() + owner.width() / 2 - outer.width() / 2,
                  owner.top() + owner.height() / 2 - outer.height() / 2);
  }
  xdesk::Display x_;
};

TEST_F(DialogPlacement, TheMainWindowShowsWithTheFrameItWasGiven) {
  EXPECT_EQ(Frame(MainForm()), QRect(170, 90, 640, 720));
}

TEST_F(DialogPlacement, NewGameConcedeAndPawnOptionsCentreTheirOuterFramesOnTheMainWindows) {
  const QRect main = Frame(MainForm());
  ASSERT_EQ(main, QRect(170, 90, 640, 720));
  struct Case {
    const char* what;
    std::function<QRect()> shown;  // shows the dialog and gives its frame
  };
  const Case cases[] = {
      {"New Game", [&] {
         QRect r;
         frmNewGame::SetScript([&](frmNewGame& d) {
           d.show();
           r = Frame(d);
           d.cmdCancel->click();
         });
         frmNewGame::ShowModal(&MainForm());
         return r;
       }},
      {"concede", [&] {
         frmConcede d;
         d.show();
         return Frame(d);
       }},
      {"pawn options", [&] {
         frmPawnOptions d;
         d.Timer1->stop();  // the list is not needed here
         d.show();
         return Frame(d);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect frame = c.shown();
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_EQ(frame.topLeft(), CentredCorner(main, frame.size()));
  }
}
}  // namespace
