#include "rules/moves.h"

#include <cstdint>
#include <cstdlib>

#include "platform/errorlog.h"
#include "platform/errors.h"
#include "rules/state.h"

namespace {

// The one team allied with `team` under `gameType`, 0 when there is none to compare with.
int AllyOf(int gameType, int team) {
  static constexpr int kAllies[2][5] = {{0, TeamBlue, TeamWhite, TeamRed, TeamBlack},
                                        {0, TeamBlack, TeamRed, TeamWhite, TeamBlue}};
  if ((gameType == 1 || gameType == 2) && team >= 0 && team <= TeamRed) return kAllies[gameType - 1][team];
  return 0;
}

// A square of a target list, without the zeroing a SquareRef array would cost on each call.
struct Target {
  std::int32_t X, Y;
};
// No piece reaches more squares than the array holds: a slide visits each square once.
constexpr int kMaxTargets = 17 * 17;

// Appends `n` squares to a growing list in one step, as n single appends would leave it. A
// negative count (never the generator's own doing) takes the appends one at a time, each
// failing or not on its own, exactly as they always did.
template <class T, class Make>
void AppendAll(ErrorHandler& h, GrowList<T>& list, std::int32_t& count, int n, Make make) {
  if (n <= 0) return;
  if (count < 0) {
    for (int i = 0; i < n; ++i) {
      h.Step([&] {
        ++count;
        list.ReDimPreserve(count);
        list(count) = make(i);
      });
    }
    return;
  }
  h.Step([&] {
    list.ReDimPreserveFill(static_cast<long long>(count) + 1, n, make);
    count += n;
  });
}

// One call of the generator: the source square's copy, the flags and the targets found.
struct MoveSearch {
  // A constructor of its own, so the target array is not zeroed on every call.
  MoveSearch(int x, int y, bool mark, bool list, bool firstOnly, ErrorHandler& h)
      : X(x), Y(y), MarkTargets(mark), AddToMoveList(list), FirstOnly(firstOnly), H(h) {}

  int X, Y;
  bool MarkTargets, AddToMoveList;
  // Only whether the piece can move is asked: the search ends at its first target.
  bool FirstOnly;
  ErrorHandler& H;
  // Board's squares, row by row; read only after the coordinates are checked.
  BoardSquare* B = &Board(0, 0);
  BoardSquare S{};
  int Team = 0;
  int Count = 0;
  // The alliance test, settled once per call (GameType and the mover do not change in it).
  bool AdmitAll = false, AdmitSome = false;
  int Ally = 0;
  int Listed = 0;
  Target Found[kMaxTargets];

  void Begin() {
    Team = S.Team;
    const int gameType = GameType;
    if (gameType == 3) {
      AdmitAll = true;
    } else if (gameType == 1 || gameType == 2) {
      Ally = AllyOf(gameType, Team);
      AdmitSome = Ally != 0;
    }
    // A team outside the tables makes the King's castle test fail and be logged; that
    // search runs to its end as it always did.
    if (Team < TeamWhite || Team > TeamRed) FirstOnly = false;
  }

  // The alliance test of every rule that excludes allies: under the two allied game types
  // a code of the target is compared with the mover's one ally, Anarchy admits without a
  // comparison, and an unknown game type or a mover that is no team admits nothing.
  bool Admits(int code) const { return AdmitAll || (AdmitSome && code != Ally); }

  bool Enemy(const BoardSquare& t) const { return t.Piece > 0 && t.Team != Team && Admits(t.Team); }

  static bool InArray(int x, int y) { return static_cast<unsigned>(x) <= 16u && static_cast<unsigned>(y) <= 16u; }
  const BoardSquare& At(int x, int y) const { return B[y * 17 + x]; }

  // The record step; true when the search is to end here.
  bool Record(int tx, int ty) {
    ++Count;
    if (FirstOnly) return true;
    if (MarkTargets) B[ty * 17 + tx].Mark = MarkTarget;
    if (Listed == kMaxTargets) Flush();
    Found[Listed++] = Target{tx, ty};
    return false;
  }

  // The targets found so far go to the lists, in the order they were found.
  void Flush() {
    if (MarkTargets) {
      AppendAll(H, IndicatorSquares, IndicatorSquareCount, Listed,
                [&](int i) { return SquareRef{Found[i].X, Found[i].Y}; });
    }
    if (AddToMoveList) {
      AppendAll(H, MoveList, MoveCount, Listed,
                [&](int i) { return MoveRecord{X, Y, Found[i].X, Found[i].Y}; });
    }
    Listed = 0;
  }

