// Late joiners at every kind of moment of the host's game, and a client that leaves NetPlay and
// joins again in the middle of its own computer's turn. The host is this test; the client is a
// second process of this binary with the program's frame loop. Every wait ends when its
// condition holds, within a wall-time deadline.
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "app/gamecommands.h"
#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"
#include "tests/netplay/netfixture.h"
#include "tests/netplay/netgame.h"
#include "turn/frmconcede.h"
#include "turn/frmpawnoptions.h"
#include "turn/modal.h"

namespace {
const char* const kPortVar = "OV_JOIN_PEER_PORT";
const char* const kOutVar = "OV_JOIN_PEER_OUT";
const char* const kModeVar = "OV_JOIN_PEER_MODE";      // "follow", "choosing" or "preview"
const char* const kPreviewVar = "OV_JOIN_PEER_PREVIEW";  // set: the client previews computer moves
const char* const kEnd = "stop at";                      // then round, team and state

std::chrono::milliseconds Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(s));
}
// Lets events run until `cond` holds; false when `seconds` of wall time passed first.
bool WaitUntil(const std::function<bool()>& cond, double seconds = 60) {
  return ovtest::WaitUntil(cond, {}, Seconds(seconds));
}
// Runs frame passes until `cond` holds after one; false when `seconds` passed first.
bool PassUntil(const std::function<bool()>& cond, double seconds = 60) {
  RunPass();
  return ovtest::WaitUntil(cond, [] { RunPass(); }, Seconds(seconds));
}

using netgame::FirstMarked;
using netgame::GameText;

std::string Logs() {
  return ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log") +
         ovtest::ReadFile(ovtest::ProgramFolder() + "error_main.log");
}

// The active node named Bob (0 when there is none).
int BobNode() {
  for (int n = 1; n <= NodeCount && n <= NodeName.UBound() && n <= NodeActive.UBound(); ++n)
    if (NodeActive(n) && NodeName(n) == "Bob") return n;
  return 0;
}
bool BobCaughtUp() {
  const int n = BobNode();
  return n > 0 && n <= NodeLink.UBound() && NodeLink(n).caughtUp;
}
// Bob's name has arrived and his catch-up has been asked for (made or held back).
bool BobWaitsOrHasTheGame() {
  const int n = BobNode();
  return n > 0 && n <= NodeLink.UBound() && (NodeLink(n).caughtUp || NodeLink(n).catchUpDue);
}

// A dialog that opens while the game plays on: the first pawn option.
void AnswerPawnOptions(QDialog& d) {
  if (auto* p = dynamic_cast<frmPawnOptions*>(&d)) {
    p->Timer1_Timer();
    p->cmdSelect->click();
  }
}

class JoinBase : public NetGameTest {
 public:
  using PlayTest::Click;
  using PlayTest::PlayMove;
  void TearDown() override {
    SetModalHook({});
    if (client_ && client_->state() != QProcess::NotRunning) {
      client_->kill();
      client_->waitForFinished(10000);
    }
    NetGameTest::TearDown();
  }
  static std::string ClientOut() { return ovtest::ProgramFolder() + "client_game.txt"; }

  using NetGameTest::HostWindow;
  // Starts this binary as the client Bob.
  void StartClient(const char* mode, bool preview = false) {
    client_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kPortVar, QString::number(ChatForm().ListeningPort()));
    env.insert(kOutVar, QString::fromStdString(ClientOut()));
    env.insert(kModeVar, mode);
    if (preview) env.insert(kPreviewVar, "1");
    client_->setProcessEnvironment(env);
    client_->setProcessChannelMode(QProcess::ForwardedChannels);
    client_->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=JoinPeer.ClientRole"});
    ASSERT_TRUE(client_->waitForStarted());
  }
  static void NewGame(int type, int rule, const int seats[4]) {
    NetGameTest::NewGame("Joined at any moment", type, rule, seats);
  }
  static bool HostsPersonToMove() {
    return (GameState == StatePickPiece || GameState == StatePickTarget || GameState == StateConfirmMove) &&
           PlayerType(CurrentTeam - 1) == PlayerHuman && SeatNode(CurrentTeam - 1) == 0;
  }
  // Plays on for two more rounds with Bob caught up, stops where no move is under way, tells
  // Bob where, and checks that he ends with the same game and that no machine logged anything.
  void PlayOnAndCompare() {
    SetModalHook(AnswerPawnOptions);
    const int round = RoundNumber;
    ASSERT_TRUE(PassUntil([&] {
      if (HostsPersonToMove() && GameState == StatePickPiece) PlayFirstMove();
      return RoundNumber >= round + 2 && (GameState == StatePickPiece || GameState == StateComputerThink) &&
             GameQCount == 0 && BobCaughtUp();
    }));
    std::ostringstream end;
    end << kEnd << ' ' << RoundNumber << ' ' << CurrentTeam << ' ' << GameState;
    ChatForm().txtChat->setText(QString::fromStdString(end.str()));
    ChatForm().cmdChat->click();
    ASSERT_TRUE(WaitUntil([&] { return client_->state() == QProcess::NotRunning; }, 120));
    EXPECT_EQ(client_->exitCode(), 0);
    ASSERT_TRUE(SaveGame(ovtest::ProgramFolder() + "host_game.ovc"));
    const std::string host = GameText(ovtest::ProgramFolder() + "host_game.ovc");
    EXPECT_NE(host.find("Joined at any moment"), std::string::npos);
    EXPECT_EQ(ovtest::ReadFile(ClientOut()), host);
    EXPECT_EQ(ovtest::ReadFile(ClientOut() + ".log"), "");
    EXPECT_EQ(Logs(), "");
  }

  std::unique_ptr<QProcess> client_;
};

