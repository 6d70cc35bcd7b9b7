/*
 * Checks the main window: the turn line, the mapping from pointer to board cell, the layout, the
 * pause button and closing. Some tests call the form's handlers directly, others send real Qt
 * clicks or close events, so both the handlers and their wiring are covered. Results are read from
 * the widgets and from shared globals such as ClickX, GamePaused and QuitGame, which is how the
 * window passes input on to the game loop.
 */
#include "tests/app/shell_fixture.h"

#include <QTest>

#include "platform/msgbox.h"
#include "platform/qtext.h"

namespace {
struct TurnCase {
  int round, team, player;
  const char* line;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << "round_" << c.round << "_team_" << c.team; }

class TurnLineTest : public ShellTest, public ::testing::WithParamInterface<TurnCase> {};

// The ending follows the last digit except for 11 to 13, also after a hundred: 21 gives "21st",
// but 111 gives "111th". A player type outside the known ones, such as 9, shows the error text
// instead of failing.
TEST_P(TurnLineTest, NamesRoundTeamAndSeat) {
  const TurnCase& c = GetParam();
  RoundNumber = c.round;
  CurrentTeam = c.team;
  // Teams count from 1 but the seats from 0, so team 4 uses seat 3.
  PlayerType(c.team - 1) = c.player;
  MainForm().UpdateCurrentPlayer();
  EXPECT_EQ(plat::FromQ(MainForm().lblTurn->text()), c.line);
}

INSTANTIATE_TEST_SUITE_P(Rounds, TurnLineTest,
                         ::testing::Values(TurnCase{1, 1, 0, "1st Round, White Player (Human)"},
                                           TurnCase{2, 2, 1, "2nd Round, Blue Player (Aggressive)"},
                                           TurnCase{3, 3, 2, "3rd Round, Black Player (Balanced)"},
                                           TurnCase{4, 4, 3, "4th Round, Red Player (Defensive)"},
                                           TurnCase{11, 1, 0, "11th Round, White Player (Human)"},
                                           TurnCase{12, 2, 9, "12th Round, Blue Player (~~error~~)"},
                                           TurnCase{13, 1, 0, "13th Round, White Player (Human)"},
                                           TurnCase{21, 1, 0, "21st Round, White Player (Human)"},
                                           TurnCase{22, 4, 3, "22nd Round, Red Player (Defensive)"},
                                           TurnCase{111, 1, 0, "111th Round, White Player (Human)"},
                                           TurnCase{112, 1, 0, "112th Round, White Player (Human)"},
                                           TurnCase{113, 1, 0, "113th Round, White Player (Human)"}));
}  // namespace

