// The person's pawn-options dialog, driven with keys and clicks on the offscreen platform,
// and a received move applied on a copy of the game ending exactly as the mover's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/msgbox.h"
#include "tests/turn/turn_fixture.h"
#include "turn/frmpawnoptions.h"

namespace {
using namespace turntest;

// Keeps the rows in list order, so comparing the result with a QStringList checks the order of the
// options as well as their wording.
QStringList Lines(const frmPawnOptions& f) {
  QStringList l;
  for (int i = 0; i < f.lstPawnOptions->count(); ++i) l << f.lstPawnOptions->item(i)->text();
  return l;
}

frmPawnOptions& AsPawnOptions(QDialog& d) { return AsActive<frmPawnOptions>(d, "pawn-options"); }

// Five Pawns for each team in columns 4, 5, 11 and 12 of the battlefield.
constexpr int kMaterialColumn[5] = {0, 4, 5, 11, 12};
// Teams count from 1, so entry 0 of the column table is a filler: White, team 1, gets column 4 and
// Black, team 3, gets column 11, both in rows 6 to 10. With this much on the board the
// QueenCaptured case expects no lack-of-material box; the LackOfMaterial case takes Black's column
// away again to get one.
void PlentyOfMaterial() {
  for (int t = 1; t <= 4; ++t)
    for (int y = 6; y <= 10; ++y) Put(kMaterialColumn[t], y, t, PiecePawn);
}

// Tests register their dialog steps with ExpectDialog before they call AcceptMove, because the
// dialog opens and closes inside that call. What the move did to the game is checked after it.
class PawnOptions : public TurnTest {
 protected:
  // A White Pawn steps from Black's moat into Black's keep at (7, 2), under Allied Neighbors.
  void SetUp() override {
    // Two tests call SetUp again halfway through to begin a second position, so whatever the
    // starting position needs belongs in here.
    TurnTest::SetUp();
    // Black's King stands in the very keep the Pawn enters, yet the expected lists leave him out:
    // a King on the board is no option.
    Put(8, 15, TeamWhite, PieceKing), Put(1, 8, TeamBlue, PieceKing), Put(7, 1, TeamBlack, PieceKing);
    Put(15, 8, TeamRed, PieceKing);
    PlentyOfMaterial();
    Put(7, 3, TeamWhite, PiecePawn);
    SetMove(7, 3, 7, 2);
    CurrentTeam = TeamWhite;
  }
  // Black's keep: pieces of every kind and team, and Black's dungeon with White prisoners.
  void RichKeep() {
    Put(6, 2, TeamBlue, PieceKnight);       // White's ally: never offered
    Put(8, 0, TeamBlack, PieceCastlePawn);  // never offered
    Put(8, 1, TeamBlack, PieceBishop);      // 8 + 1 odd
    Put(8, 2, TeamBlack, PieceBishop);      // 8 + 2 even
    Put(9, 1, TeamBlack, PieceQueen);
    Put(9, 2, TeamRed, PieceRook);          // an enemy standing in Black's keep
    Put(10, 2, TeamBlack, PiecePawn);       // never offered
    // The order of these four calls fixes the dungeon entries 1 to 4. The Knight is entry 1 and
    // the Queen entry 4; Blue's Rook and White's King keep their numbers although they are not
    // offered.
    Imprison(TeamBlack, TeamWhite, PieceKnight);
    Imprison(TeamBlack, TeamBlue, PieceRook);
    Imprison(TeamBlack, TeamWhite, PieceKing);
    Imprison(TeamBlack, TeamWhite, PieceQueen);
  }
};

TEST_F(PawnOptions, ListsCapturesColumnByColumnThenPrisonersAndCentresItself) {
  RichKeep();
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    EXPECT_EQ(f.windowTitle(), "Pawn's Options");
    EXPECT_EQ(f.size(), QSize(282, 350));
    // Half the dialog's size taken from a centre at (500, 400) gives (359, 225).
    EXPECT_EQ(f.pos(), QPoint(100 + 400 - 141, 50 + 350 - 175));
    EXPECT_EQ(f.Label1->text(), "A Pawn has made it into an enemy's Keep ...");
    EXPECT_EQ(f.Label2->text(), "Select one of the following options:");
    EXPECT_EQ(f.Label3->text(), "(Pieces to capture are listed from upper-left");
    EXPECT_EQ(f.Label4->text(), "to lower-right as they sit on the board.)");
    EXPECT_EQ(f.cmdSelect->text(), "&Select");
    EXPECT_EQ(f.cmdSelect->geometry(), QRect(48, 304, 193, 33));
    EXPECT_EQ(f.lstPawnOptions->count(), 0);  // built once on screen, by the timer
    EXPECT_TRUE(f.Timer1->isActive());
    // Calling the handler directly builds the list at once instead of waiting for a tick. It also
    // has to stop the timer, which the next check covers.
    f.Timer1_Timer();
    EXPECT_FALSE(f.Timer1->isActive());
    // Column 8 comes before column 9, and within a column the upper square comes first: (8, 1),
    // (8, 2), (9, 1), (9, 2). An odd sum of the coordinates makes a Light Bishop, an even one a
    // Dark Bishop. Prisoners follow in dungeon order.
    EXPECT_EQ(Lines(f), (QStringList{"Capture Black's Light Bishop", "Capture Black's Dark Bishop",
                                     "Capture Black's Queen", "Capture Red's Rook", "Free your Knight",
                                     "Free your Queen"}));
    EXPECT_EQ(f.PawnOptionCount, 6);
    // Options count from 1 while list rows count from 0, so row 3 is option 4. A capture is stored
    // as VTrue with its square; a prisoner is stored as VFalse with its dungeon entry and 0, so
    // the Queen is {VFalse, 4, 0}.
    EXPECT_EQ(f.PawnOptionList(4), (PawnOptionRec{VTrue, 9, 2}));
    EXPECT_EQ(f.PawnOptionList(6), (PawnOptionRec{VFalse, 4, 0}));
    EXPECT_EQ(f.lstPawnOptions->currentRow(), 0);
    f.close();  // closed without a choice: nothing applied
  });
  AcceptMove();
  EXPECT_EQ(At(7, 2).Piece, PiecePawn);
  EXPECT_EQ(At(9, 2).Piece, PieceRook);
  EXPECT_EQ(Dungeons(TeamBlack).Count, 4);
  // The message carries a kind (0 nothing, 1 capture, 2 free a prisoner) and two numbers, split by
  // the character 1. The literal is broken after each \x01 because a hex escape swallows the hex
  // digits that follow it: "\x010" would be one character.
  EXPECT_EQ(NetMoveMsg, "GAMV}0\x01" "0\x01" "0");
}

