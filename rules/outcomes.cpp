#include "rules/outcomes.h"

#include "platform/errorlog.h"
#include "rules/state.h"

namespace {
bool IsTeam(int t) { return t >= TeamWhite && t <= TeamRed; }

// A fallen side or a taker outside 1..4 would rewrite the empty squares or hand a kingdom
// to nobody: refused as a bad subscript before the board is touched.
bool CheckTeam(ErrorHandler& h, int team) {
  return h.Step([&] {
    if (!IsTeam(team)) Raise(ErrSubscript);
  });
}

// Does a prisoner held by `holder` stand on the other side from `newTeam`?
bool HolderOpposes(int gameType, int holder, int newTeam) {
  switch (gameType) {
    case 1: return (holder <= 2) != (newTeam <= 2);            // White+Blue against Black+Red
    case 2: return (holder % 2) != (newTeam % 2);              // White+Black against Blue+Red
    case 3: return holder != newTeam;                          // no allies
    default: return false;
  }
}

// Steps 2 and 3 of the two outcomes that leave the kingdom ownerless, for one square.
void ClearMoatAndOwner(ErrorHandler& h, int X, int Y, int Victim) {
  if (h.Test([&] {
        const BoardSquare& s = Board(X, Y);
        return s.Region == RegionMoat && s.Owner == Victim && (s.Piece == PiecePawn || s.Piece == PieceCastlePawn);
      }))
    h.Step([&] { Board(X, Y).Team = TeamNone, Board(X, Y).Piece = PieceNone; });
  if (h.Test([&] { return Board(X, Y).Owner == Victim; })) h.Step([&] { Board(X, Y).Owner = TeamNone; });
}
}  // namespace

void SwapTeams(int OldTeam, int NewTeam) {
  ErrorHandler h("modOSV", "SwapTeams");
  if (!CheckTeam(h, OldTeam) || !CheckTeam(h, NewTeam)) return;
  if (!h.Step([&] {
        if (OldTeam == NewTeam) Raise(ErrInvalidCall);
      }))
    return;
  for (int Y = 0; Y <= 16; ++Y)
    for (int X = 0; X <= 16; ++X) {
      if (h.Test([&] { return Board(X, Y).Team == OldTeam; })) h.Step([&] { Board(X, Y).Team = NewTeam; });
      if (h.Test([&] { return Board(X, Y).Owner == OldTeam; })) h.Step([&] { Board(X, Y).Owner = NewTeam; });
    }
  for (int H = 1; H <= 4; ++H) {
    if (!h.Test([&] { return Dungeons(H).Count > 0; })) continue;
    for (int i = 1; i <= Dungeons(H).Count; ++i)
      h.Step([&] {
        Prisoner& p = Dungeons(H).Pieces(i);
        if (p.Team == OldTeam && p.Piece != PieceKing && HolderOpposes(GameType, H, NewTeam)) p.Team = NewTeam;
      });
  }
}

void ClearBoardOfTeam(int Victim) {
  ErrorHandler h("modOSV", "ClearBoardOfTeam");
  if (!CheckTeam(h, Victim)) return;
  for (int Y = 0; Y <= 16; ++Y)
    for (int X = 0; X <= 16; ++X) {
      if (h.Test([&] { return Board(X, Y).Team == Victim; }))
        h.Step([&] { Board(X, Y).Team = TeamNone, Board(X, Y).Piece = PieceNone; });
      ClearMoatAndOwner(h, X, Y, Victim);
    }
}

void FreezePieces(int Victim) {
  ErrorHandler h("modOSV", "FreezePieces");
  if (!CheckTeam(h, Victim)) return;
  for (int Y = 0; Y <= 16; ++Y)
    for (int X = 0; X <= 16; ++X) {
      // Only live pieces are negated: a piece that is frozen already stays frozen.
      if (h.Test([&] { return Board(X, Y).Team == Victim && Board(X, Y).Piece > 0; }))
        h.Step([&] { Board(X, Y).Piece = -Board(X, Y).Piece; });
      ClearMoatAndOwner(h, X, Y, Victim);
    }
}

bool TestLackOfMaterial(int Team) {
  int pawns = 0, major = 0;
  for (int Y = 0; Y <= 16; ++Y)
    for (int X = 0; X <= 16; ++X) {
      const BoardSquare& s = Board(X, Y);
      if (s.Team != Team) continue;
      if (s.Piece == PiecePawn || s.Piece == PieceCastlePawn) ++pawns;
      else if (s.Piece >= PieceBishop && s.Piece <= PieceQueen) ++major;
    }
  return 2 * major + pawns < 5;
}

namespace {
// The first unfrozen King of `team`, rows from the top, columns left to right; (0, 0) when none.
SquareRef FindKing(int team) {
  for (int Y = 0; Y <= 16; ++Y)
    for (int X = 0; X <= 16; ++X)
      if (Board(X, Y).Team == team && Board(X, Y).Piece == PieceKing) return {X, Y};
  return {0, 0};
}
}  // namespace

int FindKingX(int Team) { return FindKing(Team).X; }
int FindKingY(int Team) { return FindKing(Team).Y; }

int WinnerWhenOut(int GameType, const CheckedArray<VBool, 1, 4>& Out, int& CoWinner) {
  CoWinner = 0;
  // An alliance wins when both teams of the other one are out.
  auto alliances = [&](int a1, int a2, int b1, int b2) {
    if (Out(a1) && Out(a2)) {
      CoWinner = b2;
      return b1;
    }
    if (Out(b1) && Out(b2)) {
      CoWinner = a2;
      return a1;
    }
    return 0;
  };
  switch (GameType) {
    case 1: return alliances(1, 2, 3, 4);
    case 2: return alliances(1, 3, 2, 4);
    case 3: {
      int out = 0, winner = 0;
      for (int t = 1; t <= 4; ++t) {
        if (Out(t)) ++out;
        else winner = t;
      }
      return out == 3 ? winner : 0;
    }
    default: return 0;
  }
}
