#pragma once
// NetPlay against scripted raw TCP peers on 127.0.0.1: a test plays the other side byte by
// byte, pumping events until what it waits for has happened.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netplay/frmchat.h"
#include "netplay/inputbox.h"
#include "netplay/limits.h"
#include "netplay/netstate.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/support/testenv.h"
#include "tests/support/wait.h"
#include "turn/turn.h"

namespace nettest {

inline const std::string S = "\x01";  // FieldSep
inline std::string Z(const std::string& msg) { return msg + std::string(1, '\0'); }

// FieldSep shown as "|" so messages read plainly.
inline std::string Printable(std::string s) {
  for (char& c : s)
    if (c == '\x01') c = '|';
  return s;
}
// How often `what` occurs in `text`.
inline std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}
// The names in a folder, sorted.
inline std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Lets socket and window events run, deferred deletes included.
inline void Pump(int ms = 5) { ovtest::PumpEvents(ms); }
// Pumps until `cond` holds; fails the test when it does not within the wait limit.
inline bool WaitFor(const std::function<bool()>& cond) {
  if (ovtest::WaitUntil(cond)) return true;
  ADD_FAILURE() << "condition not reached within " << ovtest::kWaitLimit.count() << " ms";
  return false;
}

// Pumps until a process this test started has ended; whether it has.
inline bool WaitForExit(QProcess& process) {
  return ovtest::WaitUntil([&] { return process.state() == QProcess::NotRunning; },
                           [&] {
                             Pump(5);
                             process.waitForFinished(5);
                           });
}

// The other end of one link, as raw bytes.
class Peer {
 public:
  explicit Peer(QTcpSocket* s = nullptr) : s_(s ? s : new QTcpSocket) {
    QObject::connect(s_.get(), &QTcpSocket::readyRead, [this] { Read(); });
  }
  void Connect(int port) {
    s_->connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    WaitFor([this] { return s_->state() == QAbstractSocket::ConnectedState; });
  }
  void Send(const std::string& bytes) {
    s_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    s_->flush();
  }
  // Complete messages received so far, in order.
  std::vector<std::string> Messages() {
    Read();
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = got_.find('\0', start)) != std::string::npos; start = at + 1)
      out.push_back(got_.substr(start, at - start));
    return out;
  }
  std::vector<std::string> WaitMessages(std::size_t n) {
    WaitFor([&] { return Messages().size() >= n; });
    return Messages();
  }
  // Messages from the n-th on, and forgets all received.
  void Clear() { got_.clear(); }
  bool Connected() const { return s_->state() == QAbstractSocket::ConnectedState; }
  void Close() { s_->disconnectFromHost(); }
  QTcpSocket& Socket() { return *s_; }

 private:
  void Read() {
    const QByteArray b = s_->readAll();
    got_.append(b.constData(), static_cast<std::size_t>(b.size()));
  }
  std::unique_ptr<QTcpSocket> s_;
  std::string got_;
};

// Everything a peer got from its `from`-th message on, in order.
inline std::vector<std::string> After(Peer& p, std::size_t from) {
  const std::vector<std::string> m = p.Messages();
  return std::vector<std::string>(m.begin() + static_cast<long>(std::min(from, m.size())), m.end());
}

// Pumps until `p` has got `msg` from its `from`-th message on; whether it has.
inline bool WaitToGet(Peer& p, std::size_t from, const std::string& msg) {
  return WaitFor([&] {
    const auto m = After(p, from);
    return std::find(m.begin(), m.end(), msg) != m.end();
  });
}

// What the host sent `p` from its `from`-th message on, up to a marker it sends to all now:
// whatever the host sent before the marker reaches every client before it. The markers of
// earlier calls are left out.
inline std::vector<std::string> Flushed(Peer& p, std::size_t from) {
  static int n = 0;
  const std::string prefix = "GMSG}flushed ";
  const std::string marker = prefix + std::to_string(++n);
  ChatForm().SendToAll(marker, 0);
  WaitToGet(p, from, marker);
  auto m = After(p, from);
  m.erase(std::find(m.begin(), m.end(), marker), m.end());
  m.erase(std::remove_if(m.begin(), m.end(), [&](const std::string& x) { return x.rfind(prefix, 0) == 0; }), m.end());
  return m;
}

// A port of this machine that nothing listens on, so a connection to it is refused.
inline int UnusedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

// The test clock moves on while NetPlay works, each look at it finding it later, and while
// events wait, with the timer this returns (which stops when it goes).
inline std::unique_ptr<QTimer> ClockThatMovesOn() {
  plat::SetMonotonicClock([] {
    ovtest::Clock::Advance(0.0005);
    return ovtest::Clock::Seconds();
  });
  auto tick = std::make_unique<QTimer>();
  QObject::connect(tick.get(), &QTimer::timeout, [] { ovtest::Clock::Advance(0.0002); });
  tick->start(0);
  return tick;
}

