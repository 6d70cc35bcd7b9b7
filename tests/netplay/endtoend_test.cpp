// A real host and a real client, two processes of this test binary joined over loopback,
// each running the program's frame loop: after the host's computers have played some moves,
// both hold the same saved game.
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/gamecommands.h"
#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "platform/files.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"
#include "tests/netplay/netfixture.h"
#include "tests/netplay/netgame.h"

namespace {
const char* const kPortVar = "OV_NETPLAY_PEER_PORT";
const char* const kOutVar = "OV_NETPLAY_PEER_OUT";
const char* const kPlaysVar = "OV_NETPLAY_PEER_PLAYS";
const char* const kEnd = "that is all for now";
// How long the host's computers may take to reach round 4 on a loaded machine or under the
// sanitizers; the wait ends when they get there.
constexpr std::chrono::milliseconds kGameLimit{60000};

using netgame::FirstMarked;
using netgame::GameText;

class EndToEnd : public NetGameTest {
 protected:
  // The host's side: a client process joins, White goes to it when it plays, then the host
  // starts a game and plays until round 4 begins with a computer to move.
  void HostGame(bool clientPlaysWhite) {
    HostWindow();
    auto client = StartClient(clientPlaysWhite);
    if (clientPlaysWhite) {
      ChatForm().lstNodes->setCurrentRow(1);
      ChatForm().cmdAssign[0]->click();
      ASSERT_EQ(SeatNode(0), 1);
    }
    const int seats[4] = {clientPlaysWhite ? 0 : 1, 2, 3, 1};
    NewGame(seats);
    ASSERT_EQ(GameState, clientPlaysWhite ? StatePickPiece : StateComputerThink);
    EXPECT_EQ(PlayOnAndCompare(*client), "");
  }
  // Starts this binary as the client Bob (who plays White's person while he holds White when
  // `plays`), and waits until the host has his name.
  std::unique_ptr<QProcess> StartClient(bool plays) {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPortVar, QString::number(ChatForm().ListeningPort()));
    env.insert(kOutVar, QString::fromStdString(ClientOut()));
    if (plays) env.insert(kPlaysVar, "1");
    client->setProcessEnvironment(env);
    client->setProcessChannelMode(QProcess::ForwardedChannels);
    client->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EndToEnd.ClientRole"});
    EXPECT_TRUE(client->waitForStarted());
    EXPECT_TRUE(nettest::WaitFor([] { return NodeName.UBound() >= 1 && NodeName(1) == "Bob"; }));
    return client;
  }
  static std::string ClientOut() { return ovtest::ProgramFolder() + "client_game.txt"; }
  // An Anarchy game under Kingdom Lost.
  static void NewGame(const int seats[4]) { NetGameTest::NewGame("Over the wire", 3, 2, seats); }
  // Plays on until round 4 begins with a computer to move, says so to the client, and checks
  // that both machines hold the same saved game; returns the NetPlay log.
  std::string PlayOnAndCompare(QProcess& client) {
    EXPECT_TRUE(ovtest::WaitUntil(
        [&] {
          return (RoundNumber >= 4 && GameState == StateComputerThink) || GameState == StateGameOver ||
                 GameState == StateVictory || client.state() == QProcess::NotRunning || HasFatalFailure();
        },
        [&] {
          RunPass();
          if (GameState == StatePickPiece && PlayerType(CurrentTeam - 1) == PlayerHuman &&
              SeatNode(CurrentTeam - 1) == 0)
            PlayFirstMove();
        },
        kGameLimit));
    EXPECT_EQ(GameState, StateComputerThink);
    EXPECT_GE(RoundNumber, 4);
    ChatForm().txtChat->setText(kEnd);
    ChatForm().cmdChat->click();
    EXPECT_TRUE(nettest::WaitForExit(client));
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_TRUE(SaveGame(ovtest::ProgramFolder() + "host_game.ovc"));
    const std::string host = GameText(ovtest::ProgramFolder() + "host_game.ovc");
    EXPECT_NE(host.find("Over the wire"), std::string::npos);
    EXPECT_EQ(ovtest::ReadFile(ClientOut()), host);
    EXPECT_EQ(ovtest::ReadFile(ovtest::ProgramFolder() + "error_main.log"), "");
    return ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log");
  }
};

// The client's side: runs only when the host's test starts this binary for it.
TEST_F(EndToEnd, ClientRole) {
  const char* port = std::getenv(kPortVar);
  const char* out = std::getenv(kOutVar);
  if (!port || !out) GTEST_SKIP() << "runs as the client of HostAndClientEndWithTheSameGame";
  NetMode = 3;
  MyName = "Bob";
  HostAddress = "127.0.0.1";
  NetPort = std::atoi(port);
  ShowChatForm();
  // Follows the host until it says it is done and every message it sent has been applied; it
  // waits as long as the host's game may take and the host's own wait for its end.
  const bool plays = std::getenv(kPlaysVar) != nullptr;
  const bool done = ovtest::WaitUntil(
      [] {
        return HasFatalFailure() || (ChatFormExists() && ChatForm().HistoryText().find(kEnd) != std::string::npos &&
                                     GameQCount == 0 && GameState == StateComputerThink);
      },
      [&] {
        RunPass();
        if (plays && GameState == StatePickPiece && GameQCount == 0 && PlayerType(CurrentTeam - 1) == PlayerHuman &&
            SeatNode(CurrentTeam - 1) == MyNode)
          PlayFirstMove();
      },
      kGameLimit + ovtest::kWaitLimit);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(done);
  ASSERT_TRUE(SaveGame(std::string(out) + ".ovc"));
  ovtest::WriteFile(out, GameText(std::string(out) + ".ovc"));
}

