// The receive path: messages cut off each link's buffer, routed by the checks of
// netplay/checks.h, and the host's and the client's tables of tags.
#include "netplay/frmchat.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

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

namespace {
std::string Overlong() {
  return "A message longer than " + std::to_string(netlimit::kMaxMessageBytes) + " bytes: link closed";
}
// A refused message: one block, and the link stays.
void Refused(const std::string& why, const std::string& msg) {
  LogNetError("comm.DataArrival", RuntimeError(ErrInvalidCall, why + " (" + net::Excerpt(msg) + ")"));
}
}  // namespace

bool frmChat::HostScan(double until) {
  NetErrorHandler h("comm.DataArrival");
  const int last = NodeCount;
  // Each link has its share of the time: one that never stops sending cannot keep the host
  // from the links after it.
  int sending = 0;
  for (int i = 1; i <= last && i <= RecvBuffer.UBound(); ++i)
    if (RecvBuffer(i).find(NulSep) != std::string::npos) ++sending;
  const double share = (until - plat::MonotonicSeconds()) / std::max(sending, 1);
  bool left = false;
  for (int i = 1; i <= last; ++i) {
    // The tables may have been emptied by a departure that a send of this scan ran.
    if (i > NodeCount || i > RecvBuffer.UBound() || i > NodeActive.UBound()) break;
    if (NodeActive(i)) {
      std::string msg;
      const double linkUntil = std::min(until, plat::MonotonicSeconds() + share);
      while (i <= RecvBuffer.UBound() && i <= NodeActive.UBound() && NodeActive(i)) {
        if (plat::MonotonicSeconds() > linkUntil && RecvBuffer(i).find(NulSep) != std::string::npos) {
          left = true;
          break;
        }
        const net::Cut cut = net::CutBoundedMessage(RecvBuffer(i), msg);
        if (cut == net::Cut::None) break;
        if (cut == net::Cut::Overlong) {
          CloseLink(i, Overlong());
          break;
        }
        h.Step([&] { HostDispatch(i, msg); });
      }
    } else {
      RecvBuffer(i).clear();
    }
  }
  return !left;
}

bool frmChat::ClientScan(double until) {
  NetErrorHandler h("comm.DataArrival");
  std::string msg;
  while (RecvBuffer.UBound() >= 0) {
    if (plat::MonotonicSeconds() > until && RecvBuffer(0).find(NulSep) != std::string::npos) return false;
    const net::Cut cut = net::CutBoundedMessage(RecvBuffer(0), msg);
    if (cut == net::Cut::None) break;
    if (cut == net::Cut::Overlong) {
      LogNetError("comm.DataArrival", RuntimeError(ErrInvalidCall, Overlong()));
      RecvBuffer(0).clear();
      if (QTcpSocket* s = Socket(0)) {
        Forget(s);
        s->abort();
      }
      comm_Close(0);
      break;
    }
    h.Step([&] { ClientDispatch(msg); });
  }
  return true;
}

void frmChat::HostDispatch(int i, const std::string& msg) {
  const net::Judgement j = net::RouteOnHost(i, msg);
  if (j.route == net::Route::Ignore) return;
  if (j.route == net::Route::Refuse) return Refused(j.reason, msg);
  if (j.route == net::Route::Close) return CloseLink(i, j.reason + ": link closed");
  std::string tag, payload;
  if (!net::SplitMessage(msg, tag, payload)) return;
  NetErrorHandler h("comm.DataArrival");
  if (tag == "GMNI") {
    // The name goes into the node list, whose fields and vacant slots it must not fake, and
    // into the history.
    const std::string name = net::PlayerName(payload);
    h.Step([&] { NodeLink(i).named = true; });
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SystemLine(*this, "     *** " + name + " has joined."); });
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SendToAll("GMSG}     *** " + name + " has joined.", 0); });
    h.Step([&] { NodeName(i) = name; });
    h.Step([&] { SendNodeList(); });
    h.Step([&] { RequestCatchUp(i); });
  } else if (tag == "GCHT") {
    // The speaker is the node the line came from, whatever the line says.
    std::uint32_t color = 0;
    h.Step([&] { color = PlayerColor(i); });
    const std::string text = net::OneLine(payload);
    h.Step([&] { AddChat(NodeName(i), text, color); });
    h.Step([&] { SendToAll("GCHT}" + std::to_string(i) + FieldSep + text, 0); });
  } else if (j.route == net::Route::Queue) {
    // Judged and relayed when the frame loop takes it: only then is it known whether the
    // sender still holds the seat to move.
    if (GameQCount >= netlimit::kMaxGameQ) {
      // Full of another link's messages: that link goes, and this message takes its place.
      const int heaviest = net::HeaviestQueuedNode(i);
      CloseLink(heaviest, "More than " + std::to_string(netlimit::kMaxGameQ) + " game messages waiting: link closed");
    }
    h.Step([&] { AddToGameQ(msg, i); });
  }
}

