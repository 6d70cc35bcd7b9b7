// The checks of a game message, called with the bytes a peer sends: on a hand-built board, a
// White Pawn at the gate of Black's keep, every message judged as the host judges client 1's
// and as a client judges its host's, and the game never changed by a check.
#include "netplay/checks.h"
#include "netplay/netstate.h"
#include "rules/savegame.h"
#include "tests/netplay/netfixture.h"
#include "tests/support/gameboard.h"

namespace {
using nettest::S;

std::string F(std::initializer_list<const char*> fields) {
  std::string t;
  for (const char* f : fields) t += (t.empty() ? "" : S) + f;
  return t;
}

struct CheckRow {
  std::string msg;
  bool accepted;
};

class ChecksTest : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    GameType = 1;  // White and Blue against Black and Red
    KingCaptureRule = 1;
    RoundNumber = 1;
    CurrentTeam = TeamWhite;
    ovtest::LayOutRegions();
    ovtest::Put(8, 15, TeamWhite, PieceKing), ovtest::Put(1, 8, TeamBlue, PieceKing);
    ovtest::Put(7, 1, TeamBlack, PieceKing), ovtest::Put(15, 8, TeamRed, PieceKing);
    const int column[5] = {0, 4, 5, 11, 12};
    for (int t = 1; t <= 4; ++t)
      for (int y = 6; y <= 10; ++y) ovtest::Put(column[t], y, t, PiecePawn);
    ovtest::Put(7, 3, TeamWhite, PiecePawn);  // steps into Black's keep at (7, 2)
    ovtest::Put(6, 2, TeamBlue, PieceKnight);  // White's ally: never offered
    ovtest::Put(9, 1, TeamBlack, PieceQueen);
    ovtest::Put(9, 2, TeamRed, PieceRook);
    Imprison(TeamWhite, PieceKnight);  // 1
    Imprison(TeamBlue, PieceRook);     // 2: not White's
    Imprison(TeamWhite, PieceKing);    // 3: a King is never freed
    Imprison(TeamWhite, PieceQueen);   // 4
    GameState = StateConfirmMove;
    MoveFromX = 7, MoveFromY = 3, MoveToX = 7, MoveToY = 2;
    // Client 1 has the game and holds White.
    NodeCount = 1;
    NodeActive.ReDim(1);
    NodeActive(1) = VTrue;
    NodeLink.ReDim(1);
    NodeLink(1).named = NodeLink(1).caughtUp = true;
    SeatNode(0) = 1;
  }
  static void Imprison(int team, int piece) {
    DungeonRecord& d = Dungeons(TeamBlack);
    ++d.Count;
    d.Pieces.ReDimPreserve(d.Count);
    d.Pieces(d.Count) = {team, piece};
  }
  // Everything a check could touch, as text, marks and lists included.
  static std::string Everything() {
    std::string t = CurrentGameText();
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) t += std::to_string(Board(x, y).Mark);
    t += "|" + std::to_string(MoveCount) + "|" + std::to_string(IndicatorSquareCount) + "|" +
         std::to_string(MoveablePieceCount) + "|" + std::to_string(GameState) + "|" + std::to_string(MoveFromX) +
         std::to_string(MoveFromY) + std::to_string(MoveToX) + std::to_string(MoveToY);
    return t;
  }
  void Expect(const std::vector<CheckRow>& rows, bool fromHost) {
    for (const auto& r : rows) {
      const std::string before = Everything();
      const net::Verdict v = fromHost ? net::CheckFromHost(r.msg) : net::CheckFromClient(1, r.msg);
      EXPECT_EQ(v.accepted, r.accepted) << nettest::Printable(r.msg) << ": " << v.reason;
      EXPECT_EQ(Everything(), before) << nettest::Printable(r.msg);
    }
  }
};

TEST_F(ChecksTest, AMoveCountsWithThePawnOptionsTheDialogWouldOffer) {
  const std::vector<CheckRow> rows = {
      {"GAMV}" + F({"0", "0", "0"}), true},   // an option may be left
      {"GAMV}" + F({"1", "9", "1"}), true},   // Black's Queen
      {"GAMV}" + F({"1", "9", "2"}), true},   // Red's Rook standing in the keep
      {"GAMV}" + F({"1", "6", "2"}), false},  // the ally's Knight
      {"GAMV}" + F({"1", "8", "0"}), false},  // Black's apex, no piece
      {"GAMV}" + F({"1", "1", "8"}), false},  // Blue's King, outside the keep
      {"GAMV}" + F({"1", "7", "1"}), false},  // Black's King
      {"GAMV}" + F({"2", "1", "0"}), true},   // White's Knight freed
      {"GAMV}" + F({"2", "4", "0"}), true},   // White's Queen freed
      {"GAMV}" + F({"2", "2", "0"}), false},  // Blue's prisoner
      {"GAMV}" + F({"2", "3", "0"}), false},  // White's King stays
      {"GAMV}" + F({"2", "9", "0"}), false},  // no such prisoner
      {"GAMV}" + F({"3", "0", "0"}), false},
      {"GAMV}0", false},
  };
  Expect(rows, false);
  HostConfirmedMove = true;  // the host's "GUGS}3" was the last message applied here
  Expect(rows, true);
}

