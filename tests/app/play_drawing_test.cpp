// Board, dungeon and overlay drawing, checked on the pixels of the back buffer with flat
// colour sheets.
#include <gtest/gtest.h>

#include <vector>

#include "app/appstate.h"
#include "app/drawing.h"
#include "app/frmmain.h"
#include "engine/games/games.h"
#include "platform/msgbox.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "tests/app/play_support.h"
#include "tests/support/testenv.h"

namespace {
using playtest::BoardPictures;
using playtest::SpriteColour;
using playtest::TileColour;

// An arrow tile sits 17 pixels back from the corner of the square it enters. A step up into (8,
// 13) therefore starts at x = 8 * 35 + 3 = 283 and y = 13 * 35 + 3 + 17 = 475.
struct Tile {
  int column, x, y;  // tile column offset and its top-left corner in the back buffer
};

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    // DrawSquares measures its repaint interval from LastDraw, so a value left by an earlier test
    // could hold back the first paint on the restarted clock.
    LastDraw = 0;
    DestroyMainForm();
    StartGamesEngine(0);  // the engine clock starts now, and a second passes
    ovtest::Clock::Advance(1.0);
    // Built after the clock has moved, so the strobe set up in its constructor is still at its
    // starting colour when a test draws at once.
    pics = std::make_unique<BoardPictures>();
    BoardPictures::ClearBack();
  }
  void TearDown() override {
    // The pictures go first: their destructor stops the GDI engine while the picture box behind
    // the viewport still exists. Left to the fixture's own destructor, that would happen only
    // after the games engine had stopped.
    pics.reset();
    StopGamesEngine();
    DestroyMainForm();
  }
  // Samples the centre of a 35-pixel tile. Column 210 in row 5, for example, must read as red 10 +
  // 6 * 20 = 130, green 200, blue 200.
  static void ExpectTile(const Tile& t, int row, const std::string& what) {
    EXPECT_EQ(BoardPictures::Back(t.x + 17, t.y + 17), TileColour(t.column, row) | 0xFF000000u)
        << what << " tile " << t.column << " at (" << t.x << ", " << t.y << ")";
  }
  std::unique_ptr<BoardPictures> pics;
};

// The path first takes straight steps along the longer axis, as many as the two distances differ
// by, then diagonals for the rest. From (8, 14) to (9, 12) that is one step up (column 210) and
// one up-right (column 280).
TEST_F(Drawing, MovePathTakesStraightStepsThenDiagonalsHalfASquareBack) {
  struct Case {
    int fx, fy, tx, ty;
    std::vector<Tile> arrows;
  };
  const Case cases[] = {
      {8, 14, 9, 12, {{210, 283, 475}, {280, 301, 440}}},                 // knight
      {8, 14, 8, 11, {{210, 283, 475}, {210, 283, 440}, {210, 283, 405}}},  // three up
      {5, 5, 8, 8, {{385, 196, 196}, {385, 231, 231}, {385, 266, 266}}},    // three down-right
      {5, 5, 7, 6, {{175, 196, 178}, {385, 231, 196}}},                     // two across, one down
      {5, 5, 6, 7, {{245, 178, 196}, {385, 196, 231}}},                     // one across, two down
      {10, 10, 8, 8, {{350, 335, 335}, {350, 300, 300}}},                   // two up-left
      {10, 8, 8, 8, {{140, 335, 283}, {140, 300, 283}}},                    // two left
      {8, 8, 10, 6, {{280, 301, 265}, {280, 336, 230}}},                    // two up-right
      {8, 8, 6, 10, {{315, 265, 301}, {315, 230, 336}}},                    // two down-left
  };
  const int back = ViewportPic(MainViewport);
  for (const Case& c : cases) {
    BoardPictures::ClearBack();
    // Cleared so that the check after the call shows DrawMove setting the flag.
    ViewportChanged = false;
    DrawMove(c.fx, c.fy, c.tx, c.ty, back);
    EXPECT_TRUE(ViewportChanged);
    for (const Tile& t : c.arrows) ExpectTile(t, 5, "move");
    // The from-marker's corner away from the path shows.
    EXPECT_EQ(BoardPictures::Back(c.fx * 35 + 3 + (c.tx > c.fx ? 1 : 33), c.fy * 35 + 3 + (c.ty > c.fy ? 1 : 33)),
              TileColour(0, 5) | 0xFF000000u);
  }
}

