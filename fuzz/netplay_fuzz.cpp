// The NetPlay receive path on any bytes: cut into messages within the bound of a link, routed
// as the host or a client routes them, and each game message passed through the checks
// against a game under way. Nothing may crash, and a check may never change the game.
//
// Input: byte 0 picks the side (bit 0: client), the type of game (bits 1-2) and the
// captured-king rule (bits 3-4); bytes 1-24 place eight more pieces (column, row, team and
// kind); the rest arrives in chunks whose lengths the bytes themselves give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "netplay/checks.h"
#include "netplay/netstate.h"
#include "platform/apppath.h"
#include "platform/errors.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"

namespace {
struct Game {
  BoardGrid board;
  CheckedArray<DungeonRecord, 1, 4> dungeons;
  CheckedArray<VBool, 1, 4> out, castle;
  CheckedArray<HistoricMove, 0, 2> history;
  std::int32_t team, round, moves, state;
  static Game Now() {
    return {Board, Dungeons, TeamOut, CastleRight, MoveHistory, CurrentTeam, RoundNumber, MoveCount, GameState};
  }
  bool operator==(const Game&) const = default;
};

void SetUpGame(const std::uint8_t* data, std::size_t size) {
  ResetGameState();
  ResetSharedState();
  ResetNetState();
  FieldSep = std::string(1, '\x01');
  NulSep = std::string(1, '\0');
  const std::uint8_t head = size > 0 ? data[0] : 0;
  GameType = 1 + (head >> 1 & 3) % 3;
  KingCaptureRule = 1 + (head >> 3 & 3) % 3;
  RoundNumber = 1;
  CurrentTeam = TeamWhite;
  ovtest::LayOutRegions();
  // A few pieces of every team, a pawn at an enemy keep's gate, a prisoner to free.
  ovtest::Put(8, 15, TeamWhite, PieceKing);
  ovtest::Put(8, 13, TeamWhite, PiecePawn);
  ovtest::Put(8, 3, TeamWhite, PiecePawn);
  ovtest::Put(7, 14, TeamWhite, PieceKnight);
  ovtest::Put(1, 8, TeamBlue, PieceKing);
  ovtest::Put(8, 1, TeamBlack, PieceKing);
  ovtest::Put(9, 2, TeamBlack, PieceQueen);
  ovtest::Put(15, 8, TeamRed, PieceKing);
  Dungeons(TeamBlack).Count = 1;
  Dungeons(TeamBlack).Pieces.ReDim(1);
  Dungeons(TeamBlack).Pieces(1) = {TeamWhite, PieceRook};
  for (std::size_t i = 1; i + 2 < 25 && i + 2 < size; i += 3) {
    const int x = data[i] % 17, y = data[i + 1] % 17;
    if (Board(x, y).Region == RegionOff) continue;
    ovtest::Put(x, y, 1 + data[i + 2] % 4, 1 + (data[i + 2] >> 2) % 7);
  }
  GameState = StatePickPiece;
  // The host's side: client 1 has the game and holds the seat to move.
  NodeCount = 1;
  NodeActive.ReDim(1);
  NodeActive(1) = VTrue;
  NodeLink.ReDim(1);
  NodeLink(1).named = true;
  NodeLink(1).caughtUp = true;
  SeatNode(0) = 1;
}

// What the frame loop does with a game message the checks let through, as far as the next
// checks can see it: the squares and the states of a person's turn.
void Follow(const std::string& msg) {
  std::string tag, payload;
  if (!net::SplitMessage(msg, tag, payload)) return;
  if (tag == "GUPM") {
    int v[4];
    net::ReadSquares(payload, v);
    MoveFromX = v[0], MoveFromY = v[1], MoveToX = v[2], MoveToY = v[3];
  } else if (tag == "GUGS") {
    GameState = net::Number(payload);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Whatever a probe might log lands in a folder of its own.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ostrevale-fuzz-netplay";
  std::filesystem::create_directories(dir);
  AppPath = dir.string() + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpGame(data, size);
  const bool client = size > 0 && (data[0] & 1) != 0;
  std::string buffer;
  std::size_t at = size < 25 ? size : 25;
  while (at < size) {
    // A chunk as one arrival on the socket.
    const std::size_t len = 1 + data[at] * 37 % 4096;
    ++at;
    const std::size_t take = len < size - at ? len : size - at;
    buffer.append(reinterpret_cast<const char*>(data) + at, take);
    at += take;
    for (;;) {
      std::string msg;
      const net::Cut cut = net::CutBoundedMessage(buffer, msg);
      if (cut == net::Cut::None) break;
      if (cut == net::Cut::Overlong) return 0;  // the link is closed
      const net::Judgement j = client ? net::RouteOnClient(msg) : net::RouteOnHost(1, msg);
      if (j.route == net::Route::Close) return 0;
      if (j.route != net::Route::Queue) continue;
      const Game before = Game::Now();
      const net::Verdict v = client ? net::CheckFromHost(msg) : net::CheckFromClient(1, msg);
      if (!(Game::Now() == before)) std::abort();  // a check changed the game
      if (v.accepted) {
        try {
          Follow(msg);
        } catch (const RuntimeError&) {
          std::abort();  // what passed the checks reads without a fault
        }
      }
    }
  }
  return 0;
}