  // The eight squares around a piece in the order the rules visit them: row by row from the
  // top, each row from the left.
  static constexpr Target kAround[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  // The same squares, straight steps first: whether a Pawn can move at all does not depend on
  // the order, and a straight step is what a Pawn finds first most often.
  static constexpr Target kStraightFirst[8] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  // The Pawn's rules, by where it stands: its own moat, the battlefield or another team's
  // moat; in a keep it has no move.
  void Pawn() {
    if (FirstOnly)
      PawnBy<true>();
    else
      PawnBy<false>();
  }

  // The order of the squares around is fixed at compile time, so each rule's eight steps
  // are laid out one after another.
  template <bool StraightFirst>
  void PawnBy() {
    if (S.Region == RegionMoat && S.Owner == Team) {
      PawnInOwnMoat<StraightFirst>();
    } else if (S.Region == RegionMoat) {
      PawnInOtherMoat<StraightFirst>();
    } else if (S.Region == RegionBattlefield) {
      PawnOnField<StraightFirst>();
    }
  }

  template <bool StraightFirst>
  void PawnInOwnMoat() {
    constexpr const Target* around = StraightFirst ? kStraightFirst : kAround;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const Target& d = around[k];
      const int tx = X + d.X, ty = Y + d.Y;
      if (!InArray(tx, ty)) continue;
      const BoardSquare& t = At(tx, ty);
      if (d.X != 0 && d.Y != 0) {
        if (t.Region == RegionBattlefield && t.Piece > 0 && t.Team != Team && Admits(t.Team) && Record(tx, ty))
          return;
        continue;
      }
      if (t.Region != RegionBattlefield || t.Piece != 0) continue;
      if (Record(tx, ty)) return;
      // Out of its own moat a Pawn may cross one empty battlefield square in a straight line.
      const int fx = tx + d.X, fy = ty + d.Y;
      if (InArray(fx, fy)) {
        const BoardSquare& far = At(fx, fy);
        if (far.Region == RegionBattlefield && far.Piece == 0 && Record(fx, fy)) return;
      }
    }
  }

  template <bool StraightFirst>
  void PawnOnField() {
    constexpr const Target* around = StraightFirst ? kStraightFirst : kAround;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const Target& d = around[k];
      const int tx = X + d.X, ty = Y + d.Y;
      if (!InArray(tx, ty)) continue;
      const BoardSquare& t = At(tx, ty);
      bool legal;
      if (d.X != 0 && d.Y != 0) {
        legal = (t.Region == RegionBattlefield || (t.Region == RegionMoat && t.Owner != 0)) && t.Owner != Team &&
                t.Piece > 0 && t.Team != Team && Admits(t.Owner) && Admits(t.Team);
      } else if (t.Piece != 0) {
        legal = false;
      } else if (t.Region == RegionBattlefield) {
        legal = true;
      } else {
        legal = t.Region == RegionMoat && t.Owner != 0 && t.Owner != Team && Admits(t.Owner);
      }
      if (legal && Record(tx, ty)) return;
    }
  }

  template <bool StraightFirst>
  void PawnInOtherMoat() {
    constexpr const Target* around = StraightFirst ? kStraightFirst : kAround;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const Target& d = around[k];
      const int tx = X + d.X, ty = Y + d.Y;
      if (!InArray(tx, ty)) continue;
      const BoardSquare& t = At(tx, ty);
      if (t.Region != RegionKeep || t.Owner == 0) continue;
      const bool legal =
          (d.X != 0 && d.Y != 0) ? t.Piece > 0 && t.Team != Team && Admits(t.Team) : t.Piece == 0;
      if (legal && Record(tx, ty)) return;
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
        const BoardSquare& t = At(tx, ty);
        bool legal = false;
        if (std::abs(dx) != std::abs(dy)) {
          legal = t.Piece == 0 && t.Region != RegionOff && !Ownerless(t);
        } else if (dx != 0) {
          legal = t.Region != RegionOff && !Ownerless(t) && Enemy(t);
        }
        if (legal && Record(tx, ty)) return;
      }
    }
  }

  void Knight() {
    static constexpr Target jumps[] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (const Target& j : jumps) {
      const int tx = X + j.X, ty = Y + j.Y;
      if (!InArray(tx, ty)) continue;
      const BoardSquare& t = At(tx, ty);
      if (t.Region != RegionOff && (t.Piece == 0 || Enemy(t)) && Record(tx, ty)) return;
    }
  }

  void King() {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const int tx = X + dx, ty = Y + dy;
        if (!InArray(tx, ty)) continue;
        const BoardSquare& t = At(tx, ty);
        if (((t.Piece == 0 && t.Region != RegionOff) || Enemy(t)) && Record(tx, ty)) return;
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
      const int dx = rays[r].DX, dy = rays[r].DY;
      for (int tx = X + dx, ty = Y + dy; InArray(tx, ty); tx += dx, ty += dy) {
        const BoardSquare& t = At(tx, ty);
        if (t.Region == RegionOff || t.Team == Team || t.Piece < 0) break;
        if (t.Piece > 0) {
          if (Admits(t.Team) && Record(tx, ty)) return;
          break;
        }
        if (Record(tx, ty)) return;
        // A foreign moat is entered but not crossed, unless it is an ally's.
        if (t.Region == RegionMoat && t.Owner != Team && !(exemptPlace && S.Owner == t.Owner) && Admits(t.Owner))
          break;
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

  // The branch of the source's piece; any other value runs none.
  void Run() {
    switch (S.Piece) {
      case PiecePawn: Pawn(); break;
      case PieceCastlePawn: CastlePawn(); break;
      case PieceKnight: Knight(); break;
      case PieceKing: King(); break;
      case PieceBishop: Bishop(); break;
      case PieceRook: Rook(); break;
      case PieceQueen: Queen(); break;
      default: break;
    }
  }
};

// The generator behind FindMoves, with its handler and names; `firstOnly` ends the search at
// the first legal target (the count is then 0 or 1).
int Generate(int X, int Y, bool MarkTargets, bool AddToMoveList, bool firstOnly) {
  ErrorHandler h("modOSV", "FindMoves");
  MoveSearch m(X, Y, MarkTargets, AddToMoveList, firstOnly, h);

  if (h.Test([&] { return Board(X, Y).Piece < 1; })) return 0;
  h.Step([&] { m.S = Board(X, Y); });
  m.Begin();

  h.Step([&] { m.Run(); });
  m.Flush();
  return m.Count;
}

}  // namespace

