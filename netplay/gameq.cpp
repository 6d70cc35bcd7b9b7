#include "netplay/gameq.h"

#include "engine/games/games.h"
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
    if (GameQCount >= kMaxGameQ) Raise(ErrOutOfMemory, "Game message queue full: message dropped");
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

void UpdatePieceMove(const std::string& Data) {
  ErrorHandler h("modOSV", "UpdatePieceMove");
  h.Step([&] {
    std::string rest = Data + FieldSep;
    // Every square comes from a peer: all four are checked before any is taken.
    std::int32_t v[4];
    for (auto& n : v) n = net::NumberIn(net::CutField(rest), 0, 16);
    MoveFromX = v[0];
    MoveFromY = v[1];
    MoveToX = v[2];
    MoveToY = v[3];
  });
}

namespace {
void ApplyGame(ErrorHandler& h, const std::string& payload) {
  const std::string plain = AppPath + "nptemp.dat", stored = AppPath + "nptemp2.dat";
  h.Step([&] { plat::DeleteFileIfExists(plain); });
  h.Step([&] { plat::DeleteFileIfExists(stored); });
  bool ready = h.Step([&] { plat::WriteFileAtomic(plain, payload); });
  ready = ready && h.Step([&] { CDataPacker().PackFile(PackerTag, plain, stored); });
  // LoadGame stages and validates the game; a bad one leaves the current game as it was.
  if (ready) h.Step([&] { LoadGame(stored); });
  h.Step([&] { plat::DeleteFileIfExists(plain); });
  h.Step([&] { plat::DeleteFileIfExists(stored); });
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
  std::int32_t kind = 0, a1 = 0, a2 = 0;
  const bool ok = h.Step([&] {
    std::string rest = payload;
    kind = net::NumberIn(net::CutField(rest), 0, 2);
    const std::string f1 = net::CutField(rest);
    const std::string& f2 = rest;
    // A square of the board; a prisoner's place is checked against its dungeon when freed.
    a1 = kind == 1 ? net::NumberIn(f1, 0, 16) : net::Number(f1);
    a2 = kind == 1 ? net::NumberIn(f2, 0, 16) : net::Number(f2);
  });
  if (!ok) return;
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
}  // namespace

void ClearGameQ() {
  GameQ.ReDim(10);
  GameQNode.ReDim(10);
  GameQSize = 10;
  GameQCount = 0;
}

void ProcessGameQ() {
  ErrorHandler h("modOSV", "ProcessGameQ");
  std::string msg;
  std::int32_t from = 0;
  if (!h.Step([&] {
        if (GameQCount < 1) Raise(ErrSubscript);
        if (GameQNode.UBound() < GameQCount) GameQNode.ReDimPreserve(GameQCount);
        msg = GameQ(1);
        from = GameQNode(1);
        for (int i = 1; i < GameQCount; ++i) {
          GameQ(i) = std::move(GameQ(i + 1));
          GameQNode(i) = GameQNode(i + 1);
        }
        GameQ(GameQCount).clear();
        GameQNode(GameQCount) = 0;
        --GameQCount;
      }))
    return;
  // A client speaks only for the seat to move, as the seats stand now: a message from any
  // other (a spectator, another seat, a seat taken away while the message waited) is dropped.
  // A seat the computer plays is held by no client, whatever node a loaded game left on it.
  if (from != 0) {
    const bool holds = CurrentTeam >= TeamWhite && CurrentTeam <= TeamRed &&
                       PlayerType(CurrentTeam - 1) == PlayerHuman && SeatNode(CurrentTeam - 1) == from;
    if (!holds) {
      LogNetError("ProcessGameQ",
                  RuntimeError(ErrInvalidCall, "Game message from a node that does not hold the seat to move"));
      return;
    }
  }
  std::string tag, payload;
  if (!net::SplitMessage(msg, tag, payload)) return;
  ApplyMessage(h, tag, payload);
  // The other clients get a client's messages in the order the host applied them; the sender
  // never gets its own back.
  if (from != 0 && NetMode == 2 && ChatFormExists()) ChatForm().SendToAll(msg, from);
}
