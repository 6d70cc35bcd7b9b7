// The host's and the client's links: accepting, closing, sending, receiving bytes, and the
// housekeeping that keeps every link within its bounds.
#include "netplay/frmchat.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>

#include "netplay/chatparts.h"
#include "netplay/checks.h"
#include "netplay/gameq.h"
#include "netplay/limits.h"
#include "netplay/netstate.h"
#include "platform/clock.h"
#include "platform/qtext.h"
#include "rules/board.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"

using chat::SystemLine;
using chat::Yield;

// Sockets

namespace {
double Now() { return plat::MonotonicSeconds(); }

bool IsGameMessage(const std::string& msg) {
  for (const char* tag : {"GLGF}", "GUPM}", "GUGS}", "GAMV}", "GRES}"})
    if (msg.rfind(tag, 0) == 0) return true;
  return false;
}

int ActiveClients() {
  int n = 0;
  for (int i = 1; i <= NodeCount && i <= NodeActive.UBound(); ++i)
    if (NodeActive(i)) ++n;
  return n;
}
}  // namespace

QTcpSocket* frmChat::Socket(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= comm_.size()) return nullptr;
  return comm_[static_cast<std::size_t>(Index)];
}

void frmChat::Watch(QTcpSocket* s, int Index) {
  // While a handler of this socket runs, what arrives waits in the socket: a little more than
  // the longest message, so that a message is never cut by this bound.
  s->setReadBufferSize(static_cast<qint64>(2 * netlimit::kMaxMessageBytes));
  connect(s, &QTcpSocket::connected, this, [this, Index] { comm_Connect(Index); });
  connect(s, &QTcpSocket::readyRead, this, [this, Index] { comm_DataArrival(Index); });
  connect(s, &QTcpSocket::disconnected, this, [this, Index] { comm_Close(Index); });
  connect(s, &QTcpSocket::errorOccurred, this, [this, Index, s](QAbstractSocket::SocketError e) {
    // A link closed by the other end is its close event, not an error.
    if (e == QAbstractSocket::RemoteHostClosedError) return;
    comm_Error(Index, chat::WinsockNumber(e), plat::FromQ(s->errorString()));
  });
}

void frmChat::Forget(QTcpSocket* s) {
  if (s) s->disconnect(this);
}

void frmChat::AcceptPending() {
  while (listener_ && listener_->hasPendingConnections()) comm_ConnectionRequest(0);
}

void frmChat::comm_ConnectionRequest(int Index) {
  NetErrorHandler h("comm.ConnectionRequest");
  if (Index != 0 || !listener_) return;
  if (ActiveClients() >= netlimit::kMaxClients) {
    // The table is full: the connection is closed at once, before it is given a node.
    if (QTcpSocket* s = listener_->nextPendingConnection()) s->abort(), s->deleteLater();
    LogNetError("comm.ConnectionRequest",
                RuntimeError(ErrInvalidCall, "More than " + std::to_string(netlimit::kMaxClients) +
                                                 " clients: a further connection is closed"));
    return;
  }
  int n = 0;
  if (!h.Step([&] { n = GetNextNode(); })) {
    // No slot can take it: the request is turned away.
    if (QTcpSocket* s = listener_->nextPendingConnection()) s->abort(), s->deleteLater();
    return;
  }
  h.Step([&] {
    QTcpSocket* old = Socket(n);
    if (old) {
      Forget(old);
      old->abort();
      old->deleteLater();
    }
    QTcpSocket* s = listener_->nextPendingConnection();
    if (!s) Raise(chat::kErrNotConnected, "Wrong protocol or connection state for the requested transaction or request");
    s->setParent(this);
    comm_[static_cast<std::size_t>(n)] = s;
    Watch(s, n);
  });
  h.Step([&] {
    NodeLink(n) = LinkState{};
    NodeLink(n).openedAt = Now();
  });
  h.Step([&] { NodeActive(n) = VTrue; });
  h.Step([&] { SendToClient(n, "GYNI}" + std::to_string(n)); });
}

int frmChat::GetNextNode() {
  NetErrorHandler h("GetNextNode");
  int found = 0;
  const bool ok = h.Step([&] {
    for (int i = 1; i <= NodeCount; ++i)
      if (!NodeActive(i)) {
        found = i;
        return;
      }
    if (NodeCount >= netlimit::kMaxNode) Raise(ErrSubscript);
    ++NodeCount;
    NodeName.ReDimPreserve(NodeCount);
    NodeActive.ReDimPreserve(NodeCount);
    RecvBuffer.ReDimPreserve(NodeCount);
    NodeLink.ReDimPreserve(NodeCount);
    comm_.resize(static_cast<std::size_t>(NodeCount) + 1, nullptr);
    found = NodeCount;
  });
  if (!ok) Raise(ErrSubscript);
  return found;
}

void frmChat::comm_Connect(int Index) {
  NetErrorHandler h("comm.Connect");
  if (Index != 0) return;
  h.Step([&] { SystemLine(*this, "... host has answered."); });
  h.Step([&] { SystemLine(*this, ""); });
  NetMode = 4;
}