TEST_F(PawnOptions, KeyboardPicksACaptureAndTheMoveIsSentWithIt) {
  RichKeep();
  // NetMode 2 sends the move to everyone except node 0, whereas NetMode 4, used in the next test,
  // sends it to node 0 alone.
  NetMode = 2;
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    f.Timer1_Timer();
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Down);
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Down);
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Down);
    // QDialog by itself closes on Escape and lets Return press an auto-default button. Both must
    // be switched off in this dialog, or it would be gone before the visibility check below.
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Return);  // Select is not the default button
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Escape);  // nor is there a cancel button
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.lstPawnOptions->currentRow(), 3);
    QTest::keyClick(f.lstPawnOptions, Qt::Key_S, Qt::AltModifier);
    // A mnemonic presses its button with the toolkit's short click animation.
    EXPECT_TRUE(ovtest::WaitUntil([&f] { return !f.isVisible(); }));
  });
  AcceptMove();
  // The capture costs the Pawn as well: the Rook goes to White's dungeon and (7, 2) is left empty,
  // but that square keeps its region and its owner.
  EXPECT_EQ(At(9, 2).Piece, 0);
  EXPECT_EQ(At(9, 2).Team, 0);
  EXPECT_EQ(At(7, 2).Piece, 0);
  EXPECT_EQ(At(7, 2).Region, RegionKeep);
  EXPECT_EQ(At(7, 2).Owner, TeamBlack);
  EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamRed, PieceRook}}));
  EXPECT_EQ(NetMoveMsg, "GAMV}1\x01" "9\x01" "2");
  // The option is applied before the move is sent, and the turn passes on after that. The log
  // shows the separator character as a bar.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "sound sfx_capturequeen", "all GAMV}1|9|2 except 0",
                                              "turn line", "piece line 0 0 0 0"}));
  // The history holds just the step from (7, 3) to (7, 2). Its last field stays VFalse even though
  // the option took a Rook.
  EXPECT_EQ(MoveHistory(0), (HistoricMove{7, 3, 7, 2, TeamWhite, VFalse}));
}

