// The computer's turn states: the choice on the computing machine with the menus locked, the
// echo to the other machines, the preview blinks and the application of the move.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "app/appstate.h"
#include "app/frmmain.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/app/play_support.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"
#include "turn/turn.h"

namespace {

struct TurnShell : ShellServices {
  bool preview = false;
  std::vector<std::string> calls;  // menu changes and sends, in order
  int doEvents = 0;
  void SetMenusEnabled(bool on) override { calls.push_back(on ? "menus on" : "menus off"); }
  void SetResignEnabled(bool on) override { calls.push_back(on ? "resign on" : "resign off"); }
  bool PreviewComputerMovesChecked() override { return preview; }
  std::function<void()> onEvents;  // runs inside every yield
  void DoEvents() override {
    ++doEvents;
    if (onEvents) onEvents();
  }
  void SendToAll(const std::string& msg, int except) override {
    calls.push_back("all-but-" + std::to_string(except) + " " + Printable(msg));
  }
  void SendToClient(int node, const std::string& msg) override {
    calls.push_back("to-" + std::to_string(node) + " " + Printable(msg));
  }
  static std::string Printable(std::string s) {
    for (char& c : s)
      if (c == '\x01') c = '|';
    return s;
  }
};

using ovtest::LayOutRegions;
using ovtest::Put;

class ComputerTurn : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    ResetTurnState();
    ResetComputerTurn();
    DestroyMainForm();
    LogLevel = 0;
    InitAI();
    pics = std::make_unique<playtest::BoardPictures>();
    SetShell(&shell);
    SetRandomSource([] { return 0.0; });
    LayOutRegions();
    GameType = 3;
    KingCaptureRule = 2;
    CastleRight.Fill(VFalse);
    PlayerType.Fill(PlayerBalanced);
    CurrentTeam = TeamWhite;
    GameState = StateComputerThink;
    // White's Rook takes Black's King at once; Blue and Red are already out.
    Put(8, 8, TeamWhite, PieceRook);
    Put(8, 5, TeamBlack, PieceKing);
    Put(12, 12, TeamBlack, PiecePawn);
    TeamOut(TeamBlue) = TeamOut(TeamRed) = VTrue;
  }
  void TearDown() override {
    SetRandomSource({});
    SetShell(nullptr);
    pics.reset();
    DestroyMainForm();
  }
  static std::string PieceLine() { return plat::FromQ(MainForm().lblPiece->text()); }

  TurnShell shell;
  std::unique_ptr<playtest::BoardPictures> pics;
};

TEST_F(ComputerTurn, TheComputingMachineChoosesWithItsMenusLocked) {
  // A click made during the computer's turn has to be dropped, or it would be taken as input in a
  // later state.
  MouseClicked = true;
  StepComputerThink();
  EXPECT_FALSE(MouseClicked);
  EXPECT_EQ(GameState, StateComputerShow);
  EXPECT_EQ((std::vector<int>{MoveFromX, MoveFromY, MoveToX, MoveToY}), (std::vector<int>{8, 8, 8, 5}));
  // The byte BB is the right double angle mark in the Windows character set, which is what FromQ
  // gives back here.
  EXPECT_EQ(PieceLine(), "White's Rook \xBB\xBB Black's King");
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus off"}));  // no game over the network
  EXPECT_GT(shell.doEvents, 0);  // the choice yields after every move it weighs
}