void frmChat::comm_Close(int Index) {
  NetErrorHandler h("comm.Close");
  if (Index >= 1 && NetMode == 2) {
    // A close that comes twice (our own close, then the socket's) is one departure.
    if (!h.Test([&] { return NodeActive(Index) != VFalse; })) return;
    std::string name;
    h.Step([&] { name = NodeName(Index); });
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SystemLine(*this, "     *** " + name + " has disconnected"); });
    h.Step([&] { SystemLine(*this, ""); });
    // Inactive first: the broadcasts below must skip the node that has gone.
    h.Step([&] { NodeActive(Index) = VFalse; });
    // What it sent and is still waiting is dropped: it counts for nobody now.
    h.Step([&] { DropGameQFrom(Index); });
    h.Step([&] { NodeLink(Index) = LinkState{}; });
    h.Step([&] { SendToAll("GMSG}     *** " + name + " has disconnected", 0); });
    h.Step([&] { NodeName(Index).clear(); });
    h.Step([&] { RecvBuffer(Index).clear(); });
    h.Step([&] {
      if (QTcpSocket* s = Socket(Index)) {
        Forget(s);
        s->abort();
        // Events still on their way from the old link are not this slot's any more.
        Watch(s, Index);
      }
    });
    bool changed = false;
    for (int i = 0; i <= 3; ++i)
      h.Step([&] {
        if (SeatNode(i) == Index) {
          SeatNode(i) = 0;
          changed = true;
        }
      });
    if (changed) {
      h.Step([&] { SendToAll("GCNC}" + net::SeatTableText(), 0); });
      h.Step([&] { UpdatePlayerNames(); });
    }
    h.Step([&] { SendNodeList(); });
    return;
  }
  if (Index != 0) return;
  if (NetMode == 2) {
    const std::string line = "*** You're hosting port has closed.";
    h.Step([&] { SystemLine(*this, line); });
    h.Step([&] { SystemLine(*this, std::string(line.size(), '=')); });
    h.Step([&] {
      cmdChat->setEnabled(false);
      cmdBoot->setEnabled(false);
      for (int i = 0; i < 4; ++i)
        for (QPushButton* b : {cmdAssign[i], cmdAgr[i], cmdBal[i], cmdDef[i]}) b->setEnabled(false);
    });
  } else {
    const std::string line = "*** You have been disconnected from the host.";
    h.Step([&] { SystemLine(*this, line); });
    h.Step([&] { SystemLine(*this, std::string(line.size(), '=')); });
    h.Step([&] { cmdChat->setEnabled(false); });
  }
  h.Step([] {
    SeatNode.Fill(0);
    MyNode = 0;
    NodeCount = 0;
    RecvBuffer.Reset();
    NodeActive.Reset();
    NodeName.Reset();
    NodeLink.Reset();
  });
}

void frmChat::comm_Error(int Index, int Number, const std::string& Description) {
  (void)Index;
  LogNetError("comm.Error", RuntimeError(Number, Description));
}

void frmChat::CloseLink(int Node, const std::string& why) {
  if (!why.empty()) LogNetError("comm.Close", RuntimeError(ErrInvalidCall, why));
  QTcpSocket* s = Socket(Node);
  if (!s) return;
  Forget(s);
  s->abort();
  Watch(s, Node);
  // Our own close raises no close event: the departure runs here.
  comm_Close(Node);
}

void frmChat::SendToClient(int Node, const std::string& Msg) {
  NetErrorHandler h("SendToClient");
  bool stuck = false;
  h.Step([&] {
    if (Node < -32768 || Node > 32767) Raise(ErrOverflow);
    QTcpSocket* s = Socket(Node);
    if (!s) Raise(ErrSubscript);
    if (s->state() != QAbstractSocket::ConnectedState)
      Raise(chat::kErrNotConnected, "Wrong protocol or connection state for the requested transaction or request");
    std::string bytes = Msg + NulSep;
    s->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // A client that does not read would make the host keep everything sent to it.
    stuck = NetMode == 2 && Node >= 1 && s->bytesToWrite() > netlimit::kMaxUnsentBytes;
  });
  if (stuck) {
    CloseLink(Node, "The client takes nothing of what is sent to it (over " +
                        std::to_string(netlimit::kMaxUnsentBytes) + " bytes unsent): link closed");
    return;
  }
  h.Step([] { Yield(); });
}

// Game messages go only to the links that have the game; a whole game gives it to every named
// link that is not waiting for its catch-up.
bool frmChat::SendsTo(int n, const std::string& msg) {
  if (!IsGameMessage(msg) || n > NodeLink.UBound()) return true;
  LinkState& l = NodeLink(n);
  if (l.caughtUp) return true;
  if (msg.rfind("GLGF}", 0) == 0 && l.named && !l.catchUpDue) {
    l.caughtUp = true;
    return true;
  }
  return false;
}

void frmChat::SendToAll(const std::string& Msg, int ExceptNode) {
  NetErrorHandler h("SendToAll");
  const int last = NodeCount;
  for (int n = 1; n <= last; ++n) {
    if (h.Test([&] { return n <= NodeActive.UBound() && NodeActive(n) && n != ExceptNode && SendsTo(n, Msg); }))
      h.Step([&] { SendToClient(n, Msg); });
  }
}