TEST_F(PawnOptions, MouseFreesAPrisonerAndTabEnterPressesSelect) {
  RichKeep();
  NetMode = 4;
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    f.Timer1_Timer();
    QListWidgetItem* queen = f.lstPawnOptions->item(5);
    // Item views take mouse events on their viewport, and visualItemRect gives coordinates
    // relative to it, so the click goes there and not to the list widget itself.
    QTest::mouseClick(f.lstPawnOptions->viewport(), Qt::LeftButton, {},
                      f.lstPawnOptions->visualItemRect(queen).center());
    EXPECT_EQ(f.lstPawnOptions->currentRow(), 5);
    QTest::mouseClick(f.cmdSelect, Qt::LeftButton);
  });
  AcceptMove();
  // The freed Queen takes the Pawn's place on the arrival square. Her entry leaves the dungeon and
  // the other three close up in their old order.
  EXPECT_EQ(At(7, 2).Team, TeamWhite);
  EXPECT_EQ(At(7, 2).Piece, PieceQueen);
  EXPECT_EQ(Held(TeamBlack), (std::vector<Prisoner>{{TeamWhite, PieceKnight}, {TeamBlue, PieceRook},
                                                    {TeamWhite, PieceKing}}));
  EXPECT_EQ(NetMoveMsg, "GAMV}2\x01" "4\x01" "0");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "sound sfx_newgame", "node 0 GAMV}2|4|0",
                                              "turn line", "piece line 0 0 0 0"}));
}

TEST_F(PawnOptions, TabThenEnterPressesSelect) {
  RichKeep();
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    f.Timer1_Timer();
    EXPECT_EQ(QApplication::focusWidget(), f.lstPawnOptions);
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Down);
    QTest::keyClick(f.lstPawnOptions, Qt::Key_Tab);
    // Stops the steps here if Tab went elsewhere, since Return would then be sent to a button
    // without the focus. An ASSERT needs a function returning void, which this lambda is.
    ASSERT_EQ(QApplication::focusWidget(), f.cmdSelect);
    QTest::keyClick(f.cmdSelect, Qt::Key_Return);
  });
  AcceptMove();
  EXPECT_EQ(At(8, 2).Piece, 0);  // the Dark Bishop, second line
  EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceBishop}}));
}

TEST_F(PawnOptions, SelectDoesNothingBeforeTheListIsBuilt) {
  RichKeep();
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    // With an empty list there is no row to apply, so the click must neither close the dialog nor
    // touch the Pawn.
    QTest::mouseClick(f.cmdSelect, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(At(7, 2).Piece, PiecePawn);
    f.Timer1_Timer();
    // Building the list has selected row 0, so the same click now takes the Light Bishop at (8, 1)
    // without a row being picked first.
    QTest::mouseClick(f.cmdSelect, Qt::LeftButton);
  });
  AcceptMove();
  EXPECT_EQ(At(8, 1).Piece, 0);  // the first line
  EXPECT_EQ(NetMoveMsg, "GAMV}1\x01" "8\x01" "1");
}

TEST_F(PawnOptions, APawnWithoutOptionsIsRemovedWithoutAsking) {
  Put(8, 1, TeamBlue, PieceQueen);  // an ally's piece is no option
  Imprison(TeamBlack, TeamWhite, PieceKing);
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    f.Timer1_Timer();
    // The dialog does open, but its timer handler finds nothing to list, removes the Pawn and
    // closes the dialog itself.
    EXPECT_FALSE(f.isVisible());
  });
  AcceptMove();
  EXPECT_EQ(At(7, 2).Piece, 0);
  EXPECT_EQ(At(7, 2).Team, 0);
  EXPECT_EQ(Dungeons(TeamBlack).Count, 1);
  // This is the same message as for a dialog closed without a choice, where the Pawn stays. The
  // receiver therefore has to tell the two apart from its own board; the PawnWithoutOptions and
  // DialogClosedUnanswered cases check that it does.
  EXPECT_EQ(NetMoveMsg, "GAMV}0\x01" "0\x01" "0");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "turn line", "piece line 0 0 0 0"}));
}

