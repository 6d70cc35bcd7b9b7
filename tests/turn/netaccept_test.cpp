// The received pawn option of a move made at another machine, its failures, and what the
// person's applier sends; sounds only with the check mark; the appliers' error handlers.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/msgbox.h"
#include "tests/turn/turn_fixture.h"

namespace {
using namespace turntest;

// These tests play the receiving machine: a case arranges the board, then Receive supplies the
// option that would have arrived and applies the recorded move.
class Received : public TurnTest {
 protected:
  // A White Pawn has stepped from Black's moat (7, 3) into Black's keep (7, 2).
  void SetUp() override {
    TurnTest::SetUp();
    // Mode 4 is the client's side; the Sends tests below show it addressing node 0, while mode 2
    // sends to everyone else.
    NetMode = 4;
    CurrentTeam = TeamWhite;
    for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
    Put(7, 3, TeamWhite, PiecePawn);
    SetMove(7, 3, 7, 2);
    Board(9, 1).Mark = MarkTarget;  // marks stay with their squares
  }
  // Kind 1 captures, with a1 and a2 as column and row. Kind 2 frees a prisoner, with a1 as his
  // place in the dungeon counted from 1 and a2 unused.
  void Receive(int kind, int a1, int a2) {
    NetMoveKind = kind, NetMoveArg1 = a1, NetMoveArg2 = a2;
    NetAcceptMove();
  }
};

TEST_F(Received, CaptureOption) {
  Put(9, 1, TeamBlack, PieceQueen);
  // An earlier prisoner is present to show that the captured Queen is added at the end.
  Imprison(TeamWhite, TeamRed, PieceRook);
  Receive(1, 9, 1);
  EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamRed, PieceRook}, {TeamBlack, PieceQueen}}));
  // The captured piece and the Pawn both disappear, but their squares must keep Region and Owner,
  // which belong to the board and not to the occupant.
  for (SquareRef s : {SquareRef{9, 1}, SquareRef{7, 2}}) {
    EXPECT_EQ(At(s.X, s.Y).Team, 0);
    EXPECT_EQ(At(s.X, s.Y).Piece, 0);
    EXPECT_EQ(At(s.X, s.Y).Region, RegionKeep);
    EXPECT_EQ(At(s.X, s.Y).Owner, TeamBlack);
  }
  EXPECT_EQ(MoveHistory(0), (HistoricMove{7, 3, 7, 2, TeamWhite, VFalse}));
  EXPECT_EQ(MoveHistory(1), HistoricMove{});  // the option adds no entry
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "sound sfx_capturequeen", "turn line",
                                              "piece line 0 0 0 0"}));
  EXPECT_TRUE(GameSaved);
}

TEST_F(Received, NoSoundAndNoExtractionWithoutTheCheckMark) {
  shell.sound = false;
  Put(9, 1, TeamBlack, PieceQueen);
  Receive(1, 9, 1);
  EXPECT_EQ(Held(TeamWhite).size(), 1u);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"turn line", "piece line 0 0 0 0"}));
  // With sound off the files must not even be unpacked into the temp folder, which a silent trail
  // alone would not show.
  EXPECT_FALSE(std::filesystem::exists(ovtest::ProgramFolder() + "temp/sfx_click.ctd"));
  EXPECT_FALSE(std::filesystem::exists(ovtest::ProgramFolder() + "temp/sfx_capturequeen.ctd"));
}

TEST_F(Received, FreedPrisoner) {
  Imprison(TeamBlack, TeamWhite, PieceKnight), Imprison(TeamBlack, TeamBlue, PieceRook);
  Imprison(TeamBlack, TeamWhite, PieceQueen), Imprison(TeamBlack, TeamWhite, PieceBishop);
  // Place 3 is the White Queen, because Blue's Rook counts as place 2 although White cannot free
  // him. The 77 shows that the second argument is ignored.
  Receive(2, 3, 77);
  EXPECT_EQ(At(7, 2).Team, TeamWhite);
  EXPECT_EQ(At(7, 2).Piece, PieceQueen);
  EXPECT_EQ(Held(TeamBlack), (std::vector<Prisoner>{{TeamWhite, PieceKnight}, {TeamBlue, PieceRook},
                                                    {TeamWhite, PieceBishop}}));
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "sound sfx_newgame", "turn line",
                                              "piece line 0 0 0 0"}));
}

TEST_F(Received, TheEarlierEqualPrisonerLeavesTheDungeon) {
  Imprison(TeamBlack, TeamWhite, PieceRook), Imprison(TeamBlack, TeamBlue, PieceRook);
  Imprison(TeamBlack, TeamWhite, PieceRook);
  // Place 3 names the second White Rook, yet the first one leaves: the prisoner is removed by team
  // and piece, not by place. Otherwise the dungeon would read {White Rook, Blue Rook}.
  Receive(2, 3, 0);
  EXPECT_EQ(At(7, 2).Piece, PieceRook);
  EXPECT_EQ(Held(TeamBlack), (std::vector<Prisoner>{{TeamBlue, PieceRook}, {TeamWhite, PieceRook}}));
}

