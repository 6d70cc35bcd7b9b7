// Whatever ends a pause from outside the Pause button (a new game, a loaded game, the victory
// screen) leaves the button saying what pressing it does.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "app/gamecommands.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"

namespace {
const int kComputers[4] = {PlayerAggressive, PlayerBalanced, PlayerDefensive, PlayerAggressive};

class PauseCleared : public PlayTest {};

// Each case pauses through the button itself, checks the changed caption, then ends the pause by
// another route. Both the flag and the caption must come back.
TEST_F(PauseCleared, NewLoadAndTheVictoryScreenGiveThePauseButtonItsCaptionBack) {
  NewGameFromDialog("Held", 1, 1, kComputers);
  const std::string saved = ovtest::ProgramFolder() + "held.ovc";
  ASSERT_TRUE(SaveGame(saved));
  GameSaved = true;
  struct Case {
    const char* what;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"New Game", [] {
         // The script only presses Start, which works because the dialog opens with a proposed
         // name that enables the button.
         frmNewGame::SetScript([](frmNewGame& d) { d.cmdStart->click(); });
         mnuGameNew_Click();
       }},
      {"Load Game", [&] {
         // Captures by reference, since it needs the fixture's dialog handler and the path saved
         // above; both outlive the loop that calls it.
         AnswerFileDialogs(saved);
         mnuGameLoad_Click();
       }},
      {"the victory screen", [] {
         GameState = StateVictory;
         StepVictory();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Marks the game as saved so that New and Load do not stop to ask about losing it.
    GameSaved = true;
    f().cmdPause->show();
    f().cmdPause->click();
    ASSERT_TRUE(GamePaused);
    ASSERT_EQ(f().cmdPause->text().toStdString(), "R&esume");
    c.end();
    EXPECT_FALSE(GamePaused);
    EXPECT_EQ(f().cmdPause->text().toStdString(), "&Pause");
  }
}
}  // namespace
