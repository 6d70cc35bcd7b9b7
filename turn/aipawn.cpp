// The computer's pawn option: a capture in the keep by fixed priorities, else a prisoner of
// its team freed from the keep owner's dungeon, else nothing. Nothing random, so every
// machine of a NetPlay game reaches the same board.
#include "platform/errorlog.h"
#include "rules/shared.h"
#include "turn/pawnoptions.h"
#include "turn/sound.h"
#include "turn/turn.h"

namespace {
constexpr int kPriority[5] = {PieceQueen, PieceBishop, PieceRook, PieceKnight, PieceCastlePawn};

void ComputerKeep(int toX, int toY, KeepRect& r) {
  if (toX < 3) r = {0, 2, 6, 10};
  else if (toX > 13) r = {14, 16, 6, 10};
  else if (toY < 3) r = {6, 10, 0, 2};
  else r = {6, 10, 14, 16};
}
}  // namespace

void AIpawnOptions() {
  ErrorHandler h("modOSV", "AIpawnOptions");
  KeepRect r;
  ComputerKeep(MoveToX, MoveToY, r);
  int mover = 0;
  h.Step([&] { mover = Board(MoveToX, MoveToY).Team; });

  // Capture step: the keep owner's own pieces standing in its keep, never the mover's own
  // (under Kingdom Gained this very move may have made the keep and its pieces the mover's).
  for (int code : kPriority) {
    for (int Y = r.FirstY; Y <= r.LastY; ++Y) {
      for (int X = r.FirstX; X <= r.LastX; ++X) {
        bool match = h.Test([&] {
          const BoardSquare& s = Board(X, Y);
          return s.Piece == code && s.Team == s.Owner && s.Team != mover;
        });
        if (match) {
          ApplyCaptureOption(h, X, Y);
          h.Step([] { PlaySound("sfx_capturequeen"); });
          return;
        }
      }
    }
  }

  // Freeing step. An ownerless keep (its kingdom lost or frozen on this move) has no dungeon.
  int owner = 0;
  if (!h.Step([&] { owner = Board(MoveToX, MoveToY).Owner; })) return;
  if (owner == TeamNone) return;
  int count = 0;
  if (!h.Step([&] { count = Dungeons(owner).Count; })) return;
  if (count < 1) return;
  int mine = 0;
  for (int i = 1; i <= count; ++i) {
    if (h.Test([&] {
          const Prisoner& p = HeldPrisoner(owner, i);
          return p.Team == CurrentTeam && p.Piece != PieceKing;
        }))
      ++mine;
  }
  if (mine == 0) return;
  for (int code : kPriority) {
    for (int i = 1; i <= count; ++i) {
      bool match = h.Test([&] {
        const Prisoner& p = HeldPrisoner(owner, i);
        return p.Piece == code && p.Team == CurrentTeam;
      });
      if (match) {
        ApplyFreeOption(h, owner, i);
        h.Step([] { PlaySound("sfx_newgame"); });
        return;
      }
    }
  }
}
