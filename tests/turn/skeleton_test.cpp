// Each branch of the move skeleton, applied by the person's, the received and the computer's
// applier on the same hand-built boards.
#include <gtest/gtest.h>

#include "engine/games/games.h"
#include "platform/msgbox.h"
#include "tests/turn/turn_fixture.h"

namespace {
using namespace turntest;

// The values index kApplierName and the trail array of a case, so the three must keep the same
// order.
enum Applier { Person, Received, Computer };
// These are also the procedure names looked up in the error log, so they must match what the
// appliers write there.
const char* const kApplierName[] = {"AcceptMove", "NetAcceptMove", "CarryOutAImove"};

// Every team with King, Castle Pawn, Queen, Rook and three moat Pawns (material 7).
void BasePosition() {
  // The four camps are one layout turned in quarter steps about the centre (8, 8): a piece at (x,
  // y) reappears for the next team at (16 - y, x). White's King at (8, 15) gives Blue's at (1, 8),
  // then Black's at (8, 1) and Red's at (15, 8). A change to one camp should be made to the others
  // as well.
  Put(8, 15, TeamWhite, PieceKing), Put(8, 16, TeamWhite, PieceCastlePawn), Put(7, 15, TeamWhite, PieceQueen);
  Put(6, 14, TeamWhite, PieceRook);
  for (int x = 5; x <= 7; ++x) Put(x, 13, TeamWhite, PiecePawn);
  Put(1, 8, TeamBlue, PieceKing), Put(0, 8, TeamBlue, PieceCastlePawn), Put(1, 7, TeamBlue, PieceQueen);
  Put(2, 6, TeamBlue, PieceRook);
  for (int y = 5; y <= 7; ++y) Put(3, y, TeamBlue, PiecePawn);
  Put(8, 1, TeamBlack, PieceKing), Put(8, 0, TeamBlack, PieceCastlePawn), Put(9, 1, TeamBlack, PieceQueen);
  Put(10, 2, TeamBlack, PieceRook);
  for (int x = 9; x <= 11; ++x) Put(x, 3, TeamBlack, PiecePawn);
  Put(15, 8, TeamRed, PieceKing), Put(16, 8, TeamRed, PieceCastlePawn), Put(15, 9, TeamRed, PieceQueen);
  Put(14, 10, TeamRed, PieceRook);
  for (int y = 9; y <= 11; ++y) Put(13, y, TeamRed, PiecePawn);
}

// Empties the squares of one team but does not mark it out; cases that need that set TeamOut
// themselves.
void ClearTeam(int team) {
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Team == team) Put(x, y, 0, 0);
}

// Frozen pieces have negative numbers and are counted too, because the test is for anything other
// than 0.
int PiecesOf(int team) {
  int n = 0;
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) n += Board(x, y).Team == team && Board(x, y).Piece != 0;
  return n;
}

// Catches a kingdom handed to nobody: pieces left standing with team 0 would belong to no player.
bool NoPieceOfTeamZero() {
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Piece != 0 && Board(x, y).Team == 0) return false;
  return true;
}

// The tail of the trail whenever a move passes the turn on. A move that ends the game must not
// have it.
const std::vector<std::string> kNextTeam = {"turn line", "piece line 0 0 0 0"};
// Takes the first list by value, so a temporary list can be extended and returned without touching
// the caller's data.
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One move by White. `setup` alters the base position, `check` reads the board afterwards, and
// `trail` holds the expected sounds and boxes per applier, indexed by Applier.
struct SkeletonCase {
  const char* name;
  std::function<void()> setup;
  int fx, fy, tx, ty;
  std::function<void()> check;
  std::vector<std::string> trail[3];
};

