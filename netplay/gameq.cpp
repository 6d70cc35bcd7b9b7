#include "netplay/gameq.h"

#include "engine/games/games.h"
#include "netplay/checks.h"
#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "turn/turn.h"

void AddToGameQ(const std::string& Msg, std::int32_t FromNode) {
  NetErrorHandler h("AddToGameQ");
  h.Step([&] {
    // The receive path closes a link before its message would pass the bound.
    if (GameQCount >= netlimit::kMaxGameQ) Raise(ErrOutOfMemory, "Game message queue full: message dropped");
    if (GameQCount >= GameQSize) {
      GameQSize += 10;
      GameQ.ReDimPreserve(GameQSize);
    }
    if (GameQNode.UBound() < GameQSize) GameQNode.ReDimPreserve(GameQSize);
    GameQ(GameQCount + 1) = Msg;
    GameQNode(GameQCount + 1) = FromNode;
    ++GameQCount;
  });
}

void DropGameQFrom(std::int32_t Node) {
  int kept = 0;
  for (int i = 1; i <= GameQCount; ++i) {
    if (GameQNode(i) == Node) continue;
    ++kept;
    if (kept != i) {
      GameQ(kept) = std::move(GameQ(i));
      GameQNode(kept) = GameQNode(i);
    }
  }
  for (int i = kept + 1; i <= GameQCount; ++i) {
    GameQ(i).clear();
    GameQNode(i) = 0;
  }
  GameQCount = kept;
}

void UpdatePieceMove(const std::string& Data) {
  ErrorHandler h("modOSV", "UpdatePieceMove");
  h.Step([&] {
    // Every square comes from a peer: all four are checked before any is taken.
    int v[4];
    net::ReadSquares(Data, v);
    MoveFromX = v[0];
    MoveFromY = v[1];
    MoveToX = v[2];
    MoveToY = v[3];
  });
}

namespace {
void ApplyGame(ErrorHandler& h, const std::string& payload) {
  // Read from memory through the loader's staged checks: a bad game leaves the current one.
  h.Step([&] { LoadGameText(payload); });
  h.Step([] { UpdatePlayerNamesIfOpen(); });
}

void ApplyState(ErrorHandler& h, const std::string& payload) {
  std::int32_t state = 0;
  if (!h.Step([&] { state = net::NumberIn(payload, StateNoGame, StateComputerShow); })) return;
  GameState = state;
  if (state < StatePickPiece || state > StateConfirmMove) return;
  if (state == StatePickTarget) h.Step([] { Shell().ShowPiece(MoveFromX, MoveFromY, 0, 0); });
  if (state == StateConfirmMove) h.Step([] { Shell().ShowPiece(MoveFromX, MoveFromY, MoveToX, MoveToY); });
  RedrawBoard = true;
  h.Step([] { ClearSquareMarks(); });
  h.Step([] { ClearIndicatorSquares(); });
  if (state == StatePickPiece) {
    h.Step([] { FindMoveablePieces(CurrentTeam, true, false); });
  } else {
    h.Step([] { FindMoveablePieces(CurrentTeam, false, false); });
    h.Step([] { FindMoves(MoveFromX, MoveFromY, true, false); });
  }
  h.Step([] { StateStartTime = GetEngineTime(); });
}

void ApplyMove(ErrorHandler& h, const std::string& payload) {
  int kind = 0, a1 = 0, a2 = 0;
  if (!h.Step([&] { net::ReadPawnOption(payload, kind, a1, a2); })) return;
  NetMoveKind = kind;
  NetMoveArg1 = a1;
  NetMoveArg2 = a2;
  h.Step([] { NetAcceptMove(); });
}

void ApplyMessage(ErrorHandler& h, const std::string& tag, const std::string& payload) {
  if (tag == "GLGF") {
    ApplyGame(h, payload);
  } else if (tag == "GUPM") {
    UpdatePieceMove(payload);
  } else if (tag == "GUGS") {
    ApplyState(h, payload);
  } else if (tag == "GAMV") {
    ApplyMove(h, payload);
  } else if (tag == "GRES") {
    std::int32_t team = 0;
    // -1 would be a request made here, with its dialog: a peer names a team, 0..4.
    if (h.Step([&] { team = net::NumberIn(payload, 0, TeamRed); })) h.Step([&] { DoResign(team); });
  }
}

// Takes the oldest message off the queue, with the node it came from.
bool TakeOldest(ErrorHandler& h, std::string& msg, std::int32_t& from) {
  return h.Step([&] {
    if (GameQCount < 1) Raise(ErrSubscript);
    if (GameQNode.UBound() < GameQCount) GameQNode.ReDimPreserve(GameQCount);
    msg = std::move(GameQ(1));
    from = GameQNode(1);
    for (int i = 1; i < GameQCount; ++i) {
      GameQ(i) = std::move(GameQ(i + 1));
      GameQNode(i) = GameQNode(i + 1);
    }
    GameQ(GameQCount).clear();
    GameQNode(GameQCount) = 0;
    --GameQCount;
  });
}
}  // namespace

void ClearGameQ() {
  GameQ.ReDim(10);
  GameQNode.ReDim(10);
  GameQSize = 10;
  GameQCount = 0;
  HostConfirmedMove = false;
}

void ProcessGameQ() {
  ErrorHandler h("modOSV", "ProcessGameQ");
  // A refused message costs no pass: the next one is taken at once, and at most one is
  // applied.
  while (GameQCount > 0) {
    std::string msg;
    std::int32_t from = 0;
    if (!TakeOldest(h, msg, from)) return;
    // Every machine passes a game message through the same checks before it is applied; on
    // the host a client's message counts only while it holds the seat to move, as the seats
    // stand now.
    const net::Verdict v = from != 0 ? net::CheckFromClient(from, msg) : net::CheckFromHost(msg);
    if (!v.accepted) {
      std::string where = from != 0 ? "node " + std::to_string(from) + ": " : std::string("from the host: ");
      LogNetError("ProcessGameQ", RuntimeError(ErrInvalidCall, v.reason + " (" + where + net::Excerpt(msg) + ")"));
      if (from != 0 && NetMode == 2) {
        // What else that node sent before it has the host's game again was made on another
        // board: it goes too, and the node is given the game as the host has it, unless it
        // has been refused too often of late: then its link is closed.
        DropGameQFrom(from);
        if (!CountRefusalIfOpen(from)) CatchUpAgainIfOpen(from);
      }
      continue;
    }
    std::string tag, payload;
    if (!net::SplitMessage(msg, tag, payload)) return;
    // Applied here before it goes on to the other clients: half made until it has.
    HalfMadeStep halfMade;
    ApplyMessage(h, tag, payload);
    if (from == 0 && NetMode != 2) HostConfirmedMove = tag == "GUGS" && GameState == StateConfirmMove;
    // The other clients get a client's messages in the order the host applied them; the
    // sender never gets its own back.
    if (from != 0 && NetMode == 2 && ChatFormExists()) ChatForm().SendToAll(msg, from);
    return;
  }
}
