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
  for (int i = 1; i <= 21; ++i) {
    AddToGameQ("GUGS}" + std::to_string(i % 10));
    if (i == 10) {
      EXPECT_EQ(GameQSize, 10);
    }
    if (i == 11) {
      EXPECT_EQ(GameQSize, 20);
    }
  }
  EXPECT_EQ(GameQSize, 30);
  EXPECT_EQ(GameQCount, 21);
  EXPECT_EQ(GameQ(11), "GUGS}1");
  for (int i = 1; i <= 21; ++i) {
    ProcessGameQ();
    EXPECT_EQ(GameState, i % 10);
    EXPECT_EQ(GameQCount, 21 - i);
  }
  EXPECT_EQ(GameQCount, 0);
}

TEST_F(GameQTest, SelectionStateAndMoveAreAppliedInThreePasses) {
  StartPosition();
  GameState = StatePickPiece;
  AddToGameQ("GUPM}8" + S + "13" + S + "8" + S + "12");
  AddToGameQ("GUGS}2");
  AddToGameQ("GAMV}0" + S + "0" + S + "0");
  ProcessGameQ();
  EXPECT_EQ((std::vector<int>{MoveFromX, MoveFromY, MoveToX, MoveToY}), (std::vector<int>{8, 13, 8, 12}));
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(GameQCount, 2);
  ProcessGameQ();
  EXPECT_EQ(GameState, StatePickTarget);
  EXPECT_EQ(shell_.pieces.back(), (std::vector<int>{8, 13, 0, 0}));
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
  for (const char* state : {"8", "9", "0"}) {
    AddToGameQ(std::string("GUGS}") + state);
    ProcessGameQ();
    EXPECT_EQ(GameState, net::Number(state));
    EXPECT_EQ(Board(8, 13).Mark, MarkMoveable);
    EXPECT_TRUE(shell_.pieces.empty());
  }
  AddToGameQ("GUGS}");  // no number reads as state 0
  GameState = 8;
  ProcessGameQ();
  EXPECT_EQ(GameState, 0);
}

TEST_F(GameQTest, AResignationConcedesToTheTeamNamed) {
  StartPosition();
  KingCaptureRule = 1;
  AddToGameQ("GRES}2");
  ProcessGameQ();
  EXPECT_EQ(TeamOut(TeamWhite), VTrue);
  EXPECT_EQ(Board(8, 15).Team, TeamNone);  // White's King left the board
}

// Values from a peer are checked before anything of them is used; a bad one is logged and
// the message is dropped.
TEST_F(GameQTest, BadValuesFromAPeerAreRefusedWhole) {
  StartPosition();
  GameState = StatePickPiece;
  MoveFromX = 1;
  ovtest::Boxes::Answer(vbOK);  // the one error box of the run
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
  const std::string log = ErrorLog();
  std::size_t blocks = 0;
  for (std::size_t at = 0; (at = log.find("ErrNum = ", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, bad.size());
  EXPECT_NE(log.find("Sub = UpdatePieceMove"), std::string::npos);
  EXPECT_NE(log.find("Sub = ProcessGameQ"), std::string::npos);
  EXPECT_EQ(GameQCount, 0);
}

TEST_F(GameQTest, AReceivedGameReplacesTheGameAndLeavesNoTemporaryFiles) {
  StartPosition();
  GameName = "Sent";
  PlayerType(2) = 1;
  Board(8, 13) = {};
  ASSERT_TRUE(SaveGame(AppPath + "sent.ovc"));
  CDataPacker().UnpackFile(PackerTag, AppPath + "sent.ovc", AppPath + "sent.txt");
  const std::string text = ovtest::ReadFile(AppPath + "sent.txt");
  ovtest::WriteFile(AppPath + "nptemp.dat", "old");
  ovtest::WriteFile(AppPath + "nptemp2.dat", "old");
  ResetGameState();
  AddToGameQ("GLGF}" + text);
  ProcessGameQ();
  EXPECT_EQ(GameName, "Sent");
  EXPECT_EQ(PlayerType(2), 1);
  EXPECT_EQ(Board(8, 13).Piece, PieceNone);
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp.dat"));
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp2.dat"));
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(GameQTest, AGameThatDoesNotValidateLeavesTheCurrentOne) {
  StartPosition();
  GameName = "Mine";
  ovtest::Boxes::Answer(vbOK);  // the one error box of the run
  AddToGameQ("GLGF}not a game");
  ProcessGameQ();
  EXPECT_EQ(GameName, "Mine");
  EXPECT_EQ(Board(8, 13).Piece, PiecePawn);
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp.dat"));
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp2.dat"));
}
}  // namespace
