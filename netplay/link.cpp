// The host's and the client's links: accepting, closing, sending, receiving bytes, and the
// housekeeping that keeps every link within its bounds.
//
// No handler runs inside itself. A handler that let events run (a yield, a modal dialog, a
// waitFor... call) could be entered again before it ends: a slot freed and given to a new
// link mid-departure, a socket deleted under its own handler. So no socket, timer or window
// handler of NetPlay lets events run, except where this list says why it is safe:
// - Sending writes into the socket's buffer and hands the system what it takes at once,
//   without waiting; the receive loops go from message to message without a pause. A write
//   that fails there closes its socket, whose departure then runs at once, inside the send:
//   a slot being left is not given out nor left a second time, and every loop over the node
//   tables reads their bounds again after each step.
// - The boot button's input box: links come and go while it is open; the boot goes to the
//   link chosen only if that very link is still there when the box closes.
// - Exit NetPlay's question: nothing is held across it; the unload after it takes the links
//   as they are then. The connect dialog opens before any link exists.
// - The frame loop's yields (the end of a pass, the pause, the computer's move and its
//   preview) and the dialogs of a move (pawn options, message boxes), and the main window's
//   commands with their dialogs (New, Load, Save, About, the concede dialog and its wait):
//   none runs inside a NetPlay handler, so a NetPlay handler run there is never inside
//   another, and what it receives of the game waits in the queue for the next pass; a seat
//   that changes meanwhile is checked again by the host when the move or resignation comes.
// Sockets are deleted with deleteLater() only, which the frame loop carries out at the top
// of a pass: never while a handler of theirs runs.
#include "netplay/frmchat.h"

#include <sys/socket.h>

#include <cerrno>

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

// Whether the other end has closed the link (or reset it), even if its socket has not
// said so yet. Reads nothing.
bool PeerHasClosed(QTcpSocket* s) {
  if (!s || s->state() != QAbstractSocket::ConnectedState) return true;
  const qintptr fd = s->socketDescriptor();
  if (fd < 0) return true;
  char c = 0;
  const ssize_t n = ::recv(static_cast<int>(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

std::uint64_t g_lastLinkId = 0;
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
  if (accepting_) return;  // the loop below takes whatever came meanwhile
  accepting_ = true;
  while (listener_ && listener_->hasPendingConnections()) comm_ConnectionRequest(0);
  accepting_ = false;
}

bool frmChat::Leaving(int Node) const {
  return Node >= 0 && static_cast<std::size_t>(Node) < leaving_.size() && leaving_[static_cast<std::size_t>(Node)];
}

void frmChat::ReapClosedLinks() {
  for (int n = 1; n <= NodeCount && n <= NodeActive.UBound(); ++n)
    if (NodeActive(n) && !Leaving(n) && PeerHasClosed(Socket(n))) CloseLink(n, "");
}

void frmChat::comm_ConnectionRequest(int Index) {
  NetErrorHandler h("comm.ConnectionRequest");
  if (Index != 0 || !listener_) return;
  // Links whose peers have gone give their places up before a newcomer is turned away.
  if (ActiveClients() >= netlimit::kMaxClients) ReapClosedLinks();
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
    NodeLink(n).id = ++g_lastLinkId;
  });
  h.Step([&] { NodeActive(n) = VTrue; });
  h.Step([&] { SendToClient(n, "GYNI}" + std::to_string(n)); });
}

int frmChat::GetNextNode() {
  NetErrorHandler h("GetNextNode");
  int found = 0;
  const bool ok = h.Step([&] {
    // A slot whose departure is still running is not free yet.
    for (int i = 1; i <= NodeCount; ++i)
      if (!NodeActive(i) && !Leaving(i)) {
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
    leaving_.resize(static_cast<std::size_t>(NodeCount) + 1, false);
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
    // A close that comes twice (our own close, then the socket's) is one departure, and one
    // that comes while the departure runs (a send of it fails) is part of it.
    if (Leaving(Index) || !h.Test([&] { return NodeActive(Index) != VFalse; })) return;
    if (static_cast<std::size_t>(Index) >= leaving_.size()) leaving_.resize(static_cast<std::size_t>(Index) + 1, false);
    // The slot stays taken until the whole departure has run.
    leaving_[static_cast<std::size_t>(Index)] = true;
    struct Left {
      std::vector<bool>& leaving;
      std::size_t at;
      ~Left() {
        if (at < leaving.size()) leaving[at] = false;
      }
    } left{leaving_, static_cast<std::size_t>(Index)};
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
    // No yield: what the system takes now goes at once, the rest when the loop runs again.
    // A failed write closes the socket here, and its close event runs the departure.
    s->flush();
    // A client that does not read would make the host keep everything sent to it.
    stuck = NetMode == 2 && Node >= 1 && s->state() == QAbstractSocket::ConnectedState &&
            s->bytesToWrite() > netlimit::kMaxUnsentBytes;
  });
  if (stuck) {
    CloseLink(Node, "The client takes nothing of what is sent to it (over " +
                        std::to_string(netlimit::kMaxUnsentBytes) + " bytes unsent): link closed");
  }
}

bool frmChat::CountRefusal(int Node) {
  if (NetMode != 2 || Node < 1 || Node > NodeLink.UBound() || Node > NodeActive.UBound() || !NodeActive(Node))
    return false;
  LinkState& l = NodeLink(Node);
  const double now = Now();
  const std::size_t oldest = l.refusals % l.refusedAt.size();
  // The refusal before the last kMaxRefusals ones: this one is one more within the window.
  if (l.refusals >= l.refusedAt.size() && now - l.refusedAt[oldest] <= netlimit::kRefusalSeconds) {
    CloseLink(Node, "More than " + std::to_string(netlimit::kMaxRefusals) + " game messages refused within " +
                        std::to_string(static_cast<int>(netlimit::kRefusalSeconds)) + " seconds: link closed");
    return true;
  }
  l.refusedAt[oldest] = now;
  ++l.refusals;
  return false;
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
  // The history is drawn once a go, not once a line.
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
