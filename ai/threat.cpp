#include <cstddef>
#include <cstdint>
#include <string>

#include "ai/ai.h"
#include "ai/threatboard.h"
#include "engine/games/games.h"
#include "platform/errorlog.h"
#include "rules/board.h"

namespace {

// Whether a piece of team a is hostile to a target of team t under type of game gameType.
constexpr bool Hostile(int gameType, int a, int t) {
  switch (gameType) {
    case 1: {
      bool ta = (t == TeamWhite || t == TeamBlue), aa = (a == TeamWhite || a == TeamBlue);
      bool tb = (t == TeamBlack || t == TeamRed), ab = (a == TeamBlack || a == TeamRed);
      return (ta && ab) || (tb && aa);
    }
    case 2: {
      bool ta = (t == TeamWhite || t == TeamBlack), aa = (a == TeamWhite || a == TeamBlack);
      bool tb = (t == TeamBlue || t == TeamRed), ab = (a == TeamBlue || a == TeamRed);
      return (ta && ab) || (tb && aa);
    }
    case 3:
      return a != t;
    default:
      return false;
  }
}

// Whether team `owner` is t itself or, with allies in the game, t's ally.
bool OnSide(int gameType, int owner, int t) {
  if (owner == t) return true;
  if (gameType == 1 || gameType == 2) return !Hostile(gameType, owner, t) && owner >= 1 && owner <= 4;
  return false;
}

// The team codes 0..4 hostile to a target of team t, a bit per code.
constexpr unsigned HostileMask(int gameType, int t) {
  unsigned mask = 0;
  for (int a = 0; a <= 4; ++a)
    if (Hostile(gameType, a, t)) mask |= 1u << a;
  return mask;
}

// The masks of the usual types of game 0..3 and target teams 0..4, worked out once.
struct MaskTable {
  unsigned mask[4][5];
};
constexpr MaskTable kMasks = [] {
  MaskTable table{};
  for (int g = 0; g <= 3; ++g)
    for (int t = 0; t <= 4; ++t) table.mask[g][t] = HostileMask(g, t);
  return table;
}();

// The teams hostile to one target, worked out once per test: a bit per team code 0..4; any
// other code is hostile only in Anarchy.
class Hostility {
 public:
  Hostility(int gameType, int t) : anarchy_(gameType == 3), t_(t) {
    if (gameType >= 0 && gameType <= 3 && t >= 0 && t <= 4)
      mask_ = kMasks.mask[gameType][t];
    else
      mask_ = HostileMask(gameType, t);
  }
  bool operator()(int a) const {
    if (static_cast<unsigned>(a) <= 4) return (mask_ >> a) & 1u;
    return anarchy_ && a != t_;
  }
  bool Any() const { return mask_ != 0 || anarchy_; }

 private:
  unsigned mask_ = 0;
  bool anarchy_;
  int t_;
};

struct Direction {
  int dx, dy;
  bool diagonal;
  int offset;  // from one square to the next in the framed board
};
constexpr Direction MakeStep(int dx, int dy) {
  return {dx, dy, dx != 0 && dy != 0, dy * ThreatBoard::kStride + dx};
}
// Adjacent squares, row by row from row y - 1; knight squares in the same order.
constexpr Direction kAdjacent[8] = {MakeStep(-1, -1), MakeStep(0, -1), MakeStep(1, -1), MakeStep(-1, 0),
                                MakeStep(1, 0),   MakeStep(-1, 1), MakeStep(0, 1),  MakeStep(1, 1)};
constexpr Direction kKnight[8] = {MakeStep(-1, -2), MakeStep(1, -2), MakeStep(-2, -1), MakeStep(2, -1),
                              MakeStep(-2, 1),  MakeStep(2, 1),  MakeStep(-1, 2),  MakeStep(1, 2)};
// Rays, clockwise from the direction of row 0.
constexpr Direction kRays[8] = {MakeStep(0, -1), MakeStep(1, -1), MakeStep(1, 0),  MakeStep(1, 1),
                            MakeStep(0, 1),  MakeStep(-1, 1), MakeStep(-1, 0), MakeStep(-1, -1)};

// The board that the public tests load from AIboard on every call.
ThreatBoard& PublicBoard() {
  static ThreatBoard board;
  return board;
}

void WriteThreatLine(const ThreatBoard& board, int ax, int ay) {
  const ThreatBoard::Square& s = board.At(ax, ay);
  WriteLog(AIlogID,
           "               *** Threat from " + GetTeamName(s.Team) + " " + GetPieceName(s.Piece) + " at " +
               std::to_string(ax) + "," + std::to_string(ay),
           true);
}

}  // namespace