// The client's side: runs only when a host's test starts this binary for it.
class JoinPeer : public JoinBase {
 protected:
  static void Join(const char* port) {
    NetMode = 3;
    MyName = "Bob";
    HostAddress = "127.0.0.1";
    NetPort = std::atoi(port);
    ShowChatForm();
  }
  static void Leave() {
    ovtest::Boxes::Answer(vbYes);
    ChatForm().cmdExit->click();
  }
  static bool MenusEnabled() {
    return f().mnuGame->isEnabled() && f().mnuOptions->isEnabled() && f().mnuHelp->isEnabled();
  }
  // Leaves NetPlay; once this machine's own computer's turn is under way (choosing, or its
  // choice being shown), joins again from inside one of the turn's yields.
  static void LeaveAndJoinAgainMidTurn(const char* port, bool duringPreview) {
    ASSERT_TRUE(PassUntil([] { return RoundNumber >= 2 && GameQCount == 0; }, 120));
    Leave();
    ASSERT_FALSE(ChatFormExists());
    ASSERT_EQ(NetMode, 0);
    ASSERT_TRUE(PassUntil([] { return GameState == StateComputerThink; }));
    if (duringPreview) {
      RunPass();  // this machine chooses
      ASSERT_EQ(GameState, StateComputerShow);
      ASSERT_FALSE(MenusEnabled());
    }
    int stateInside = -1;
    bool joined = false;
    QTimer::singleShot(0, &f(), [&] {
      stateInside = GameState;
      Join(port);
      // Connected and named again before the turn goes on.
      joined = WaitUntil([] { return NetMode == 4 && MyNode != 0; });
    });
    RunPass();
    EXPECT_EQ(stateInside, duringPreview ? StateComputerShow : StateComputerThink);
    EXPECT_TRUE(joined);
    // The turn is given up: its move was not made here, and the menus work again.
    EXPECT_TRUE(MenusEnabled());
    EXPECT_EQ(GameState, StateComputerThink);
  }
};

TEST_F(JoinPeer, ClientRole) {
  const char* port = std::getenv(kPortVar);
  const char* out = std::getenv(kOutVar);
  const char* mode = std::getenv(kModeVar);
  if (!port || !out || !mode) GTEST_SKIP() << "runs as the client of the join tests";
  f().mnuOptionsShowComp->setChecked(std::getenv(kPreviewVar) != nullptr);
  Join(port);
  const std::string m = mode;
  if (m == "choosing" || m == "preview") LeaveAndJoinAgainMidTurn(port, m == "preview");
  if (HasFatalFailure()) return;
  // Follows the host until it says where it stopped and this machine is there too.
  int round = 0, team = 0, state = 0;
  const bool there = PassUntil(
      [&] {
        if (!ChatFormExists()) return false;
        const std::string& h = ChatForm().HistoryText();
        const std::size_t at = h.find(kEnd);
        if (at == std::string::npos) return false;
        std::istringstream(h.substr(at + std::string(kEnd).size())) >> round >> team >> state;
        return GameQCount == 0 && RoundNumber == round && CurrentTeam == team && GameState == state;
      },
      120);
  ASSERT_TRUE(there);
  std::string text;
  if (m == "follow") {
    ASSERT_TRUE(SaveGame(std::string(out) + ".ovc"));
  } else {
    // Out of NetPlay, Ctrl+S saves the game as a person would.
    Leave();
    EXPECT_TRUE(MenusEnabled());
    EXPECT_TRUE(f().mnuGameSave->isEnabled());
    f().show();
    f().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f(), static_cast<int>(ovtest::kWaitLimit.count())));
    ovtest::Dialogs::Answer(std::string(out) + ".ovc");
    QTest::keySequence(&f(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(SaveFileName, std::string(out) + ".ovc");
  }
  ovtest::WriteFile(out, GameText(std::string(out) + ".ovc"));
  ovtest::WriteFile(std::string(out) + ".log", Logs());
}

