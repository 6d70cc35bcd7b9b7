#pragma once
// Sizes and cell layouts of the pictures, as the board view draws them.
namespace packgen {

constexpr int kBoardSize = 600;      // back buffer and board picture
constexpr int kSquare = 35;          // board square and overlay tile
constexpr int kBoardX0 = 3, kBoardY0 = 3;  // square (X, Y) has its corner at (X*35+3, Y*35+3)
constexpr int kPieceCell = 30;       // piece sprite; it stands 2 pixels inside its square
constexpr int kPieceKinds = 7, kPieceTeams = 4;  // columns by kind, rows by team
constexpr int kHistoryColumns = 12, kHistoryRows = 6;  // row 0 masks, rows 1..4 teams, 5 neutral
constexpr int kHint = 144;

constexpr int kFlagCellW = 150, kFlagCellH = 57, kFlagFrames = 4, kFlagRows = 5;
constexpr int kFlagClothW = 146, kFlagClothH = 48, kFlagTop = 4;
constexpr int kWordW = 270, kWordH = 95;

// Victory screen: the curtain above this row is the same on every row (the flag steps
// restore it from five rows lower); the pole stands left of the flags.
constexpr int kCurtainBottom = 182;
constexpr int kPoleX0 = 188, kPoleX1 = 195;

// Dungeons: where the prisoners of each holder are drawn (index 1..4 by holder).
constexpr int kDungeonOriginX[5] = {0, 497, 23, 73, 548};
constexpr int kDungeonOriginY[5] = {0, 548, 497, 22, 73};
constexpr int kDungeonStepX[5] = {0, -35, 35, 35, -35};
constexpr int kDungeonStepY[5] = {0, -35, -35, 35, 35};
constexpr int kDungeonSlotColumn[10] = {0, 0, 1, 2, 3, 0, 1, 2, 0, 1};
constexpr int kDungeonSlotRow[10] = {3, 0, 0, 0, 0, 1, 1, 1, 2, 2};

}  // namespace packgen
