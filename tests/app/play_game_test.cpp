// A whole game between people at one machine, played with the mouse from the New Game dialog
// to the victory screen and the final board; and a game saved and loaded again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/gamecommands.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"

namespace {
const int kPeople[4] = {PlayerHuman, PlayerHuman, PlayerHuman, PlayerHuman};

struct Move {
  int fx, fy, tx, ty;
};

std::string PlainText(const std::string& gameFile) {
  return CDataPacker::Unpack(PackerTag, ovtest::ReadFile(gameFile));
}

TEST_F(PlayTest, PeoplePlayFromTheNewGameDialogToTheVictoryScreen) {
  NewGameFromDialog("Moat Assault", 1, 2, kPeople);
  ASSERT_EQ(GameState, StatePickPiece);
  frmMain& f = MainForm();
  EXPECT_EQ(f.lblGameDescription->text(), "Moat Assault (Allied Neighbors/Kingdom Lost)");
  EXPECT_EQ(f.lblTurn->text(), "1st Round, White Player (Human)");
  EXPECT_TRUE(f.cmdPause->isHidden());
  EXPECT_TRUE(f.mnuResign->isEnabled());
  EXPECT_TRUE(GameSaved);
  EXPECT_EQ(Board(8, 13).Mark, MarkMoveable);

  // White's first move, click by click.
  Click(8, 13);
  RunPass();
  EXPECT_EQ(GameState, StatePickTarget);
  EXPECT_EQ(f.lblPiece->text(), "White's Pawn");
  EXPECT_EQ(Board(8, 11).Mark, MarkTarget);
  Click(8, 11);
  RunPass();
  EXPECT_EQ(GameState, StateConfirmMove);
  Click(8, 12, Qt::RightButton);  // not the target: used up, nothing else
  RunPass();
  EXPECT_EQ(GameState, StateConfirmMove);
  EXPECT_FALSE(MouseClicked);
  Click(8, 11, Qt::RightButton);
  RunPass();
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_EQ(Board(8, 11).Piece, PiecePawn);
  EXPECT_FALSE(GameSaved);
  EXPECT_EQ(MoveHistory(0), (HistoricMove{8, 13, 8, 11, TeamWhite, VFalse}));

  // Three rounds more; White and then Blue take a pawn each.
  const Move moves[] = {{3, 8, 5, 8},  {8, 3, 8, 5},  {13, 8, 11, 8},                   // round 1
                        {8, 11, 8, 10}, {5, 8, 6, 8}, {8, 5, 8, 6}, {11, 8, 10, 8},  // round 2
                        {8, 10, 8, 9}, {6, 8, 7, 8}, {8, 6, 8, 7}, {10, 8, 9, 8},    // round 3
                        {8, 9, 9, 8},  {7, 8, 8, 7}};                                 // round 4
  for (const Move& m : moves) {
    const int team = CurrentTeam;
    PlayMove(m.fx, m.fy, m.tx, m.ty);
    ASSERT_EQ(Board(m.tx, m.ty).Team, team) << m.fx << "," << m.fy;
    ASSERT_EQ(GameState, StatePickPiece);
  }
  EXPECT_EQ(f.lblTurn->text(), "4th Round, Black Player (Human)");
  EXPECT_EQ(MoveHistory(0), (HistoricMove{7, 8, 8, 7, TeamBlue, VTrue}));

  // Black and then Red resign through the menu: White and Blue have won.
  for (int team : {TeamBlack, TeamRed}) {
    ASSERT_EQ(CurrentTeam, team);
    ovtest::Boxes::Answer(vbYes);
    f.mnuResignResign->trigger();
    RunPass();
  }
  ASSERT_EQ(GameState, StateVictoryFlags);  // the victory pass has run
  EXPECT_EQ(Winner + CoWinner, TeamWhite + TeamBlue);
  EXPECT_GT(CoWinner, 0);
  EXPECT_FALSE(f.mnuResign->isEnabled());
  RunPass();
  EXPECT_EQ(GameState, StateVictoryFlags);
  Click(3, 3);
  RunPass();
  EXPECT_EQ(GameState, StateGameOver);
  RunPass();
  EXPECT_FALSE(RedrawBoard);
  EXPECT_EQ(ovtest::Boxes::Calls().size(), 2u);
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(PlayTest, SavedGameLoadsBackByteForByte) {
  NewGameFromDialog("Keep Plan, 2", 2, 3, kPeople);
  for (const Move& m : {Move{8, 13, 8, 11}, Move{3, 8, 5, 8}, Move{8, 3, 8, 5}}) PlayMove(m.fx, m.fy, m.tx, m.ty);
  const std::string file = ovtest::ProgramFolder() + "keep.ovc";
  AnswerFileDialogs(file);
  f().mnuGameSave->trigger();
  ASSERT_TRUE(GameSaved);
  ASSERT_EQ(SaveFileName, file);
  const std::string saved = PlainText(file);
  const BoardGrid board = Board;

  PlayMove(13, 8, 11, 8);
  ASSERT_FALSE(GameSaved);
  ovtest::Boxes::Answer(vbYes);  // load a different game without saving this one
  f().mnuGameLoad->trigger();
  EXPECT_EQ(ovtest::Boxes::Calls().back().title, "Load Different Game?");
  EXPECT_TRUE(GameSaved);
  EXPECT_EQ(SaveFileName, file);
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(CurrentTeam, TeamRed);
  EXPECT_EQ(Board, board);
  EXPECT_EQ(f().lblGameDescription->text(), "Keep Plan, 2 (Crossroad Allies/Kingdom Frozen)");

  // Saving again writes to the loaded file without a dialog, and the very same text.
  const std::size_t dialogs = dialogs_.size();
  f().mnuGameSave->trigger();
  EXPECT_EQ(dialogs_.size(), dialogs);
  EXPECT_EQ(PlainText(file), saved);
  // The loaded game plays on.
  PlayMove(13, 8, 11, 8);
  EXPECT_EQ(CurrentTeam, TeamWhite);
  EXPECT_EQ(RoundNumber, 2);
}
}  // namespace