// One moment of the host's game at which Bob joins: `bring` puts the host there and joins Bob
// from inside it; `held` says whether his catch-up waits until the moment has passed.
struct Moment {
  const char* name;
  int type, rule;
  int seats[4];
  bool preview;
  bool held;
  std::function<void(JoinBase&, bool held)> bring;
};
void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class JoinMoment : public JoinBase, public ::testing::WithParamInterface<Moment> {};

// Bob's catch-up, inside the moment: held back, or made.
void ExpectCatchUp(bool held) {
  if (held) {
    EXPECT_FALSE(BobCaughtUp());
  } else {
    EXPECT_TRUE(WaitUntil(BobCaughtUp));
  }
}

void JoinInside(JoinBase& t, bool held) {
  t.StartClient("follow");
  ASSERT_TRUE(WaitUntil(BobWaitsOrHasTheGame));
  ExpectCatchUp(held);
}

// White's person moves a Pawn from Black's moat into Black's keep: the dialog opens over the
// half-made move.
void PawnOptionsDialog(JoinBase& t, bool held) {
  Board(7, 3).Team = TeamWhite, Board(7, 3).Piece = PiecePawn;
  Board(7, 2).Team = 0, Board(7, 2).Piece = 0;
  ClearSquareMarks();
  ClearIndicatorSquares();
  FindMoveablePieces(CurrentTeam, true, false);
  RedrawBoard = true;
  JoinBase::Click(7, 3);
  RunPass();
  ASSERT_EQ(GameState, StatePickTarget);
  JoinBase::Click(7, 2);
  RunPass();
  ASSERT_EQ(GameState, StateConfirmMove);
  bool opened = false;
  SetModalHook([&](QDialog& d) {
    auto* p = dynamic_cast<frmPawnOptions*>(&d);
    if (!p) return;
    opened = true;
    JoinInside(t, held);
    AnswerPawnOptions(d);
  });
  JoinBase::Click(7, 2, Qt::RightButton);
  RunPass();
  SetModalHook({});
  EXPECT_TRUE(opened);
  EXPECT_EQ(Board(7, 2).Piece, 0);  // the Pawn captured and left the board
}

// White's Queen takes one of Black's last pieces: the box says so over the half-made move.
void LackOfMaterialBox(JoinBase& t, bool held) {
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Team == TeamBlack && Board(x, y).Piece != PieceKing) Board(x, y).Team = Board(x, y).Piece = 0;
  Board(8, 8).Team = TeamWhite, Board(8, 8).Piece = PieceQueen;
  Board(8, 7).Team = TeamBlack, Board(8, 7).Piece = PiecePawn;
  ClearSquareMarks();
  ClearIndicatorSquares();
  FindMoveablePieces(CurrentTeam, true, false);
  RedrawBoard = true;
  bool shown = false;
  plat::SetMsgBoxHandler([&](const std::string&, int, const std::string& title) {
    if (title == "Lack of Material" && !shown) {
      shown = true;
      JoinInside(t, held);
    }
    return static_cast<int>(vbOK);
  });
  JoinBase::PlayMove(8, 8, 8, 7);
  ovtest::Boxes::Reset();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(TeamOut(TeamBlack));
}

// White's person resigns and the concede dialog asks to whom.
void ConcedeDialog(JoinBase& t, bool held) {
  bool opened = false;
  SetModalHook([&](QDialog& d) {
    auto* c = dynamic_cast<frmConcede*>(&d);
    if (!c) return;
    opened = true;
    JoinInside(t, held);
    for (QPushButton* b : c->cmdConcedeTeam)
      if (b && b->isVisible() && b->isEnabled()) return b->click();
  });
  MainForm().mnuResignResign_Click();
  SetModalHook({});
  EXPECT_TRUE(opened);
  EXPECT_TRUE(TeamOut(TeamWhite));
}

// The question of a resignation under the other captured-king rules.
void ResignQuestion(JoinBase& t, bool held) {
  bool asked = false;
  plat::SetMsgBoxHandler([&](const std::string&, int, const std::string& title) {
    if (title != "Request to Resign") return static_cast<int>(vbOK);
    asked = true;
    JoinInside(t, held);
    return static_cast<int>(vbYes);
  });
  MainForm().mnuResignResign_Click();
  ovtest::Boxes::Reset();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(TeamOut(TeamWhite));
}

