// The New Game dialog: its proposal, the name rule, the seats it opens with, and what Start
// and Cancel leave in the pending settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <deque>
#include <set>

#include "app/frmnewgame.h"
#include "engine/games/games.h"
#include "platform/qtext.h"
#include "rules/state.h"
#include "tests/support/wait.h"

namespace {
// Scripted draws: each value picks position k (0-based) of a 15-word list.
void ScriptDraws(std::deque<int> positions) {
  // The queue sits behind a shared pointer so that every copy of the stored callable takes from
  // the same sequence.
  auto q = std::make_shared<std::deque<int>>(std::move(positions));
  SetRandomSource([q] {
    // Once the script runs out, each further draw is 0.0, which picks position 0.
    if (q->empty()) return 0.0;
    int k = q->front();
    q->pop_front();
    // Half a step lands mid-slot, away from rounding at the edges: k = 7 gives 0.5, and 0.5 * 15 =
    // 7.5 truncates to 7.
    return (k + 0.5) / 15.0;
  });
}

class NewGameDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetNewGameSettings();
    SetRandomSource({});
  }
  // The random source and the dialog script outlive the fixture, so both are cleared to keep one
  // test's script out of the next.
  void TearDown() override {
    SetRandomSource({});
    frmNewGame::SetScript({});
  }
};

// Draws are used in pairs, first word then second, and a rejected pair is thrown away whole. In
// {2, 2, 0, 0} King's King is dropped and 0, 0 gives Castle Assault; keeping the first word would
// give King's Assault.
TEST_F(NewGameDialog, RandomNameSkipsPairsSharingTheirFirstFourLetters) {
  struct Case {
    std::deque<int> draws;
    const char* name;
  };
  const Case cases[] = {
      {{7, 9}, "Warrior's Plan"},
      {{2, 2, 0, 0}, "Castle Assault"},            // King's King
      {{0, 6, 13, 14}, "Remote Defender"},         // Castle Castle
      {{12, 14, 14, 13, 1, 0}, "Dungeon Assault"},  // Defender's Defender, Attacker's Attacker
      {{11, 11, 11, 1}, "Enemy Pawn"},              // Enemy Enemy
      {{10, 10}, "Moat Keep"},
  };
  for (const Case& c : cases) {
    ScriptDraws(c.draws);
    EXPECT_EQ(frmNewGame::MakeRandomGameName(), c.name);
  }
}

// The second pair in each script is a spare with the same k, in case the first is rejected. For k
// = 13 in the second list, 14 and 13 make Attacker's Attacker, and the spare 0, 13 still ends in
// word 13. Sets of size 15 also show that no word is listed twice.
TEST_F(NewGameDialog, EveryWordOfBothListsCanAppear) {
  std::set<std::string> firsts, seconds;
  for (int k = 0; k < 15; ++k) {
    ScriptDraws({k, (k + 1) % 15, k, (k + 2) % 15});
    std::string name = frmNewGame::MakeRandomGameName();
    firsts.insert(name.substr(0, name.find(' ')));
    ScriptDraws({(k + 1) % 15, k, (k + 2) % 15, k});
    name = frmNewGame::MakeRandomGameName();
    seconds.insert(name.substr(name.find(' ') + 1));
  }
  EXPECT_EQ(firsts.size(), 15u);
  EXPECT_EQ(seconds.size(), 15u);
}

TEST_F(NewGameDialog, OpensWithTheLastGamesSeatsAndAProposedNameSelected) {
  // Seats 0 and 1 keep their reset value, which the dialog must show as Human.
  PlayerType(2) = PlayerDefensive;
  PlayerType(3) = PlayerBalanced;
  ScriptDraws({10, 0});
  frmNewGame dlg(nullptr);
  dlg.Form_Load();
  EXPECT_EQ(dlg.windowTitle(), "Ostrevale: New Game");
  EXPECT_EQ(dlg.txtGameName->text(), "Moat Assault");
  EXPECT_EQ(dlg.txtGameName->selectedText(), "Moat Assault");
  EXPECT_TRUE(dlg.cmdStart->isEnabled());
  const char* want[] = {"Human", "Human", "Computer - Defensive", "Computer - Balanced"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.cmbPlayer[i]->currentText(), want[i]) << i;
  EXPECT_TRUE(dlg.optGameType[0]->isChecked());
  EXPECT_TRUE(dlg.optKingCapture[0]->isChecked());
}