void frmChat::ClientDispatch(const std::string& msg) {
  const net::Judgement j = net::RouteOnClient(msg);
  if (j.route == net::Route::Ignore) return;
  if (j.route == net::Route::Refuse) return Refused(j.reason, msg);
  if (j.route == net::Route::Close) {
    LogNetError("comm.DataArrival", RuntimeError(ErrInvalidCall, j.reason + ": link closed"));
    if (QTcpSocket* s = Socket(0)) {
      Forget(s);
      s->abort();
    }
    comm_Close(0);
    return;
  }
  std::string tag, payload;
  if (!net::SplitMessage(msg, tag, payload)) return;
  NetErrorHandler h("comm.DataArrival");
  if (tag == "GYNI") {
    // Node 0 is the host's own: a client is never given it.
    std::int32_t node = 0;
    if (!h.Step([&] { node = net::NumberIn(payload, 1, netlimit::kMaxNode); })) return;
    MyNode = node;
    h.Step([&] { SystemLine(*this, "You are connected as Node #" + std::to_string(MyNode)); });
    h.Step([&] { SendToClient(0, "GMNI}" + net::Prefix(net::Sendable(MyName), netlimit::kMaxNameChars)); });
    h.Step([&] { cmdChat->setEnabled(true); });
  } else if (tag == "GCNL") {
    h.Step([&] { BreakDownNodeList(payload); });
  } else if (tag == "GCNC") {
    h.Step([&] { BreakDownNodeControl(payload); });
  } else if (tag == "GLGF" || tag == "GUPM" || tag == "GUGS" || tag == "GAMV" || tag == "GRES") {
    h.Step([&] { AddToGameQ(msg); });
  } else if (tag == "GCHT") {
    std::string text = payload;
    std::int32_t node = 0;
    if (!h.Step([&] { node = net::Number(net::CutField(text)); })) return;
    std::uint32_t color = 0;
    h.Step([&] { color = PlayerColor(node); });
    if (node == MyNode)
      h.Step([&] { AddChat(" \xBB" + MyName, text, color); });
    else
      h.Step([&] { AddChat(NodeName(node), text, color); });
  } else if (tag == "GMSG") {
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SystemLine(*this, net::Prefix(payload, netlimit::kMaxNoticeChars)); });
    h.Step([&] { SystemLine(*this, ""); });
  } else if (tag == "GBOO") {
    std::string reason = payload;
    std::int32_t node = 0;
    if (!h.Step([&] { node = net::Number(net::CutField(reason)); })) return;
    reason = net::Prefix(reason, netlimit::kMaxNoticeChars);
    if (node == MyNode) {
      h.Step([&] { SystemLine(*this, "***** You are being booted by the host!"); });
      h.Step([&] { SystemLine(*this, "REASON: '" + reason + "'"); });
      h.Step([&] { SystemLine(*this, ""); });
      // A link closed here raises no close event of its own.
      h.Step([&] {
        if (QTcpSocket* s = Socket(0)) {
          Forget(s);
          s->disconnectFromHost();
        }
      });
    } else {
      std::string name;
      if (!h.Step([&] { name = NodeName(node); })) return;
      h.Step([&] { SystemLine(*this, "   *** " + name + " is being booted by the host."); });
      h.Step([&] { SystemLine(*this, "   REASON: '" + reason + "'"); });
      h.Step([&] { SystemLine(*this, ""); });
    }
  }
}