// The host starts another game in the middle of this one: the question, then the dialog.
void NewGameDialog(JoinBase& t, bool held) {
  GameSaved = false;
  ovtest::Boxes::Answer(vbYes);
  frmNewGame::SetScript([&](frmNewGame& d) {
    JoinInside(t, held);
    d.txtGameName->setText("Joined at any moment");
    d.optGameType[1]->setChecked(true);
    for (int i = 0; i < 4; ++i) d.cmbPlayer[i]->setCurrentIndex(i == 0 ? 0 : i);
    d.cmdStart->click();
  });
  mnuGameNew_Click();
  EXPECT_EQ(GameType, 2);
}

void SaveDialog(JoinBase& t, bool held) {
  plat::SetFileDialogHandler([&](const plat::FileDialogRequest&) {
    JoinInside(t, held);
    return ovtest::ProgramFolder() + "saved.ovc";
  });
  mnuGameSave_Click();
  ovtest::Dialogs::Reset();
  EXPECT_EQ(SaveFileName, ovtest::ProgramFolder() + "saved.ovc");
}

void LoadDialog(JoinBase& t, bool held) {
  ASSERT_TRUE(SaveGame(ovtest::ProgramFolder() + "before.ovc"));
  GameSaved = false;
  ovtest::Boxes::Answer(vbYes);
  plat::SetFileDialogHandler([&](const plat::FileDialogRequest&) {
    JoinInside(t, held);
    return ovtest::ProgramFolder() + "before.ovc";
  });
  mnuGameLoad_Click();
  ovtest::Dialogs::Reset();
  EXPECT_EQ(SaveFileName, ovtest::ProgramFolder() + "before.ovc");
}

// Bob joins from inside the next yield of the pass that runs now.
void JoinInNextPass(JoinBase& t, bool held, int expectState) {
  int inside = -1;
  QTimer::singleShot(0, &MainForm(), [&] {
    inside = GameState;
    JoinInside(t, held);
  });
  RunPass();
  EXPECT_EQ(inside, expectState);
}

// The computer chooses (the choice yields after every move it weighs).
void ComputerChoosing(JoinBase& t, bool held) {
  ASSERT_EQ(GameState, StateComputerThink);
  JoinInNextPass(t, held, StateComputerThink);
}

// The computer's move blinks: Bob has the game at the top of the next pass, before the next
// move is chosen.
void ComputerPreview(JoinBase& t, bool held) {
  ASSERT_EQ(GameState, StateComputerThink);
  RunPass();
  ASSERT_EQ(GameState, StateComputerShow);
  JoinInNextPass(t, held, StateComputerShow);
  EXPECT_NE(GameState, StateComputerShow);
  RunPass();
  EXPECT_TRUE(BobCaughtUp());
}

// The game is paused at the start of a computer's turn.
void PausedGame(JoinBase& t, bool held) {
  ASSERT_EQ(GameState, StateComputerThink);
  MainForm().cmdPause_Click();
  ASSERT_TRUE(GamePaused);
  QTimer::singleShot(0, &MainForm(), [&] {
    JoinInside(t, held);
    MainForm().cmdPause_Click();
  });
  RunPass();
  EXPECT_FALSE(GamePaused);
}

// Help > About over White's selected piece.
void AboutOverASelection(JoinBase& t, bool held) {
  int x = 0, y = 0;
  ASSERT_TRUE(FirstMarked(MarkMoveable, x, y));
  JoinBase::Click(x, y);
  RunPass();
  ASSERT_EQ(GameState, StatePickTarget);
  MainForm().mnuHelpAbout_Click();
  JoinInside(t, held);
  RunPass();  // the title loads
  JoinBase::Click(8, 8);
  RunPass();
  ASSERT_EQ(GameState, StatePickTarget);
  int tx = 0, ty = 0;
  ASSERT_TRUE(FirstMarked(MarkTarget, tx, ty));
  JoinBase::Click(tx, ty);
  RunPass();
  JoinBase::Click(tx, ty, Qt::RightButton);
  RunPass();
}

