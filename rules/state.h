#pragma once
// Program-wide game state: the board, the lists the move generator fills, dungeons, history,
// game settings and seats. Every array goes through checked access.
#include <cstdint>
#include <string>

#include "platform/checked.h"

// Team codes.
enum : int { TeamNone = 0, TeamWhite = 1, TeamBlue = 2, TeamBlack = 3, TeamRed = 4 };
// Piece codes; a negative code is a frozen piece of that kind.
enum : int { PieceNone = 0, PiecePawn = 1, PieceCastlePawn = 2, PieceBishop = 3, PieceRook = 4,
             PieceKnight = 5, PieceQueen = 6, PieceKing = 7 };
// Region codes.
enum : int { RegionOff = 0, RegionBattlefield = 1, RegionMoat = 2, RegionKeep = 3 };
// Mark codes.
enum : int { MarkNone = 0, MarkMoveable = 1, MarkTarget = 2 };
// Seat kinds.
enum : int { PlayerHuman = 0, PlayerAggressive = 1, PlayerBalanced = 2, PlayerDefensive = 3 };

// 16-bit Booleans of the game: True is all bits set.
using VBool = std::int16_t;
constexpr VBool VTrue = -1;
constexpr VBool VFalse = 0;
inline VBool ToVBool(bool b) { return b ? VTrue : VFalse; }

struct BoardSquare {
  std::int32_t Team = 0, Piece = 0, Mark = 0, Region = 0, Owner = 0;
  bool operator==(const BoardSquare&) const = default;
};

struct SquareRef {
  std::int32_t X = 0, Y = 0;
  bool operator==(const SquareRef&) const = default;
};

struct MoveRecord {
  std::int32_t FromX = 0, FromY = 0, ToX = 0, ToY = 0;
  std::int32_t CaptureScore = 0, ThreatScore = 0, WeakThreatScore = 0, DangerScore = 0;
  std::int32_t Extra = 0;  // the record's last 32-bit field
  bool operator==(const MoveRecord&) const = default;
};

struct HistoricMove {
  std::int32_t FromX = 0, FromY = 0, ToX = 0, ToY = 0, Team = 0;
  VBool Captured = VFalse;
  bool operator==(const HistoricMove&) const = default;
};

struct Prisoner {
  std::int32_t Team = 0, Piece = 0;
  bool operator==(const Prisoner&) const = default;
};

struct DungeonRecord {
  std::int32_t Count = 0;
  GrowList<Prisoner> Pieces;  // 1-based, element 0 stays empty
  bool operator==(const DungeonRecord&) const = default;
};

using BoardGrid = CheckedGrid<BoardSquare, 17, 17>;

extern BoardGrid Board;  // Board(X, Y), X column, Y row from the top

extern GrowList<SquareRef> IndicatorSquares;
extern std::int32_t IndicatorSquareCount;
extern GrowList<SquareRef> MoveablePieces;
extern std::int32_t MoveablePieceCount;
extern GrowList<MoveRecord> MoveList;
extern std::int32_t MoveCount;

extern CheckedArray<HistoricMove, 0, 2> MoveHistory;  // 0 the most recent
extern CheckedArray<DungeonRecord, 1, 4> Dungeons;    // indexed by the captor

extern std::string GameName;
extern std::int32_t GameType;         // 1 Allied Neighbors, 2 Crossroad Allies, 3 Anarchy
extern std::int32_t KingCaptureRule;  // 1 Kingdom Gained, 2 Kingdom Lost, 3 Kingdom Frozen

extern CheckedArray<std::int32_t, 0, 3> PlayerType;  // by team - 1
extern CheckedArray<VBool, 1, 4> CastleRight;         // by team
extern CheckedArray<VBool, 1, 4> TeamOut;             // by team
extern std::int32_t CurrentTeam;
extern std::int32_t RoundNumber;
// The last round counted: far beyond any real game, so the count stops there instead of
// overflowing, and a saved game may name any round up to it.
constexpr std::int32_t MaxRoundNumber = 1000000;

// Resets every item above to its initial value (tests and a fresh start).
void ResetGameState();