TEST_F(PawnOptions, AKeepSquareOutsideEveryKeepEndsTheProgram) {
  Board(10, 6).Region = RegionKeep;  // a damaged board
  Put(10, 7, TeamWhite, PiecePawn);
  SetMove(10, 7, 10, 6);
  // The answer is queued first because the box comes up while the dialog's timer handler runs,
  // deep inside AcceptMove.
  ovtest::Boxes::Answer(vbOK);
  ExpectDialog([](QDialog& d) { AsPawnOptions(d).Timer1_Timer(); });
  AcceptMove();
  ASSERT_EQ(ovtest::Boxes::Calls().size(), 1u);
  EXPECT_EQ(ovtest::Boxes::Calls()[0].prompt, "Error in Pawn Option\r\nX=10, Y=6");
  EXPECT_EQ(ovtest::Boxes::Calls()[0].title, "Error");
  EXPECT_EQ(ovtest::Boxes::Calls()[0].style, vbOKOnly);
  EXPECT_TRUE(QuitGame);
  EXPECT_EQ(Seen()[2], "shutdown");
}

// Which arrivals open the dialog.
struct Arrival {
  const char* name;
  // Game type 1 allies White with Blue and Black with Red, type 2 allies White with Black and Blue
  // with Red, and type 3 has no allies.
  int gameType, team, piece, x, y, owner;
  bool dialog;
};
// GoogleTest finds this overload through the argument's type and prints the case name in a failure
// instead of the raw bytes.
void PrintTo(const Arrival& a, std::ostream* os) { *os << a.name; }
class DialogDue : public TurnTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(DialogDue, OnlyPawnsOnKeepsAndCastlePawnsOnEnemyKeeps) {
  const Arrival& a = GetParam();
  GameType = a.gameType;
  PlentyOfMaterial();
  Put(a.x, a.y, a.team, a.piece);
  Board(a.x, a.y).Owner = a.owner;
  CurrentTeam = a.team;
  // The piece comes from the neighbouring row on the battlefield side: (8, 14) is entered from (8,
  // 13), and (8, 1) from (8, 2). SetMove has to run before the next line, which reads MoveFromX
  // and MoveFromY.
  SetMove(a.x, a.y + (a.y < 8 ? 1 : -1), a.x, a.y);
  Put(MoveFromX, MoveFromY, a.team, a.piece);
  Put(a.x, a.y, 0, 0);
  bool shown = false;
  if (a.dialog)
    ExpectDialog([&](QDialog& d) {
      shown = true;
      d.close();
    });
  AcceptMove();
  EXPECT_EQ(shown, a.dialog);
}

// A Pawn is asked on a keep whoever owns it. For a Castle Pawn the owner must be an enemy under
// the game type: Blue's keep at (1, 7) is an ally's for White in type 1 and an enemy's in type 2.
// An ownerless keep counts as hostile in type 3 but not in type 1. The names become test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, DialogDue,
    ::testing::Values(Arrival{"PawnOwnKeep", 1, TeamWhite, PiecePawn, 8, 14, TeamWhite, true},
                      Arrival{"PawnAllyKeep", 1, TeamWhite, PiecePawn, 1, 7, TeamBlue, true},
                      Arrival{"PawnOwnerless", 1, TeamWhite, PiecePawn, 8, 1, TeamNone, true},
                      Arrival{"CastlePawnEnemyKeep", 1, TeamWhite, PieceCastlePawn, 8, 1, TeamBlack, true},
                      Arrival{"CastlePawnAllyKeep", 1, TeamWhite, PieceCastlePawn, 1, 7, TeamBlue, false},
                      Arrival{"CastlePawnOwnKeep", 3, TeamWhite, PieceCastlePawn, 8, 14, TeamWhite, false},
                      Arrival{"CastlePawnCrossroadEnemy", 2, TeamWhite, PieceCastlePawn, 1, 7, TeamBlue, true},
                      Arrival{"CastlePawnCrossroadAlly", 2, TeamWhite, PieceCastlePawn, 8, 1, TeamBlack, false},
                      Arrival{"CastlePawnOwnerlessAlliance", 1, TeamWhite, PieceCastlePawn, 8, 1, TeamNone, false},
                      Arrival{"CastlePawnOwnerlessAnarchy", 3, TeamWhite, PieceCastlePawn, 8, 1, TeamNone, true},
                      Arrival{"PawnOnMoat", 1, TeamWhite, PiecePawn, 8, 3, TeamBlack, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the same move on two machines -------------------------------------------------------

struct TwinCase {
  const char* name;
  // Runs on top of the PawnOptions position, so a case states just its differences, such as a
  // Castle Pawn put over the White Pawn at (7, 3).
  std::function<void()> setup;
  int fx, fy, tx, ty;
  int pick;  // line chosen in the dialog; -1 no dialog, -2 dialog closed without a choice,
             // -3 dialog that finds nothing
  int boxes; // lack-of-material boxes on each machine
};

void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }
class TwinMachines : public PawnOptions, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinMachines, TheReceiverEndsWithTheMoversGame) {
  const TwinCase& k = GetParam();
  k.setup();
  SetMove(k.fx, k.fy, k.tx, k.ty);
  // Taken after SetMove, because the message carries the option but not the squares of the move.
  // Both machines have to start from the same pending move.
  const GameSnapshot before = GameSnapshot::Take();