// The plain end marker is column 35 and the capture marker column 70. An empty target or one of
// White's own pieces gets the plain marker; a negative piece value of another team still counts as
// a capture.
TEST_F(Drawing, MoveEndsInTheCaptureMarkerOnlyOnAnotherTeamsPiece) {
  struct Case {
    int team, piece, column;
  };
  const Case cases[] = {{0, 0, 35}, {TeamWhite, PieceCastlePawn, 35}, {TeamRed, PieceBishop, 70}, {TeamBlue, -PieceRook, 70}};
  for (const Case& c : cases) {
    Board(5, 8) = {TeamWhite, PieceRook, 0, RegionBattlefield, 0};
    Board(7, 8) = {c.team, c.piece, 0, RegionBattlefield, 0};
    BoardPictures::ClearBack();
    DrawMove(5, 8, 7, 8, ViewportPic(MainViewport));
    // The far edge of the end marker lies beyond the last arrow.
    EXPECT_EQ(BoardPictures::Back(7 * 35 + 3 + 33, 8 * 35 + 3 + 17), TileColour(c.column, 5) | 0xFF000000u) << c.piece;
  }
  // A historic move draws in its team's row and takes the capture from its own record.
  BoardPictures::ClearBack();
  DrawHistoricMove(5, 8, 7, 8, ViewportPic(MainViewport), TeamBlack, true);
  EXPECT_EQ(BoardPictures::Back(7 * 35 + 3 + 33, 8 * 35 + 3 + 17), TileColour(70, TeamBlack) | 0xFF000000u);
  // The first step right enters (6, 8), so its tile starts at 6 * 35 + 3 - 17 = 196 across and 283
  // down.
  ExpectTile({175, 6 * 35 + 3 - 17, 8 * 35 + 3}, TeamBlack, "historic");
}

TEST_F(Drawing, MoveWithASquareOffTheGridDrawsNoPath) {
  BoardPictures::ClearBack();
  ovtest::Boxes::Answer(vbOK);  // the first logged error of the run shows the box
  DrawMove(8, 8, 8, 40, ViewportPic(MainViewport));
  // A first arrow down from (8, 8) would cover rows 301 to 335. This samples row 335, so black
  // means that not even the part of the path on the grid was drawn.
  EXPECT_EQ(BoardPictures::Back(8 * 35 + 3 + 17, 9 * 35 + 3 + 17), qRgb(0, 0, 0));
}

// The checked menu entry decides how many moves are drawn, counting from index 0, the newest:
// none, one or three. A record whose from-square is (0, 0) counts as empty.
TEST_F(Drawing, HistoryMenuChoosesTheRememberedMovesDrawn) {
  MoveHistory(0) = {8, 14, 8, 15, TeamWhite, VFalse};
  MoveHistory(1) = {2, 8, 3, 8, TeamBlue, VFalse};
  MoveHistory(2) = {8, 2, 8, 3, TeamBlack, VTrue};
  struct Case {
    QAction* frmMain::*entry;
    bool emptyOlder;
    bool drawn[3];
  };
  const Case cases[] = {
      {&frmMain::mnuHistory0, false, {false, false, false}},
      {&frmMain::mnuHistory1, false, {true, false, false}},
      {&frmMain::mnuHistory3, false, {true, true, true}},
      {&frmMain::mnuHistory3, true, {true, false, false}},
  };
  for (const Case& c : cases) {
    frmMain& f = MainForm();
    for (auto e : {&frmMain::mnuHistory0, &frmMain::mnuHistory1, &frmMain::mnuHistory3}) (f.*e)->setChecked(e == c.entry);
    // The wiped records stay wiped, so this case has to be the last in the table.
    if (c.emptyOlder) {
      MoveHistory(1).FromX = MoveHistory(1).FromY = 0;
      MoveHistory(2).FromX = MoveHistory(2).FromY = 0;
    }
    BoardPictures::ClearBack();
    DrawHistoricMoves(ViewportPic(MainViewport));
    for (int i = 0; i < 3; ++i) {
      const HistoricMove& m = MoveHistory(i);
      if (c.emptyOlder && i > 0) continue;
      // These moves go right or down, so the first arrow starts 18 pixels past the from-marker's
      // corner and leaves the sampled pixel clear.
      QRgb want = c.drawn[i] ? TileColour(0, m.Team) | 0xFF000000u : qRgb(0, 0, 0);
      EXPECT_EQ(BoardPictures::Back(m.FromX * 35 + 3 + 1, m.FromY * 35 + 3 + 1), want) << i;
    }
  }
}