int FindMoves(int X, int Y, bool MarkTargets, bool AddToMoveList) {
  return Generate(X, Y, MarkTargets, AddToMoveList, false);
}

int FindMoveablePieces(int Team, bool AddToIndicator, bool AddToMoveable) {
  ErrorHandler h("modOSV", "FindMoveablePieces");
  BoardSquare* squares = &Board(0, 0);
  // The team's pieces first, row by row from the top and each row from the left.
  int own[kMaxTargets];
  int n = 0;
  // Few squares hold the team's pieces: a square of another team is passed at its first test.
#pragma GCC unroll 17
  for (int i = 0; i < kMaxTargets; ++i) {
    if (squares[i].Team != Team) continue;
    if (squares[i].Piece > 0) own[n++] = i;
  }
  Target found[kMaxTargets];
  int count = 0;
  // What FindMoves would do for each piece, with its handler and names, made once.
  ErrorHandler moves("modOSV", "FindMoves");
  // Whether it can move is all that is asked here; its targets are listed by the caller. The
  // alliance test is the same for every piece of the team: it is settled once.
  MoveSearch m(0, 0, false, false, true, moves);
  m.S.Team = Team;
  m.Begin();
  const bool firstOnly = m.FirstOnly;
  for (int k = 0; k < n; ++k) {
    const int x = own[k] % 17, y = own[k] / 17;
    m.X = x;
    m.Y = y;
    m.S = squares[own[k]];
    m.Count = 0;
    m.Listed = 0;
    m.FirstOnly = firstOnly;
    moves.Step([&] { m.Run(); });
    if (m.Count <= 0) continue;
    found[count++] = Target{x, y};
    squares[own[k]].Mark = MarkMoveable;
  }
  if (AddToIndicator) {
    AppendAll(h, IndicatorSquares, IndicatorSquareCount, count,
              [&](int i) { return SquareRef{found[i].X, found[i].Y}; });
  }
  if (AddToMoveable) {
    AppendAll(h, MoveablePieces, MoveablePieceCount, count,
              [&](int i) { return SquareRef{found[i].X, found[i].Y}; });
  }
  return count;
}

void ClearIndicatorSquares() {
  IndicatorSquareCount = 0;
  IndicatorSquares.Reset();
}

void AddIndicatorSquare(int X, int Y) {
  ++IndicatorSquareCount;
  IndicatorSquares.ReDimPreserve(IndicatorSquareCount);
  IndicatorSquares(IndicatorSquareCount) = SquareRef{X, Y};
}

bool AreAllied(int teamA, int teamB) {
  return teamA != teamB && teamB != 0 && AllyOf(GameType, teamA) == teamB;
}

bool IsOnBoard(int X, int Y) {
  return X >= 0 && X <= 16 && Y >= 0 && Y <= 16 && Board(X, Y).Region != RegionOff;
}

SquareRef KeepApex(int team) {
  switch (team) {
    case TeamWhite: return {8, 16};
    case TeamBlue: return {0, 8};
    case TeamBlack: return {8, 0};
    case TeamRed: return {16, 8};
    default: Raise(ErrSubscript);
  }
}
