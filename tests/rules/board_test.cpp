/*
 * Tests how the global Board is filled from the "newgamedata" entry of a pack, and the helpers
 * that clear marks and name teams and pieces. Most tests write records into a small pack, load it,
 * and compare all occupied squares with an expected list. Loading reaches the pack through
 * DataArchive and ArchiveHandle, so both must be set first; the fixture resets the game state
 * before each test and drops the archive afterwards. Bad data does not throw out of the loader, so
 * those tests read the error log instead.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/state.h"
#include "tests/support/testenv.h"

namespace {

// One occupied square. The default comparison lets whole lists be checked at once.
struct Placed {
  int team, piece, x, y;
  bool operator==(const Placed&) const = default;
};

// Lists squares row by row from y = 0, so expected lists must follow that order and not the order
// of the records. A square counts when either its team or its piece is set, which brings
// half-understood codes to light.
std::vector<Placed> PiecesOnBoard() {
  std::vector<Placed> out;
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Team != 0 || Board(x, y).Piece != 0) out.push_back({Board(x, y).Team, Board(x, y).Piece, x, y});
  return out;
}

int CountOccurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // The search moves on by one character, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

std::string ErrorLog() { return ovtest::ReadFile(AppPath + "error_main.log"); }

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameState(); }
  void TearDown() override {
    DataArchive.reset();
    ArchiveHandle = 0;
  }

  // Opens a pack whose only members are the ones given.
  void OpenPack(const std::map<std::string, std::string>& members) {
    // Lets go of the previous archive before the same file is truncated and written anew.
    DataArchive.reset();
    std::string path = AppPath + "test.cpd";
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (auto& [name, bytes] : members) {
      // The bytes are not copied, so the map must outlive zip_close below.
      zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
      zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    // libzip writes the file only on closing, so this is where a failed write shows.
    ASSERT_EQ(zip_close(z), 0);
    DataArchive = std::make_unique<CDataArchive>();
    ArchiveHandle = DataArchive->OpenArchive(path, AppPath + "temp", ArchiveTag, PackerTag);
  }
  void LoadFrom(const std::string& newGameData) {
    OpenPack({{"newgamedata.txt", newGameData}});
    LoadNewGameData();
  }
};

// The regions and owners of the board, written out from the geometry table rather than
// derived the way the loader does it.
struct Zone {
  // An owner of 0 means that the squares belong to no team.
  int region, owner;
  std::vector<std::pair<int, int>> squares;
};
// The battlefield has 9 x 9 = 81 squares. Each team has a moat of 7 and a keep of 5 + 3 + 1 = 9,
// which makes 28 and 36 for the four.
std::vector<Zone> GeometryTable() {
  std::vector<Zone> zones;
  Zone field{RegionBattlefield, 0, {}};
  for (int y = 4; y <= 12; ++y)
    for (int x = 4; x <= 12; ++x) field.squares.push_back({x, y});
  zones.push_back(field);
  // White's moat and keep; the other three are the same squares turned by (x, y) -> (16 - y, x).
  std::vector<std::pair<int, int>> moat, keep;
  for (int x = 5; x <= 11; ++x) moat.push_back({x, 13});
  for (int x = 6; x <= 10; ++x) keep.push_back({x, 14});
  for (int x = 7; x <= 9; ++x) keep.push_back({x, 15});
  keep.push_back({8, 16});
  // The lists are stored first and turned afterwards, so team 1 gets the squares as written. The
  // moat corner (5, 13) moves to (3, 5) for team 2, (11, 3) for team 3 and (13, 11) for team 4.
  // Stored zones hold copies, so turning the lists leaves them as they are.
  for (int team = 1; team <= 4; ++team) {
    zones.push_back({RegionMoat, team, moat});
    zones.push_back({RegionKeep, team, keep});
    // The pair is complete before it is assigned; setting x first and then reading it for y would
    // spoil the turn.
    for (auto* list : {&moat, &keep})
      for (auto& [x, y] : *list) std::tie(x, y) = std::pair{16 - y, x};
  }
  return zones;
}

// The starting position: White's pieces, turned for the other three teams.
std::vector<Placed> StartingPosition() {
  std::vector<Placed> white;
  for (int x = 5; x <= 11; ++x) white.push_back({1, PiecePawn, x, 13});
  white.push_back({1, PieceCastlePawn, 8, 16});
  white.push_back({1, PieceKnight, 7, 14});
  white.push_back({1, PieceKnight, 9, 15});
  white.push_back({1, PieceRook, 6, 14});
  white.push_back({1, PieceRook, 10, 14});
  white.push_back({1, PieceBishop, 8, 14});
  white.push_back({1, PieceBishop, 9, 14});
  white.push_back({1, PieceQueen, 7, 15});
  white.push_back({1, PieceKing, 8, 15});
  std::vector<Placed> all;
  std::vector<Placed> cur = white;
  // The team number comes from the loop, since the entries in cur keep team 1 while their squares
  // turn. The king at (8, 15) becomes (1, 8), (8, 1) and (15, 8).
  for (int team = 1; team <= 4; ++team) {
    for (auto& p : cur) all.push_back({team, p.piece, p.x, p.y});
    for (auto& p : cur) p = {p.team, p.piece, 16 - p.y, p.x};
  }
  // The same order in which PiecesOnBoard walks the squares.
  std::sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return all;
}

TEST_F(BoardTest, RealPackGivesTheGeometryAndTheStartingPosition) {
  DataArchive = std::make_unique<CDataArchive>();
  ArchiveHandle = DataArchive->OpenArchive(ovtest::BuiltProgramFolder() + "r.cpd", AppPath + "temp", ArchiveTag, PackerTag);
  Board(0, 0).Piece = 3;  // leftovers of an earlier game are erased
  Board(8, 8).Mark = 2;
  // Only the board is set up here; the caller starting the game sets up the rest.
  MoveCount = 3;
  CastleRight(2) = VFalse;
  CurrentTeam = 3;
  Dungeons(4).Count = 1;
  LoadNewGameData();
  EXPECT_EQ(MoveCount, 3);
  EXPECT_EQ(CastleRight(2), VFalse);
  EXPECT_EQ(CurrentTeam, 3);
  EXPECT_EQ(Dungeons(4).Count, 1);

  BoardGrid expected;
  for (const Zone& z : GeometryTable())
    for (auto [x, y] : z.squares) {
      // Checks the table itself: a square that already has a region would be claimed by two zones.
      EXPECT_EQ(expected(x, y).Region, 0) << "zones overlap at " << x << "," << y;
      expected(x, y).Region = z.region;
      expected(x, y).Owner = z.owner;
    }
  for (const Placed& p : StartingPosition()) {
    expected(p.x, p.y).Team = p.team;
    expected(p.x, p.y).Piece = p.piece;
  }
  std::map<int, int> perRegion;
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      EXPECT_EQ(Board(x, y), expected(x, y)) << "square " << x << "," << y;
      ++perRegion[Board(x, y).Region];
    }
  // 17 x 17 = 289 squares, less 81 + 28 + 36 = 145 in a region, leaves 144 outside the play area.
  EXPECT_EQ(perRegion, (std::map<int, int>{{0, 144}, {1, 81}, {2, 28}, {3, 36}}));
  EXPECT_EQ(PiecesOnBoard(), StartingPosition());
  EXPECT_EQ(PiecesOnBoard().size(), 64u);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(BoardTest, SquaresAtTheEdgeOfThePlayArea) {
  LoadFrom("");
  struct Case { int x, y, region, owner; };
  // Squares on either side of the borders. (4, 3) has no region because that moat starts at x = 5,
  // so (5, 3) belongs to team 3. (8, 16), (0, 8), (8, 0) and (16, 8) are the single outermost
  // squares of the four keeps.
  for (const Case& c : std::vector<Case>{{4, 3, 0, 0}, {3, 4, 0, 0}, {12, 3, 0, 0}, {13, 12, 0, 0}, {5, 3, 2, 3},
                                          {3, 5, 2, 2}, {11, 13, 2, 1}, {13, 11, 2, 4}, {4, 4, 1, 0}, {12, 12, 1, 0},
                                          {8, 16, 3, 1}, {0, 8, 3, 2}, {8, 0, 3, 3}, {16, 8, 3, 4}, {0, 0, 0, 0}}) {
    EXPECT_EQ(Board(c.x, c.y).Region, c.region) << c.x << "," << c.y;
    EXPECT_EQ(Board(c.x, c.y).Owner, c.owner) << c.x << "," << c.y;
  }
  EXPECT_EQ(PiecesOnBoard(), std::vector<Placed>{});  // an empty entry gives an empty board
}

TEST_F(BoardTest, RecordCodesAndTheirPlacement) {
  struct Case { std::string name, data; std::vector<Placed> pieces; };
  // The first character of a code picks the team and the last one the piece, so "K" alone is
  // Black's king and "B" alone Blue's bishop. "W" alone has a team but no piece letter, which
  // gives piece 0. Where neither letter is known, as in "wp", the square stays empty and is
  // missing from the list.
  std::vector<Case> cases = {
      {"one character is both letters", "\"K\",8,8\r\n\"R\",9,8\r\n\"B\",10,8\r\n\"W\",11,8\r\n",
       {{3, PieceKing, 8, 8}, {4, PieceRook, 9, 8}, {2, PieceBishop, 10, 8}, {1, 0, 11, 8}}},
      {"lower case matches nothing", "\"wp\",8,8\r\n\"Kq\",9,8\r\n", {{3, 0, 9, 8}}},
      {"unknown team letter keeps the piece", "\"XQ\",8,8\r\n\"WZ\",9,8\r\n", {{0, PieceQueen, 8, 8}, {1, 0, 9, 8}}},
      {"middle characters are ignored", "\"W-any-N\",8,8\r\n", {{1, PieceKnight, 8, 8}}},
      {"a later record overwrites", "\"WP\",8,8\r\n\"KQ\",8,8\r\n", {{3, PieceQueen, 8, 8}}},
      {"outside the play area still placed", "\"RK\",0,0\r\n", {{4, PieceKing, 0, 0}}},
      {"unquoted, blanks, LF and CR line ends, blank lines",
       " WP , 5 ,13\n\n\"KC\",8,0\r\"BN\" , 2, 7\r\n\r\n  \r\n", {{3, PieceCastlePawn, 8, 0}, {2, PieceKnight, 2, 7}, {1, PiecePawn, 5, 13}}},
      {"a quoted comma is part of the code", "\"W,K\",8,15", {{1, PieceKing, 8, 15}}},
      {"line ends separate fields too", "\"WP\"\r\n5\r\n13\r\n\"KQ\"\r\n8,1\r\n\"RN\",14\r\n9\r\n",
       {{3, PieceQueen, 8, 1}, {4, PieceKnight, 14, 9}, {1, PiecePawn, 5, 13}}},
      {"two records on one line", "\"WP\",5,13,\"KQ\",8,1\r\n", {{3, PieceQueen, 8, 1}, {1, PiecePawn, 5, 13}}},
  };
  for (const Case& c : cases) {
    // The fixture resets the state once per test, so each case in the loop needs its own reset.
    ResetGameState();
    LoadFrom(c.data);
    EXPECT_EQ(PiecesOnBoard(), c.pieces) << c.name;
    // Placing a piece does not alter the geometry: in one case a king stands on (0, 0), and that
    // square still has no region.
    EXPECT_EQ(Board(0, 0).Region, 0) << c.name;
    EXPECT_EQ(Board(8, 8).Region, 1) << c.name;
  }
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(BoardTest, BadRecordsAreReportedAndReadingGoesOn) {
  // errNum is the number expected in the log, and blocks is how many log entries the one bad
  // record causes.
  struct Case { std::string name, record; int errNum, blocks; };
  // A coordinate off the board is logged twice with 9, and text that does not fit the record form
  // gives 13. 99999999999 is a proper number but exceeds a 32-bit integer, so it gives 6.
  std::vector<Case> cases = {
      {"X above 16", "\"WQ\",17,5", 9, 2},
      {"Y below 0", "\"WQ\",5,-1", 9, 2},
      {"missing field", "\"WQ\",5", 13, 1},
      {"extra field", "\"WQ\",5,6,7", 13, 1},
      {"not a number", "\"WQ\",five,6", 13, 1},
      {"empty number", "\"WQ\",,6", 13, 1},
      {"number too large", "\"WQ\",99999999999,6", 6, 1},
      {"unterminated quote", "\"WQ,5,6", 13, 1},
      {"two short lines that make no record", "\"WQ\",5\r\n6,7", 13, 2},
  };
  for (const Case& c : cases) {
    ResetGameState();
    // Emptied for each case, so that the counts below cover this case alone.
    ovtest::WriteFile(AppPath + "error_main.log", "");
    // Cleared so that each case can show a box again; the count of boxes after the loop depends on
    // it.
    ErrorShown = false;
    ovtest::Boxes::Answer(vbOK);
    // The bad record stands between two good ones. Both must be placed, which shows that reading
    // finds the start of the next record.
    LoadFrom("\"WP\",5,13\r\n" + c.record + "\r\n\"KK\",8,1\r\n");
    EXPECT_EQ(PiecesOnBoard(), (std::vector<Placed>{{3, PieceKing, 8, 1}, {1, PiecePawn, 5, 13}})) << c.name;
    std::string log = ErrorLog();
    EXPECT_EQ(CountOccurrences(log, "Module = modOSV\r\nSub = LoadNewGameData\r\nErrNum = " + std::to_string(c.errNum) + "\r\n"),
              c.blocks)
        << c.name << "\n" << log;
    // Counts the closing rule of every block, whatever its number, so an additional error of
    // another kind would show here.
    EXPECT_EQ(CountOccurrences(log, "===================="), c.blocks) << c.name;
  }
  // One box per case, even for those that log two blocks.
  EXPECT_EQ(ovtest::Boxes::Calls().size(), cases.size());
  EXPECT_EQ(ovtest::Boxes::Calls().front().title, "Ostrevale Error");
}

TEST_F(BoardTest, ARecordCutShortByTheEndOfTheDataIsReported) {
  ovtest::WriteFile(AppPath + "error_main.log", "");
  // Marks the box as already shown, so no answer has to be supplied.
  ErrorShown = true;
  // The last record lacks its third field and the data ends there. That is logged as 62, not as
  // the 13 a short record gets in the middle of the data, and the record before it stays placed.
  LoadFrom("\"WP\",5,13\r\n\"KK\",8\r\n");
  EXPECT_EQ(PiecesOnBoard(), (std::vector<Placed>{{1, PiecePawn, 5, 13}}));
  std::string log = ErrorLog();
  EXPECT_EQ(CountOccurrences(log, "Sub = LoadNewGameData\r\nErrNum = 62\r\n"), 1) << log;
  EXPECT_EQ(CountOccurrences(log, "ErrNum = "), 1) << log;
}

TEST_F(BoardTest, AnEntryThatCannotBeHadLeavesAnErasedBoardWithItsRegions) {
  struct Case { std::string name; bool openPack; int errNum; };
  // Without an archive object the loader logs 1002; with an open pack that lacks the entry it logs
  // 1004.
  for (const Case& c : std::vector<Case>{{"no archive object", false, 1002}, {"no such entry", true, 1004}}) {
    ResetGameState();
    DataArchive.reset();
    if (c.openPack) OpenPack({{"gameboard.png", "x"}});
    ovtest::WriteFile(AppPath + "error_main.log", "");
    ErrorShown = false;
    ovtest::Boxes::Answer(vbOK);
    // Each of the five values differs from what the centre square should hold, so a field the
    // loader failed to rewrite would show up in the comparison below.
    Board(8, 8) = BoardSquare{1, 7, 2, 0, 4};
    LoadNewGameData();
    EXPECT_EQ(PiecesOnBoard(), std::vector<Placed>{}) << c.name;
    EXPECT_EQ(Board(8, 8), (BoardSquare{0, 0, 0, RegionBattlefield, 0})) << c.name;
    EXPECT_EQ(Board(8, 0), (BoardSquare{0, 0, 0, RegionKeep, TeamBlack})) << c.name;
    std::string log = ErrorLog();
    EXPECT_EQ(CountOccurrences(log, "Sub = LoadNewGameData\r\nErrNum = " + std::to_string(c.errNum) + "\r\n"), 1)
        << c.name << "\n" << log;
    // A failed fetch is the only error: no further complaints about missing records may follow it.
    EXPECT_EQ(CountOccurrences(log, "ErrNum = "), 1) << c.name;
  }
}

TEST_F(BoardTest, ClearSquareMarksTouchesOnlyMarks) {
  LoadFrom("\"WK\",8,15\r\n");
  // A full copy taken while the marks are still 0, so the final comparison covers pieces, regions
  // and owners as well as the marks.
  BoardGrid before = Board;
  // Spreads the values 0, 1 and 2 over the board; (8, 8) gets 16 % 3 = 1.
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) Board(x, y).Mark = (x + y) % 3;
  ClearSquareMarks();
  EXPECT_EQ(Board, before);
}

TEST(BoardNames, TeamAndPieceNames) {
  // Codes just outside 1 to 4 must give the error text and not read past the names.
  std::map<int, std::string> teams = {{1, "White"}, {2, "Blue"}, {3, "Black"}, {4, "Red"}, {0, "~~error~~"},
                                      {5, "~~error~~"}, {-1, "~~error~~"}};
  for (auto& [code, name] : teams) EXPECT_EQ(GetTeamName(code), name) << code;
  // The same check for codes 1 to 7. Negative codes are not taken as their positive counterparts:
  // -7 is no king.
  std::map<int, std::string> pieces = {{1, "Pawn"}, {2, "Castle Pawn"}, {3, "Bishop"}, {4, "Rook"}, {5, "Knight"},
                                       {6, "Queen"}, {7, "King"}, {0, "~~error~~"}, {8, "~~error~~"},
                                       {-7, "~~error~~"}, {-1, "~~error~~"}};
  for (auto& [code, name] : pieces) EXPECT_EQ(GetPieceName(code), name) << code;
}

}  // namespace