TEST_F(Received, AnOptionIsAppliedWhereverTheMoveEnds) {
  Put(8, 8, TeamWhite, PieceKnight), Put(10, 10, TeamRed, PieceBishop);
  SetMove(8, 8, 7, 6);  // a Knight onto the battlefield
  Receive(1, 10, 10);
  // The moved piece is given up whatever its kind, here a Knight outside any keep.
  EXPECT_EQ(At(7, 6).Piece, 0);
  EXPECT_EQ(At(10, 10).Piece, 0);
  EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamRed, PieceBishop}}));
}

TEST_F(Received, OtherKindsApplyNothing) {
  for (int kind : {3, -1}) {
    SCOPED_TRACE(kind);
    // Each round needs a fresh board, because the move of the round before has already shifted the
    // Pawn and passed the turn to Blue.
    SetUp();
    Put(9, 1, TeamBlack, PieceQueen);
    Receive(kind, 9, 1);
    EXPECT_EQ(At(7, 2).Piece, PiecePawn);
    EXPECT_EQ(At(9, 1).Piece, PieceQueen);
    EXPECT_EQ(CurrentTeam, TeamBlue);
    TearDown();
  }
}

TEST_F(Received, ASquareOffTheGridIsLoggedAndThePawnStillLeaves) {
  // The reply is queued before the call, since the error box opens inside it.
  ovtest::Boxes::Answer(vbOK);
  Receive(1, 20, 1);
  // Three statements touch the missing square and each is logged, but the trail holds a single
  // box. Execution resumes after each failure, so the Pawn is still removed and the turn still
  // passes.
  EXPECT_EQ(ErrorBlocks("frmMain", "NetAcceptMove"), 3);
  EXPECT_EQ(At(7, 2).Piece, 0);
  EXPECT_EQ(Dungeons(TeamWhite).Count, 0);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_click", "box Ostrevale Error", "sound sfx_capturequeen",
                                              "turn line", "piece line 0 0 0 0"}));
  EXPECT_EQ(CurrentTeam, TeamBlue);
}

TEST_F(Received, APrisonerOutsideTheDungeonIsLoggedAndThePawnStays) {
  Imprison(TeamBlack, TeamWhite, PieceQueen);
  // Storage grows while Count stays 1, so place 2 can be read but holds no prisoner.
  Dungeons(TeamBlack).Pieces.ReDimPreserve(3);  // stale storage beyond Count is not a prisoner
  Dungeons(TeamBlack).Pieces(2) = Prisoner{TeamWhite, PieceRook};
  // With one prisoner only place 1 is valid; the three values lie just below it, just above it and
  // far below it.
  for (int index : {0, 2, -5}) {
    SCOPED_TRACE(index);
    // The flag and the log outlive a round: without the reset the box would not be due again, and
    // without the deletion the count of 3 would include earlier rounds.
    ErrorShown = false;
    std::filesystem::remove(AppPath + "error_main.log");
    // Puts the Pawn back on the moat and gives White the turn, so the same recorded move can be
    // applied again.
    Put(7, 2, 0, 0), Put(7, 3, TeamWhite, PiecePawn), CurrentTeam = TeamWhite;
    ovtest::Boxes::Answer(vbOK);
    Receive(2, index, 0);
    EXPECT_EQ(ErrorBlocks("frmMain", "NetAcceptMove"), 3);
    EXPECT_EQ(At(7, 2).Piece, PiecePawn);
    EXPECT_EQ(Held(TeamBlack), (std::vector<Prisoner>{{TeamWhite, PieceQueen}}));
  }
}

TEST_F(Received, AFreedPrisonerOnAnOwnerlessSquareIsLogged) {
  Put(8, 8, TeamWhite, PieceKnight);
  // The battlefield square (7, 6) has no owner and so no dungeon to free from; the Knight stays
  // there.
  SetMove(8, 8, 7, 6);
  ovtest::Boxes::Answer(vbOK);
  Receive(2, 1, 0);
  EXPECT_EQ(ErrorBlocks("frmMain", "NetAcceptMove"), 3);
  EXPECT_EQ(At(7, 6).Piece, PieceKnight);
  // The freeing sound still plays after the failure, because the steps that follow a logged error
  // are carried out.
  EXPECT_EQ(Seen()[2], "sound sfx_newgame");
}

