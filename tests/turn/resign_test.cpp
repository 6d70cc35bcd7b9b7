// Resignation under the three captured-king rules, asked here or received, and the concede
// dialog driven with keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/msgbox.h"
#include "tests/turn/turn_fixture.h"
#include "turn/frmconcede.h"

namespace {
using namespace turntest;

frmConcede& AsConcede(QDialog& d) { return AsActive<frmConcede>(d, "concede"); }

struct Buttons {
  std::vector<std::string> captions, tags;
};
Buttons Shown(const frmConcede& f) {
  Buttons b;
  for (QPushButton* p : f.cmdConcedeTeam)
    if (!p->isHidden()) {
      b.captions.push_back(p->text().toStdString());
      // The caption number is the button's place in the row, while the tag is the team number:
      // with White out, Red's first button reads 1 but carries 3 for Black.
      b.tags.push_back(p->property("Tag").toString().toStdString());
    }
  return b;
}

struct ConcedeCase {
  const char* name;
  int gameType, resigning;
  std::vector<int> out;
  std::vector<std::string> captions, tags;
};
void PrintTo(const ConcedeCase& c, std::ostream* os) { *os << c.name; }

class ConcedeButtons : public TurnTest, public ::testing::WithParamInterface<ConcedeCase> {};

TEST_P(ConcedeButtons, OneForEachEnemyInPlay) {
  const ConcedeCase& k = GetParam();
  GameType = k.gameType;
  CurrentTeam = k.resigning;
  for (int t : k.out) TeamOut(t) = VTrue;
  // The teams that are out must be set before this line, as the constructor decides which buttons
  // appear.
  frmConcede f;
  Buttons b = Shown(f);
  EXPECT_EQ(b.captions, k.captions);
  EXPECT_EQ(b.tags, k.tags);
}

INSTANTIATE_TEST_SUITE_P(
    Games, ConcedeButtons,
    ::testing::Values(
        ConcedeCase{"AlliedWhite", 1, 1, {}, {"&1 - Concede to Black", "&2 - Concede to Red"}, {"3", "4"}},
        ConcedeCase{"AlliedWhiteBlackOut", 1, 1, {3}, {"&1 - Concede to Red"}, {"4"}},
        ConcedeCase{"AlliedRed", 1, 4, {}, {"&1 - Concede to White", "&2 - Concede to Blue"}, {"1", "2"}},
        ConcedeCase{"CrossroadRedWhiteOut", 2, 4, {1}, {"&1 - Concede to Black"}, {"3"}},
        ConcedeCase{"CrossroadBlack", 2, 3, {}, {"&1 - Concede to Blue", "&2 - Concede to Red"}, {"2", "4"}},
        ConcedeCase{"AnarchyBlueBlackOut", 3, 2, {3}, {"&1 - Concede to White", "&2 - Concede to Red"}, {"1", "4"}},
        ConcedeCase{"AnarchyRed", 3, 4, {},
                    {"&1 - Concede to White", "&2 - Concede to Blue", "&3 - Concede to Black"}, {"1", "2", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnTest, ConcedeDialogLayout) {
  CurrentTeam = TeamWhite;
  frmConcede f;
  EXPECT_EQ(f.windowTitle(), "Team to Concede To");
  EXPECT_EQ(f.size(), QSize(262, 270));
  EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(f.Label1->text(), "In a \"Kingdom Gained\" game, you must");
  EXPECT_EQ(f.Label2->text(), "pick the team you wish to concede to when");
  EXPECT_EQ(f.Label3->text(), "when resigning ... they will gain control");
  EXPECT_EQ(f.Label4->text(), "over your remaining pieces ...");
  EXPECT_EQ(f.Label1->geometry(), QRect(8, 8, 241, 17));
  EXPECT_EQ(f.cmdConcedeTeam[1]->geometry(), QRect(40, 136, 177, 33));
  EXPECT_EQ(f.cmdWithdraw->text(), "&Withdraw Resignation");
  EXPECT_EQ(f.cmdWithdraw->geometry(), QRect(56, 232, 145, 25));
  // The centre at (500, 400) less half of 262 by 270 gives (369, 265).
  EXPECT_EQ(f.pos(), QPoint(100 + 400 - 131, 50 + 350 - 135));
}

// ---- resignation ---------------------------------------------------------------------------

class Resign : public TurnTest {
 protected:
  // The tests that expect the concede dialog leave KingCaptureRule as the base fixture sets it;
  // the others choose their rule first.
  void SetUp() override {
    TurnTest::SetUp();
    GameState = StatePickPiece;
    CurrentTeam = TeamWhite;
    Put(8, 15, TeamWhite, PieceKing), Put(7, 15, TeamWhite, PieceQueen), Put(6, 13, TeamWhite, PiecePawn);
    Put(1, 8, TeamBlue, PieceKing), Put(8, 1, TeamBlack, PieceKing), Put(15, 8, TeamRed, PieceKing);
    Put(9, 3, TeamWhite, PiecePawn);  // a White Pawn in Black's moat
    // An older entry in the history lets a test see whether a resignation pushes it down from
    // place 0 to place 1.
    MoveHistory(0) = HistoricMove{6, 12, 6, 13, TeamRed, VFalse};
    MouseClicked = true;
  }
};

TEST_F(Resign, WithdrawWithEscChangesNothing) {
  NetMode = 2;
  const GameSnapshot before = GameSnapshot::Take();
  ExpectDialog([](QDialog& d) { QTest::keyClick(&AsConcede(d), Qt::Key_Escape); });
  // An argument of -1 means the resignation is made here and has to be asked about. Another value
  // stands for one received from a different machine.
  DoResign(-1);
  EXPECT_TRUE(ResignWithdrawn);
  EXPECT_FALSE(ConcedeChosen);
  EXPECT_TRUE(GameSnapshot::Take() == before);
  EXPECT_TRUE(GameSaved);
  EXPECT_TRUE(RedrawBoard);
  EXPECT_EQ(Seen(), std::vector<std::string>{});
  EXPECT_GE(shell.doEvents, 1);
}

TEST_F(Resign, ADialogClosedWithoutAnAnswerWithdraws) {
  const GameSnapshot before = GameSnapshot::Take();
  // Closing the window sets no answer, and that must count as a withdrawal and not as a concession
  // to a team left over from before.
  ExpectDialog([](QDialog& d) { d.close(); });
  DoResign(-1);
  EXPECT_TRUE(ResignWithdrawn);
  EXPECT_TRUE(GameSnapshot::Take() == before);
}

TEST_F(Resign, WhiteConcedesToRedInAHostedGame) {
  NetMode = 2;
  ExpectDialog([](QDialog& d) {
    frmConcede& f = AsConcede(d);
    // White's enemies are listed by team number, Black then Red, so index 1 is Red.
    QTest::mouseClick(f.cmdConcedeTeam[1], Qt::LeftButton);
  });
  DoResign(-1);
  EXPECT_EQ(ConcedeTeam, TeamRed);
  EXPECT_TRUE(ConcedeChosen);
  EXPECT_FALSE(ResignWithdrawn);
  EXPECT_TRUE(TeamOut(TeamWhite));
  // The King leaves the board and goes to no dungeon, while the Queen and the Pawn stay where they
  // are and change to Red, as do the squares of White's kingdom.
  EXPECT_EQ(At(8, 15).Piece, 0);
  EXPECT_EQ(At(7, 15).Team, TeamRed);
  EXPECT_EQ(At(6, 13).Team, TeamRed);
  EXPECT_EQ(At(8, 16).Owner, TeamRed);
  EXPECT_EQ(At(8, 13).Owner, TeamRed);
  for (int h = 1; h <= 4; ++h) EXPECT_EQ(Dungeons(h).Count, 0);
  // A resignation adds a blank entry at the front of the history, so the entry from SetUp moves
  // down by one.
  EXPECT_EQ(MoveHistory(0), HistoricMove{});
  EXPECT_EQ(MoveHistory(1), (HistoricMove{6, 12, 6, 13, TeamRed, VFalse}));
  EXPECT_FALSE(GameSaved);
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_TRUE(MouseClicked);  // a resignation leaves the click alone
  // The message goes out before the concession is applied, with the chosen team's number, 4 for
  // Red.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"all GRES}4 except 0", "sound sfx_captureking", "turn line",
                                              "piece line 0 0 0 0"}));
}

TEST_F(Resign, TheFirstConcedeButtonByItsMnemonic) {
  NetMode = 4;
  ExpectDialog([](QDialog& d) {
    frmConcede& f = AsConcede(d);
    EXPECT_EQ(QApplication::focusWidget(), f.cmdConcedeTeam[0]);
    QTest::keyClick(&f, Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(ovtest::WaitUntil([&f] { return !f.isVisible(); }));
  });
  DoResign(-1);
  EXPECT_EQ(ConcedeTeam, TeamBlack);
  // White's Pawn in Black's moat changes sides too, so the handover is not limited to White's own
  // squares.
  EXPECT_EQ(At(9, 3).Team, TeamBlack);
  EXPECT_EQ(At(7, 15).Team, TeamBlack);
  EXPECT_EQ(Seen()[0], "node 0 GRES}3");
}

TEST_F(Resign, EnterPressesTheFocusedButton) {
  ExpectDialog([](QDialog& d) {
    AsConcede(d);
    // Tab moves from the first button, which has the focus at the start, to the second. Return
    // then goes to whichever widget holds the focus, so Red is the result.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  DoResign(-1);
  EXPECT_EQ(ConcedeTeam, TeamRed);
}

TEST_F(Resign, AReceivedConcessionAsksNothingAndSendsNothing) {
  NetMode = 4;
  // No dialog is registered, so the team has to come from the argument. Unlike a received move, a
  // received resignation marks the game as unsaved.
  DoResign(3);
  EXPECT_EQ(ConcedeTeam, TeamBlack);
  EXPECT_TRUE(TeamOut(TeamWhite));
  EXPECT_EQ(At(7, 15).Team, TeamBlack);
  EXPECT_FALSE(GameSaved);
  EXPECT_TRUE(shell.sent.empty());
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_captureking", "turn line", "piece line 0 0 0 0"}));
}

TEST_F(Resign, AReceivedConcessionToNoTeamIsRefused) {
  // The values lie on both sides of the teams 1 to 4. The value -1 is left out because it asks for
  // the dialog.
  for (int team : {0, 5, -2}) {
    SCOPED_TRACE(team);
    ErrorShown = true;  // the box was shown earlier in this run
    const GameSnapshot before = GameSnapshot::Take();
    DoResign(team);
    EXPECT_TRUE(GameSnapshot::Take() == before);
    EXPECT_TRUE(GameSaved);
  }
  // One logged error for each of the three refused values.
  EXPECT_EQ(ErrorBlocks("frmMain", "DoResign"), 3);
}

TEST_F(Resign, KingdomLostAnsweredNo) {
  KingCaptureRule = 2;
  const GameSnapshot before = GameSnapshot::Take();
  // Queued before the call, since DoResign waits for the box to be answered.
  ovtest::Boxes::Answer(vbNo);
  DoResign(-1);
  ASSERT_EQ(ovtest::Boxes::Calls().size(), 1u);
  EXPECT_EQ(ovtest::Boxes::Calls()[0].prompt, "Are you sure you wish to resign from the game?");
  EXPECT_EQ(ovtest::Boxes::Calls()[0].title, "Request to Resign");
  EXPECT_EQ(ovtest::Boxes::Calls()[0].style, vbYesNo);
  EXPECT_TRUE(GameSnapshot::Take() == before);
  EXPECT_TRUE(GameSaved);
}

TEST_F(Resign, KingdomLostAnsweredYes) {
  KingCaptureRule = 2;
  NetMode = 2;
  // Under this rule nobody is conceded to, yet the message still carries the old value, which is
  // why GRES}2 is expected below.
  ConcedeTeam = 2;  // the last concession made here
  Put(8, 13, TeamBlue, PiecePawn);  // an enemy's Pawn in White's moat leaves too
  ovtest::Boxes::Answer(vbYes);
  DoResign(-1);
  EXPECT_TRUE(TeamOut(TeamWhite));
  EXPECT_EQ(At(7, 15).Piece, 0);
  EXPECT_EQ(At(8, 15).Piece, 0);
  EXPECT_EQ(At(8, 13).Piece, 0);
  // The kingdom passes to no one: its squares become ownerless instead of changing hands.
  EXPECT_EQ(At(8, 16).Owner, 0);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"box Request to Resign", "all GRES}2 except 0", "sound sfx_captureking",
                                              "turn line", "piece line 0 0 0 0"}));
}

TEST_F(Resign, KingdomFrozenAnsweredYes) {
  KingCaptureRule = 3;
  ovtest::Boxes::Answer(vbYes);
  DoResign(-1);
  EXPECT_TRUE(TeamOut(TeamWhite));
  // A frozen piece stays on its square with its team, and the negative piece number marks it. The
  // King is removed, not frozen.
  EXPECT_EQ(At(7, 15).Piece, -PieceQueen);
  EXPECT_EQ(At(7, 15).Team, TeamWhite);
  EXPECT_EQ(At(8, 15).Piece, 0);
  EXPECT_EQ(At(8, 15).Team, 0);
  for (int h = 1; h <= 4; ++h) EXPECT_EQ(Dungeons(h).Count, 0);
  EXPECT_EQ(CurrentTeam, TeamBlue);
}

TEST_F(Resign, AnyOtherRuleChangesNothing) {
  KingCaptureRule = 0;
  const GameSnapshot before = GameSnapshot::Take();
  // Neither a box answer nor a dialog is prepared, because this rule must not ask.
  DoResign(-1);
  EXPECT_TRUE(GameSnapshot::Take() == before);
  EXPECT_TRUE(RedrawBoard);
}

TEST_F(Resign, TheLastTeamOfAnarchyWins) {
  GameType = 3;
  KingCaptureRule = 2;
  // With Blue and Black out, Red's resignation leaves White alone. Game type 3 has no allies, so
  // CoWinner stays 0.
  TeamOut(TeamBlue) = TeamOut(TeamBlack) = VTrue;
  CurrentTeam = TeamRed;
  ovtest::Boxes::Answer(vbYes);
  DoResign(-1);
  EXPECT_EQ(Winner, TeamWhite);
  EXPECT_EQ(CoWinner, 0);
  EXPECT_EQ(GameState, StateVictory);
  // The turn does not pass on after a victory, so Red is still current and no turn line is logged.
  EXPECT_EQ(CurrentTeam, TeamRed);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"box Request to Resign", "sound sfx_captureking", "resign off"}));
}

TEST_F(Resign, BlueResignsAfterWhiteUnderAlliedNeighbors) {
  KingCaptureRule = 3;
  TeamOut(TeamWhite) = VTrue;
  CurrentTeam = TeamBlue;
  // The argument names White, who is already out, and is accepted under this rule. With both
  // allies gone, the two remaining teams win together.
  DoResign(1);
  EXPECT_EQ(Winner, TeamBlack);
  EXPECT_EQ(CoWinner, TeamRed);
}

TEST_F(Resign, FromRedToWhiteIsANewRound) {
  KingCaptureRule = 2;
  CurrentTeam = TeamRed;
  RoundNumber = 7;
  // Team 0 is refused under the concession rule but accepted here, where no team takes over. The
  // turn wraps from 4 to 1, which raises the round from 7 to 8.
  DoResign(0);
  EXPECT_EQ(CurrentTeam, TeamWhite);
  EXPECT_EQ(RoundNumber, 8);
  EXPECT_EQ(GameState, StatePickPiece);
}

}  // namespace
