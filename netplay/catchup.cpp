// Catching up a node: a late joiner, or a client whose message the host refused.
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

// Catching up a late joiner

namespace {
// The state a catch-up speaks of: Help > About over a game stands for the state it returns to.
int CatchUpState() { return GameState == StateTitle ? ReturnState : GameState; }
}  // namespace

void frmChat::CatchUpClient(int Node) {
  NetErrorHandler h("CatchUpClient");
  h.Step([&] { SendToClient(Node, "GCNC}" + net::SeatTableText()); });
  const int state = CatchUpState();
  const bool inGame = state == StatePickPiece || state == StatePickTarget || state == StateConfirmMove ||
                      state == StateComputerThink;
  if (!inGame) {
    // No game to give: it gets the next one with everybody.
    h.Step([&] { NodeLink(Node).caughtUp = true; });
    return;
  }
  std::string text;
  // A game whose text cannot be produced is not sent at all: nothing partial ever goes out.
  if (!h.Step([&] { text = CurrentGameText(); })) return;
  h.Step([&] { SendToClient(Node, "GLGF}" + text); });
  h.Step([&] {
    SendToClient(Node, "GUPM}" + std::to_string(MoveFromX) + FieldSep + std::to_string(MoveFromY) + FieldSep +
                           std::to_string(MoveToX) + FieldSep + std::to_string(MoveToY));
  });
  h.Step([&] { SendToClient(Node, "GUGS}" + std::to_string(state)); });
  h.Step([&] {
    if (Node <= NodeLink.UBound()) NodeLink(Node).caughtUp = true;
  });
}

void frmChat::RequestCatchUp(int Node) {
  NetErrorHandler h("CatchUpClient");
  if (!h.Step([&] {
        NodeLink(Node).caughtUp = false;
        NodeLink(Node).catchUpDue = true;
      }))
    return;
  TryCatchUps();
}

// While the computer's move is being shown the game is between two boards: a catch-up waits
// until the move has been made. The timer of the window tries again.
void frmChat::TryCatchUps() {
  if (NetMode != 2 || CatchUpState() == StateComputerShow) return;
  const int last = NodeCount;
  for (int n = 1; n <= last; ++n) {
    bool due = false;
    {
      NetErrorHandler h("CatchUpClient");
      h.Step([&] {
        due = n <= NodeLink.UBound() && n <= NodeActive.UBound() && NodeActive(n) && NodeLink(n).catchUpDue;
        if (due) NodeLink(n).catchUpDue = false;
      });
    }
    if (due) CatchUpClient(n);
    if (CatchUpState() == StateComputerShow) return;
  }
}