// A host sends to all nodes, passing 0 as the exception. A connected machine at node 0 sends to
// node 0 instead, and a machine that has only asked to host sends nothing. The move goes out
// before the state 9, so a receiver knows the squares when it starts to show them.
struct EchoCase {
  const char* name;
  int netMode, myNode;
  std::vector<std::string> calls;
};
void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }
class ComputerEcho : public ComputerTurn, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(ComputerEcho, TheChosenMoveAndStateGoToTheOtherMachines) {
  NetMode = GetParam().netMode;
  MyNode = GetParam().myNode;
  StepComputerThink();
  EXPECT_EQ(shell.calls, GetParam().calls);
}
INSTANTIATE_TEST_SUITE_P(
    Modes, ComputerEcho,
    ::testing::Values(EchoCase{"Host", 2, 0, {"menus off", "all-but-0 GUPM}8|8|8|5", "all-but-0 GUGS}9"}},
                      // Joined, its node not given yet: a client all the same, which never chooses.
                      EchoCase{"JoinedBeforeItsNodeCame", 4, 0, {}},
                      EchoCase{"HostingRequested", 1, 0, {"menus off"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComputerTurn, AClientOnlyShowsTheBoardAndDropsClicks) {
  NetMode = 4;
  MyNode = 2;
  MouseClicked = true;
  // Set to 0 as a probe: a choice made on this machine would leave a count above it.
  MoveCount = 0;
  StepComputerThink();
  EXPECT_FALSE(MouseClicked);
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_EQ(MoveCount, 0);  // no choice made here
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(shell.doEvents, 0);
}

TEST_F(ComputerTurn, WithoutAMoveTheMenusUnlockAndTheChoiceWaitsForAChange) {
  Put(8, 8, 0, 0);
  Put(8, 14, TeamWhite, PiecePawn);  // in a keep: no move
  StepComputerThink();
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus off", "menus on"}));
  // Later passes neither lock the menus nor choose again.
  MoveCount = 1;
  // The planted count of 1 is a marker. A new choice would find no move and overwrite it, so
  // seeing it unchanged after two passes shows that none was made.
  MoveList.ReDim(1);
  MouseClicked = true;
  StepComputerThink();
  StepComputerThink();
  EXPECT_FALSE(MouseClicked);
  EXPECT_EQ(MoveCount, 1);
  EXPECT_EQ(shell.calls.size(), 2u);
  // Once the game changes, the computer chooses again.
  Put(8, 8, TeamWhite, PieceRook);
  // Nothing announces the change; placing the Rook on the board is enough for the next pass to
  // notice it and lock the menus again.
  StepComputerThink();
  EXPECT_EQ(GameState, StateComputerShow);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus off", "menus on", "menus off"}));
}

TEST_F(ComputerTurn, ASeatHandedToAPersonGetsNoMoveAndNoLockedMenus) {
  // White sits at index 0. The menus locked at the start of the pass must open again, or the
  // person could not use them.
  PlayerType(0) = PlayerHuman;
  StepComputerThink();
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus off", "menus on"}));
  // The board is the same as before, so the changed player type alone has to start a new choice.
  PlayerType(0) = PlayerDefensive;  // handed back to the computer
  StepComputerThink();
  EXPECT_EQ(GameState, StateComputerShow);
}

TEST_F(ComputerTurn, WithoutPreviewTheMoveIsAppliedInTheFirstPass) {
  StepComputerThink();
  const double before = ovtest::Clock::Seconds();
  MouseClicked = true;
  StepComputerShow();
  // The times can be compared exactly because the test clock moves only when something waits.
  EXPECT_EQ(ovtest::Clock::Seconds(), before);
  EXPECT_EQ(Board(8, 5).Piece, PieceRook);
  EXPECT_EQ(Board(8, 8).Piece, PieceNone);
  EXPECT_FALSE(MouseClicked);
  EXPECT_TRUE(RedrawBoard);
}

TEST_F(ComputerTurn, ADecidingMoveLeavesResignLockedAndGoesToTheVictoryScreen) {
  StepComputerThink();
  // Drops the lock recorded while choosing, so only the calls of the show step are compared.
  shell.calls.clear();
  StepComputerShow();
  EXPECT_EQ(GameState, StateVictory);
  EXPECT_EQ(Winner, TeamWhite);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus on", "resign off"}));
}

TEST_F(ComputerTurn, TheTurnPassesToTheNextSeat) {
  // With Blue back in the game, White's move no longer leaves a single team, and the turn has to
  // pass on.
  TeamOut(TeamBlue) = VFalse;
  Put(2, 8, TeamBlue, PieceKing);
  Put(8, 5, 0, 0);
  Put(8, 4, TeamBlack, PiecePawn);
  StepComputerThink();
  shell.calls.clear();
  StepComputerShow();
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_EQ(GameState, StateComputerThink);  // two computers in a row: 9 -> 8
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus on"}));
}

TEST_F(ComputerTurn, ThePreviewBlinksTheMoveTwiceBeforeApplyingIt) {
  shell.preview = true;
  StepComputerThink();
  // The choice yields too, so the counter restarts here to measure the preview alone.
  shell.doEvents = 0;
  const double before = ovtest::Clock::Seconds();
  StepComputerShow();
  // The blinks together take a little over 1.6 seconds on the test clock; the upper bound would
  // catch an additional wait.
  EXPECT_GT(ovtest::Clock::Seconds() - before, 1.6);
  EXPECT_LT(ovtest::Clock::Seconds() - before, 1.7);
  EXPECT_GT(shell.doEvents, 4);  // the waits keep the window alive
  EXPECT_EQ(Board(8, 5).Piece, PieceRook);
}

// The machine joins a host from inside a yield of its own computer's turn (the connect dialog
// runs there): what the turn took comes back, and nothing is sent.
TEST_F(ComputerTurn, JoiningAHostWhileTheComputerChoosesDropsTheChoice) {
  shell.onEvents = [] { NetMode = 3; };
  StepComputerThink();
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_EQ(PieceLine(), "");
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus off", "menus on", "resign off"}));
}

TEST_F(ComputerTurn, JoiningAHostDuringThePreviewDropsTheMove) {
  shell.preview = true;
  StepComputerThink();
  ASSERT_EQ(GameState, StateComputerShow);
  shell.calls.clear();
  shell.onEvents = [] {
    NetMode = 4;
    MyNode = 2;
  };
  StepComputerShow();
  EXPECT_EQ(GameState, StateComputerThink);  // waits for the host's move
  EXPECT_EQ(Board(8, 5).Piece, PieceKing);    // the move was not made here
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus on", "resign off"}));
}

TEST_F(ComputerTurn, JoiningAHostBetweenTheTurnsPassesGivesTheTurnBack) {
  StepComputerThink();
  ASSERT_EQ(GameState, StateComputerShow);
  shell.calls.clear();
  NetMode = 4;
  MyNode = 1;
  CheckComputerTurn();
  EXPECT_EQ(GameState, StateComputerThink);
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"menus on", "resign off"}));
  shell.calls.clear();
  CheckComputerTurn();  // once only
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(ComputerTurn, AClientAppliesTheHostsMoveWithoutTouchingItsMenus) {
  NetMode = 4;
  MyNode = 1;
  // The move is written straight into the shared fields, as if it had arrived from the host, since
  // a client does not choose one.
  MoveFromX = 8, MoveFromY = 8, MoveToX = 8, MoveToY = 5;
  GameState = StateComputerShow;
  StepComputerShow();
  EXPECT_EQ(Board(8, 5).Piece, PieceRook);
  EXPECT_TRUE(shell.calls.empty());
}

}  // namespace
