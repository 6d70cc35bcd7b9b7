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

// Whether the game given now and the messages that follow it agree. Not while the computer's
// move is being shown: the game is between two boards. Not during a half-made step (a person's
// move with its pawn-options dialog or message boxes, a resignation, a client's message the
// host applies and then passes on, a new or loaded game being sent): the board has changed
// and the message that tells of it has not gone out yet.
bool GameAgreesWithItsMessages() { return CatchUpState() != StateComputerShow && HalfMadeSteps == 0; }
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

// A catch-up waits for a moment when the game agrees with its messages. The frame loop tries
// again at the top of every pass, so a held catch-up goes out as soon as the step that held
// it has ended; the window's timer tries too.
void frmChat::TryCatchUps() {
  if (NetMode != 2 || !GameAgreesWithItsMessages()) return;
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
    if (!GameAgreesWithItsMessages()) return;
  }
}