// Records the up-calls NetPlay makes into the shell.
class RecordingShell : public ShellServices {
 public:
  std::map<std::string, std::string> settings;
  std::vector<std::vector<int>> pieces;
  bool netMenu = true, fileCommands = true, pause = true;
  void ShowPiece(int x, int y, int x2, int y2) override { pieces.push_back({x, y, x2, y2}); }
  void SetNetPlayMenuEnabled(bool on) override { netMenu = on; }
  void SetGameFileCommandsEnabled(bool on) override { fileCommands = on; }
  void SetPauseVisible(bool on) override { pause = on; }
  std::string ReadSetting(const std::string& key) override { return settings.count(key) ? settings[key] : ""; }
  void WriteSetting(const std::string& key, const std::string& value) override { settings[key] = value; }
  void SendToAll(const std::string& msg, int except) override {
    if (ChatFormExists()) ChatForm().SendToAll(msg, except);
  }
  void SendToClient(int node, const std::string& msg) override {
    if (ChatFormExists()) ChatForm().SendToClient(node, msg);
  }
  void DoEvents() override { QCoreApplication::processEvents(); }
};

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    ResetNetState();
    ResetTurnState();
    SetShell(&shell_);
  }
  void TearDown() override {
    DestroyChatForm();
    Pump();
    SetInputBoxHandler({});
    SetShell(nullptr);
    if (DataArchive) {
      DataArchive->CloseArchive(ArchiveHandle);
      DataArchive.reset();
    }
  }
  void OpenPack() {
    DataArchive = std::make_unique<CDataArchive>();
    ArchiveHandle = DataArchive->OpenArchive(ovtest::BuiltProgramFolder() + "r.cpd", AppPath + "temp", ArchiveTag,
                                             PackerTag);
  }
  // A game under way: the starting position, White (a person) to move, picking a piece.
  void StartGame(int gameType = 1, int rule = 2) {
    if (!DataArchive) OpenPack();
    LoadNewGameData();
    GameName = "Test";
    GameType = gameType;
    KingCaptureRule = rule;
    RoundNumber = 1;
    CurrentTeam = TeamWhite;
    for (int i = 1; i <= 4; ++i) CastleRight(i) = VTrue;
    GameState = StatePickPiece;
  }
  // Opens the window hosting as `name`; returns the port it listens on.
  int Host(const std::string& name) {
    NetMode = 1;
    MyName = name;
    NetPort = 0;  // any free port
    ShowChatForm();
    EXPECT_EQ(NetMode, 2);
    return ChatForm().ListeningPort();
  }
  // A raw client that has joined the host as `name` (its greeting and the replies taken).
  std::unique_ptr<Peer> Join(int port, const std::string& name, int expectNode) {
    auto p = std::make_unique<Peer>();
    p->Connect(port);
    auto m = p->WaitMessages(1);
    EXPECT_EQ(m[0], "GYNI}" + std::to_string(expectNode));
    p->Send(Z("GMNI}" + name));
    WaitFor([&] { return NodeName.UBound() >= expectNode && NodeName(expectNode) == name; });
    // Every client has the new node list, and the new one its seat table after it.
    const std::string list = NodeListMessage();
    joined_.push_back(p.get());
    for (Peer* q : joined_) {
      if (!q->Connected()) continue;
      WaitFor([&] {
        auto m = q->Messages();
        return std::find(m.begin(), m.end(), list) != m.end();
      });
    }
    WaitFor([&] {
      auto m = p->Messages();
      return std::any_of(m.begin(), m.end(), [](const std::string& x) { return x.rfind("GCNC}", 0) == 0; });
    });
    if (HostGivesTheGame()) WaitForCatchUp(*p, 0);
    return p;
  }
  // The state a catch-up now speaks of.
  static int CatchUpState() { return GameState == StateTitle ? ReturnState : GameState; }
  // Whether a client caught up now is given the game, not only the seat table.
  static bool HostGivesTheGame() {
    const int s = CatchUpState();
    return s == StatePickPiece || s == StatePickTarget || s == StateConfirmMove || s == StateComputerThink;
  }
  // Pumps until `p` has, from its `from`-th message on, the whole game the host gives it.
  // The game can arrive in parts, as the socket passes it on; the state ends it.
  static void WaitForCatchUp(Peer& p, std::size_t from) {
    EXPECT_TRUE(nettest::WaitToGet(p, from, "GUGS}" + std::to_string(CatchUpState())));
  }
  // The node list the host sends for its tables now.
  static std::string NodeListMessage() {
    std::string t = "GCNL}" + std::to_string(NodeCount);
    for (int n = 0; n <= NodeCount; ++n) t += S + (NodeActive(n) ? NodeName(n) : std::string("\xFF"));
    return t;
  }
  // Opens the window joining a scripted host; returns the host's side of the link.
  std::unique_ptr<Peer> Client(const std::string& name) {
    server_ = std::make_unique<QTcpServer>();
    server_->listen(QHostAddress::LocalHost, 0);
    NetMode = 3;
    MyName = name;
    HostAddress = "127.0.0.1";
    NetPort = server_->serverPort();
    ShowChatForm();
    WaitFor([&] { return server_->hasPendingConnections(); });
    auto p = std::make_unique<Peer>(server_->nextPendingConnection());
    WaitFor([] { return NetMode == 4; });
    return p;
  }
  static std::string History() { return ChatForm().HistoryText(); }
  // The client's history before a chat line the scripted host `host` sends now: the client
  // handles what arrives in order, so by then it has handled whatever the host sent before.
  static std::string HistoryFlushed(Peer& host) {
    static int n = 0;
    const std::string line = "flushed " + std::to_string(++n);
    host.Send(Z("GMSG}" + line));
    const std::string shown = "\r\n" + line + "\r\n";  // a host's message, as the history shows it
    WaitFor([&] { return History().find(shown) != std::string::npos; });
    const std::string h = History();
    return h.substr(0, h.find(shown));
  }
  static std::string NetLog() { return ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log"); }

  RecordingShell shell_;
  std::vector<Peer*> joined_;
  std::unique_ptr<QTcpServer> server_;
};

}  // namespace nettest
