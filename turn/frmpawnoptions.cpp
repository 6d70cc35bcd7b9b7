/*
 * Lets the person here choose what a pawn in a keep does, and applies the choice. The constructor
 * only lays out the controls and starts a timer; the timer's one tick asks ListPawnOptions for the
 * options and fills the list box and PawnOptionList side by side, so the two must stay in step.
 * Select then changes the board and closes the dialog. Results leave through shared state, namely
 * the board, NetMoveMsg and RedrawBoard, as ShowPawnOptions returns nothing.
 */
#include "turn/frmpawnoptions.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "turn/modal.h"
#include "turn/sound.h"
#include "turn/turn.h"

using formkit::PlaceTwips;
using formkit::SetupLabel;
using formkit::Twips;

frmPawnOptions::frmPawnOptions(QWidget* parent) : ClassicDialog(parent) {
  setWindowTitle(QStringLiteral("Pawn's Options"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(Twips(4230), Twips(5250));
  setFont(formkit::DialogFont(false, false));

  Label1 = new QLabel(QStringLiteral("A Pawn has made it into an enemy's Keep ..."), this);
  PlaceTwips(Label1, 120, 120, 3975, 255);
  SetupLabel(Label1, true, true);
  Label2 = new QLabel(QStringLiteral("Select one of the following options:"), this);
  PlaceTwips(Label2, 120, 360, 3975, 255);
  SetupLabel(Label2, true, true);

  lstPawnOptions = new QListWidget(this);
  PlaceTwips(lstPawnOptions, 120, 720, 3975, 3210);
  lstPawnOptions->setSelectionMode(QAbstractItemView::SingleSelection);
  lstPawnOptions->setSortingEnabled(false);
  lstPawnOptions->setFont(formkit::DialogFont(false, false));

  Label3 = new QLabel(QStringLiteral("(Pieces to capture are listed from upper-left"), this);
  PlaceTwips(Label3, 120, 3960, 3975, 255);
  SetupLabel(Label3, false, true);
  Label4 = new QLabel(QStringLiteral("to lower-right as they sit on the board.)"), this);
  PlaceTwips(Label4, 120, 4200, 3975, 255);
  SetupLabel(Label4, false, true);

  cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
  PlaceTwips(cmdSelect, 720, 4560, 2895, 495);
  // QDialog makes its buttons auto-default unless told otherwise, and Enter pressed in the list
  // would then trigger Select.
  cmdSelect->setAutoDefault(false);
  cmdSelect->setDefault(false);
  cmdSelect->setFont(formkit::DialogFont(false, false));
  setTabOrder(lstPawnOptions, cmdSelect);
  lstPawnOptions->setFocus();

  // Qt does not support exceptions that leave a slot, so both handlers catch and log them here.
  QObject::connect(cmdSelect, &QPushButton::clicked, this, [this] {
    try {
      cmdSelect_Click();
    } catch (const std::exception& e) {
      LogMainError("frmPawnOptions", "cmdSelect.Click", ToRuntimeError(e));
    }
  });

  Timer1 = new QTimer(this);
  Timer1->setInterval(50);
  QObject::connect(Timer1, &QTimer::timeout, this, [this] {
    try {
      Timer1_Timer();
    } catch (const std::exception& e) {
      LogMainError("frmPawnOptions", "Timer1.Timer", ToRuntimeError(e));
    }
  });

  // Form_Load: centred over the main window; the list waits for the timer.
  CentreOnMainWindow(*this);
  Timer1->start();
}

void frmPawnOptions::Timer1_Timer() {
  // A QTimer repeats until stopped; without this the list would be rebuilt and the choice reset
  // every 50 ms.
  Timer1->stop();
  PawnOptionCount = 0;
  PawnOptionList.Reset();
  lstPawnOptions->clear();

  std::vector<PawnOptionLine> lines;
  if (!ListPawnOptions(lines)) {
    MsgBox("Error in Pawn Option\r\nX=" + std::to_string(MoveToX) + ", Y=" + std::to_string(MoveToY), vbOKOnly,
           "Error");
    QuitGame = true;
    Shell().ShutDown();
    reject();
    return;
  }
  for (const PawnOptionLine& line : lines) {
    lstPawnOptions->addItem(plat::ToQ(line.text));
    ++PawnOptionCount;
    PawnOptionList.ReDimPreserve(PawnOptionCount);
    // Records count from 1 and list box rows from 0, so row 0 belongs to record 1; cmdSelect_Click
    // adds the 1 back.
    PawnOptionList(PawnOptionCount) = line.option;
  }

  if (PawnOptionCount >= 1) {
    // With a row already selected, Select works without a click in the list first.
    lstPawnOptions->setCurrentRow(0);
    return;
  }
  // No option at all: the pawn is used up.
  BoardSquare& t = Board(MoveToX, MoveToY);
  t.Team = 0;
  t.Piece = 0;
  accept();
}

void frmPawnOptions::cmdSelect_Click() {
  ErrorHandler h("frmPawnOptions", "cmdSelect.Click");
  // Before the list is built, or with its line deselected, there is nothing to apply.
  int row = lstPawnOptions->currentRow();
  if (row < 0 || row >= PawnOptionCount || !lstPawnOptions->item(row)->isSelected()) return;
  PawnOptionRec o;
  if (!h.Step([&] { o = PawnOptionList(row + 1); })) return;

  if (o.IsCapture) {
    int X = o.Arg1, Y = o.Arg2;
    ApplyCaptureOption(h, X, Y);
    // A capture on (7, 1) sends kind 1, then 7 and 1. Freeing prisoner 3 sends kind 2, then 3 and
    // a filler 0, so both kinds carry two arguments.
    NetMoveMsg = "GAMV}1" + FieldSep + std::to_string(X) + FieldSep + std::to_string(Y);
    h.Step([] { PlaySound("sfx_capturequeen"); });
  } else {
    int i = o.Arg1;
    int owner = 0;
    // The prisoner's number counts within the dungeon of the keep's owner, so that owner has to be
    // looked up along with it.
    h.Step([&] { owner = Board(MoveToX, MoveToY).Owner; });
    ApplyFreeOption(h, owner, i);
    NetMoveMsg = "GAMV}2" + FieldSep + std::to_string(i) + FieldSep + "0";
    h.Step([] { PlaySound("sfx_newgame"); });
  }
  RedrawBoard = true;
  accept();
}

void ShowPawnOptions() {
  frmPawnOptions form;
  ShowModal(form);
}