TEST_F(EndToEnd, HostAndClientEndWithTheSameGame) { HostGame(false); }

TEST_F(EndToEnd, AClientsPersonPlaysWhiteAgainstTheHostsComputers) { HostGame(true); }

// On the real main window: a paused game, NetPlay > Connect, a failed connection, Exit
// NetPlay. The pause button shows again and the computers play on.
TEST_F(EndToEnd, LeavingNetPlayGivesThePauseButtonBack) {
  const int seats[4] = {1, 2, 3, 1};
  NewGame(seats);
  ASSERT_TRUE(f().cmdPause->isVisibleTo(&f()));
  f().cmdPause_Click();
  ASSERT_TRUE(GamePaused);
  const int port = nettest::UnusedPort();
  NetMode = 3;
  MyName = "Bob";
  HostAddress = "127.0.0.1";
  NetPort = port;
  ShowChatForm();
  EXPECT_FALSE(f().cmdPause->isVisibleTo(&f()));
  ASSERT_TRUE(nettest::WaitFor([] {
    return ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log").find("comm.Error") != std::string::npos;
  }));
  ovtest::Boxes::Answer(vbYes);
  ChatForm().cmdExit->click();
  ASSERT_FALSE(ChatFormExists());
  EXPECT_TRUE(f().cmdPause->isVisibleTo(&f()));
  const int round = RoundNumber;
  EXPECT_TRUE(ovtest::WaitUntil([&] { return RoundNumber > round; }, [] { RunPass(); }));
}

// The client's move waits in the host's queue while the host hands White to the computer:
// the host drops the move and gives the client its game again, so both go on alike.
TEST_F(EndToEnd, AMoveTheHostDropsIsUndoneOnTheMoversMachine) {
  HostWindow();
  auto client = StartClient(true);
  ChatForm().lstNodes->setCurrentRow(1);
  ChatForm().cmdAssign[0]->click();
  const int seats[4] = {0, 1, 2, 3};
  NewGame(seats);
  ASSERT_EQ(GameState, StatePickPiece);
  // Bob's whole move arrives; the host's loop makes no pass meanwhile.
  ASSERT_TRUE(nettest::WaitFor([] { return GameQCount == 5; }));
  ChatForm().cmdAgr_Click(0);
  ASSERT_EQ(GameState, StateComputerThink);
  const std::string log = PlayOnAndCompare(*client);
  EXPECT_EQ(nettest::CountOf(log, "ErrNum = "), 1u);
  EXPECT_NE(log.find("Game message from a node that does not hold the seat to move"), std::string::npos);
}

// A node that joins while the computer's move is shown gets the game once the move is made.
TEST_F(EndToEnd, AJoinWhileAComputerMoveIsShownGetsTheGameAfterIt) {
  f().mnuOptionsShowComp->setChecked(true);
  HostWindow();
  const int seats[4] = {1, 2, 3, 1};
  NewGame(seats);
  ASSERT_TRUE(ovtest::WaitUntil([] { return GameState == StateComputerShow; }, [] { RunPass(); }));
  auto client = StartClient(false);
  EXPECT_FALSE(NodeLink(1).caughtUp);
  EXPECT_TRUE(NodeLink(1).catchUpDue);
  EXPECT_EQ(PlayOnAndCompare(*client), "");
}

// A node that joins while the host shows Help > About over a game gets the game in the state
// the title returns to: here a piece selected by the host's person.
TEST_F(EndToEnd, AJoinWhileTheHostShowsAboutGetsTheGameItReturnsTo) {
  HostWindow();
  const int seats[4] = {0, 1, 2, 3};
  NewGame(seats);
  ASSERT_EQ(GameState, StatePickPiece);
  int x = 0, y = 0;
  ASSERT_TRUE(FirstMarked(MarkMoveable, x, y));
  Click(x, y);
  RunPass();
  ASSERT_EQ(GameState, StatePickTarget);
  f().mnuHelpAbout_Click();
  ASSERT_EQ(GameState, StateTitle);
  auto client = StartClient(false);
  EXPECT_TRUE(NodeLink(1).caughtUp);
  RunPass();  // the title loads
  Click(8, 8);
  RunPass();
  ASSERT_EQ(GameState, StatePickTarget);
  int tx = 0, ty = 0;
  ASSERT_TRUE(FirstMarked(MarkTarget, tx, ty));
  Click(tx, ty);
  RunPass();
  Click(tx, ty, Qt::RightButton);
  RunPass();
  EXPECT_EQ(PlayOnAndCompare(*client), "");
}
}  // namespace