std::vector<SkeletonCase> Cases() {
  std::vector<SkeletonCase> c;

  // The plain move that the other cases vary. The last field of the history entry is the capture
  // flag, false here, and White keeps its castle right because neither its King nor a Castle Pawn
  // is involved.
  c.push_back({"empty target", [] { Put(8, 12, TeamWhite, PieceKnight); }, 8, 12, 7, 10,
               [] {
                 EXPECT_EQ(At(7, 10).Team, TeamWhite);
                 EXPECT_EQ(At(7, 10).Piece, PieceKnight);
                 EXPECT_EQ(At(8, 12).Piece, 0);
                 EXPECT_EQ(At(8, 12).Team, 0);
                 EXPECT_EQ(At(7, 10).Region, RegionBattlefield);
                 EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 12, 7, 10, TeamWhite, VFalse}));
                 EXPECT_TRUE(CastleRight(TeamWhite));
                 for (int h = 1; h <= 4; ++h) EXPECT_EQ(Dungeons(h).Count, 0);
               },
               {Then({"sound sfx_click"}, kNextTeam), Then({"sound sfx_click"}, kNextTeam),
                Then({"sound sfx_click"}, kNextTeam)}});

  // The King steps onto its own Castle Pawn and the two change places. It is not a capture, so the
  // history flag stays false, but it uses up White's castle right and nobody else's.
  c.push_back({"castle swap", [] {}, 8, 15, 8, 16,
               [] {
                 EXPECT_EQ(At(8, 16).Piece, PieceKing);
                 EXPECT_EQ(At(8, 16).Team, TeamWhite);
                 EXPECT_EQ(At(8, 15).Piece, PieceCastlePawn);
                 EXPECT_EQ(At(8, 15).Team, TeamWhite);
                 EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 15, 8, 16, TeamWhite, VFalse}));
                 EXPECT_FALSE(CastleRight(TeamWhite));
                 EXPECT_TRUE(CastleRight(TeamBlue));
               },
               {Then({"sound sfx_click"}, kNextTeam), Then({"sound sfx_click"}, kNextTeam),
                Then({"sound sfx_click"}, kNextTeam)}});

  // A Castle Pawn is removed without becoming a prisoner, so the dungeons stay empty though the
  // history records a capture. White's castle right goes even though its King has not moved, while
  // Black keeps its own.
  c.push_back({"knight takes an enemy castle pawn",
               [] { Put(8, 10, TeamBlack, PieceCastlePawn), Put(7, 12, TeamWhite, PieceKnight); }, 7, 12, 8, 10,
               [] {
                 EXPECT_EQ(At(8, 10).Piece, PieceKnight);
                 EXPECT_EQ(At(8, 10).Team, TeamWhite);
                 for (int h = 1; h <= 4; ++h) EXPECT_EQ(Dungeons(h).Count, 0);
                 EXPECT_FALSE(CastleRight(TeamWhite));
                 EXPECT_TRUE(CastleRight(TeamBlack));
                 EXPECT_EQ(MoveHistory(0), (HistoricMove{7, 12, 8, 10, TeamWhite, VTrue}));
                 EXPECT_FALSE(TeamOut(TeamBlack));
               },
               {Then({"sound sfx_capture"}, kNextTeam), Then({"sound sfx_capture"}, kNextTeam),
                Then({"sound sfx_capture"}, kNextTeam)}});

  // The Queen is moved from (9, 1) into the Rook's path, so Black still has just one. Losing it
  // takes Black's material from 7 to 5, which is still enough: Black must stay in and keep its
  // King. This pins the limit from the side that survives.
  c.push_back({"queen captured",
               [] { Put(9, 1, 0, 0), Put(8, 8, TeamBlack, PieceQueen), Put(8, 12, TeamWhite, PieceRook); }, 8, 12, 8,
               8,
               [] {
                 EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceQueen}}));
                 EXPECT_EQ(At(8, 8).Piece, PieceRook);
                 EXPECT_TRUE(CastleRight(TeamWhite));
                 EXPECT_FALSE(TeamOut(TeamBlack));  // Rook and three Pawns: exactly 5
                 EXPECT_EQ(At(8, 1).Piece, PieceKing);
               },
               {Then({"sound sfx_capturequeen"}, kNextTeam), Then({"sound sfx_capturequeen"}, kNextTeam),
                Then({"sound sfx_capturequeen"}, kNextTeam)}});

  // Black keeps a King, two Pawns and a Knight. Taking the Knight leaves two Pawns, below the 5
  // that was enough in the Queen case, so the capture removes the whole team.
  auto lowBlack = [] {
    ClearTeam(TeamBlack);
    Put(8, 1, TeamBlack, PieceKing), Put(9, 3, TeamBlack, PiecePawn), Put(10, 3, TeamBlack, PiecePawn);
    Put(8, 8, TeamBlack, PieceKnight), Put(8, 12, TeamWhite, PieceRook);
    KingCaptureRule = 2;
  };
  // The Knight enters White's dungeon first and the King of the removed team after it. Under rule
  // 2 nothing is inherited: the pieces vanish and Black's keep has no owner.
  auto lowBlackRemoved = [] {
    EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceKnight}, {TeamBlack, PieceKing}}));
    EXPECT_EQ(PiecesOf(TeamBlack), 0);
    EXPECT_EQ(At(8, 1).Piece, 0);
    EXPECT_EQ(At(8, 0).Owner, 0);
    EXPECT_TRUE(TeamOut(TeamBlack));
    EXPECT_EQ(At(8, 8).Piece, PieceRook);
    EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 12, 8, 8, TeamWhite, VTrue}));
  };
  // The capture is heard before the box, and the removal of the team after it. A Knight has the
  // same sound as a Queen.
  const std::vector<std::string> removedBox =
      Then({"sound sfx_capturequeen", "box Lack of Material", "sound sfx_captureking"}, kNextTeam);
  const std::vector<std::string> removedSilent = Then({"sound sfx_capturequeen", "sound sfx_captureking"}, kNextTeam);

  c.push_back({"lack of material, a person's team", lowBlack, 8, 12, 8, 8, lowBlackRemoved,
               {removedBox, removedBox, removedBox}});
  // The box tells a person that their team is gone. When the computer plays that team the box is
  // dropped, except for a received move, which still shows it.
  c.push_back({"lack of material, a computer's team",
               [lowBlack] {
                 // PlayerType counts from 0 while teams count from 1, hence the minus one.
                 // lowBlack is captured by copy because this lambda outlives the function that
                 // declares it.
                 lowBlack();
                 PlayerType(TeamBlack - 1) = PlayerBalanced;
               },
               8, 12, 8, 8, lowBlackRemoved, {removedSilent, removedBox, removedSilent}});

  // The rule is left as SetUp gives it. Black's King is the prisoner, and its Queen and keep pass
  // to White where they stand. White loses its castle right, unlike after the capture of a Queen.
  c.push_back({"a King captured under Kingdom Gained",
               [] { Put(8, 1, 0, 0), Put(8, 8, TeamBlack, PieceKing), Put(8, 12, TeamWhite, PieceRook); }, 8, 12, 8,
               8,
               [] {
                 EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceKing}}));
                 EXPECT_TRUE(TeamOut(TeamBlack));
                 EXPECT_EQ(At(9, 1).Team, TeamWhite);  // the Black Queen changed sides
                 EXPECT_EQ(At(9, 1).Piece, PieceQueen);
                 EXPECT_EQ(At(8, 0).Owner, TeamWhite);
                 EXPECT_EQ(At(8, 8).Piece, PieceRook);
                 EXPECT_EQ(At(8, 8).Team, TeamWhite);
                 EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 12, 8, 8, TeamWhite, VTrue}));
                 EXPECT_FALSE(CastleRight(TeamWhite));
               },
               {Then({"sound sfx_captureking"}, kNextTeam), Then({"sound sfx_captureking"}, kNextTeam),
                Then({"sound sfx_captureking"}, kNextTeam)}});

  // White and Red are the last two teams, so taking Red's King ends the game. The turn stays with
  // White and no next team is announced. The computer's applier differs in one point: it does not
  // switch the resign command off.
  c.push_back({"a capture that wins",
               [] {
                 GameType = 3;
                 KingCaptureRule = 2;
                 ClearTeam(TeamBlue), ClearTeam(TeamBlack);
                 TeamOut(TeamBlue) = TeamOut(TeamBlack) = VTrue;
                 Put(15, 8, 0, 0), Put(8, 8, TeamRed, PieceKing), Put(8, 12, TeamWhite, PieceRook);
               },
               8, 12, 8, 8,
               [] {
                 EXPECT_EQ(GameState, StateVictory);
                 EXPECT_EQ(Winner, TeamWhite);
                 EXPECT_EQ(CoWinner, 0);
                 EXPECT_EQ(CurrentTeam, TeamWhite);
                 EXPECT_TRUE(TeamOut(TeamRed));
                 EXPECT_EQ(PiecesOf(TeamRed), 0);
               },
               {{"sound sfx_captureking", "resign off"}, {"sound sfx_captureking", "resign off"},
                {"sound sfx_captureking"}}});

  // Source and target are the same square. Clearing the source after placing the piece would wipe
  // out the King, and treating the target as captured would imprison it, so the checks look for
  // both. The castle right is still spent.
  c.push_back({"castle jump onto the King's own square",
               [] { Put(8, 15, TeamWhite, PieceCastlePawn), Put(8, 16, TeamWhite, PieceKing); }, 8, 16, 8, 16,
               [] {
                 EXPECT_EQ(At(8, 16).Piece, PieceKing);
                 EXPECT_EQ(At(8, 16).Team, TeamWhite);
                 EXPECT_EQ(At(8, 15).Piece, PieceCastlePawn);
                 EXPECT_FALSE(TeamOut(TeamWhite));
                 for (int h = 1; h <= 4; ++h) EXPECT_EQ(Dungeons(h).Count, 0);
                 EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 16, 8, 16, TeamWhite, VFalse}));
                 EXPECT_FALSE(CastleRight(TeamWhite));
               },
               {Then({"sound sfx_click"}, kNextTeam), Then({"sound sfx_click"}, kNextTeam),
                Then({"sound sfx_click"}, kNextTeam)}});

  // The King jumps onto its own Rook and so runs its own team out of material: its King goes
  // into its own dungeon, and its kingdom passes to nobody.
  const std::vector<std::string> selfBox =
      Then({"sound sfx_capturequeen", "box Lack of Material", "sound sfx_captureking"}, kNextTeam);
  // Once the Rook is taken, one Pawn is left, too little material. The King is then removed from
  // the square it has just reached, so (8, 16) ends empty, while the Pawn and the ground stay
  // White's. The computer's trail has no box because White is then a computer's team.
  c.push_back({"a King whose jump removes its own team",
               [] {
                 ClearTeam(TeamWhite);
                 Put(8, 15, TeamWhite, PieceKing), Put(8, 16, TeamWhite, PieceRook), Put(7, 13, TeamWhite, PiecePawn);
               },
               8, 15, 8, 16,
               [] {
                 EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamWhite, PieceRook}, {TeamWhite, PieceKing}}));
                 EXPECT_TRUE(TeamOut(TeamWhite));
                 EXPECT_EQ(At(8, 16).Piece, 0);
                 EXPECT_EQ(At(7, 13).Team, TeamWhite);
                 EXPECT_EQ(At(8, 16).Owner, TeamWhite);
                 EXPECT_TRUE(NoPieceOfTeamZero());
               },
               {selfBox, selfBox, Then({"sound sfx_capturequeen", "sound sfx_captureking"}, kNextTeam)}});

  // Removal must work with no King to find: the dungeon gets the Knight alone, but the box and the
  // King sound still come.
  c.push_back({"a team without a King runs out of material",
               [] {
                 ClearTeam(TeamBlack);
                 Put(9, 3, TeamBlack, PiecePawn), Put(8, 8, TeamBlack, PieceKnight), Put(8, 12, TeamWhite, PieceRook);
                 KingCaptureRule = 2;
               },
               8, 12, 8, 8,
               [] {
                 EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, PieceKnight}}));
                 EXPECT_TRUE(TeamOut(TeamBlack));
                 EXPECT_EQ(PiecesOf(TeamBlack), 0);
               },
               {removedBox, removedBox, removedBox}});

  // Black is already out, so its missing material must not trigger a second removal: no box, no
  // King sound, and the Queen at (9, 1) stays as it was. The frozen Rook is taken with its
  // negative number, which the dungeon keeps.
  c.push_back({"a frozen piece of a team already out",
               [] {
                 KingCaptureRule = 3;
                 ClearTeam(TeamBlack);
                 Put(9, 1, TeamBlack, -PieceQueen), Put(8, 16, TeamBlack, -PieceRook);
                 TeamOut(TeamBlack) = VTrue;
                 Put(8, 15, TeamWhite, PieceKing);
                 Put(7, 15, TeamWhite, PieceCastlePawn);
               },
               8, 15, 8, 16,
               [] {
                 EXPECT_EQ(At(9, 1).Piece, -PieceQueen);  // stays frozen
                 EXPECT_EQ(At(8, 16).Piece, PieceKing);
                 EXPECT_EQ(Held(TeamWhite), (std::vector<Prisoner>{{TeamBlack, -PieceRook}}));
               },
               {Then({"sound sfx_capturequeen"}, kNextTeam), Then({"sound sfx_capturequeen"}, kNextTeam),
                Then({"sound sfx_capturequeen"}, kNextTeam)}});
  return c;
}