// A client takes the host's move only while the host's confirmation of it stands, as the host
// takes a client's only in state 3, and the host's squares only while a move is under way.
TEST_F(ChecksTest, AHostsMoveNeedsItsConfirmationAndItsSquaresAMoveUnderWay) {
  struct Row {
    int state;
    bool confirmed;  // the host's "GUGS}3" was the last message applied
    std::string msg;
    bool accepted;
  };
  const std::string move = "GAMV}" + F({"0", "0", "0"}), squares = "GUPM}" + F({"7", "3", "7", "2"});
  const std::vector<Row> rows = {
      {StateConfirmMove, true, move, true},
      {StateConfirmMove, false, move, false},  // this machine's own step, or squares moved since
      {StatePickPiece, true, move, false},     // this machine went back since
      {StatePickTarget, false, move, false},
      {StateComputerThink, false, move, false},
      {StatePickPiece, false, squares, true},
      {StatePickTarget, false, squares, true},
      {StateConfirmMove, true, squares, true},
      {StateComputerThink, false, squares, true},
      {StateComputerShow, false, squares, false},
      {StateNoGame, false, squares, false},
      {StateGameOver, false, squares, false},
      {StateVictory, false, squares, false},
      {StateVictoryFlags, false, squares, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.state) + (r.confirmed ? " confirmed" : ""));
    GameState = r.state;
    HostConfirmedMove = r.confirmed;
    Expect({{r.msg, r.accepted}}, true);
  }
  GameState = StateTitle;  // About over the confirmed move stands for it
  ReturnState = StateConfirmMove;
  HostConfirmedMove = true;
  Expect({{move, true}, {squares, true}}, true);
}

TEST_F(ChecksTest, AMoveThatIsNotLegalOrEarnsNoOptionIsRefused) {
  MoveToY = 1;  // two steps
  Expect({{"GAMV}" + F({"0", "0", "0"}), false}}, false);
  MoveToY = 2;
  ovtest::Put(7, 4, TeamWhite, PiecePawn);
  MoveFromY = 4, MoveToY = 3;  // would stand on its own Pawn
  Expect({{"GAMV}" + F({"0", "0", "0"}), false}}, false);
  ovtest::Put(7, 3, TeamNone, PieceNone);
  Expect({{"GAMV}" + F({"0", "0", "0"}), true}, {"GAMV}" + F({"1", "9", "1"}), false}}, false);
}

TEST_F(ChecksTest, StatesOfAPersonsTurnNeedTheirPieceAndTarget) {
  GameState = StatePickPiece;
  Expect({{"GUGS}1", true}, {"GUGS}2", true}, {"GUGS}3", true}, {"GUGS}4", false}, {"GUGS}5", false},
          {"GUGS}6", false}, {"GUGS}8", false}, {"GUGS}9", false}, {"GUGS}", false}, {"GUGS}x", false}},
         false);
  MoveToX = 8, MoveToY = 8;  // not a target
  Expect({{"GUGS}2", true}, {"GUGS}3", false}}, false);
  MoveFromX = 8, MoveFromY = 8;  // no piece
  Expect({{"GUGS}2", false}, {"GUPM}" + F({"16", "16", "0", "0"}), true}, {"GUPM}" + F({"17", "0", "0", "0"}), false},
          {"GUPM}" + F({"0", "0", "0"}), false}, {"GUPM}" + F({"-1", "0", "0", "0"}), false}},
         false);
  // A host sends the computer's states too; 9 only for a legal move.
  Expect({{"GUGS}8", true}, {"GUGS}9", false}, {"GUGS}6", false}}, true);
  MoveFromX = 7, MoveFromY = 3, MoveToX = 7, MoveToY = 2;
  Expect({{"GUGS}9", true}}, true);
}

TEST_F(ChecksTest, OnlyTheSeatToMoveSpeaksAndOnlyInAPersonsTurn) {
  const std::string gupm = "GUPM}" + F({"7", "3", "7", "2"});
  EXPECT_TRUE(net::CheckFromClient(1, gupm).accepted);
  EXPECT_FALSE(net::CheckFromClient(2, gupm).accepted);
  NodeLink(1).caughtUp = false;
  EXPECT_FALSE(net::CheckFromClient(1, gupm).accepted);
  NodeLink(1).caughtUp = true;
  for (int state : {StateNoGame, StateGameOver, StateVictory, StateComputerThink, StateComputerShow}) {
    GameState = state;
    EXPECT_FALSE(net::CheckFromClient(1, gupm).accepted) << state;
  }
  GameState = StateTitle;  // About over a person's turn stands for the turn
  ReturnState = StatePickTarget;
  EXPECT_TRUE(net::CheckFromClient(1, gupm).accepted);
  ReturnState = StateComputerShow;
  EXPECT_FALSE(net::CheckFromClient(1, gupm).accepted);
  GameState = StatePickPiece;
  PlayerType(0) = PlayerAggressive;
  EXPECT_FALSE(net::CheckFromClient(1, gupm).accepted);
  // A client sends no whole game.
  PlayerType(0) = PlayerHuman;
  EXPECT_FALSE(net::CheckFromClient(1, "GLGF}" + CurrentGameText()).accepted);
  EXPECT_TRUE(net::CheckFromHost("GLGF}" + CurrentGameText()).accepted);
  EXPECT_FALSE(net::CheckFromHost("GLGF}not a game").accepted);
}

