#include <cstdlib>
#include <string>

#include "ai/ai.h"
#include "engine/games/games.h"
#include "platform/errorlog.h"
#include "rules/board.h"

namespace {

bool InGrid(int x, int y) { return x >= 0 && x <= 16 && y >= 0 && y <= 16; }

// Whether a piece of team a is hostile to a target of team t under the current GameType.
bool Hostile(int a, int t) {
  switch (GameType) {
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
bool OnSide(int owner, int t) {
  if (owner == 0) return false;
  if (owner == t) return true;
  if (GameType == 1 || GameType == 2) return !Hostile(owner, t) && owner >= 1 && owner <= 4;
  return false;
}

struct Attacker {
  int x = 0, y = 0;
};

// The attack test shared by both predicates; `full` selects the keep rule of the rays and the
// adjacent King. Returns true with the first attacker found.
bool FindAttacker(int x, int y, bool full, Attacker& found) {
  const BoardSquare& target = AIboard(x, y);
  const int t = target.Team;
  if (target.Piece <= 0) return false;

  // Adjacent squares.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const int sx = x + dx, sy = y + dy;
      if (!InGrid(sx, sy)) continue;
      const BoardSquare& s = AIboard(sx, sy);
      if (s.Region == RegionOff || s.Piece <= 0) continue;
      const bool diagonal = std::abs(dx) == std::abs(dy);
      const int p = s.Piece;
      bool attacks = false;
      if (diagonal && p == PiecePawn) {
        // A pawn cannot take a piece standing in a moat of the target's own side.
        attacks = !(target.Region == RegionMoat && OnSide(target.Owner, t));
      } else if (diagonal) {
        attacks = p == PieceCastlePawn || p == PieceBishop || p == PieceQueen || (full && p == PieceKing);
      } else {
        attacks = p == PieceRook || p == PieceQueen || (full && p == PieceKing);
      }
      if (attacks && Hostile(s.Team, t)) {
        found = {sx, sy};
        return true;
      }
    }

  // Knight squares; pieces in between make no difference.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      if (std::abs(dx) + std::abs(dy) != 3) continue;
      const int sx = x + dx, sy = y + dy;
      if (!InGrid(sx, sy)) continue;
      const BoardSquare& s = AIboard(sx, sy);
      if (s.Region != RegionOff && s.Piece == PieceKnight && Hostile(s.Team, t)) {
        found = {sx, sy};
        return true;
      }
    }

  // Rays, clockwise from the direction of row 0.
  static constexpr int kRays[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  const bool inKeep = target.Region == RegionKeep;
  for (const auto& r : kRays) {
    const int dx = r[0], dy = r[1];
    const bool diagonal = dx != 0 && dy != 0;
    for (int d = 1;; ++d) {
      const int sx = x + d * dx, sy = y + d * dy;
      if (!InGrid(sx, sy)) break;
      const BoardSquare& s = AIboard(sx, sy);
      if (s.Region == RegionOff) break;
      // A keep is shielded from the battlefield.
      if (full && inKeep && s.Region == RegionBattlefield) break;
      if (s.Piece == PieceNone) continue;
      const int p = s.Piece;
      const bool slider = p == PieceQueen || (diagonal ? p == PieceBishop : p == PieceRook);
      if (slider && Hostile(s.Team, t)) {
        found = {sx, sy};
        return true;
      }
      break;  // the first piece on a ray decides
    }
  }
  return false;
}

}  // namespace

VBool TestThreat(int x, int y) {
  ErrorHandler h("modOSV", "TestThreat");
  bool hit = false;
  h.Step([&] {
    Attacker a;
    hit = FindAttacker(x, y, true, a);
    if (hit && LogLevel > 2) {
      const BoardSquare& s = AIboard(a.x, a.y);
      WriteLog(AIlogID,
               "               *** Threat from " + GetTeamName(s.Team) + " " + GetPieceName(s.Piece) + " at " +
                   std::to_string(a.x) + "," + std::to_string(a.y),
               true);
    }
  });
  return ToVBool(hit);
}

VBool TestMoatlessThreat(int x, int y) {
  ErrorHandler h("modOSV", "TestMoatlessThreat");
  bool hit = false;
  h.Step([&] {
    Attacker a;
    hit = FindAttacker(x, y, false, a);
  });
  return ToVBool(hit);
}
