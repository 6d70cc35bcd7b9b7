// The faces the forms name, as this machine resolves them: every caption of every form fits
// its control at the sizes the forms give, and every seat label stays on the board picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include "app/drawing.h"
#include "netplay/frmchat.h"
#include "netplay/frmconnect.h"
#include "netplay/netstate.h"
#include "platform/screen.h"
#include "tests/app/play_fixture.h"
#include "turn/frmconcede.h"
#include "turn/frmpawnoptions.h"

namespace {
QString Shown(QString caption) {
  // A single '&' marks the mnemonic and is not drawn; "&&" draws one '&'.
  caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}

// The widths a control's caption needs and has, by the control's own font and style.
struct Fit {
  QString caption;
  int need = 0;
  int have = 0;
};

std::optional<Fit> FitOf(QWidget* w) {
  const QFontMetrics fm(w->font());
  QStyle* style = w->style();
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty()) return std::nullopt;
    // A label with a buddy takes its '&' as the mnemonic of the buddy, whatever its format.
    const QString text = l->textFormat() == Qt::PlainText && !l->buddy() ? l->text() : Shown(l->text());
    return Fit{text, fm.horizontalAdvance(text) + 2 * l->frameWidth() + 2 * l->margin(), l->width()};
  }
  if (auto* r = qobject_cast<QRadioButton*>(w)) {
    const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, r) +
                          style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, r);
    return Fit{Shown(r->text()), indicator + fm.horizontalAdvance(Shown(r->text())), r->width()};
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2 +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
    return Fit{Shown(b->text()), fm.horizontalAdvance(Shown(b->text())) + margins, b->width()};
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    // The title sits in the frame's top line, a little in from its left end.
    return Fit{Shown(g->title()), fm.horizontalAdvance(Shown(g->title())) + 16, g->width()};
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    QString longest;
    for (int i = 0; i < c->count(); ++i)
      if (fm.horizontalAdvance(c->itemText(i)) > fm.horizontalAdvance(longest)) longest = c->itemText(i);
    return Fit{longest, c->sizeHint().width(), c->width()};
  }
  return std::nullopt;
}

// Every shown caption of a form that does not fit, as "form: control "caption" needs n px, has m".
std::vector<std::string> Misfits(QWidget& form, const std::string& name) {
  std::vector<std::string> out;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&form) && w->parentWidget() && w->parentWidget()->isVisibleTo(&form)) continue;
    const std::optional<Fit> fit = FitOf(w);
    if (!fit || fit->need <= fit->have) continue;
    const QString control = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    out.push_back(name + ": " + control.toStdString() + " \"" + fit->caption.toStdString() + "\" in " +
                  QFontInfo(w->font()).family().toStdString() + " needs " + std::to_string(fit->need) +
                  " px, has " + std::to_string(fit->have));
  }
  return out;
}

class Faces : public PlayTest {
 protected:
  void TearDown() override {
    frmConnect::SetScript({});
    DestroyChatForm();
    ResetNetState();
    PlayTest::TearDown();
  }
  std::vector<std::string> misfits_;
  void Check(QWidget& form, const std::string& name) {
    for (const std::string& m : Misfits(form, name)) misfits_.push_back(m);
  }
};

