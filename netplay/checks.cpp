#include "netplay/checks.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "netplay/limits.h"
#include "netplay/netstate.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "turn/legality.h"

namespace net {
namespace {

// GLGF is not among them, so a host ignores a saved game sent by a client; only the client side
// queues one.
bool IsGameTag(const std::string& tag) {
  return tag == "GUPM" || tag == "GUGS" || tag == "GAMV" || tag == "GRES";
}

Judgement Make(Route route, std::string reason = {}) { return {route, std::move(reason)}; }

// A full queue closes the link that holds most of it: an onlooker that fills it cannot have
// the seat holder's next message close the seat holder. On a client every message is the host's.
Judgement QueueOrClose(int sender) {
  // A sender that does not hold the largest share is still queued, so the queue can grow past
  // kMaxGameQ.
  if (GameQCount >= netlimit::kMaxGameQ && HeaviestQueuedNode(sender) == sender)
    return Make(Route::Close, "More than " + std::to_string(netlimit::kMaxGameQ) + " game messages waiting");
  return Make(Route::Queue);
}

Verdict No(const std::string& why) { return {false, why}; }

// The state a person's turn is in: Help > About over a game keeps the state it returns to.
int TurnState() { return GameState == StateTitle ? ReturnState : GameState; }

bool HasOption(const std::vector<PawnOptionRec>& options, const PawnOptionRec& wanted, bool compareArg2) {
  return std::any_of(options.begin(), options.end(), [&](const PawnOptionRec& o) {
    return o.IsCapture == wanted.IsCapture && o.Arg1 == wanted.Arg1 && (!compareArg2 || o.Arg2 == wanted.Arg2);
  });
}

// The current move as a legal move of the team to move, with a pawn option the rules offer.
Verdict CheckMove(const std::string& payload) {
  // Read before the legality test, so an unreadable option raises and Guarded refuses the message
  // whatever the move.
  int kind = 0, a1 = 0, a2 = 0;
  ReadPawnOption(payload, kind, a1, a2);
  if (!IsLegalMoveOf(CurrentTeam, MoveFromX, MoveFromY, MoveToX, MoveToY))
    return No("the current move is not a legal move of the team to move");
  if (kind == 0) return {};
  bool due = false;
  const std::vector<PawnOptionRec> options = PawnOptionsAfterMove(MoveFromX, MoveFromY, MoveToX, MoveToY, due);
  if (!due) return No("the move earns no pawn option");
  if (kind == 1 && HasOption(options, PawnOptionRec{VTrue, a1, a2}, true)) return {};
  // For kind 2 only Arg1 is compared; whatever the sender put in the second argument has no effect
  // on the verdict.
  if (kind == 2 && HasOption(options, PawnOptionRec{VFalse, a1, 0}, false)) return {};
  return No("a pawn option the rules do not offer for this move");
}

Verdict CheckResign(const std::string& payload) {
  const int team = Number(payload);
  switch (KingCaptureRule) {
    case 1: {
      const std::vector<int> choices = ConcedeChoices(CurrentTeam);
      if (std::find(choices.begin(), choices.end(), team) == choices.end())
        return No("a team the concede dialog does not offer");
      return {};
    }
    case 2:
    case 3:
      // No team is asked for: the number is not used.
      if (team < TeamNone || team > TeamRed) return No("not a team");
      return {};
    default:
      return No("no resignation under this captured-king rule");
  }
}

// What "GUGS" may say on either side, about the current move.
Verdict CheckStateFor(int state) {
  // Picking a piece or the computer thinking involves no chosen square, so those states pass
  // untested here. The others rely on the squares already stored, so GUPM has to take effect
  // before GUGS.
  if (state == StatePickTarget && !IsMoveablePieceOf(CurrentTeam, MoveFromX, MoveFromY))
    return No("the selected square holds no movable piece of the team to move");
  if ((state == StateConfirmMove || state == StateComputerShow) &&
      !IsLegalMoveOf(CurrentTeam, MoveFromX, MoveFromY, MoveToX, MoveToY))
    return No("the current move is not a legal move of the team to move");
  return {};
}

// The field readers and the saved-game reader report bad input by throwing; this turns it into a
// refusal, so a malformed message does not throw into the caller.
template <class F>
Verdict Guarded(F&& check) {
  try {
    return check();
  } catch (const std::exception& e) {
    return No(std::string("a field that cannot be read (") + e.what() + ")");
  }
}

}  // namespace

int HeaviestQueuedNode(int sender) {
  std::vector<int> counts;
  for (int i = 1; i <= GameQCount && i <= GameQNode.UBound(); ++i) {
    const int n = GameQNode(i);
    // Node numbers size the vector below, so one outside 0..kMaxNode is left uncounted rather than
    // allocated for.
    if (n < 0 || n > netlimit::kMaxNode) continue;
    if (static_cast<std::size_t>(n) >= counts.size()) counts.resize(static_cast<std::size_t>(n) + 1, 0);
    ++counts[static_cast<std::size_t>(n)];
  }
  // A sender with nothing queued can lie beyond the vector's end and counts as 0.
  auto count = [&](int n) {
    return n >= 0 && static_cast<std::size_t>(n) < counts.size() ? counts[static_cast<std::size_t>(n)] : 0;
  };
  // Starting from the sender with a strict comparison lets it win ties: with nodes 1 and 2 holding
  // five each, sender 2 gets 2 back. Between other nodes that tie, the lower number wins.
  int heaviest = sender;
  for (int n = 0; n < static_cast<int>(counts.size()); ++n)
    if (count(n) > count(heaviest)) heaviest = n;
  return heaviest;
}

void ReadSquares(const std::string& payload, int (&squares)[4]) {
  // The extra separator closes the fourth field like the first three, so one loop cuts them all.
  std::string rest = payload + FieldSep;
  for (int& n : squares) n = NumberIn(CutField(rest), 0, 16);
}

// "GUPM": four squares, each on the grid; reading them refuses any other.
Verdict CheckSquares(const std::string& payload) {
  int squares[4];
  ReadSquares(payload, squares);
  return {};
}

void ReadPawnOption(const std::string& payload, int& kind, int& arg1, int& arg2) {
  std::string rest = payload;
  kind = NumberIn(CutField(rest), 0, 2);
  const std::string f1 = CutField(rest);
  const std::string& f2 = rest;
  // A square of the board; a prisoner's place is checked against its dungeon when freed.
  arg1 = kind == 1 ? NumberIn(f1, 0, 16) : Number(f1);
  arg2 = kind == 1 ? NumberIn(f2, 0, 16) : Number(f2);
}

Judgement RouteOnHost(int node, const std::string& msg) {
  std::string tag, payload;
  if (!SplitMessage(msg, tag, payload)) return Make(Route::Ignore);
  if (node < 1 || node > NodeLink.UBound()) return Make(Route::Ignore);
  // A booted link has nothing more to say.
  if (NodeLink(node).closeAt > 0) return Make(Route::Ignore);
  if (tag == "GMNI") {
    if (NodeLink(node).named) return Make(Route::Refuse, "A second name from the same link");
    // A longer name is cut; one that is nothing but the wire's markers and blanks is no name.
    if (PlayerName(payload).empty()) return Make(Route::Refuse, "A name with no character a name can carry");
    return Make(Route::Handle);
  }
  if (tag == "GCHT") {
    if (payload.size() > netlimit::kMaxChatChars)
      return Make(Route::Refuse,
                  "A chat line longer than " + std::to_string(netlimit::kMaxChatChars) + " characters");
    return Make(Route::Handle);
  }
  if (IsGameTag(tag)) return QueueOrClose(node);
  return Make(Route::Ignore);
}

Judgement RouteOnClient(const std::string& msg) {
  std::string tag, payload;
  if (!SplitMessage(msg, tag, payload)) return Make(Route::Ignore);
  if (tag == "GYNI" || tag == "GCNC") return Make(Route::Handle);
  if (tag == "GCNL") {
    // Every name in the list was taken by the host within the bound of a name.
    for (std::size_t from = 0, at = 0; from <= payload.size(); from = at + 1) {
      at = std::min(payload.find(FieldSep, from), payload.size());
      if (from > 0 && at - from > netlimit::kMaxNameChars)
        return Make(Route::Refuse, "A name longer than " + std::to_string(netlimit::kMaxNameChars) + " characters");
    }
  }
  if (tag == "GMSG" || tag == "GBOO" || tag == "GCNL") return Make(Route::Handle);
  if (tag == "GCHT") {
    std::string text = payload;
    const std::size_t at = text.find(FieldSep);
    if (at != std::string::npos && text.size() - at - 1 > netlimit::kMaxChatChars)
      return Make(Route::Refuse,
                  "A chat line longer than " + std::to_string(netlimit::kMaxChatChars) + " characters");
    return Make(Route::Handle);
  }
  if (tag == "GLGF" || IsGameTag(tag)) return QueueOrClose(0);
  return Make(Route::Ignore);
}

Verdict CheckFromClient(int node, const std::string& msg) {
  return Guarded([&]() -> Verdict {
    std::string tag, payload;
    if (!SplitMessage(msg, tag, payload) || !IsGameTag(tag)) return No("not a game message a client may send");
    // The seat to move is a person's, and the sender holds it.
    const bool holds = CurrentTeam >= TeamWhite && CurrentTeam <= TeamRed &&
                       PlayerType(CurrentTeam - 1) == PlayerHuman && SeatNode(CurrentTeam - 1) == node;
    // The range test on CurrentTeam comes first in the chain above, which keeps CurrentTeam - 1 a
    // valid seat index.
    if (!holds) return No("Game message from a node that does not hold the seat to move");
    if (node < 1 || node > NodeLink.UBound() || !NodeLink(node).caughtUp)
      return No("Game message from a node that does not have the game yet");
    const int turn = TurnState();
    if (turn < StatePickPiece || turn > StateConfirmMove) return No("no person's turn is under way");
    if (tag == "GUPM") return CheckSquares(payload);
    if (tag == "GUGS") {
      const int state = Number(payload);
      if (state < StatePickPiece || state > StateConfirmMove) return No("not a state of a person's turn");
      return CheckStateFor(state);
    }
    if (tag == "GAMV") {
      // A move sent before the turn has reached StateConfirmMove is refused, however legal its
      // squares.
      if (turn != StateConfirmMove) return No("no move has been confirmed");
      return CheckMove(payload);
    }
    return CheckResign(payload);
  });
}

Verdict CheckFromHost(const std::string& msg) {
  return Guarded([&]() -> Verdict {
    std::string tag, payload;
    if (!SplitMessage(msg, tag, payload)) return No("not a game message");
    if (tag == "GLGF") {
      // The reader's own error, naming the line.
      try {
        CheckSavedGameText(payload);
      } catch (const std::exception& e) {
        return No(std::string("a game that cannot be loaded: ") + e.what());
      }
      return {};
    }
    if (tag == "GUPM") {
      // The host moves the squares while a turn is under way, a computer's before its move
      // is shown; not while it is shown nor without a game.
      const int turn = TurnState();
      if ((turn < StatePickPiece || turn > StateConfirmMove) && turn != StateComputerThink)
        return No("no move is under way");
      return CheckSquares(payload);
    }
    if (tag == "GUGS") {
      const int state = Number(payload);
      const bool sent = (state >= StatePickPiece && state <= StateConfirmMove) || state == StateComputerThink ||
                        state == StateComputerShow;
      if (!sent) return No("not a state the host sends");
      return CheckStateFor(state);
    }
    if (tag == "GAMV") {
      // As the host takes a client's move only after its "GUGS}3": the move confirmed by the
      // last message applied here, and this machine still at that step.
      if (!HostConfirmedMove || TurnState() != StateConfirmMove) return No("no move has been confirmed");
      return CheckMove(payload);
    }
    if (tag == "GRES") return CheckResign(payload);
    return No("not a game message");
  });
}

}  // namespace net
