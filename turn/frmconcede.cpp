/*
 * Asks a resigning player which team receives the remaining pieces. The constructor builds the
 * controls, then Form_Load fits the buttons to the teams ConcedeChoices returns for CurrentTeam.
 * The answer leaves through shared variables: ConcedeTeam with ConcedeChosen, or ResignWithdrawn.
 * Both ways out call accept(), so the dialog result doesn't tell them apart.
 */
#include "turn/frmconcede.h"

#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include "platform/errorlog.h"
#include "platform/qtext.h"
#include "rules/shared.h"
#include "turn/legality.h"
#include "turn/modal.h"
#include "turn/turn.h"

using formkit::PlaceTwips;
using formkit::SetupLabel;
using formkit::Twips;

namespace {
// Team numbers start at 1; anything outside 1 to 4 gives an empty word.
const char* TeamWord(int team) {
  static const char* const words[] = {"", "White", "Blue", "Black", "Red"};
  return team >= 1 && team <= 4 ? words[team] : "";
}

}  // namespace

frmConcede::frmConcede(QWidget* parent) : ClassicDialog(parent) {
  setWindowTitle(QStringLiteral("Team to Concede To"));
  // A fixed border and no close box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setFixedSize(Twips(3930), Twips(4050));
  setFont(formkit::DialogFont(false, false));

  Label1 = new QLabel(QStringLiteral("In a \"Kingdom Gained\" game, you must"), this);
  Label2 = new QLabel(QStringLiteral("pick the team you wish to concede to when"), this);
  Label3 = new QLabel(QStringLiteral("when resigning ... they will gain control"), this);
  Label4 = new QLabel(QStringLiteral("over your remaining pieces ..."), this);
  QLabel* labels[4] = {Label1, Label2, Label3, Label4};
  for (int i = 0; i < 4; ++i) {
    PlaceTwips(labels[i], 120, 120 + 240 * i, 3615, 255);
    SetupLabel(labels[i], true, true);
  }

  // Starting captions only; Form_Load rewrites those of the buttons it shows.
  static const char* const initial[3] = {"&1 - Concede to White", "&2 - Concede to Blue", "&3 - Concede to Black"};
  for (int k = 0; k < 3; ++k) {
    cmdConcedeTeam[k] = new QPushButton(QString::fromLatin1(initial[k]), this);
    PlaceTwips(cmdConcedeTeam[k], 600, 1440 + 600 * k, 2655, 495);
    cmdConcedeTeam[k]->setAutoDefault(false);
    cmdConcedeTeam[k]->setFont(formkit::DialogFont(false, false));
    // k is captured by value because the loop is over by the time a click arrives. Exceptions are
    // caught here because they must not pass through Qt's event loop.
    QObject::connect(cmdConcedeTeam[k], &QPushButton::clicked, this, [this, k] {
      try {
        cmdConcedeTeam_Click(k);
      } catch (const std::exception& e) {
        LogMainError("frmConcede", "cmdConcedeTeam.Click", ToRuntimeError(e));
      }
    });
  }
  cmdWithdraw = new QPushButton(QStringLiteral("&Withdraw Resignation"), this);
  PlaceTwips(cmdWithdraw, 840, 3480, 2175, 375);
  cmdWithdraw->setAutoDefault(false);
  cmdWithdraw->setFont(formkit::DialogFont(false, false));
  // Esc therefore withdraws the resignation.
  SetCancelButton(cmdWithdraw);
  QObject::connect(cmdWithdraw, &QPushButton::clicked, this, [this] {
    try {
      cmdWithdraw_Click();
    } catch (const std::exception& e) {
      LogMainError("frmConcede", "cmdWithdraw.Click", ToRuntimeError(e));
    }
  });
  setTabOrder(cmdConcedeTeam[0], cmdConcedeTeam[1]);
  setTabOrder(cmdConcedeTeam[1], cmdConcedeTeam[2]);
  setTabOrder(cmdConcedeTeam[2], cmdWithdraw);

  // Runs last because it uses the buttons created above.
  Form_Load();
}

void frmConcede::Form_Load() {
  ErrorHandler h("frmConcede", "Form.Load");
  CentreOnMainWindow(*this);
  std::vector<int> enemies;
  h.Step([&] {
    enemies = ConcedeChoices(CurrentTeam);
  });
  for (int k = 0; k < 3; ++k) {
    QPushButton* b = cmdConcedeTeam[k];
    // With choices 2 and 4, the buttons read "1 - Concede to Blue" and "2 - Concede to Red" and
    // the third is hidden. An empty list leaves only the withdraw button.
    if (k < static_cast<int>(enemies.size())) {
      int team = enemies[static_cast<std::size_t>(k)];
      b->setText(plat::ToQ("&" + std::to_string(k + 1) + " - Concede to " + TeamWord(team)));
      b->setVisible(true);
      // The button's position doesn't identify the team, so the click handler reads the number
      // back from this property.
      b->setProperty("Tag", QString::number(team));
    } else {
      b->setVisible(false);
    }
  }
  // The first control in tab order that shows takes the focus.
  for (QPushButton* b : cmdConcedeTeam)
    if (!b->isHidden()) {
      // The test above uses isHidden because isVisible stays false for every child until the
      // dialog itself is shown.
      b->setFocus();
      break;
    }
}

void frmConcede::cmdConcedeTeam_Click(int Index) {
  ErrorHandler h("frmConcede", "cmdConcedeTeam.Click");
  h.Step([&] {
    if (Index < 0 || Index > 2) Raise(ErrSubscript);
    ConcedeTeam = cmdConcedeTeam[Index]->property("Tag").toString().toInt();
  });
  ConcedeChosen = VTrue;
  RedrawBoard = true;
  accept();
}

void frmConcede::cmdWithdraw_Click() {
  ErrorHandler h("frmConcede", "cmdWithdraw.Click");
  ResignWithdrawn = VTrue;
  accept();
}

void ShowConcede() {
  // A new form each time, so the choices are worked out afresh from the current game.
  frmConcede form;
  ShowModal(form);
}
