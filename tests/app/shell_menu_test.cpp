/*
 * Drives the main window's menus by key presses and triggered entries, then checks the marks, the
 * global state and the documents asked for. MenuTest extends ShellTest, so a test starts from
 * fresh state and a newly built window, which must be active before Press can reach its shortcuts.
 * A parameterized suite compares entries with a table of their design values; the remaining tests
 * follow what an entry does. Document openers and dialog scripts put in by a test are taken out by
 * that test, since the fixture's TearDown does not touch them.
 */
#include <QMenuBar>
#include <QTest>

#include <QPushButton>
#include <vector>

#include "netplay/frmchat.h"
#include "netplay/frmconnect.h"
#include "platform/desktop.h"
#include "platform/msgbox.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/wait.h"

namespace {
class MenuTest : public ShellTest {
 protected:
  // The base SetUp has to run first: it destroys the old form, so the reference taken after it
  // belongs to the window under test. A failed wait is fatal here, and GoogleTest then skips the
  // test body instead of sending keys to a window that cannot get them.
  void SetUp() override {
    ShellTest::SetUp();
    frmMain& f = MainForm();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, static_cast<int>(ovtest::kWaitLimit.count())));
  }
  void Press(const QKeySequence& keys) {
    QTest::keySequence(&MainForm(), keys);
  }
};

// One menu entry as designed. The name is the Qt object name used for the lookup, and the caption
// keeps its "&" mnemonic mark.
struct EntryCase {
  const char* name;
  const char* caption;
  const char* shortcut;  // "" for none
  bool checkable;
  bool checked;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside EntryCase;
// failures then show the entry's name instead of raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class MenuEntryTest : public MenuTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MenuEntryTest, HasItsCaptionShortcutAndDesignMark) {
  const EntryCase& c = GetParam();
  auto* a = MainForm().findChild<QAction*>(c.name);
  // Fatal, because the checks below dereference the pointer.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text().toStdString(), c.caption);
  // An empty string gives an empty key sequence, which equals the shortcut of an entry that has
  // none.
  EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
  EXPECT_EQ(a->isCheckable(), c.checkable);
  EXPECT_EQ(a->isChecked(), c.checked);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MenuEntryTest,
    ::testing::Values(EntryCase{"mnuGameNew", "&New Game", "Ctrl+N", false, false},
                      EntryCase{"mnuGameLoad", "&Load Game", "Ctrl+L", false, false},
                      EntryCase{"mnuGameSave", "&Save Game", "Ctrl+S", false, false},
                      EntryCase{"mnuGameExit", "E&xit", "", false, false},
                      EntryCase{"mnuNetPlayHost", "&Host", "Ctrl+H", false, false},
                      EntryCase{"mnuNetPlayConnect", "&Connect", "Ctrl+C", false, false},
                      EntryCase{"mnuOptionsSfx", "Sound E&ffects", "Ctrl+F", true, true},
                      EntryCase{"mnuOptionIndicator", "Selection &Indicator", "Ctrl+I", true, true},
                      EntryCase{"mnuOptionsShowComp", "&Preview Computer Moves", "Ctrl+P", true, true},
                      EntryCase{"mnuOptionsHints", "&User Interface Hints", "Ctrl+U", true, true},
                      EntryCase{"mnuHistory0", "Show N&o Move History", "F2", true, true},
                      EntryCase{"mnuHistory1", "Show &1 Move History", "F3", true, false},
                      EntryCase{"mnuHistory3", "Show &3 Moves History", "F4", true, false},
                      EntryCase{"mnuHelpHelp", "Ostrevale Help", "F1", false, false},
                      EntryCase{"mnuHelpReadMe", "View &ReadMe.txt File", "", false, false},
                      EntryCase{"mnuHelpWebsite", "Ostrevale &Webpage", "", false, false},
                      EntryCase{"mnuHelpMsgBrd", "&Message Board", "", false, false},
                      EntryCase{"mnuHelpLunnet", "Find &Opponents", "", false, false},
                      EntryCase{"mnuHelpAbout", "&About Ostrevale", "Ctrl+A", false, false}));

