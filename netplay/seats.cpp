// Seats, the node list and booting.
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

#include "netplay/inputbox.h"

// Seats and the node list

void frmChat::GiveSeatToComputer(int i, int type, const char* ending) {
  // The type and node are written first because the label update and the seat table text below
  // work from them. A computer seat keeps node 0, which is also the host's number, so the node
  // only means something while the type is PlayerHuman.
  PlayerType(i) = type;
  SeatNode(i) = 0;
  UpdatePlayerNames();
  SendToAll("GCNC}" + net::SeatTableText(), 0);
  SendToAll("GMSG}     *** " + GetTeamName(i + 1) + ending, 0);
  // Teams count from 1 and seats from 0: CurrentTeam 3 is seat 2. If the seat being handed over is
  // the one on move, between picking a piece and confirming, no person is left to finish the move,
  // so the game goes to the computer's thinking state and all nodes are told.
  if (CurrentTeam - 1 == i && GameState >= StatePickPiece && GameState <= StateConfirmMove) {
    GameState = StateComputerThink;
    SendToAll("GUGS}" + std::to_string(GameState), 0);
  }
}

// The whole handover is one step, so an error thrown part-way drops the messages after it. The
// ending starts with a space because it is joined straight onto the team name.
void frmChat::cmdAgr_Click(int Index) {
  NetErrorHandler h("cmdAgr.Click");
  h.Step([&] { GiveSeatToComputer(Index, PlayerAggressive, " is now controlled by the Computer (Aggressive)"); });
}
void frmChat::cmdBal_Click(int Index) {
  NetErrorHandler h("cmdBal.Click");
  h.Step([&] { GiveSeatToComputer(Index, PlayerBalanced, " is now controlled by the Computer (Balanced)"); });
}
void frmChat::cmdDef_Click(int Index) {
  NetErrorHandler h("cmdDef.Click");
  h.Step([&] { GiveSeatToComputer(Index, PlayerDefensive, " is now controlled by the Computer (Defensive)"); });
}

void frmChat::cmdAssign_Click(int Index) {
  NetErrorHandler h("cmdAssign.Click");
  QListWidgetItem* item = lstNodes->currentItem();
  // A list can have a current item that is not selected, so both are tested.
  if (!item || !item->isSelected()) return;
  // The node number is stored in the item because rows and nodes differ: with node 1 inactive, row
  // 1 shows node 2.
  const int node = item->data(Qt::UserRole).toInt();
  h.Step([&] {
    PlayerType(Index) = PlayerHuman;
    SeatNode(Index) = node;
  });
  h.Step([&] { UpdatePlayerNames(); });
  // Separate steps let the table still go out when relabelling fails.
  h.Step([&] { SendToAll("GCNC}" + net::SeatTableText(), 0); });
  h.Step([&] {
    SendToAll("GMSG}     *** " + GetTeamName(Index + 1) + " is now controlled by " + NodeName(SeatNode(Index)), 0);
  });
}

void frmChat::cmdBoot_Click() {
  NetErrorHandler h("cmdBoot.Click");
  QListWidgetItem* item = lstNodes->currentItem();
  if (!item || !item->isSelected()) return;
  const int n = item->data(Qt::UserRole).toInt();
  // Node 0 is the host itself, which cannot be booted.
  if (n == 0) return;
  std::uint64_t link = 0;
  // Without the link's id there would be nothing to compare once the box closes, so a failure here
  // ends the boot.
  if (!h.Step([&] { link = NodeLink(n).id; })) return;
  // Stays empty if the box fails, which then counts as a cancel.
  std::string answer;
  h.Step([&] {
    answer = InputBox(this, "Reason for booting '" + NodeName(n) + "' ...\r\n  (leave blank to cancel)", "Boot User", "");
  });
  if (net::Trim(answer).empty()) return;
  // Links came and went while the box was open: the boot is for the link chosen, if it is
  // still there, never for one that took its slot since.
  const bool there = n <= NodeActive.UBound() && n <= NodeLink.UBound() && NodeActive(n) && NodeLink(n).id == link;
  // The bounds are tested ahead of the indexing in that condition, since the tables may have
  // shrunk meanwhile.
  if (!there) return;
  h.Step([&] {
    SendToAll("GBOO}" + std::to_string(n) + FieldSep + net::Prefix(net::Sendable(answer), netlimit::kMaxNoticeChars), 0);
  });
  // The host decides: the booted link is closed shortly after, whatever its client does.
  h.Step([&] { NodeLink(n).closeAt = plat::MonotonicSeconds() + netlimit::kBootCloseSeconds; });
}