TEST_F(ChecksTest, AResignationNamesATeamTheConcedeDialogOffers) {
  GameState = StatePickPiece;
  Expect({{"GRES}3", true}, {"GRES}4", true}, {"GRES}2", false}, {"GRES}1", false}, {"GRES}0", false}}, false);
  TeamOut(TeamBlack) = VTrue;
  Expect({{"GRES}3", false}, {"GRES}4", true}}, false);
  for (int rule : {2, 3}) {
    KingCaptureRule = rule;  // no team is asked for
    Expect({{"GRES}0", true}, {"GRES}2", true}, {"GRES}5", false}, {"GRES}-1", false}}, false);
  }
  KingCaptureRule = 0;
  Expect({{"GRES}3", false}}, false);
}

// The route of a message as it arrives, before any game is looked at.
TEST_F(ChecksTest, ArrivingMessagesAreRoutedWithinTheBoundsOfALink) {
  using net::Route;
  struct Row {
    std::string msg;
    Route host, client;
  };
  const std::string name(netlimit::kMaxNameChars, 'n'), chat(netlimit::kMaxChatChars, 'c'),
      notice(netlimit::kMaxNoticeChars, 'm');
  const std::vector<Row> rows = {
      {"GMNI}" + name, Route::Refuse, Route::Ignore},  // node 1 is named already
      {"GCHT}" + chat, Route::Handle, Route::Handle},
      {"GCHT}" + chat + "c", Route::Refuse, Route::Handle},
      {"GCHT}0" + S + chat + "c", Route::Refuse, Route::Refuse},
      {"GUPM}1", Route::Queue, Route::Queue},
      {"GLGF}x", Route::Ignore, Route::Queue},
      {"GBOO}1" + S + "x", Route::Ignore, Route::Handle},
      {"GBOO}1" + S + notice, Route::Ignore, Route::Handle},
      {"GBOO}1" + S + notice + "r", Route::Ignore, Route::Handle},  // shown cut
      {"GMSG}" + notice, Route::Ignore, Route::Handle},
      {"GMSG}" + notice + "m", Route::Ignore, Route::Handle},
      {"GCNL}2" + S + name + S + "\xFF" + S + name, Route::Ignore, Route::Handle},
      {"GCNL}2" + S + name + S + "\xFF" + S + name + "n", Route::Ignore, Route::Refuse},
      {"GCNL}1" + S + name + "n" + S + "x", Route::Ignore, Route::Refuse},
      {"gmsg}x", Route::Ignore, Route::Ignore},
      {"no brace", Route::Ignore, Route::Ignore},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(net::RouteOnHost(1, r.msg).route, r.host) << nettest::Printable(r.msg);
    EXPECT_EQ(net::RouteOnClient(r.msg).route, r.client) << nettest::Printable(r.msg);
  }
  NodeLink(1).named = false;
  EXPECT_EQ(net::RouteOnHost(1, "GMNI}" + name).route, Route::Handle);
  EXPECT_EQ(net::RouteOnHost(1, "GMNI}" + name + "n").route, Route::Handle);  // taken cut
  for (const std::string nothing : {"", " ", "\xFF", "\xFF\r\n \x01\xFF"})
    EXPECT_EQ(net::RouteOnHost(1, "GMNI}" + nothing).route, Route::Refuse) << nettest::Printable(nothing);
  NodeLink(1).closeAt = 5;  // booted: nothing more counts
  EXPECT_EQ(net::RouteOnHost(1, "GCHT}hi").route, Route::Ignore);
  NodeLink(1).closeAt = 0;
  // A full queue: the link that holds most of it is the one closed.
  NodeLink.ReDimPreserve(2);
  GameQNode.ReDim(netlimit::kMaxGameQ);
  for (int i = 1; i <= netlimit::kMaxGameQ; ++i) GameQNode(i) = i <= 10 ? 2 : 1;
  GameQCount = netlimit::kMaxGameQ;
  EXPECT_EQ(net::RouteOnHost(1, "GUGS}1").route, Route::Close);
  EXPECT_EQ(net::RouteOnHost(2, "GUGS}1").route, Route::Queue);
  EXPECT_EQ(net::HeaviestQueuedNode(2), 1);
  GameQNode.ReDim(netlimit::kMaxGameQ);  // all the host's, as on a client
  EXPECT_EQ(net::RouteOnClient("GUGS}1").route, Route::Close);
  GameQCount = 0;
}
}  // namespace
