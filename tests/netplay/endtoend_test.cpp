// A real host and a real client, two processes of this test binary joined over loopback,
// each running the program's frame loop: after the host's computers have played some moves,
// both hold the same saved game.
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QProcessEnvironment>
#include <cstdlib>

#include "app/gamecommands.h"
#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "platform/files.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"
#include "tests/netplay/netfixture.h"

namespace {
const char* const kPortVar = "OV_NETPLAY_PEER_PORT";
const char* const kOutVar = "OV_NETPLAY_PEER_OUT";
const char* const kPlaysVar = "OV_NETPLAY_PEER_PLAYS";
const char* const kEnd = "that is all for now";

// The first square of the board with the given mark, scanning row by row.
bool FirstMarked(int mark, int& x, int& y) {
  for (y = 0; y <= 16; ++y)
    for (x = 0; x <= 16; ++x)
      if (Board(x, y).Mark == mark) return true;
  return false;
}

class EndToEnd : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    ResetNetState();
    GameState = StateNoGame;
    ShowNewGameDialog = false;
    GameSaved = true;
    f().mnuOptionsShowComp->setChecked(false);
  }
  void TearDown() override {
    DestroyChatForm();
    nettest::Pump();
    PlayTest::TearDown();
  }
  // The host's side: a client process joins, White goes to it when it plays, then the host
  // starts a game and plays until round 4 begins with a computer to move.
  void HostGame(bool clientPlaysWhite) {
    NetMode = 1;
    MyName = "Ann";
    NetPort = 0;
    ShowChatForm();
    ASSERT_EQ(NetMode, 2);
    const std::string out = ovtest::ProgramFolder() + "client_game.txt";
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPortVar, QString::number(ChatForm().ListeningPort()));
    env.insert(kOutVar, QString::fromStdString(out));
    if (clientPlaysWhite) env.insert(kPlaysVar, "1");
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EndToEnd.ClientRole"});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(nettest::WaitFor([] { return NodeName.UBound() >= 1 && NodeName(1) == "Bob"; }));
    if (clientPlaysWhite) {
      ChatForm().lstNodes->setCurrentRow(1);
      ChatForm().cmdAssign[0]->click();
      ASSERT_EQ(SeatNode(0), 1);
    }
    frmNewGame::SetScript([clientPlaysWhite](frmNewGame& d) {
      d.txtGameName->setText("Over the wire");
      d.optGameType[2]->setChecked(true);
      d.optKingCapture[1]->setChecked(true);
      for (int i = 0; i < 4; ++i) d.cmbPlayer[i]->setCurrentIndex(i == 0 && clientPlaysWhite ? 0 : 1 + i % 3);
      d.cmdStart->click();
    });
    mnuGameNew_Click();
    ASSERT_EQ(GameState, clientPlaysWhite ? StatePickPiece : StateComputerThink);
    for (int passes = 0; !(RoundNumber >= 4 && GameState == StateComputerThink) && passes < 50000; ++passes) {
      RunPass();
      if (GameState == StateGameOver || GameState == StateVictory) break;
      if (client.state() == QProcess::NotRunning) break;
    }
    ASSERT_EQ(GameState, StateComputerThink);
    ASSERT_GE(RoundNumber, 4);
    ChatForm().txtChat->setText(kEnd);
    ChatForm().cmdChat->click();

    for (int i = 0; i < 3000 && client.state() != QProcess::NotRunning; ++i) {
      nettest::Pump(5);
      client.waitForFinished(5);
    }
    ASSERT_EQ(client.state(), QProcess::NotRunning);
    EXPECT_EQ(client.exitCode(), 0);
    ASSERT_TRUE(SaveGame(ovtest::ProgramFolder() + "host_game.ovc"));
    const std::string host = GameText(ovtest::ProgramFolder() + "host_game.ovc");
    EXPECT_NE(host.find("Over the wire"), std::string::npos);
    EXPECT_EQ(ovtest::ReadFile(out), host);
    EXPECT_EQ(ovtest::ReadFile(ovtest::ProgramFolder() + "error_main.log"), "");
    EXPECT_EQ(ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log"), "");
  }
  static std::string GameText(const std::string& stored) {
    CDataPacker().UnpackFile(PackerTag, stored, stored + ".txt");
    return ovtest::ReadFile(stored + ".txt");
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
  // Follows the host until it says it is done and every message it sent has been applied.
  bool done = false;
  const bool plays = std::getenv(kPlaysVar) != nullptr;
  for (int pass = 0; pass < 200000 && !done; ++pass) {
    RunPass();
    // The person here moves the first movable piece to its first target.
    if (plays && GameState == StatePickPiece && GameQCount == 0 && PlayerType(CurrentTeam - 1) == PlayerHuman &&
        SeatNode(CurrentTeam - 1) == MyNode) {
      int x = 0, y = 0, tx = 0, ty = 0;
      ASSERT_TRUE(FirstMarked(MarkMoveable, x, y));
      Click(x, y);
      RunPass();
      ASSERT_EQ(GameState, StatePickTarget);
      ASSERT_TRUE(FirstMarked(MarkTarget, tx, ty));
      Click(tx, ty);
      RunPass();
      ASSERT_EQ(GameState, StateConfirmMove);
      Click(tx, ty, Qt::RightButton);
      RunPass();
    }
    done = ChatFormExists() && ChatForm().HistoryText().find(kEnd) != std::string::npos && GameQCount == 0 &&
           GameState == StateComputerThink;
  }
  ASSERT_TRUE(done);
  ASSERT_TRUE(SaveGame(std::string(out) + ".ovc"));
  ovtest::WriteFile(out, GameText(std::string(out) + ".ovc"));
}

TEST_F(EndToEnd, HostAndClientEndWithTheSameGame) { HostGame(false); }

TEST_F(EndToEnd, AClientsPersonPlaysWhiteAgainstTheHostsComputers) { HostGame(true); }
}  // namespace
