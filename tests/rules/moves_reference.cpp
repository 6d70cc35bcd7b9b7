// The move generator as it was before it learnt to stop at a piece's first target and to
// append its lists in one step: one piece's moves generated for the count and again for the
// list, each list grown one element per append. Kept word for word as the measure the
// generator in rules/ must match.
#include "tests/rules/moves_reference.h"

#include <cstdlib>

#include "platform/errorlog.h"
#include "platform/errors.h"
#include "rules/moves.h"
#include "rules/state.h"

namespace reference {
namespace {

// The one team allied with `team` under `gameType`, 0 when there is none to compare with.
int AllyOf(int gameType, int team) {
  if (gameType == 1) {
    switch (team) {
      case TeamWhite: return TeamBlue;
      case TeamBlue: return TeamWhite;
      case TeamBlack: return TeamRed;
      case TeamRed: return TeamBlack;
    }
  } else if (gameType == 2) {
    switch (team) {
      case TeamWhite: return TeamBlack;
      case TeamBlack: return TeamWhite;
      case TeamBlue: return TeamRed;
      case TeamRed: return TeamBlue;
    }
  }
  return 0;
}

// One call of the generator: the source square's copy, the flags and the running count.
struct RefSearch {
  int X, Y;
  bool MarkTargets, AddToMoveList;
  ErrorHandler& H;
  BoardSquare S{};
  int Team = 0;
  int Count = 0;

  // The alliance test of every rule that excludes allies: under the two allied game types
  // a code of the target is compared with the mover's one ally, Anarchy admits without a
  // comparison, and an unknown game type or a mover that is no team admits nothing.
  bool Admits(int code) const {
    switch (GameType) {
      case 1:
      case 2: {
        int ally = AllyOf(GameType, Team);
        return ally != 0 && code != ally;
      }
      case 3: return true;
      default: return false;
    }
  }

  bool Enemy(const BoardSquare& t) const { return t.Piece > 0 && t.Team != Team && Admits(t.Team); }

  static bool InArray(int x, int y) { return x >= 0 && x <= 16 && y >= 0 && y <= 16; }

  void Record(int tx, int ty) {
    ++Count;
    if (MarkTargets) {
      H.Step([&] { Board(tx, ty).Mark = MarkTarget; });
      H.Step([&] { AddIndicatorSquare(tx, ty); });
    }
    if (AddToMoveList) {
      H.Step([&] {
        ++MoveCount;
        MoveList.ReDimPreserve(MoveCount);
        MoveList(MoveCount) = MoveRecord{X, Y, tx, ty};
      });
    }
  }

  void Pawn() {
    const bool ownMoat = S.Region == RegionMoat && S.Owner == Team;
    const bool otherMoat = S.Region == RegionMoat && S.Owner != Team;
    const bool onField = S.Region == RegionBattlefield;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int tx = X + dx, ty = Y + dy;
        const bool orth = (dx == 0) != (dy == 0);
        const bool diag = dx != 0 && dy != 0;
        if (InArray(tx, ty)) {
          const BoardSquare t = Board(tx, ty);
          const bool empty = t.Piece == 0;
          const bool foe = t.Piece > 0 && t.Team != Team;
          if (orth && onField && t.Region == RegionBattlefield && empty) {
            Record(tx, ty);
          } else if (orth && onField && t.Region == RegionMoat && empty && t.Owner != 0 && t.Owner != Team) {
            if (Admits(t.Owner)) Record(tx, ty);
          } else if (orth && ownMoat && t.Region == RegionBattlefield && empty) {
            Record(tx, ty);
          } else if (orth && otherMoat && t.Region == RegionKeep && empty && t.Owner != 0) {
            Record(tx, ty);
          } else if (diag && ownMoat && t.Region == RegionBattlefield && foe) {
            if (Admits(t.Team)) Record(tx, ty);
          } else if (diag && otherMoat && t.Region == RegionKeep && foe && t.Owner != 0) {
            if (Admits(t.Team)) Record(tx, ty);
          } else if (diag && onField &&
                     (t.Region == RegionBattlefield || (t.Region == RegionMoat && t.Owner != 0)) &&
                     t.Owner != Team && foe) {
            if (Admits(t.Owner) && Admits(t.Team)) Record(tx, ty);
          }
        }
        // Out of its own moat a Pawn may cross one empty battlefield square in a straight line.
        const int fx = X + 2 * dx, fy = Y + 2 * dy;
        if (ownMoat && InArray(fx, fy) && (dx == 0 || dy == 0)) {
          const BoardSquare near = Board(tx, ty), far = Board(fx, fy);
          if (near.Region == RegionBattlefield && near.Piece == 0 && far.Region == RegionBattlefield &&
              far.Piece == 0)
            Record(fx, fy);
        }
      }
    }
  }

  static bool Ownerless(const BoardSquare& t) {
    return (t.Region == RegionMoat || t.Region == RegionKeep) && t.Owner == 0;
  }