namespace {
// A pointer position in a view of the given size, with the cell it must fall in.
struct CellCase {
  int side;  // client side of the board view
  float x, y;
  int cellX, cellY;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.side << "_" << c.x << "_" << c.y; }

class ClickCellTest : public ShellTest, public ::testing::WithParamInterface<CellCase> {};

// A cell is the side divided by 17 and rounded: 600 gives 35 and 300 gives 18. The pointer is
// rounded before the division, so 34.4 is in cell 0 and 34.6 in cell 1. Since 17 times 35 is only
// 595, a pointer at 595 yields 17, beyond the last cell. A side of 8 rounds to a cell size of 0,
// and the result is -1.
TEST_P(ClickCellTest, RecordsTheCellUnderThePointer) {
  const CellCase& c = GetParam();
  frmMain& f = MainForm();
  f.picViewPort->resize(c.side, c.side);
  f.picViewPort_MouseUp(1, 0, c.x, c.y);
  EXPECT_TRUE(MouseClicked);
  EXPECT_EQ(ClickX, c.cellX);
  EXPECT_EQ(ClickY, c.cellY);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ClickCellTest,
    ::testing::Values(CellCase{600, 0, 0, 0, 0}, CellCase{600, 34, 34.4f, 0, 0}, CellCase{600, 34.6f, 35, 1, 1},
                      CellCase{600, 560, 300, 16, 8}, CellCase{600, 594, 594, 16, 16},
                      CellCase{600, 595, 599, 17, 17}, CellCase{300, 17.4f, 288, 0, 16}, CellCase{300, 17.5f, 287, 1, 15},
                      CellCase{300, 299, 18, 16, 1}, CellCase{8, 3, 3, -1, -1}));

TEST_F(ShellTest, ARealClickRecordsItsButtonsAndOnlyTheLatestCounts) {
  frmMain& f = MainForm();
  f.show();
  QTest::mouseClick(f.picViewPort, Qt::RightButton, Qt::NoModifier, QPoint(100, 200));
  EXPECT_TRUE(MouseClicked);
  EXPECT_TRUE(ClickRight);
  EXPECT_FALSE(ClickLeft);
  QTest::mouseClick(f.picViewPort, Qt::LeftButton, Qt::NoModifier, QPoint(300, 450));
  // The button flags are replaced by each click, not added up, so the earlier right click leaves
  // no trace.
  EXPECT_TRUE(ClickLeft);
  EXPECT_FALSE(ClickRight);
  const int cell = qRound(f.picViewPort->width() / 17.0);
  EXPECT_EQ(ClickX, 300 / cell);
  EXPECT_EQ(ClickY, 450 / cell);
}

TEST_F(ShellTest, LayoutKeepsTheBoardViewAtMost604AndTheLinesAboveIt) {
  frmMain& f = MainForm();
  f.resize(900, 900);
  f.show();
  f.Form_Resize();
  EXPECT_EQ(f.fraViewPort->width(), 604);
  // The frame takes 2 pixels on each side of the picture.
  EXPECT_EQ(f.picViewPort->width(), 600);
  EXPECT_EQ(f.picViewPort->height(), 600);
  EXPECT_EQ(f.lblGameDescription->geometry(), QRect(2, 2, 604, f.fontMetrics().height() + 4));
  EXPECT_EQ(f.lblTurn->x(), 2);
  EXPECT_EQ(f.lblTurn->width(), 301);
  EXPECT_EQ(f.lblPiece->y(), f.lblTurn->y());
  // QRect's right() is the last pixel inside, so adding 1 gives the true edge; the piece line must
  // end flush with the frame.
  EXPECT_EQ(f.lblPiece->geometry().right() + 1, f.fraViewPort->geometry().right() + 1);
  EXPECT_EQ(f.fraViewPort->y(), f.lblPiece->y() + f.lblPiece->height() + 2);

  f.resize(308, 900);
  f.Form_Resize();
  // Below the maximum the frame follows the client width with a margin of 2 on each side: a client
  // width of 308 gives a frame of 304 and a picture of 300.
  EXPECT_EQ(f.fraViewPort->width(), f.ClientWidth() - 4);
  EXPECT_EQ(f.picViewPort->width(), f.ClientWidth() - 8);
}

TEST_F(ShellTest, AClientAreaBelow100PixelsSetsTheOuterHeightTo100) {
  frmMain& f = MainForm();
  f.show();
  f.Form_Resize();
  // Kept to show that the layout step is skipped when the area is too low.
  const QRect board = f.fraViewPort->geometry();
  f.resize(620, 90);
  f.Form_Resize();
  EXPECT_EQ(f.OuterGeometry().height(), 100);
  EXPECT_EQ(f.fraViewPort->geometry(), board);
}

TEST_F(ShellTest, PauseButtonHoldsAndResumesTheLoop) {
  frmMain& f = MainForm();
  f.cmdPause->show();
  QTest::mouseClick(f.cmdPause, Qt::LeftButton);
  EXPECT_TRUE(GamePaused);
  EXPECT_EQ(f.cmdPause->text().toStdString(), "R&esume");
  // The call goes straight to the handler, which toggles: the same button pauses and resumes, and
  // its caption names the next action.
  f.cmdPause_Click();
  EXPECT_FALSE(GamePaused);
  EXPECT_EQ(f.cmdPause->text().toStdString(), "&Pause");
}

TEST_F(ShellTest, ClosingAnUnsavedGameAsksAndNoLeavesEverything) {
  frmMain& f = MainForm();
  f.show();
  GameSaved = false;
  // Set beforehand to show that answering No does not resume a paused game.
  GamePaused = true;
  ovtest::Boxes::Answer(vbNo);
  // Qt's close() returns false when the window refuses the close event.
  EXPECT_FALSE(f.close());
  ASSERT_EQ(ovtest::Boxes::Calls().size(), 1u);
  const ovtest::BoxCall& box = ovtest::Boxes::Calls()[0];
  EXPECT_EQ(box.title, "Exit without Saving?");
  EXPECT_EQ(box.style, vbYesNo);
  // The mark is the single byte BB. The space after it also ends the hex escape, which would
  // otherwise take in the C of "Click".
  EXPECT_EQ(box.prompt,
            "The current game is not saved ... are you sure you wish to quit without saving the current one?\r\n"
            "\r\n"
            "          \xBB Click 'Yes' to quit without saving.\r\n"
            "          \xBB Click 'No' to continue with the current game.");
  EXPECT_FALSE(QuitGame);
  EXPECT_FALSE(ended_);
  EXPECT_TRUE(GamePaused);
  EXPECT_TRUE(f.isVisible());

  ovtest::Boxes::Answer(vbYes);
  f.close();
  EXPECT_TRUE(QuitGame);
  EXPECT_TRUE(ended_);
}

TEST_F(ShellTest, ClosingASavedGameEndsWithoutAQuestion) {
  MainForm().show();
  // The menu entry must lead to the same end as closing the window, with both flags set.
  MainForm().mnuGameExit_Click();
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
  EXPECT_TRUE(QuitGame);
  EXPECT_TRUE(ended_);
}
}  // namespace
