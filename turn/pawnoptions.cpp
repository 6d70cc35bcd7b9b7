/*
 * Works out and carries out what a pawn in a keep may do. PawnOnKeep and CastlePawnOnEnemyKeep
 * tell whether a choice is due, ListPawnOptions builds the choices, and ApplyCaptureOption or
 * ApplyFreeOption performs one. They all work on the square at (MoveToX, MoveToY), which must be
 * set and already hold the moved pawn. A prisoner option stores a dungeon position, so it holds
 * only as long as that dungeon is unchanged.
 */
#include "turn/pawnoptions.h"

#include <cstdlib>

#include "rules/dungeons.h"
#include "rules/shared.h"
#include "turn/turn.h"

namespace {
BoardSquare& Target() { return Board(MoveToX, MoveToY); }

const char* TeamPossessive(int team) {
  switch (team) {
    case TeamWhite: return "White's ";
    case TeamBlue: return "Blue's ";
    case TeamBlack: return "Black's ";
    case TeamRed: return "Red's ";
    default: return "";
  }
}

// The sum of column and row gives a bishop's square colour: (6, 0) has the even sum 6 and is dark,
// (7, 0) is light.
std::string CapturePieceWord(int piece, int X, int Y) {
  switch (std::abs(piece)) {
    case PieceBishop: return (X + Y) % 2 == 0 ? "Dark Bishop" : "Light Bishop";
    case PieceRook: return "Rook";
    case PieceKnight: return "Knight";
    case PieceQueen: return "Queen";
    default: return "";
  }
}

std::string FreeText(int piece) {
  switch (std::abs(piece)) {
    case PiecePawn: return "Free your Pawn";
    case PieceCastlePawn: return "Free your Castle Pawn";
    case PieceBishop: return "Free your Bishop";
    case PieceRook: return "Free your Rook";
    case PieceKnight: return "Free your Knight";
    case PieceQueen: return "Free your Queen";
    default: return "Free your piece";
  }
}

void AddToBoardOptions(std::vector<PawnOptionLine>& lines, int X, int Y) {
  ErrorHandler h("frmPawnOptions", "AddToBoardOptions");
  std::string text;
  h.Step([&] { text = std::string("Capture ") + TeamPossessive(Board(X, Y).Team); });
  h.Step([&] { text += CapturePieceWord(Board(X, Y).Piece, X, Y); });
  h.Step([&] { lines.push_back({PawnOptionRec{VTrue, X, Y}, text}); });
}

void AddToDungeonOptions(std::vector<PawnOptionLine>& lines, int holder, int index) {
  ErrorHandler h("frmPawnOptions", "AddToDungeonOptions");
  std::string text;
  h.Step([&] { text = FreeText(HeldPrisoner(holder, index).Piece); });
  h.Step([&] { lines.push_back({PawnOptionRec{VFalse, index, 0}, text}); });
}
}  // namespace

bool IsEnemyTeam(int team, int other) {
  auto side = [](int t, int a1, int a2) { return t == a1 || t == a2; };
  switch (GameType) {
    case 1:
      return (side(team, 1, 2) && side(other, 3, 4)) || (side(team, 3, 4) && side(other, 1, 2));
    case 2:
      return (side(team, 1, 3) && side(other, 2, 4)) || (side(team, 2, 4) && side(other, 1, 3));
    case 3:
      return other != team;
    default:
      return false;
  }
}

// Columns are tested before rows and only the nearness to an edge counts, so pass a square known
// to be in a keep. (8, 15) gives columns 6 to 10 and rows 14 to 16; (8, 8) returns false and
// leaves r untouched.
bool PawnKeepRect(int X, int Y, KeepRect& r) {
  if (X < 3) r = {0, 2, 6, 10};
  else if (X > 13) r = {14, 16, 6, 10};
  else if (Y < 3) r = {6, 10, 0, 2};
  else if (Y > 13) r = {6, 10, 14, 16};
  else return false;
  return true;
}

// The returned reference points into the dungeon itself; copy the prisoner before removing
// anything from it.
Prisoner& HeldPrisoner(int holder, int index) {
  DungeonRecord& d = Dungeons(holder);
  if (index < 1 || index > d.Count) Raise(ErrSubscript);
  return d.Pieces(index);
}

// False means only that no keep was found. A keep with nothing to offer, or a failed look at the
// owner or dungeon, still returns true with the lines gathered so far.
bool ListPawnOptions(std::vector<PawnOptionLine>& lines) {
  ErrorHandler h("frmPawnOptions", "ListOptions");
  lines.clear();
  KeepRect r;
  if (!PawnKeepRect(MoveToX, MoveToY, r)) return false;
  int pawnTeam = 0;
  h.Step([&] { pawnTeam = Target().Team; });

  for (int X = r.FirstX; X <= r.LastX; ++X) {
    for (int Y = r.FirstY; Y <= r.LastY; ++Y) {
      bool offered = h.Test([&] {
        const BoardSquare& s = Board(X, Y);
        // The rectangle only bounds the search; the region test decides whether a square counts as
        // keep.
        return s.Region == RegionKeep && s.Piece >= PieceBishop && s.Piece <= PieceQueen &&
               IsEnemyTeam(pawnTeam, s.Team);
      });
      if (offered) AddToBoardOptions(lines, X, Y);
    }
  }

  // An ownerless keep (its kingdom lost or frozen on this very move) has no dungeon.
  int owner = 0;
  if (!h.Step([&] { owner = Target().Owner; })) return true;
  if (owner == TeamNone) return true;
  int count = 0;
  if (!h.Step([&] { count = Dungeons(owner).Count; })) return true;
  if (count < 1) return true;
  for (int i = 1; i <= count; ++i) {
    bool listed = h.Test([&] {
      const Prisoner& p = HeldPrisoner(owner, i);
      return p.Team == pawnTeam && p.Piece != PieceKing;
    });
    // The option keeps the dungeon position, not its place among the options: if only prisoners 2
    // and 5 qualify, their numbers stay 2 and 5, as ApplyFreeOption expects.
    if (listed) AddToDungeonOptions(lines, owner, i);
  }
  return true;
}

bool PawnOnKeep() { return Target().Piece == PiecePawn && Target().Region == RegionKeep; }

// Under GameType 3 an ownerless keep counts as an enemy's too, and ListPawnOptions then offers
// captures only.
bool CastlePawnOnEnemyKeep() {
  const BoardSquare& t = Target();
  return t.Piece == PieceCastlePawn && t.Region == RegionKeep && IsEnemyTeam(t.Team, t.Owner);
}

void ApplyCaptureOption(ErrorHandler& h, int X, int Y) {
  // Must come before the squares are cleared, because it reads the pawn's team and the captured
  // piece from them.
  h.Step([&] { AddPieceToDungeon(Target().Team, Board(X, Y).Team, Board(X, Y).Piece); });
  h.Step([&] { Board(X, Y).Team = 0; });
  h.Step([&] { Board(X, Y).Piece = 0; });
  h.Step([] { Target().Team = 0; });
  h.Step([] { Target().Piece = 0; });
}

void ApplyFreeOption(ErrorHandler& h, int holder, int index) {
  h.Step([&] { Target().Team = HeldPrisoner(holder, index).Team; });
  h.Step([&] { Target().Piece = HeldPrisoner(holder, index).Piece; });
  h.Step([&] {
    // Removal goes by team and piece, so they are copied out first; the square was filled before
    // this because the index may not fit the dungeon afterwards.
    Prisoner p = HeldPrisoner(holder, index);
    RemovePieceFromDungeon(holder, p.Team, p.Piece);
  });
}