TEST_F(Received, AnOptionAfterAWinIsStillApplied) {
  GameType = 3;
  // With Blue and Red out, Black's King is the last obstacle, so taking him ends the game before
  // the option is applied.
  TeamOut(TeamBlue) = TeamOut(TeamRed) = VTrue;
  for (int t = 2; t <= 4; ++t) Put(t * 2 + 3, 8, 0, 0);
  Put(7, 2, TeamBlack, PieceKing), Put(9, 1, TeamBlack, PieceQueen);  // the Pawn takes Black's King
  Receive(1, 9, 1);
  EXPECT_EQ(GameState, StateVictory);
  EXPECT_EQ(Winner, TeamWhite);
  EXPECT_EQ(CoWinner, 0);
  EXPECT_EQ(At(9, 1).Piece, 0);  // the Queen had become White's with the kingdom
  // Order matters: the King is imprisoned by the move itself, then the Queen by the option, and by
  // then she counts as White's.
  EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceKing}, {TeamWhite, PieceQueen}}));
  EXPECT_FALSE(shell.resignEnabled);
  EXPECT_EQ(CurrentTeam, TeamWhite);
  // A finished game passes no turn, so the trail has no turn line and CurrentTeam stays White.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_captureking", "sound sfx_capturequeen", "resign off"}));
}

// ---- what the person's move sends ----------------------------------------------------------

class Sends : public TurnTest, public ::testing::WithParamInterface<int> {};

// Modes 0, 1 and 3 must send nothing; the whole trail is compared, so a stray message would fail
// them.
TEST_P(Sends, TheMoveMessageGoesToTheHostOrToEveryClient) {
  NetMode = GetParam();
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  Put(8, 10, TeamWhite, PieceKnight);
  // An ordinary battlefield step has no pawn option, hence the three zeros in the message.
  SetMove(8, 10, 7, 12);
  AcceptMove();
  std::vector<std::string> expected = {"sound sfx_click"};
  if (NetMode == 2) expected.push_back("all GAMV}0|0|0 except 0");
  if (NetMode == 4) expected.push_back("node 0 GAMV}0|0|0");
  // The message goes out after the move's sound and before the turn display changes.
  expected.insert(expected.end(), {"turn line", "piece line 0 0 0 0"});
  EXPECT_EQ(Seen(), expected);
}
INSTANTIATE_TEST_SUITE_P(Modes, Sends, ::testing::Values(0, 1, 2, 3, 4));

TEST_F(TurnTest, AWinningMoveIsSentBeforeTheResignMenuLocks) {
  NetMode = 2;
  GameType = 1;
  KingCaptureRule = 3;
  // Black is already out, so taking Red's King leaves only White and its ally Blue, who becomes
  // the co-winner.
  TeamOut(TeamBlack) = VTrue;
  Put(9, 9, TeamRed, PieceKing), Put(9, 10, TeamWhite, PieceRook), Put(5, 8, TeamWhite, PieceKing);
  SetMove(9, 10, 9, 9);
  AcceptMove();
  EXPECT_EQ(Winner, TeamWhite);
  EXPECT_EQ(CoWinner, TeamBlue);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"sound sfx_captureking", "all GAMV}0|0|0 except 0", "resign off"}));
}

// ---- the appliers' error handlers ----------------------------------------------------------

struct HandlerName {
  // Selects the applier under test: 0 AcceptMove, 1 NetAcceptMove, 2 CarryOutAImove.
  int applier;
  const char* module;
  const char* sub;
};
class Handlers : public TurnTest, public ::testing::WithParamInterface<HandlerName> {};

TEST_P(Handlers, AFailedSoundIsLoggedAndTheMoveGoesOn) {
  const HandlerName& n = GetParam();
  DataArchive->CloseArchive(ArchiveHandle);  // every extraction now fails
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  Put(8, 10, TeamWhite, PieceRook), Put(8, 12, TeamBlack, PieceQueen);
  // These Pawns leave Black enough material after its Queen falls; otherwise a lack-of-material
  // box would join the trail.
  for (int y = 6; y <= 10; ++y) Put(11, y, TeamBlack, PiecePawn);
  SetMove(8, 10, 8, 12);
  // Only the receiving applier runs in client mode; mode 0 keeps AcceptMove from sending a message
  // that would alter the trail.
  NetMode = n.applier == 1 ? 4 : 0;
  ovtest::Boxes::Answer(vbOK);
  if (n.applier == 0) AcceptMove();
  if (n.applier == 1) NetAcceptMove();
  if (n.applier == 2) CarryOutAImove();
  // Exactly one block, filed under the applier's own module and name: the sound fails, and the
  // capture, the move and the change of turn still follow.
  EXPECT_EQ(ErrorBlocks(n.module, n.sub), 1);
  EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceQueen}}));
  EXPECT_EQ(At(8, 12).Piece, PieceRook);
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"box Ostrevale Error", "turn line", "piece line 0 0 0 0"}));
}
INSTANTIATE_TEST_SUITE_P(Appliers, Handlers,
                         ::testing::Values(HandlerName{0, "frmMain", "AcceptMove"},
                                           HandlerName{1, "frmMain", "NetAcceptMove"},
                                           HandlerName{2, "modOSV", "CarryOutAImove"}),
                         [](const auto& info) { return std::string(info.param.sub); });

}  // namespace