TEST_F(MenuTest, TopLevelMenusInOrderWithResignDisabled) {
  QStringList titles;
  for (QAction* a : MainForm().menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, QStringList({"&Game", "&NetPlay", "&Options", "&Resign", "&Help"}));
  EXPECT_FALSE(MainForm().mnuResign->isEnabled());
  // The disabled Resign menu keeps its entry's shortcut from running.
  EXPECT_TRUE(MainForm().mnuResignResign->shortcut().isEmpty());
  // Enabling goes through SetMenuEnabled, which gives the entry its shortcut back: empty before,
  // Ctrl+R after.
  frmMain::SetMenuEnabled(MainForm().mnuResign, true);
  EXPECT_EQ(MainForm().mnuResignResign->shortcut(), QKeySequence("Ctrl+R"));
}

TEST_F(MenuTest, AnOptionShortcutReversesItsMarkOnce) {
  frmMain& f = MainForm();
  // The mark starts on, so one press must turn it off. A shortcut handled twice would flip it
  // twice and leave it on, which the first check catches.
  Press(QKeySequence("Ctrl+F"));
  EXPECT_FALSE(f.mnuOptionsSfx->isChecked());
  Press(QKeySequence("Ctrl+F"));
  EXPECT_TRUE(f.mnuOptionsSfx->isChecked());
  // Cleared so that the true found below comes from this key press and not from an earlier redraw
  // request.
  RedrawBoard = false;
  Press(QKeySequence("Ctrl+I"));
  EXPECT_FALSE(f.mnuOptionIndicator->isChecked());
  EXPECT_TRUE(RedrawBoard);
  Press(QKeySequence("Ctrl+P"));
  EXPECT_FALSE(f.mnuOptionsShowComp->isChecked());
  Press(QKeySequence("Ctrl+U"));
  EXPECT_FALSE(f.mnuOptionsHints->isChecked());
}

TEST_F(MenuTest, HistoryShortcutsKeepExactlyOneMark) {
  frmMain& f = MainForm();
  // The mark travels from entry 0 to 3, then 1, stays on 1, and returns to 0. Both the new and the
  // former holder are checked on a move.
  Press(QKeySequence(Qt::Key_F4));
  EXPECT_TRUE(f.mnuHistory3->isChecked());
  EXPECT_FALSE(f.mnuHistory0->isChecked());
  Press(QKeySequence(Qt::Key_F3));
  EXPECT_TRUE(f.mnuHistory1->isChecked());
  EXPECT_FALSE(f.mnuHistory3->isChecked());
  // Choosing the entry that carries the mark keeps it and redraws.
  RedrawBoard = false;
  Press(QKeySequence(Qt::Key_F3));
  EXPECT_TRUE(f.mnuHistory1->isChecked());
  EXPECT_TRUE(RedrawBoard);
  Press(QKeySequence(Qt::Key_F2));
  EXPECT_TRUE(f.mnuHistory0->isChecked());
  EXPECT_FALSE(f.mnuHistory1->isChecked());
}

TEST_F(MenuTest, AboutShortcutStoresTheStateAndShowsTheTitle) {
  GameState = StatePickTarget;
  Press(QKeySequence("Ctrl+A"));
  EXPECT_EQ(GameState, StateTitle);
  EXPECT_EQ(ReturnState, StatePickTarget);
  // Again while the title shows: the way back to the game stays.
  Press(QKeySequence("Ctrl+A"));
  EXPECT_EQ(GameState, StateTitle);
  EXPECT_EQ(ReturnState, StatePickTarget);
}