// A sprite needs both a team and a piece, so a square with just one of them shows bare board.
// Sprites are 30 pixels wide and start at 35 * x + 5, which puts their centre 15 further on.
TEST_F(Drawing, BoardShowsPiecesFrozenMarkersAndNothingForHalfSquares) {
  Board(8, 14) = {TeamWhite, PieceKing, 0, RegionKeep, TeamWhite};
  Board(3, 8) = {TeamBlue, -PieceQueen, 0, RegionMoat, TeamBlue};
  Board(9, 9) = {TeamRed, 0, 0, RegionBattlefield, 0};
  Board(7, 7) = {0, PieceKnight, 0, RegionBattlefield, 0};
  RedrawBoard = false;
  DrawBoardWithPieces();
  EXPECT_FALSE(ViewportChanged);
  EXPECT_EQ(BoardPictures::Back(300, 300), qRgb(0, 0, 0));

  RedrawBoard = true;
  DrawBoardWithPieces();
  EXPECT_TRUE(ViewportChanged);
  EXPECT_EQ(BoardPictures::Back(8 * 35 + 5 + 15, 14 * 35 + 5 + 15), SpriteColour(PieceKing, TeamWhite) | 0xFF000000u);
  // The frozen marker covers the queen's sprite.
  EXPECT_EQ(BoardPictures::Back(3 * 35 + 3 + 17, 8 * 35 + 3 + 17), TileColour(105, TeamBlue) | 0xFF000000u);
  EXPECT_EQ(BoardPictures::Back(9 * 35 + 5 + 15, 9 * 35 + 5 + 15), playtest::kBoardColour);
  EXPECT_EQ(BoardPictures::Back(7 * 35 + 5 + 15, 7 * 35 + 5 + 15), playtest::kBoardColour);
  // The board buffer holds the board and pieces alone.
  EXPECT_EQ(PicImage(PicBoardBuffer)->pixel(330, 585) | 0xFF000000u, playtest::kBoardColour);
}

TEST_F(Drawing, SeatLabelsNameThePlayer) {
  // Counts pure white pixels where the label of seat 0 goes. The board sheet is a flat grey, so
  // white here means text, whatever the shapes of the letters.
  auto whitePixelsUnderLabel = [] {
    int n = 0;
    for (int y = 580; y < 598; ++y)
      for (int x = 325; x < 420; ++x) n += BoardPictures::Back(x, y) == qRgb(255, 255, 255);
    return n;
  };
  struct Case {
    int netMode, playerType;
    const char* nodeName;
    bool text;
  };
  // In net mode 2 a human seat is labelled only if it has a node name, while a computer seat needs
  // none. In net mode 0 an empty node name makes no difference.
  const Case cases[] = {{0, PlayerHuman, "", true}, {0, PlayerBalanced, "", true}, {2, PlayerHuman, "", false},
                        {2, PlayerHuman, "Alice", true}, {2, PlayerDefensive, "", true}};
  for (const Case& c : cases) {
    NetMode = c.netMode;
    PlayerType(0) = c.playerType;
    NodeName.ReDim(1);
    NodeName(0) = c.nodeName;
    // The back buffer is not cleared between cases, so the unlabelled third case also depends on
    // this redraw covering the text of the second.
    RedrawBoard = true;
    DrawBoardWithPieces();
    EXPECT_EQ(whitePixelsUnderLabel() > 0, c.text) << c.netMode << " " << c.playerType;
  }
}

