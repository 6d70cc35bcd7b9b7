/*
 * Sets up the shared Board and move lists for a test, and edits saved games as plain lines of
 * text. Regions go down before pieces, because laying them out empties every square, while Put
 * leaves Region and Owner alone.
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
      // Keeps (4, 4), at distance 8, and skips (4, 3), at distance 9. With the corners gone, y =
      // 13 only spans x from 5 to 11, so the four arms tested below never overlap.
      if (std::abs(x - 8) + std::abs(y - 8) > 8) continue;
      BoardSquare& s = grid(x, y);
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
  // Takes no arguments, so the global archive and handle are set beforehand.
  LoadNewGameData();
  DataArchive->CloseArchive(ArchiveHandle);
  DataArchive.reset();
}

int ListAllMoves(int team) {
  MoveList.Reset();
  MoveCount = 0;
  MoveablePieces.Reset();
  MoveablePieceCount = 0;
  const int pieces = FindMoveablePieces(team, false, true);
  // The list counts from 1.
  for (int i = 1; i <= MoveablePieceCount; ++i) FindMoves(MoveablePieces(i).X, MoveablePieces(i).Y, false, true);
  return pieces;
}

std::vector<std::string> GameLines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    // A final CR LF adds no empty line: "a\r\n" gives just "a".
    at = end + 2;
  }
  return out;
}

std::string JoinGameLines(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

void FullWhiteDungeonOf(std::vector<std::string>& lines, const std::string& prisoner) {
  // Drops everything from the first dungeon's count on; the result has 299 + 1 + 289 + 3 = 592
  // lines.
  lines.resize(kFirstDungeonLine);
  lines.push_back("289");
  lines.insert(lines.end(), 289, prisoner);
  lines.insert(lines.end(), {"0", "0", "0"});
}

}  // namespace ovtest