  void CastlePawn() {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int tx = X + dx, ty = Y + dy;
        if (!InArray(tx, ty)) continue;
        const BoardSquare t = Board(tx, ty);
        if (std::abs(dx) != std::abs(dy)) {
          if (t.Piece == 0 && t.Region != RegionOff && !Ownerless(t)) Record(tx, ty);
        } else if (dx != 0) {
          if (t.Region != RegionOff && !Ownerless(t) && Enemy(t)) Record(tx, ty);
        }
      }
    }
  }

  void Knight() {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        if (std::abs(dx) + std::abs(dy) != 3) continue;
        const int tx = X + dx, ty = Y + dy;
        if (!InArray(tx, ty)) continue;
        const BoardSquare t = Board(tx, ty);
        if (t.Region != RegionOff && t.Piece == 0)
          Record(tx, ty);
        else if (t.Region != RegionOff && Enemy(t))
          Record(tx, ty);
      }
    }
  }

  void King() {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const int tx = X + dx, ty = Y + dy;
        if (!InArray(tx, ty)) continue;
        const BoardSquare t = Board(tx, ty);
        if (t.Piece == 0 && t.Region != RegionOff)
          Record(tx, ty);
        else if (Enemy(t))
          Record(tx, ty);
      }
    }
    // The castle jump: nothing on or before the apex is looked at.
    if (H.Test([&] { return CastleRight(Team) != VFalse; })) {
      SquareRef apex{};
      if (H.Step([&] { apex = KeepApex(Team); })) Record(apex.X, apex.Y);
    }
  }

  struct Ray {
    int DX, DY;
  };

  // Walks the rays in order, each from its nearest square outward. `keepOnly` narrows the
  // moat exemption to a piece standing in a keep (the Bishop).
  void Slide(const Ray* rays, int rayCount, bool keepOnly) {
    const bool exemptPlace = keepOnly ? S.Region == RegionKeep : S.Region != RegionBattlefield;
    for (int r = 0; r < rayCount; ++r) {
      for (int k = 1;; ++k) {
        const int tx = X + k * rays[r].DX, ty = Y + k * rays[r].DY;
        if (!InArray(tx, ty)) break;
        const BoardSquare t = Board(tx, ty);
        if (t.Region == RegionOff || t.Team == Team || t.Piece < 0) break;
        if (t.Piece > 0) {
          if (Admits(t.Team)) Record(tx, ty);
          break;
        }
        if (t.Region == RegionMoat && t.Owner != Team && !(exemptPlace && S.Owner == t.Owner)) {
          Record(tx, ty);
          // A foreign moat is entered but not crossed, unless it is an ally's.
          if (Admits(t.Owner)) break;
          continue;
        }
        Record(tx, ty);
      }
    }
  }

  void Bishop() {
    static constexpr Ray rays[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Slide(rays, 4, true);
  }
  void Rook() {
    static constexpr Ray rays[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    Slide(rays, 4, false);
  }
  void Queen() {
    static constexpr Ray rays[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Slide(rays, 8, false);
  }
};

}  // namespace

int FindMoves(int X, int Y, bool MarkTargets, bool AddToMoveList) {
  ErrorHandler h("modOSV", "FindMoves");
  RefSearch m{X, Y, MarkTargets, AddToMoveList, h};

  if (h.Test([&] { return Board(X, Y).Piece < 1; })) return 0;
  h.Step([&] { m.S = Board(X, Y); });
  m.Team = m.S.Team;

  h.Step([&] {
    switch (m.S.Piece) {
      case PiecePawn: m.Pawn(); break;
      case PieceCastlePawn: m.CastlePawn(); break;
      case PieceKnight: m.Knight(); break;
      case PieceKing: m.King(); break;
      case PieceBishop: m.Bishop(); break;
      case PieceRook: m.Rook(); break;
      case PieceQueen: m.Queen(); break;
      default: break;
    }
  });
  return m.Count;
}

int FindMoveablePieces(int Team, bool AddToIndicator, bool AddToMoveable) {
  ErrorHandler h("modOSV", "FindMoveablePieces");
  int count = 0;
  for (int y = 0; y <= 16; ++y) {
    for (int x = 0; x <= 16; ++x) {
      if (!h.Test([&] { return Board(x, y).Team == Team; })) continue;
      if (FindMoves(x, y, false, false) <= 0) continue;
      ++count;
      if (AddToIndicator) h.Step([&] { AddIndicatorSquare(x, y); });
      h.Step([&] { Board(x, y).Mark = MarkMoveable; });
      if (AddToMoveable) {
        h.Step([&] {
          ++MoveablePieceCount;
          MoveablePieces.ReDimPreserve(MoveablePieceCount);
          MoveablePieces(MoveablePieceCount) = SquareRef{x, y};
        });
      }
    }
  }
  return count;
}

}  // namespace reference