// Works in two passes: the first compares each seat with what was last shown and asks for a board
// redraw only on a difference, the second rewrites all four labels regardless.
void frmChat::UpdatePlayerNames() {
  NetErrorHandler h("UpdatePlayerNames");
  // The board's seat labels show the same seats: when a seat changed hands or its holder
  // its name, they are drawn again on this machine.
  h.Step([&] {
    for (int i = 0; i <= 3; ++i) {
      const int node = SeatNode(i);
      // A computer seat or a node outside the table counts as nameless here, so this pass does not
      // index NodeName out of range.
      const bool named = PlayerType(i) == PlayerHuman && node >= 0 && node <= NodeName.UBound();
      std::string shown = std::to_string(PlayerType(i)) + FieldSep + (named ? NodeName(node) : std::string());
      // Type and name are compared, not the node: a seat passing between two nodes of the same
      // name needs no redraw.
      if (shown == seatsShown_[static_cast<std::size_t>(i)]) continue;
      seatsShown_[static_cast<std::size_t>(i)] = std::move(shown);
      RedrawBoard = true;
    }
  });
  for (int i = 0; i <= 3; ++i) {
    // One step per seat: a node that cannot be looked up leaves that label as it was, and the
    // other seats are still updated.
    h.Step([&] {
      std::string caption;
      switch (PlayerType(i)) {
        case PlayerHuman: {
          const int node = SeatNode(i);
          caption = NodeName(node);
          // For a seat held by node 0, the host's own screen adds "(host/you)" and every other
          // machine adds "(host)".
          if (node == MyNode && MyNode == 0) caption += "(host/you)";
          else if (node == MyNode) caption += "(you)";
          else if (node == 0) caption += "(host)";
          break;
        }
        case PlayerAggressive: caption = "Comp (Agr)"; break;
        case PlayerBalanced: caption = "Comp (Bal)"; break;
        case PlayerDefensive: caption = "Comp (Def)"; break;
        default: caption = "** error **"; break;
      }
      lblPlayerName[i]->setText(plat::ToQ(caption));
    });
  }
}

// The suffix depends on the machine showing the list, so it is added for display only and never
// stored in NodeName or sent.
std::string frmChat::ListEntry(int n) const {
  std::string entry = NodeName(n);
  if (n == 0 && n == MyNode) entry += " (host/you)";
  else if (n == 0) entry += " (host)";
  else if (n == MyNode) entry += " (you)";
  return entry;
}

void frmChat::SendNodeList() {
  NetErrorHandler h("SendNodeList");
  h.Step([&] { lstNodes->clear(); });
  // NodeCount is the highest node number, not a total: 2 is followed by three fields, for nodes 0
  // to 2.
  std::string text = std::to_string(NodeCount);
  for (int n = 0; n <= NodeCount; ++n) {
    h.Step([&] {
      if (NodeActive(n)) {
        text += FieldSep + NodeName(n);
        auto* item = new QListWidgetItem(plat::ToQ(ListEntry(n)), lstNodes);
        item->setData(Qt::UserRole, n);
      } else {
        // An inactive node still takes a field, because the receiver numbers nodes by position.
        // Leaving it out would shift each later name down by one.
        text += FieldSep + "\xFF";
      }
    });
  }
  h.Step([&] { SendToAll("GCNL}" + text, 0); });
  // A seated node may have been given its name.
  h.Step([&] { UpdatePlayerNames(); });
}

void frmChat::BreakDownNodeList(const std::string& Data) {
  NetErrorHandler h("BreakDownNodeList");
  // The whole list is read and checked before the tables change.
  std::int32_t count = 0;
  GrowList<std::string> names;
  GrowList<VBool> active;
  const bool ok = h.Step([&] {
    // The added separator ends the last field like the others.
    std::string rest = Data + FieldSep;
    // The range is applied before the number sizes the two lists.
    count = net::NumberIn(net::CutField(rest), 0, netlimit::kMaxNode);
    names.ReDim(count);
    active.ReDim(count);
    for (int n = 0; n <= count; ++n) {
      std::string field = net::CutField(rest);
      if (field == "\xFF") {
        active(n) = VFalse;
      } else {
        names(n) = std::move(field);
        active(n) = VTrue;
      }
    }
  });
  if (!ok) return;
  h.Step([&] { lstNodes->clear(); });
  // The count and both tables change together, so loops up to NodeCount stay inside them.
  NodeCount = count;
  NodeName = std::move(names);
  NodeActive = std::move(active);
  for (int n = 0; n <= NodeCount; ++n) {
    h.Step([&] {
      // This leaves only the step; the loop goes on with the next node.
      if (!NodeActive(n)) return;
      auto* item = new QListWidgetItem(plat::ToQ(ListEntry(n)), lstNodes);
      item->setData(Qt::UserRole, n);
    });
  }
  // The names of seated nodes may have changed with the list.
  h.Step([&] { UpdatePlayerNames(); });
}

void frmChat::BreakDownNodeControl(const std::string& Data) {
  NetErrorHandler h("BreakDownNodeControl");
  // Every seat is checked before any is taken: a seat names a known node and a seat type.
  std::int32_t types[4] = {}, nodes[4] = {};
  const bool ok = h.Step([&] {
    std::string rest = Data + FieldSep;
    for (int i = 0; i <= 3; ++i) {
      types[i] = net::NumberIn(net::CutField(rest), PlayerHuman, PlayerDefensive);
      // The limit is the NodeCount held now, so the node list must arrive before a seat table that
      // names a new node.
      nodes[i] = net::NumberIn(net::CutField(rest), 0, NodeCount);
    }
  });
  if (!ok) return;
  for (int i = 0; i <= 3; ++i) {
    PlayerType(i) = types[i];
    SeatNode(i) = nodes[i];
  }
  h.Step([&] { UpdatePlayerNames(); });
}