TEST_F(MenuTest, MenusLockedForTheComputerAlsoLockTheirShortcuts) {
  frmMain& f = MainForm();
  Shell().SetMenusEnabled(false);
  EXPECT_FALSE(f.mnuOptions->isEnabled());
  // Any state other than the title serves here: a Ctrl+A that got through would change it to
  // StateTitle.
  GameState = StatePickPiece;
  Press(QKeySequence("Ctrl+F"));
  Press(QKeySequence(Qt::Key_F4));
  Press(QKeySequence("Ctrl+A"));
  EXPECT_TRUE(f.mnuOptionsSfx->isChecked());
  EXPECT_TRUE(f.mnuHistory0->isChecked());
  EXPECT_EQ(GameState, StatePickPiece);
  Shell().SetMenusEnabled(true);
  // The same key works once the menus are unlocked, so the lock stopped it before, not a lost key
  // press.
  Press(QKeySequence("Ctrl+F"));
  EXPECT_FALSE(f.mnuOptionsSfx->isChecked());
  // A menu disabled directly loses its shortcuts the same way.
  f.mnuHelp->setEnabled(false);
  Press(QKeySequence("Ctrl+A"));
  EXPECT_EQ(GameState, StatePickPiece);
}

TEST_F(MenuTest, HelpEntriesOpenTheirDocuments) {
  std::vector<std::string> opened;
  plat::SetDocumentOpener([&](QWidget*, const std::string& target) { opened.push_back(target); });
  StartGamesEngine(0);
  Press(QKeySequence(Qt::Key_F1));
  MainForm().mnuHelpReadMe->trigger();
  MainForm().mnuHelpWebsite->trigger();
  MainForm().mnuHelpMsgBrd->trigger();
  MainForm().mnuHelpLunnet->trigger();
  // The opener holds a reference to the local list, so it is removed before the first fatal check
  // can end the test.
  plat::SetDocumentOpener(nullptr);
  ASSERT_EQ(opened.size(), 5u);
  EXPECT_EQ(opened[0], AppPath + "help/help.htm");
  EXPECT_EQ(opened[1], AppPath + "ReadMe.txt");
  EXPECT_EQ(opened[2], WebsiteAddress);
  EXPECT_EQ(opened[3], MessageBoardAddress);
  EXPECT_EQ(opened[4], FindOpponentsAddress);
}

TEST_F(MenuTest, CancelledNetPlayRequestsOpenNothingAndLeaveNetModeAtZero) {
  std::vector<int> modes;
  // Runs while the connect dialog is open: it notes the NetMode set for the request, then cancels.
  // Hosting gives 1 and connecting gives 3, so the list ends as {1, 3}.
  frmConnect::SetScript([&](frmConnect& d) {
    modes.push_back(NetMode);
    d.cmdCancel->click();
  });
  Press(QKeySequence("Ctrl+H"));
  Press(QKeySequence("Ctrl+C"));
  frmConnect::SetScript({});
  EXPECT_EQ(modes, (std::vector<int>{1, 3}));
  EXPECT_EQ(NetMode, 0);
  EXPECT_FALSE(ChatFormExists());
}
}  // namespace

namespace {
TEST_F(MenuTest, ResignShortcutAsksOnceTheMenuIsEnabled) {
  KingCaptureRule = 2;
  CurrentTeam = 1;
  Press(QKeySequence("Ctrl+R"));  // Resign starts disabled: no question
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
  frmMain::SetMenuEnabled(MainForm().mnuResign, true);
  // The answer is set before the key press because the question comes up while the key is being
  // handled.
  ovtest::Boxes::Answer(vbNo);
  Press(QKeySequence("Ctrl+R"));
  ASSERT_EQ(ovtest::Boxes::Calls().size(), 1u);
  EXPECT_EQ(ovtest::Boxes::Calls()[0].title, "Request to Resign");
  // Answering No leaves team 1 in the game.
  EXPECT_EQ(TeamOut(1), VFalse);
}
}  // namespace