TEST_F(NewGameDialog, StartTakesTheTrimmedNameTypeRuleAndSeats) {
  struct Case {
    const char* typed;
    bool startEnabled;
    const char* stored;
  };
  // Control characters are removed rather than turned into spaces, so a tab joins its neighbours,
  // while inner spaces stay. A name with nothing left after trimming disables Start.
  const Case cases[] = {{"  Moat Plan ", true, "Moat Plan"}, {"   ", false, ""}, {"A", true, "A"}, {"", false, ""},
                          {"Moat\tPlan\x01", true, "MoatPlan"}, {" \t ", false, ""}};
  for (const Case& c : cases) {
    // Clears NewGameOK from the previous case, which would otherwise hide a Start that did
    // nothing.
    ResetNewGameSettings();
    frmNewGame dlg(nullptr);
    dlg.Form_Load();
    dlg.show();
    dlg.txtGameName->setText(c.typed);
    EXPECT_EQ(dlg.cmdStart->isEnabled(), c.startEnabled) << c.typed;
    // Button indexes count from 0 but the stored type and rule count from 1, so indexes 1 and 2
    // are expected as 2 and 3.
    dlg.optGameType[1]->setChecked(true);
    dlg.optKingCapture[2]->setChecked(true);
    dlg.cmbPlayer[1]->setCurrentIndex(PlayerAggressive);
    // Enter clicks the default button only while it is enabled.
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(NewGameOK, c.startEnabled) << c.typed;
    if (!c.startEnabled) continue;
    EXPECT_EQ(NewGameName, c.stored);
    EXPECT_EQ(NewGameType, 2);
    EXPECT_EQ(NewKingCaptureRule, 3);
    const int seats[] = {PlayerHuman, PlayerAggressive, PlayerHuman, PlayerHuman};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(NewPlayerType(i), seats[i]) << i;
  }
}

TEST_F(NewGameDialog, CancelEscapeAndCloseLeaveThePendingSettings) {
  for (int way = 0; way < 3; ++way) {
    NewGameOK = false;
    NewGameName = "Before";
    // Differs from the type 1 that the script selects, so a dialog that stored its choice on the
    // way out would show up.
    NewGameType = 3;
    frmNewGame::SetScript([way](frmNewGame& dlg) {
      dlg.optGameType[0]->setChecked(true);
      if (way == 0) dlg.cmdCancel->click();
      if (way == 1) QTest::keyClick(&dlg, Qt::Key_Escape);
      if (way == 2) dlg.close();
    });
    frmNewGame::ShowModal(nullptr);
    EXPECT_FALSE(NewGameOK) << way;
    EXPECT_EQ(NewGameName, "Before") << way;
    EXPECT_EQ(NewGameType, 3) << way;
  }
}
}  // namespace

namespace {
TEST_F(NewGameDialog, ClickingALabelFocusesItsControl) {
  frmNewGame dlg(nullptr);
  dlg.Form_Load();
  dlg.show();
  dlg.activateWindow();
  // A widget reports focus only while its window is active, so the clicks must wait for
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, static_cast<int>(ovtest::kWaitLimit.count())));
  for (int i = 0; i < 4; ++i) {
    QTest::mouseClick(dlg.lblPlayer[i], Qt::LeftButton);
    EXPECT_TRUE(dlg.cmbPlayer[i]->hasFocus()) << i;
  }
  // Comes after the seats, when focus is on the last combo box, so the name field can gain it only
  // through this click.
  QTest::mouseClick(dlg.lblGameName, Qt::LeftButton);
  EXPECT_TRUE(dlg.txtGameName->hasFocus());
}
}  // namespace
