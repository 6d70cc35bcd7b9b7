#pragma once
// What a pawn that has reached a keep may do: capture a piece standing in the keep, or free a
// prisoner of its team from the keep owner's dungeon. Shared by the pawn-options dialog, the
// receiver of a move and the computer's pawn option.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errorlog.h"
#include "rules/state.h"

struct PawnOptionRec {
  VBool IsCapture = VFalse;
  std::int32_t Arg1 = 0;  // capture: column; prisoner: its place in the keep owner's dungeon
  std::int32_t Arg2 = 0;  // capture: row
  bool operator==(const PawnOptionRec&) const = default;
};

struct PawnOptionLine {
  PawnOptionRec option;
  std::string text;
};

// First and last column and row of the keep that holds (X, Y); false when none does.
struct KeepRect {
  int FirstX = 0, LastX = 0, FirstY = 0, LastY = 0;
};
bool PawnKeepRect(int X, int Y, KeepRect& rect);

// The options of the pawn on (MoveToX, MoveToY): captures column by column, then prisoners
// in dungeon order. False when that square lies in no keep (nothing is listed then).
bool ListPawnOptions(std::vector<PawnOptionLine>& lines);

// Whether the piece now on the target square gets the person's pawn options: a Pawn on any
// keep square, or else a Castle Pawn on the keep of an enemy of its team.
bool PawnOnKeep();
bool CastlePawnOnEnemyKeep();

// Carry out an option for the pawn on the target square; each statement goes through `h`.
// Capture: the piece on (X, Y) joins the pawn team's dungeon, both squares empty.
void ApplyCaptureOption(ErrorHandler& h, int X, int Y);
// Free: prisoner `index` (1..Count) of dungeon `holder` takes the pawn's place.
void ApplyFreeOption(ErrorHandler& h, int holder, int index);

// Prisoner `index` of `holder`'s dungeon; a holder outside 1..4 or an index outside
// 1..Count raises error 9.
Prisoner& HeldPrisoner(int holder, int index);