TEST_F(Faces, TheNamedFacesResolveToTheirMetricTwinsAndTheLabelFaceIsUprightBoldSans) {
  struct Case {
    const char* named;
    const char* resolved;
  };
  const Case cases[] = {
      {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const QFontInfo info(plat::Face(c.named, 9.75, false, false));
    // A machine that has the named face itself uses it.
    if (info.family() != c.named) {
      EXPECT_EQ(info.family().toStdString(), c.resolved);
    }
  }
  // The seat labels' face is named "Italics" but is not asked to slant.
  const QFontInfo label(plat::Face("Italics", 8, true, false));
  EXPECT_FALSE(label.italic());
  EXPECT_TRUE(label.bold());
  EXPECT_EQ(label.family().toStdString(), "Liberation Sans");
}

TEST_F(Faces, EveryCaptionOfEveryFormFitsItsControl) {
  // The main window: its texts at load, and the longest turn and piece lines of a game.
  frmMain& m = f();
  m.show();
  QCoreApplication::processEvents();
  Check(m, "frmMain at load");
  m.lblTurn->setText("22nd Round, Black Player (Aggressive)");
  m.lblPiece->setText("Black Castle Pawn -> White Castle Pawn");
  m.lblGameDescription->setText("Crossroad Allies - Kingdom Frozen");
  Check(m, "frmMain in a game");

  frmNewGame::SetScript([this](frmNewGame& d) {
    d.show();
    Check(d, "frmNewGame");
    d.cmdCancel->click();
  });
  frmNewGame::ShowModal(&m);

  for (int team = 1; team <= 4; ++team) {
    CurrentTeam = team;
    frmConcede d;
    d.show();
    Check(d, "frmConcede for team " + std::to_string(team));
  }
  {
    frmPawnOptions d;
    d.Timer1->stop();
    d.show();
    Check(d, "frmPawnOptions");
  }
  for (int mode : {1, 3}) {
    NetMode = mode;
    frmConnect::SetScript([&](frmConnect& d) {
      d.show();
      Check(d, mode == 1 ? "frmConnect hosting" : "frmConnect joining");
    });
    frmConnect::ShowModal(&m);
  }

  // The NetPlay window of a host whose four seats the person here plays.
  NetMode = 1;
  MyName = "Ann";
  NetPort = 0;
  ShowChatForm();
  ASSERT_EQ(NetMode, 2);
  for (int i = 0; i < 4; ++i) PlayerType(i) = PlayerHuman;
  UpdatePlayerNamesIfOpen();
  frmChat& chat = ChatForm();
  ASSERT_EQ(chat.lblPlayerName[0]->text().toStdString(), "Ann(host/you)");
  Check(chat, "frmChat");
  // A seat's name is drawn under the computer buttons of its line: a short one shows whole.
  const QFontMetrics fm(chat.lblPlayerName[0]->font());
  EXPECT_LE(chat.lblPlayerName[0]->x() + fm.horizontalAdvance(chat.lblPlayerName[0]->text()), chat.cmdAgr[0]->x());
  for (int i = 0; i < 4; ++i) EXPECT_LE(chat.lblSeat[i]->geometry().right(), chat.lblPlayerName[i]->x());

  for (const std::string& misfit : misfits_) ADD_FAILURE() << misfit;
}

TEST_F(Faces, EverySeatLabelWithItsLongestTextLiesInsideTheBoardPicture) {
  // Drawn as the board draws it, into a picture wider and higher than the board.
  const int pic = NewPicNum();
  CreateWorkspace(pic, 800, 700);
  const std::string longName(32, 'W');
  struct Case {
    const char* what;
    int type;
    int netMode;
  };
  const Case cases[] = {{"Comp (Agr)", PlayerAggressive, 0},
                        {"Comp (Bal)", PlayerBalanced, 0},
                        {"Comp (Def)", PlayerDefensive, 0},
                        {"a 32-character name", PlayerHuman, 2}};
  NodeName.ReDim(0);
  NodeName(0) = longName;
  for (const Case& c : cases) {
    NetMode = c.netMode;
    for (int team = 1; team <= 4; ++team) {
      SCOPED_TRACE(std::string(c.what) + " for team " + std::to_string(team));
      PlayerType(team - 1) = c.type;
      SeatNode(team - 1) = 0;
      const std::string text = SeatLabelAsShown(team);
      ASSERT_FALSE(text.empty());
      if (c.type != PlayerHuman) {
        EXPECT_EQ(text, c.what);
      } else {
        EXPECT_EQ(longName.rfind(text, 0), 0u);  // the name's start
      }
      FillPic(pic, RGB(0, 0, 0));
      DrawText(pic, LabelFont, RGB(255, 255, 255), SeatLabelX(team), SeatLabelY(team), text);
      const QImage& img = *PicImage(pic);
      int right = -1, bottom = -1;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (qGray(img.pixel(x, y)) > 0) right = std::max(right, x), bottom = std::max(bottom, y);
      ASSERT_GE(right, 0) << "nothing drawn";
      EXPECT_LT(right, 600);
      EXPECT_LT(bottom, 600);
      // Blue's label ends before the square of Blue's rook on row 6, (2, 6).
      if (team == 2 && c.type != PlayerHuman) {
        EXPECT_LT(right, 2 * 35 + 3);
      }
    }
  }
  NetMode = 0;
}
}  // namespace
