// A Blue Pawn in Black's moat takes the Black King in a NetPlay game of two processes of this
// test binary, each running the program's frame loop: whether the host's person or the
// client's makes the capture, both machines end with the same saved game.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <cstdlib>
#include <functional>

#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "rules/savegame.h"
#include "rules/turnstart.h"
#include "tests/app/play_fixture.h"
#include "tests/netplay/netfixture.h"
#include "tests/support/gameboard.h"

namespace {
const char* const kPortVar = "OV_CAPTOR_PEER_PORT";
const char* const kOutVar = "OV_CAPTOR_PEER_OUT";
const char* const kMovesVar = "OV_CAPTOR_PEER_MOVES";  // the client's person takes the King
const char* const kGo = "Blue to move";
const char* const kEnd = "that is all";

bool HistoryHas(const char* line) {
  return ChatFormExists() && ChatForm().HistoryText().find(line) != std::string::npos;
}

// Runs passes of the frame loop until `cond` holds or the wait limit has gone by.
bool PassUntil(const std::function<bool()>& cond) { return ovtest::WaitUntil(cond, [] { RunPass(); }); }

struct NetCaptorCase {
  const char* name;
  int rule;  // 2 Kingdom Lost, 3 Kingdom Frozen
  bool clientMoves;
};
void PrintTo(const NetCaptorCase& k, std::ostream* os) { *os << k.name; }

class NetCaptorBase : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    ResetNetState();
  }
  void TearDown() override {
    DestroyChatForm();
    nettest::Pump();
    PlayTest::TearDown();
  }
  static void Chat(const char* line) {
    ChatForm().txtChat->setText(line);
    ChatForm().cmdChat->click();
  }
};

class NetKingCaptor : public NetCaptorBase, public ::testing::WithParamInterface<NetCaptorCase> {
 protected:
  // An Anarchy game of four people at the host, then Blue to move in this position: a Blue
  // Pawn on (6, 3) in Black's moat next to the Black King on (7, 2), a Black Pawn and a Red
  // Pawn in that moat, a Black Queen in the keep.
  static void StartPosition(int rule) {
    const int people[4] = {0, 0, 0, 0};
    NewGameFromDialog("Taken in the moat", 3, rule, people);
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) Board(x, y).Team = Board(x, y).Piece = 0;
    ovtest::Put(8, 15, TeamWhite, PieceKing), ovtest::Put(1, 8, TeamBlue, PieceKing);
    ovtest::Put(15, 8, TeamRed, PieceKing), ovtest::Put(7, 2, TeamBlack, PieceKing);
    ovtest::Put(9, 1, TeamBlack, PieceQueen), ovtest::Put(9, 3, TeamBlack, PiecePawn);
    ovtest::Put(10, 3, TeamRed, PiecePawn), ovtest::Put(6, 3, TeamBlue, PiecePawn);
    CurrentTeam = TeamBlue;
    ErrorHandler h("test", "StartPosition");
    StartCurrentTeamTurn(h);
    RedrawBoard = true;
  }
};

TEST_P(NetKingCaptor, HostAndClientEndWithTheSameGame) {
  const NetCaptorCase& k = GetParam();
  NetMode = 1;
  MyName = "Ann";
  NetPort = 0;
  ShowChatForm();
  ASSERT_EQ(NetMode, 2);
  StartPosition(k.rule);
  ASSERT_EQ(GameState, StatePickPiece);

  const std::string out = ovtest::ProgramFolder() + "client_game.txt";
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kPortVar, QString::number(ChatForm().ListeningPort()));
  env.insert(kOutVar, QString::fromStdString(out));
  if (k.clientMoves) env.insert(kMovesVar, "1");
  client.setProcessEnvironment(env);
  client.setProcessChannelMode(QProcess::ForwardedChannels);
  client.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NetCaptorPeer.ClientRole"});
  ASSERT_TRUE(client.waitForStarted());
  ASSERT_TRUE(PassUntil([] { return NodeLink.UBound() >= 1 && NodeLink(1).caughtUp; }));
  if (k.clientMoves) {
    ChatForm().lstNodes->setCurrentRow(1);
    ChatForm().cmdAssign[TeamBlue - 1]->click();
    ASSERT_EQ(SeatNode(TeamBlue - 1), 1);
  }
  // Everything sent so far reaches the client before this line.
  Chat(kGo);

  if (k.clientMoves) {
    ASSERT_TRUE(PassUntil([] { return CurrentTeam != TeamBlue && GameQCount == 0; }));
  } else {
    PlayMove(6, 3, 7, 2);
  }
  EXPECT_EQ(MoveHistory(0), (HistoricMove{6, 3, 7, 2, TeamBlue, VTrue}));
  EXPECT_EQ(Dungeons(TeamBlue).Count, 1);
  EXPECT_TRUE(TeamOut(TeamBlack));
  EXPECT_EQ(Board(6, 3).Piece, 0);
  EXPECT_EQ(CurrentTeam, TeamRed);
  EXPECT_EQ(GameState, StatePickPiece);

  Chat(kEnd);
  ASSERT_TRUE(nettest::WaitForExit(client));
  EXPECT_EQ(client.exitCode(), 0);
  const std::string host = CurrentGameText();
  EXPECT_NE(host.find("2,6,3,7,2,#TRUE#"), std::string::npos);
  EXPECT_EQ(ovtest::ReadFile(out), host);
  EXPECT_EQ(ovtest::ReadFile(ovtest::ProgramFolder() + "error_main.log"), "");
  EXPECT_EQ(ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log"), "");
}

INSTANTIATE_TEST_SUITE_P(Movers, NetKingCaptor,
                         ::testing::Values(NetCaptorCase{"HostTakesUnderKingdomFrozen", 3, false},
                                           NetCaptorCase{"HostTakesUnderKingdomLost", 2, false},
                                           NetCaptorCase{"ClientTakesUnderKingdomFrozen", 3, true},
                                           NetCaptorCase{"ClientTakesUnderKingdomLost", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class NetCaptorPeer : public NetCaptorBase {};

// The client's side: runs only when the host's test starts this binary for it. Its person
// holds Blue when told to take the King.
TEST_F(NetCaptorPeer, ClientRole) {
  const char* port = std::getenv(kPortVar);
  const char* out = std::getenv(kOutVar);
  if (!port || !out) GTEST_SKIP() << "runs as the client of NetKingCaptor";
  const bool moves = std::getenv(kMovesVar) != nullptr;
  NetMode = 3;
  MyName = "Bob";
  HostAddress = "127.0.0.1";
  NetPort = std::atoi(port);
  ShowChatForm();
  bool moved = false;
  auto step = [&] {
    if (moves && !moved && HistoryHas(kGo) && GameQCount == 0 && GameState == StatePickPiece &&
        CurrentTeam == TeamBlue && SeatNode(TeamBlue - 1) == MyNode) {
      PlayMove(6, 3, 7, 2);
      moved = true;
    }
    return HistoryHas(kEnd) && GameQCount == 0;
  };
  // As long as the host may wait for its own steps and for this process's end.
  ASSERT_TRUE(ovtest::WaitUntil(step, [] { RunPass(); }, 3 * ovtest::kWaitLimit));
  EXPECT_EQ(moved, moves);
  EXPECT_EQ(MoveHistory(0), (HistoricMove{6, 3, 7, 2, TeamBlue, VTrue}));
  ovtest::WriteFile(out, CurrentGameText());
}
}  // namespace
