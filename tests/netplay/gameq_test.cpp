// The game message queue: growth, one message per call, and what each message does.
#include "netplay/gameq.h"
#include "platform/files.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/savegame.h"
#include "tests/netplay/netfixture.h"

namespace {
using nettest::S;

class GameQTest : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    GameQ.ReDim(10);
    GameQSize = 10;
    NetMode = 4;
  }
  std::string ErrorLog() { return ovtest::ReadFile(ovtest::ProgramFolder() + "error_main.log"); }
  // A game under way: the starting position, White (a person) to move.
  void StartPosition() {
    OpenPack();
    LoadNewGameData();
    GameName = "Test";
    GameType = 1;
    KingCaptureRule = 2;
    RoundNumber = 1;
    CurrentTeam = TeamWhite;
    for (int i = 1; i <= 4; ++i) CastleRight(i) = VTrue;
  }
};

TEST_F(GameQTest, GrowsByTenAndKeepsTheOrder) {
  auto squares = [](int i) { return "GUPM}" + std::to_string(i % 17) + S + "0" + S + "0" + S + "0"; };
  GameState = StatePickPiece;  // squares move only while a turn is under way
  for (int i = 1; i <= 21; ++i) {
    AddToGameQ(squares(i));
    if (i == 10) {
      EXPECT_EQ(GameQSize, 10);
    }
    if (i == 11) {
      EXPECT_EQ(GameQSize, 20);
    }
  }
  EXPECT_EQ(GameQSize, 30);
  EXPECT_EQ(GameQCount, 21);
  EXPECT_EQ(GameQ(11), squares(11));
  for (int i = 1; i <= 21; ++i) {
    ProcessGameQ();
    EXPECT_EQ(MoveFromX, i % 17);
    EXPECT_EQ(GameQCount, 21 - i);
  }
  EXPECT_EQ(GameQCount, 0);
}

TEST_F(GameQTest, SquaresConfirmationAndMoveAreAppliedInThreePasses) {
  StartPosition();
  GameState = StatePickPiece;
  AddToGameQ("GUPM}8" + S + "13" + S + "8" + S + "12");
  AddToGameQ("GUGS}3");
  AddToGameQ("GAMV}0" + S + "0" + S + "0");
  ProcessGameQ();
  EXPECT_EQ((std::vector<int>{MoveFromX, MoveFromY, MoveToX, MoveToY}), (std::vector<int>{8, 13, 8, 12}));
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(GameQCount, 2);
  ProcessGameQ();
  EXPECT_EQ(GameState, StateConfirmMove);
  EXPECT_EQ(shell_.pieces.back(), (std::vector<int>{8, 13, 8, 12}));
  EXPECT_EQ(Board(8, 12).Mark, MarkTarget);
  EXPECT_TRUE(RedrawBoard);
  ProcessGameQ();
  EXPECT_EQ(Board(8, 12).Piece, PiecePawn);
  EXPECT_EQ(Board(8, 13).Piece, PieceNone);
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_EQ(GameQCount, 0);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(GameQTest, StatesOutsideASelectionChangeOnlyTheState) {
  StartPosition();
  Board(8, 13).Mark = MarkMoveable;
  MoveFromX = 8, MoveFromY = 13, MoveToX = 8, MoveToY = 12;  // the computer's move to be shown
  for (const char* state : {"8", "9"}) {
    AddToGameQ(std::string("GUGS}") + state);
    ProcessGameQ();
    EXPECT_EQ(GameState, net::Number(state));
    EXPECT_EQ(Board(8, 13).Mark, MarkMoveable);
    EXPECT_TRUE(shell_.pieces.empty());
  }
  EXPECT_EQ(NetLog(), "");
}

// A host sends only the states of a turn (1, 2, 3, 8, 9), and 2, 3 and 9 only for a piece or
// a move the rules allow on this board: anything else is refused here, logged, and changes
// nothing.
TEST_F(GameQTest, StatesTheHostNeverSendsAreRefused) {
  StartPosition();
  GameState = StatePickPiece;
  MoveFromX = 8, MoveFromY = 8;  // an empty square
  MoveToX = 8, MoveToY = 3;
  const std::vector<std::string> bad = {"GUGS}", "GUGS}0", "GUGS}4", "GUGS}5", "GUGS}6", "GUGS}7", "GUGS}42",
                                        "GUGS}2", "GUGS}3", "GUGS}9"};
  for (const auto& m : bad) {
    AddToGameQ(m);
    ProcessGameQ();
    EXPECT_EQ(GameState, StatePickPiece) << m;
  }
  EXPECT_EQ(nettest::CountOf(NetLog(), "Sub = ProcessGameQ\r\nErrNum = 5\r\n"), bad.size());
  EXPECT_EQ(ErrorLog(), "");
}

// Values from a peer are checked before anything of them is used; a bad one is logged in
// the NetPlay log (never the main error box) and the message is dropped whole.
TEST_F(GameQTest, BadValuesFromAPeerAreRefusedWhole) {
  StartPosition();
  GameState = StatePickPiece;
  MoveFromX = 1;
  const std::vector<std::string> bad = {
      "GUPM}8" + S + "13" + S + "8" + S + "17",  // off the array
      "GUPM}8" + S + "13" + S + "8",             // a field short
      "GUGS}10",
      "GUGS}-1",
      "GRES}-1",  // would be a request made here, with its question
      "GRES}5",
      "GAMV}3" + S + "0" + S + "0",
      "GAMV}1" + S + "20" + S + "3",
      "GAMV}0",
  };
  for (const auto& m : bad) {
    AddToGameQ(m);
    ProcessGameQ();
  }
  EXPECT_EQ(MoveFromX, 1);
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(TeamOut(TeamWhite), VFalse);
  EXPECT_EQ(CurrentTeam, TeamWhite);
  EXPECT_EQ(nettest::CountOf(NetLog(), "Sub = ProcessGameQ\r\nErrNum = 5\r\n"), bad.size());
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
  EXPECT_EQ(GameQCount, 0);
}

// A received game is read from memory: no file of the program folder is made, read or touched.
TEST_F(GameQTest, AReceivedGameReplacesTheGameWithoutAFile) {
  StartPosition();
  GameName = "Sent";
  PlayerType(2) = 1;
  Board(8, 13) = {};
  const std::string text = CurrentGameText();
  ovtest::WriteFile(AppPath + "nptemp.dat", "old");
  ovtest::WriteFile(AppPath + "nptemp2.dat", "old");
  const auto before = nettest::ListFolder(AppPath);
  ResetGameState();
  AddToGameQ("GLGF}" + text);
  ProcessGameQ();
  EXPECT_EQ(GameName, "Sent");
  EXPECT_EQ(PlayerType(2), 1);
  EXPECT_EQ(Board(8, 13).Piece, PieceNone);
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(nettest::ListFolder(AppPath), before);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "nptemp.dat"), "old");
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(GameQTest, AGameThatDoesNotValidateLeavesTheCurrentOne) {
  StartPosition();
  GameName = "Mine";
  std::string cut = CurrentGameText();
  cut.resize(cut.size() / 2);
  for (const std::string& text : {std::string("not a game"), std::string(), cut}) {
    AddToGameQ("GLGF}" + text);
    ProcessGameQ();
    EXPECT_EQ(GameName, "Mine");
    EXPECT_EQ(Board(8, 13).Piece, PiecePawn);
  }
  EXPECT_EQ(nettest::CountOf(NetLog(), "Sub = ProcessGameQ\r\n"), 3u);
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
}
}  // namespace