TEST_P(JoinMoment, EndsWithTheHostsGame) {
  const Moment& m = GetParam();
  f().mnuOptionsShowComp->setChecked(m.preview);
  HostWindow();
  NewGame(m.type, m.rule, m.seats);
  m.bring(*this, m.held);
  if (HasFatalFailure()) return;
  PlayOnAndCompare();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, JoinMoment,
    ::testing::Values(Moment{"PawnOptionsDialog", 1, 2, {0, 1, 2, 3}, false, true, PawnOptionsDialog},
                      Moment{"LackOfMaterialBox", 1, 2, {0, 1, 2, 3}, false, true, LackOfMaterialBox},
                      Moment{"ConcedeDialog", 1, 1, {0, 1, 2, 3}, false, false, ConcedeDialog},
                      Moment{"ResignQuestion", 1, 2, {0, 1, 2, 3}, false, false, ResignQuestion},
                      Moment{"NewGameDialog", 1, 2, {0, 1, 2, 3}, false, false, NewGameDialog},
                      Moment{"SaveDialog", 1, 2, {0, 1, 2, 3}, false, false, SaveDialog},
                      Moment{"LoadDialog", 1, 2, {0, 1, 2, 3}, false, false, LoadDialog},
                      Moment{"ComputerChoosing", 2, 2, {1, 2, 3, 1}, false, false, ComputerChoosing},
                      Moment{"ComputerPreview", 2, 2, {1, 2, 3, 1}, true, true, ComputerPreview},
                      Moment{"PausedGame", 2, 2, {1, 2, 3, 1}, false, false, PausedGame},
                      Moment{"AboutOverASelection", 1, 2, {0, 1, 2, 3}, false, false, AboutOverASelection}),
    [](const auto& info) { return std::string(info.param.name); });

// Bob leaves NetPlay and joins again during his own computer's turn.
struct Rejoin {
  const char* name;
  const char* mode;
  bool clientPreview;
};
void PrintTo(const Rejoin& r, std::ostream* os) { *os << r.name; }
class RejoinMidTurn : public JoinBase, public ::testing::WithParamInterface<Rejoin> {};

TEST_P(RejoinMidTurn, GivesBackTheTurnSendsNothingAndEndsWithTheHostsGame) {
  HostWindow();
  const int computers[4] = {1, 2, 3, 1};
  NewGame(2, 2, computers);
  StartClient(GetParam().mode, GetParam().clientPreview);
  ASSERT_TRUE(WaitUntil(BobCaughtUp));
  // Two rounds with Bob; then the host waits for him to leave, come back and have the game.
  ASSERT_TRUE(PassUntil([] { return RoundNumber >= 2 && GameState == StateComputerThink; }));
  ASSERT_TRUE(WaitUntil(
      [] { return nettest::CountOf(ChatForm().HistoryText(), "Bob has joined.") == 2 && BobCaughtUp(); }, 120));
  PlayOnAndCompare();
}
INSTANTIATE_TEST_SUITE_P(Modes, RejoinMidTurn,
                         ::testing::Values(Rejoin{"ChoosingPreviewsOff", "choosing", false},
                                           Rejoin{"ChoosingPreviewsOn", "choosing", true},
                                           Rejoin{"Preview", "preview", true}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace

namespace {
// The rule under every held moment, against a raw peer: no game while a step is half made, the
// whole game at the first try after it.
class HalfMadeJoin : public nettest::NetTest {};

TEST_F(HalfMadeJoin, TheGameWaitsForTheStepAndGoesAtTheNextTry) {
  StartGame();
  const int port = Host("Ann");
  std::optional<HalfMadeStep> step(std::in_place);
  nettest::Peer bob;
  bob.Connect(port);
  bob.Send(nettest::Z("GMNI}Bob"));
  ASSERT_TRUE(WaitUntil([] { return NodeLink.UBound() >= 1 && NodeLink(1).catchUpDue; }));
  ChatForm().TryCatchUps();
  // Whatever the host sent before a marker reaches Bob before it.
  ChatForm().SendToAll("GMSG}marker", 0);
  ASSERT_TRUE(WaitUntil([&] {
    const auto m = bob.Messages();
    return std::find(m.begin(), m.end(), "GMSG}marker") != m.end();
  }));
  for (const std::string& m : bob.Messages()) EXPECT_NE(m.rfind("GLGF}", 0), 0u) << "a game during the step";
  EXPECT_FALSE(NodeLink(1).caughtUp);
  step.reset();
  ChatForm().TryCatchUps();
  ASSERT_TRUE(WaitUntil([&] {
    const auto m = bob.Messages();
    return std::find(m.begin(), m.end(), "GUGS}1") != m.end();
  }));
  const auto m = bob.Messages();
  EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const std::string& x) { return x.rfind("GLGF}", 0) == 0; }), 1);
  EXPECT_TRUE(NodeLink(1).caughtUp);
}
}  // namespace