class Skeleton : public TurnTest, public ::testing::WithParamInterface<int> {};

TEST_P(Skeleton, EveryBranchUnderEveryApplier) {
  const Applier who = static_cast<Applier>(GetParam());
  for (const SkeletonCase& k : Cases()) {
    SCOPED_TRACE(std::string(k.name) + " by " + kApplierName[who]);
    // Called again for each case, since one gtest run covers the whole list and a leftover board
    // or flag would affect the next case. The base position comes next, because `setup` only
    // changes parts of it.
    SetUp();
    BasePosition();
    k.setup();
    CurrentTeam = TeamWhite;
    SetMove(k.fx, k.fy, k.tx, k.ty);
    // These flags start at the opposite of what most of the checks expect, so a pass shows that
    // the applier really set them.
    GameSaved = true;
    MouseClicked = true;
    RedrawBoard = false;
    // One OK is queued for each box the trail expects, before the move, because the boxes open
    // while the applier is running.
    for (const std::string& e : k.trail[who])
      if (e.rfind("box ", 0) == 0) ovtest::Boxes::Answer(vbOK);
    switch (who) {
      case Person:
        GameState = StateConfirmMove;
        AcceptMove();
        break;
      case Received:
        NetMode = 4;
        // A marker text: a received move must not build a message of its own, so this has to
        // survive.
        NetMoveMsg = "unchanged";
        NetMoveKind = 0;
        NetAcceptMove();
        break;
      case Computer:
        NetMode = 2;  // the computer's move is neither sent nor boxed for NetPlay's sake
        GameState = StateComputerShow;
        // White has to be a computer's team here, which also silences the box in the case where
        // White removes itself.
        PlayerType(TeamWhite - 1) = PlayerBalanced;
        CarryOutAImove();
        break;
    }
    k.check();
    EXPECT_EQ(Seen(), k.trail[who]);
    // A move received from elsewhere leaves the saved flag set, while a move made here, by person
    // or computer, clears it.
    EXPECT_EQ(GameSaved, who == Received);
    EXPECT_TRUE(RedrawBoard);
    // No applier sends anything itself. The person's move only leaves its message ready in
    // NetMoveMsg, checked below.
    EXPECT_TRUE(shell.sent.empty());
    EXPECT_EQ(ErrorBlocks("frmMain", kApplierName[who]) + ErrorBlocks("modOSV", kApplierName[who]), 0);
    if (who == Received) { EXPECT_EQ(NetMoveMsg, "unchanged"); }
    // The literal is split because a hex escape takes in any hex digits that follow, so "\x010"
    // would be read as one character and not as a separator and a zero.
    if (who == Person) { EXPECT_EQ(NetMoveMsg, "GAMV}0\x01" "0\x01" "0"); }
    if (GameState != StateVictory) {
      // The turn goes from White to Blue, and the round stays at 1 because it rises only when play
      // comes back to White.
      EXPECT_EQ(CurrentTeam, TeamBlue);
      EXPECT_EQ(RoundNumber, 1);
      EXPECT_FALSE(MouseClicked);
      EXPECT_EQ(GameState, StatePickPiece);
      // An exact match needs the engine clock to read the same here as when the state was entered.
      EXPECT_EQ(StateStartTime, GetEngineTime());
      // Only the Blue pieces that can move are marked.
      int marked = 0;
      for (int y = 0; y <= 16; ++y)
        for (int x = 0; x <= 16; ++x)
          if (Board(x, y).Mark != 0) {
            ++marked;
            EXPECT_EQ(Board(x, y).Mark, MarkMoveable);
            EXPECT_EQ(Board(x, y).Team, TeamBlue);
          }
      // Guards against an empty board of marks, with which the loop above would check nothing.
      EXPECT_GT(marked, 0);
      EXPECT_EQ(IndicatorSquareCount, marked);
    }
    // Pairs with the SetUp at the top of the loop. gtest calls TearDown once more after the last
    // case, which works because it tests DataArchive before closing it.
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Appliers, Skeleton, ::testing::Values(Person, Received, Computer),
                         [](const auto& info) { return std::string(kApplierName[info.param]); });

}  // namespace

namespace {
using namespace turntest;

// A piece without a team (a damaged board) is taken, but no board pass runs for team 0.
TEST_F(TurnTest, ACapturedPieceOfNoTeamIsLoggedAndRemovesNobody) {
  // A King for each team on row 8, at x = 5, 7, 9 and 11, clear of the Rook's path down column 8.
  for (int t = 1; t <= 4; ++t) Put(t * 2 + 3, 8, t, PieceKing);
  Put(8, 10, TeamWhite, PieceRook), Put(8, 12, TeamNone, PieceKnight);
  SetMove(8, 10, 8, 12);
  ovtest::Boxes::Answer(vbOK);
  AcceptMove();
  EXPECT_EQ(ErrorBlocks("frmMain", "AcceptMove"), 1);
  EXPECT_EQ(At(8, 12).Piece, PieceRook);
  // Empty squares also carry team 0, so a removal or takeover run for team 0 would match them and
  // could give them a new owner team. Each empty square must therefore still have team 0.
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Piece == 0) { EXPECT_EQ(Board(x, y).Team, 0) << x << "," << y; }
  EXPECT_EQ(CurrentTeam, TeamBlue);
}
}  // namespace
