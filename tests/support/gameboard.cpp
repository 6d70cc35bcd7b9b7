/*
 * Puts the rules' global board and move lists into a known condition for tests and benchmarks,
 * either square by square or from a packed starting position.
 */
#include "tests/support/gameboard.h"

#include <cstdlib>
#include <memory>

#include "platform/archive.h"
#include "rules/board.h"
#include "rules/moves.h"

namespace ovtest {

void LayOutRegions(BoardGrid& grid) {
  grid.Fill(BoardSquare{});
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      // Distance from the centre (8, 8) decides: (4, 3) gives 4 + 5 = 9 and stays blank.
      if (std::abs(x - 8) + std::abs(y - 8) > 8) continue;
      BoardSquare& s = grid(x, y);
      // The arms cannot overlap: at y = 13 the diamond leaves only x = 5 to 11.
      if (x >= 4 && x <= 12 && y >= 4 && y <= 12) s.Region = RegionBattlefield;
      else if (y >= 13) s.Owner = TeamWhite, s.Region = y == 13 ? RegionMoat : RegionKeep;
      else if (x <= 3) s.Owner = TeamBlue, s.Region = x == 3 ? RegionMoat : RegionKeep;
      else if (y <= 3) s.Owner = TeamBlack, s.Region = y == 3 ? RegionMoat : RegionKeep;
      else s.Owner = TeamRed, s.Region = x == 13 ? RegionMoat : RegionKeep;
    }
}

void Put(BoardGrid& grid, int x, int y, int team, int piece) {
  grid(x, y).Team = team;
  grid(x, y).Piece = piece;
}

void LoadStartPosition(const std::string& packPath, const std::string& workFolder) {
  DataArchive = std::make_unique<CDataArchive>();
  ArchiveHandle = DataArchive->OpenArchive(packPath, workFolder, ArchiveTag, PackerTag);
  LoadNewGameData();
  DataArchive->CloseArchive(ArchiveHandle);
  DataArchive.reset();
}

int ListAllMoves(int team) {
  MoveList.Reset();
  MoveCount = 0;
  MoveablePieces.Reset();
  MoveablePieceCount = 0;
  // Fills the 1-based MoveablePieces that the loop below reads, so it has to come first.
  const int pieces = FindMoveablePieces(team, false, true);
  for (int i = 1; i <= MoveablePieceCount; ++i) FindMoves(MoveablePieces(i).X, MoveablePieces(i).Y, false, true);
  return pieces;
}

}  // namespace ovtest