TEST_F(Drawing, DungeonsPileInTheirCornersAndShiftEveryTen) {
  struct Place {
    int index, x, y;
  };
  Dungeons(1).Count = 11;
  Dungeons(1).Pieces.ReDim(11);
  // Team and piece vary with the index to tell neighbours apart: prisoner 1 is team 2, piece 2,
  // and prisoner 11 is team 4, piece 5.
  for (int i = 1; i <= 11; ++i) Dungeons(1).Pieces(i) = {1 + i % 4, 1 + i % 7};
  RedrawBoard = false;
  DrawDungeons();  // nothing between redraws
  EXPECT_FALSE(ViewportChanged);
  EXPECT_EQ(BoardPictures::Back(497 + 15, 548 + 15), qRgb(0, 0, 0));
  RedrawBoard = true;
  Dungeons(1).Count = 11;
  Dungeons(1).Pieces.ReDim(11);
  for (int i = 1; i <= 11; ++i) Dungeons(1).Pieces(i) = {1 + i % 4, 1 + i % 7};
  DrawDungeons();
  EXPECT_TRUE(ViewportChanged);
  // The first four run left from the corner in steps of 35. The tenth is three rows up, at 548 - 3
  // * 35 = 443, and the eleventh starts again at the first place shifted by 7 both ways: 497 - 7 =
  // 490, 548 - 7 = 541.
  const Place places[] = {{1, 497, 548}, {2, 462, 548}, {3, 427, 548}, {4, 392, 548}, {10, 497, 443}, {11, 490, 541}};
  for (const Place& p : places) {
    const Prisoner& pr = Dungeons(1).Pieces(p.index);
    // Bottom-right corners: the eleventh overlaps the first.
    EXPECT_EQ(BoardPictures::Back(p.x + 28, p.y + 28), SpriteColour(pr.Piece, pr.Team) | 0xFF000000u) << p.index;
  }
  // Blue's corner grows the other way.
  Dungeons(2).Count = 1;
  Dungeons(2).Pieces.ReDim(1);
  Dungeons(2).Pieces(1) = {TeamRed, PieceQueen};
  DrawDungeons();
  EXPECT_EQ(BoardPictures::Back(23 + 15, 497 + 15), SpriteColour(PieceQueen, TeamRed) | 0xFF000000u);
}

TEST_F(Drawing, IndicatorSquaresRepaintAtMostTwentyTimesASecond) {
  MainForm().mnuOptionIndicator->setChecked(true);
  IndicatorSquares.ReDim(1);
  IndicatorSquares(1) = {8, 14};
  IndicatorSquareCount = 1;
  const QRgb strobe = qRgb(0, 64, 0);
  DrawSquares();
  EXPECT_EQ(BoardPictures::Back(8 * 35 + 3 + 17, 14 * 35 + 3 + 17), strobe);
  const double first = LastDraw;
  // Exactly 0.05 seconds is still too soon; the further 0.01 below takes the gap past the limit.
  ovtest::Clock::Advance(0.05);
  BoardPictures::ClearBack();
  DrawSquares();
  EXPECT_EQ(LastDraw, first);
  EXPECT_EQ(BoardPictures::Back(8 * 35 + 3 + 17, 14 * 35 + 3 + 17), qRgb(0, 0, 0));
  ovtest::Clock::Advance(0.01);
  DrawSquares();
  EXPECT_GT(LastDraw, first);
  EXPECT_NE(BoardPictures::Back(8 * 35 + 3 + 17, 14 * 35 + 3 + 17), qRgb(0, 0, 0));

  // Switched off, or with no squares, nothing is painted.
  for (bool on : {false, true}) {
    MainForm().mnuOptionIndicator->setChecked(on);
    // Each pass takes away one condition: first the menu option with a square waiting, then the
    // squares with the option on.
    IndicatorSquareCount = on ? 0 : 1;
    // A full second makes a repaint due, so the time limit cannot be what holds it back.
    ovtest::Clock::Advance(1.0);
    const double before = LastDraw;
    BoardPictures::ClearBack();
    DrawSquares();
    EXPECT_EQ(LastDraw, before);
    EXPECT_EQ(BoardPictures::Back(8 * 35 + 3 + 17, 14 * 35 + 3 + 17), qRgb(0, 0, 0));
  }
}
}  // namespace
