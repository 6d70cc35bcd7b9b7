#include "rules/dungeons.h"

#include "platform/errorlog.h"

namespace {
// A holder names one of the four dungeons; anything else is a bad subscript, reported once
// before anything is touched.
bool CheckHolder(ErrorHandler& h, int Holder) {
  return h.Step([&] { (void)Dungeons(Holder); });
}
}  // namespace

void AddPieceToDungeon(int Holder, int Team, int Piece) {
  ErrorHandler h("modOSV", "AddPieceToDungeon");
  if (!CheckHolder(h, Holder)) return;
  // One step: the list grows before Count counts the new prisoner, so a failed growth
  // leaves the dungeon as it was.
  h.Step([&] {
    DungeonRecord& d = Dungeons(Holder);
    const std::int32_t count = d.Count + 1;
    d.Pieces.ReDimPreserve(count);
    d.Count = count;
    d.Pieces(count).Team = Team;
    d.Pieces(count).Piece = Piece;
  });
}

void RemovePieceFromDungeon(int Holder, int Team, int Piece) {
  ErrorHandler h("modOSV", "RemovePieceFromDungeon");
  if (!CheckHolder(h, Holder)) return;
  h.Step([&] {
    DungeonRecord& d = Dungeons(Holder);
    const std::int32_t count = d.Count;
    if (count == 0) return;
    for (std::int32_t i = 1; i <= count; ++i) {
      if (d.Pieces(i).Team != Team || d.Pieces(i).Piece != Piece) continue;
      // The earliest such prisoner goes; the later ones move up and keep their order.
      for (std::int32_t j = i; j < count; ++j) d.Pieces(j) = d.Pieces(j + 1);
      d.Count = count - 1;
      return;
    }
  });
}

void AddHistoricMove(int FromX, int FromY, int ToX, int ToY, int Team, bool Captured) {
  for (int i = 2; i >= 1; --i) MoveHistory(i) = MoveHistory(i - 1);
  MoveHistory(0) = HistoricMove{FromX, FromY, ToX, ToY, Team, ToVBool(Captured)};
}