// Reads what has arrived and works through the complete messages. A socket does not signal
// again while its own handler runs, so the reading goes on until nothing is left.
void frmChat::comm_DataArrival(int Index) {
  NetErrorHandler h("comm.DataArrival");
  if (NetMode == 2) {
    // An arrival during the host's go waits for the next one; after a go whose time ran out,
    // the frame loop has as long before the next, however many links are sending.
    if (scanning_ || Now() < resumeAt_) return;
    scanning_ = true;
    const double until = Now() + netlimit::kMaxScanSeconds;
    for (;;) {
      QTcpSocket* s = Socket(Index);
      if (!s || Index < 1 || Index > RecvBuffer.UBound()) break;
      // Every link's bytes, so that each has its share of this go. What a link has sent waits
      // in its socket while its buffer holds two messages' worth.
      for (int n = 1; n <= NodeCount && n <= RecvBuffer.UBound(); ++n) {
        QTcpSocket* from = Socket(n);
        if (!from || from->bytesAvailable() == 0) continue;
        h.Step([&] {
          std::string& buffer = RecvBuffer(n);
          const std::size_t full = 2 * netlimit::kMaxMessageBytes;
          if (buffer.size() >= full) return;
          const QByteArray bytes = from->read(static_cast<qint64>(full - buffer.size()));
          buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        });
      }
      if (!HostScan(until)) {
        resumeAt_ = Now() + netlimit::kMaxScanSeconds;
        break;
      }
      s = Socket(Index);
      if (!s || s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() == 0) break;
    }
    scanning_ = false;
    return;
  }
  ClientGo(Index);
}

// A client takes its host's messages in goes as the host takes its links': what is left when
// the time of a go runs out waits in the link, and the frame loop has as long before the next
// go, so that a host that never stops sending cannot hold up the game or the window.
void frmChat::ClientGo(int Index) {
  NetErrorHandler h("comm.DataArrival");
  if (scanning_) return;
  if (Now() < resumeAt_) {
    ResumeClientAt(resumeAt_);
    return;
  }
  scanning_ = true;
  // The history is drawn once a go, not once a line: the yields between the messages would
  // otherwise draw it for each.
  const bool drawn = txtHistory->updatesEnabled();
  txtHistory->setUpdatesEnabled(false);
  const double until = Now() + netlimit::kMaxScanSeconds;
  for (;;) {
    QTcpSocket* s = Socket(Index);
    if (!s || RecvBuffer.UBound() < 0) break;
    // What the host has sent waits in the socket while the buffer holds two messages' worth.
    h.Step([&] {
      std::string& buffer = RecvBuffer(0);
      const std::size_t full = 2 * netlimit::kMaxMessageBytes;
      if (buffer.size() >= full) return;
      const QByteArray bytes = s->read(static_cast<qint64>(full - buffer.size()));
      buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    });
    if (!ClientScan(until)) {
      resumeAt_ = Now() + netlimit::kMaxScanSeconds;
      ResumeClientAt(resumeAt_);
      break;
    }
    s = Socket(Index);
    if (!s || s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() == 0) break;
  }
  txtHistory->setUpdatesEnabled(drawn);
  scanning_ = false;
}

void frmChat::ResumeClientAt(double at) {
  if (resumePending_) return;
  resumePending_ = true;
  const int ms = static_cast<int>(std::max(0.0, at - Now()) * 1000.0) + 1;
  QTimer::singleShot(ms, this, [this] {
    // The pause is over when its timer says so, whatever the clock of the goes.
    resumePending_ = false;
    resumeAt_ = 0;
    if (NetMode != 2) ClientGo(0);
  });
}

void frmChat::CheckLinks() {
  if (checking_ || NetMode != 2) return;
  checking_ = true;
  NetErrorHandler h("CheckLinks");
  const double now = Now();
  const int last = NodeCount;
  for (int n = 1; n <= last; ++n) {
    bool active = false;
    LinkState l;
    h.Step([&] {
      active = n <= NodeActive.UBound() && n <= NodeLink.UBound() && NodeActive(n);
      if (active) l = NodeLink(n);
    });
    if (!active) continue;
    if (l.closeAt > 0 && now >= l.closeAt) {
      CloseLink(n, "");  // booted
    } else if (!l.named && now - l.openedAt > netlimit::kNameWaitSeconds) {
      CloseLink(n, "No name within " + std::to_string(static_cast<int>(netlimit::kNameWaitSeconds)) +
                       " seconds: link closed");
    }
  }
  TryCatchUps();
  // The links whose messages or bytes wait since the last go.
  for (int n = 1; n <= NodeCount && n <= RecvBuffer.UBound() && n <= NodeActive.UBound(); ++n) {
    QTcpSocket* s = Socket(n);
    if (NodeActive(n) && s && (s->bytesAvailable() > 0 || RecvBuffer(n).find(NulSep) != std::string::npos))
      comm_DataArrival(n);
  }
  checking_ = false;
}