void ThreatBoard::Load(const BoardGrid& grid) {
  const BoardSquare* g = &grid(0, 0);  // the grid's squares lie row by row
  for (int y = 0; y <= 16; ++y) {
    Square* row = &sq_[Index(0, y)];
    std::uint32_t bits = 0;
    for (int x = 0; x <= 16; ++x, ++g) {
      row[x] = {g->Team, g->Piece, g->Region, g->Owner};
      bits |= static_cast<std::uint32_t>(g->Piece > 0) << x;
    }
    pieceRows_[static_cast<std::size_t>(y)] = bits;
  }
}

// The frame squares are off the board, so the walks below stop or pass over them exactly as
// they would at the edge of the grid.
bool ThreatBoard::FindAttacker(int x, int y, bool full, int& ax, int& ay) const {
  if (!BoardGrid::InRange(x, y)) Raise(ErrSubscript);
  const int home = (y + kFrame) * kStride + x + kFrame;
  const Square* const base = sq_.data();
  const Square& target = base[home];
  const int t = target.Team;
  if (target.Piece <= 0) return false;
  const Hostility hostile(GameType, t);
  // Every attacker must be hostile: with nobody hostile no square can answer.
  if (!hostile.Any()) return false;
  auto hit = [&](const Direction& d, int n) {
    ax = x + n * d.dx;
    ay = y + n * d.dy;
    return true;
  };

  // A pawn cannot take a piece standing in a moat of the target's own side.
  const bool pawnBarred = target.Region == RegionMoat && OnSide(GameType, target.Owner, t);

  // Adjacent squares.
  for (const Direction& d : kAdjacent) {
    const Square& s = base[home + d.offset];
    if (s.Piece <= 0 || s.Region == RegionOff) continue;
    const int p = s.Piece;
    bool attacks = false;
    if (d.diagonal && p == PiecePawn) {
      attacks = !pawnBarred;
    } else if (d.diagonal) {
      attacks = p == PieceCastlePawn || p == PieceBishop || p == PieceQueen || (full && p == PieceKing);
    } else {
      attacks = p == PieceRook || p == PieceQueen || (full && p == PieceKing);
    }
    if (attacks && hostile(s.Team)) return hit(d, 1);
  }

  // Knight squares; pieces in between make no difference.
  for (const Direction& d : kKnight) {
    const Square& s = base[home + d.offset];
    if (s.Piece == PieceKnight && s.Region != RegionOff && hostile(s.Team)) return hit(d, 1);
  }

  // Rays.
  const bool keepRule = full && target.Region == RegionKeep;
  for (const Direction& r : kRays) {
    int n = 1;
    for (const Square* s = base + home + r.offset;; s += r.offset, ++n) {
      if (s->Region == RegionOff) break;
      // A keep is shielded from the battlefield.
      if (keepRule && s->Region == RegionBattlefield) break;
      if (s->Piece == PieceNone) continue;
      const int p = s->Piece;
      const bool slider = p == PieceQueen || (r.diagonal ? p == PieceBishop : p == PieceRook);
      if (slider && hostile(s->Team)) return hit(r, n);
      break;  // the first piece on a ray decides
    }
  }
  return false;
}

VBool TestThreatOn(const ThreatBoard& board, int x, int y) {
  ErrorHandler h("modOSV", "TestThreat");
  bool hit = false;
  h.Step([&] {
    int ax = 0, ay = 0;
    hit = board.FindAttacker(x, y, true, ax, ay);
    if (hit && LogLevel > 2) WriteThreatLine(board, ax, ay);
  });
  return ToVBool(hit);
}

VBool TestMoatlessThreatOn(const ThreatBoard& board, int x, int y) {
  ErrorHandler h("modOSV", "TestMoatlessThreat");
  bool hit = false;
  h.Step([&] {
    int ax = 0, ay = 0;
    hit = board.FindAttacker(x, y, false, ax, ay);
  });
  return ToVBool(hit);
}

VBool TestThreat(int x, int y) {
  PublicBoard().Load(AIboard);
  return TestThreatOn(PublicBoard(), x, y);
}

VBool TestMoatlessThreat(int x, int y) {
  PublicBoard().Load(AIboard);
  return TestMoatlessThreatOn(PublicBoard(), x, y);
}