  NetMode = 2;
  GameState = StateConfirmMove;
  for (int i = 0; i < k.boxes; ++i) ovtest::Boxes::Answer(vbOK);
  if (k.pick != -1)
    ExpectDialog([pick = k.pick](QDialog& d) {
      frmPawnOptions& f = AsPawnOptions(d);
      f.Timer1_Timer();
      if (pick == -2) f.close();
      if (pick >= 0) {
        // A pick of -3 reaches neither branch, as the timer handler has already closed the dialog.
        f.lstPawnOptions->setCurrentRow(pick);
        QTest::mouseClick(f.cmdSelect, Qt::LeftButton);
      }
    });
  AcceptMove();
  ASSERT_EQ(shell.sent.size(), 1u);
  const std::string msg = shell.sent[0];
  const GameSnapshot mover = GameSnapshot::Take();

  // From here the same process plays the receiver. No dialog is registered for it, since the
  // choice has to come out of the message.
  before.Restore();
  NetMode = 4;
  GameState = StateConfirmMove;
  for (int i = 0; i < k.boxes; ++i) ovtest::Boxes::Answer(vbOK);
  ReceiveMoveMessage(msg);
  // Set by hand so that the check after NetAcceptMove can show that a received move leaves the
  // flag alone.
  GameSaved = true;
  NetAcceptMove();
  EXPECT_TRUE(GameSaved);
  // The count is still the mover's single message: the receiver applies the move without sending
  // it on.
  EXPECT_EQ(shell.sent.size(), 1u);
  const GameSnapshot receiver = GameSnapshot::Take();
  EXPECT_TRUE(receiver == mover);
  EXPECT_TRUE(receiver.board == mover.board);
  EXPECT_TRUE(receiver.dungeons == mover.dungeons);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TwinMachines,
    ::testing::Values(
        TwinCase{"PlainStep", [] { Put(8, 9, TeamWhite, PieceKnight); }, 8, 9, 7, 7, -1, 0},
        TwinCase{"QueenCaptured", [] { Put(8, 9, TeamWhite, PieceRook), Put(8, 6, TeamRed, PieceQueen); }, 8, 9, 8,
                 6, -1, 0},
        TwinCase{"LackOfMaterial",
                 [] {
                   // Leaves Black with the King, the Queen about to be taken and one Pawn, so the
                   // capture brings up one box on each machine.
                   for (int y = 6; y <= 10; ++y) Put(kMaterialColumn[TeamBlack], y, 0, 0);
                   Put(8, 9, TeamWhite, PieceRook), Put(8, 6, TeamBlack, PieceQueen), Put(9, 3, TeamBlack, PiecePawn);
                 },
                 8, 9, 8, 6, -1, 1},
        TwinCase{"PawnCaptures", [] { Put(9, 1, TeamBlack, PieceQueen), Put(9, 2, TeamRed, PieceKnight); }, 7, 3, 7,
                 2, 1, 0},
        TwinCase{"PawnFrees",
                 [] {
                   Put(9, 1, TeamBlack, PieceQueen);
                   // Two equal Rooks make the entry number matter: the dungeons are compared too,
                   // so both machines must remove the same prisoner.
                   Imprison(TeamBlack, TeamWhite, PieceRook), Imprison(TeamBlack, TeamWhite, PieceRook);
                   Imprison(TeamBlack, TeamWhite, PieceKnight);
                 },
                 7, 3, 7, 2, 3, 0},
        TwinCase{"PawnWithoutOptions", [] { Imprison(TeamBlack, TeamWhite, PieceKing); }, 7, 3, 7, 2, -3, 0},
        TwinCase{"DialogClosedUnanswered", [] { Put(9, 1, TeamBlack, PieceQueen); }, 7, 3, 7, 2, -2, 0},
        TwinCase{"CastlePawnOnEnemyKeep",
                 [] {
                   Put(7, 3, TeamWhite, PieceCastlePawn);
                   Imprison(TeamBlack, TeamWhite, PieceBishop);
                 },
                 7, 3, 7, 2, 0, 0},
        TwinCase{"PawnTakesTheKingAndWins",
                 [] {
                   KingCaptureRule = 2;
                   for (int t : {TeamBlue, TeamRed}) TeamOut(t) = VTrue;
                   GameType = 3;
                   // Sweeps the kings and Pawns of the two teams that are out from the whole 17 by
                   // 17 board. The Red Queen at (8, 2) has to be put down after this loop, or it
                   // would clear her as well.
                   for (int y = 0; y <= 16; ++y)
                     for (int x = 0; x <= 16; ++x)
                       if (Board(x, y).Team == TeamBlue || Board(x, y).Team == TeamRed) Put(x, y, 0, 0);
                   Put(7, 1, 0, 0), Put(7, 2, TeamBlack, PieceKing), Put(8, 2, TeamRed, PieceQueen);
                   Imprison(TeamBlack, TeamWhite, PieceQueen);
                 },
                 7, 3, 7, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {
using namespace turntest;

TEST_F(PawnOptions, AFreedCastlePawnHasItsOwnLineAndAnOwnerlessKeepNoPrisoners) {
  Imprison(TeamBlack, TeamWhite, PieceCastlePawn);
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    f.Timer1_Timer();
    EXPECT_EQ(Lines(f), QStringList{"Free your Castle Pawn"});
    f.close();
  });
  AcceptMove();

  // The same keep once Black's kingdom is lost: its dungeon is no longer offered.
  SetUp();
  Put(9, 1, TeamRed, PieceKnight);
  Imprison(TeamBlack, TeamWhite, PieceQueen);
  // Rows 0 to 3 and columns 5 to 11 take in the keep and the moat around it. Red's Knight stays on
  // offer there, but the imprisoned Queen drops out.
  for (int y = 0; y <= 3; ++y)
    for (int x = 5; x <= 11; ++x) Board(x, y).Owner = TeamNone;
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    f.Timer1_Timer();
    EXPECT_EQ(Lines(f), QStringList{"Capture Red's Knight"});
    f.close();
  });
  AcceptMove();
  // Counts the errors logged for ListOptions, so one that was caught and passed over in either
  // half still fails the test.
  EXPECT_EQ(ErrorBlocks("frmPawnOptions", "ListOptions"), 0);
}
}  // namespace

namespace {
using namespace turntest;

// Left to its own timer, the dialog builds its list once it is on screen, or, with nothing to
// offer, removes the pawn and closes by itself.
TEST_F(PawnOptions, ItsTimerBuildsTheListOrClosesTheDialog) {
  Put(9, 1, TeamBlack, PieceQueen);
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    EXPECT_TRUE(ovtest::WaitUntil([&f] { return f.lstPawnOptions->count() > 0; }));
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.lstPawnOptions->currentRow(), 0);
    QTest::keyClick(&f, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(ovtest::WaitUntil([&f] { return !f.isVisible(); }));
  });
  AcceptMove();
  EXPECT_EQ(At(9, 1).Piece, 0);

  // The new position has no Black Queen in the keep, which leaves nothing to offer and takes the
  // other path through the timer handler.
  SetUp();
  ExpectDialog([](QDialog& d) {
    frmPawnOptions& f = AsPawnOptions(d);
    EXPECT_TRUE(ovtest::WaitUntil([&f] { return !f.isVisible(); }));
  });
  AcceptMove();
  EXPECT_EQ(At(7, 2).Piece, 0);
}
}  // namespace
