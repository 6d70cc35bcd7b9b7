/*
 * Checks that window placement and menu options survive from one run to the next through the
 * settings store. The tests save values by key or change the live window, run StartUp or ShutDown,
 * and then compare the menus, the geometry and the stored strings. The runs share the program
 * folder, so whatever ShutDown wrote is what the next StartUp reads. Other tests look at the store
 * itself: key matching, batches, awkward values and a file that cannot be written.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <string>

#include "platform/msgbox.h"
#include "tests/app/shell_fixture.h"

namespace {
class SettingsTest : public ShellTest {
 protected:
  // A start without the pack: the box of its first error is answered, the rest is the window.
  void Start() {
    ovtest::Boxes::Answer(vbOK);
    StartUp();
    // Clears the recorded boxes too, so a test can afterwards claim that no further box appeared.
    ovtest::Boxes::Reset();
  }
  // Ends the run and prepares a fresh one in the same program folder.
  void Restart() {
    // ShutDown has to come first because it stores the window's state, which DestroyMainForm then
    // discards. The old form is gone after this, so a caller must fetch MainForm() again instead
    // of using an earlier reference.
    ShutDown();
    ASSERT_TRUE(ended_);
    ended_ = false;
    DestroyMainForm();
    ResetAppState();
    // The flag outlives the form, so it is cleared by hand to let the new run count its first
    // error as its first.
    ErrorShown = false;
    Start();
  }
};

TEST_F(SettingsTest, KeysMatchWithoutRegardToCase) {
  SaveSetting("MainLeft", "150");
  EXPECT_EQ(GetSetting("Mainleft"), "150");
  SaveSetting("mainleft", "300");
  EXPECT_EQ(GetSetting("MainLeft"), "300");
  // A key that was never saved reads as an empty string, not as an error.
  EXPECT_EQ(GetSetting("Never"), "");
}

TEST_F(SettingsTest, FirstRunKeepsTheDesignStateAndTheLoadPlacement) {
  Start();
  frmMain& f = MainForm();
  EXPECT_TRUE(f.mnuOptionsSfx->isChecked());
  EXPECT_TRUE(f.mnuOptionIndicator->isChecked());
  EXPECT_TRUE(f.mnuOptionsShowComp->isChecked());
  EXPECT_TRUE(f.mnuOptionsHints->isChecked());
  EXPECT_TRUE(f.mnuHistory0->isChecked());
  EXPECT_FALSE(f.mnuHistory1->isChecked());
  EXPECT_FALSE(f.mnuHistory3->isChecked());
  EXPECT_FALSE(f.mnuResign->isEnabled());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect g = f.OuterGeometry();
  // The size is capped by the screen, then centred across it. On a screen 1000 wide the window is
  // 620 wide and its left edge is 500 - 310 = 190. The top is 10, or 0 when the window already
  // fills the full height.
  EXPECT_EQ(g.height(), std::min(700, screen.height()));
  EXPECT_EQ(g.width(), std::min(620, screen.width()));
  EXPECT_EQ(g.left(), screen.width() / 2 - g.width() / 2);
  EXPECT_EQ(g.top(), g.height() == screen.height() ? 0 : 10);
  EXPECT_EQ(f.lblGameDescription->text().toStdString(), "A Chess Variant for up to 4 Players");
  EXPECT_EQ(f.lblPiece->text().toStdString(), "");
}

TEST_F(SettingsTest, WindowAndOptionsComeBackAsTheyWereLeft) {
  Start();
  frmMain& f = MainForm();
  f.SetOuterGeometry(31, 42, 560, 650);
  // Both options start checked, so one click turns each off. Indicator is left alone to show that
  // an untouched option is stored as well.
  f.mnuOptionsSfx_Click();
  f.mnuOptionsHints_Click();
  f.mnuHistory3_Click();
  // Read back instead of reusing the four numbers, since the window may not take them exactly.
  const QRect before = f.OuterGeometry();
  ShutDown();
  // Edges are stored as pixels times 15, so a top of 42 becomes "630". A reader of these keys must
  // divide by the same factor.
  EXPECT_EQ(GetSetting("MainTop"), std::to_string(before.top() * 15));
  EXPECT_EQ(GetSetting("MainLeft"), std::to_string(before.left() * 15));
  EXPECT_EQ(GetSetting("MainHeight"), std::to_string(before.height() * 15));
  EXPECT_EQ(GetSetting("MainWidth"), std::to_string(before.width() * 15));
  EXPECT_EQ(GetSetting("MainWindow"), "0");
  // A checked option is stored as "-1" and an unchecked one as "0".
  EXPECT_EQ(GetSetting("Sfx"), "0");
  EXPECT_EQ(GetSetting("Indicator"), "-1");
  EXPECT_EQ(GetSetting("Hints"), "0");
  EXPECT_EQ(GetSetting("History"), "3");
  Restart();
  frmMain& g = MainForm();
  EXPECT_EQ(g.OuterGeometry(), before);
  EXPECT_FALSE(g.mnuOptionsSfx->isChecked());
  EXPECT_TRUE(g.mnuOptionIndicator->isChecked());
  EXPECT_TRUE(g.mnuOptionsShowComp->isChecked());
  EXPECT_FALSE(g.mnuOptionsHints->isChecked());
  // The history choices exclude each other: restoring 3 must also remove the check that the design
  // state puts on 0.
  EXPECT_FALSE(g.mnuHistory0->isChecked());
  EXPECT_TRUE(g.mnuHistory3->isChecked());
}

// A settings file can ask for any size; the window's picture in memory grows with it.
TEST_F(SettingsTest, AStoredSizeBeyondTheScreensIsCutToTheirSpan) {
  SaveSetting("MainTop", "0");
  SaveSetting("MainLeft", "0");
  // At 15 units to the pixel this asks for a window a million pixels wide.
  SaveSetting("MainWidth", "15000000");
  SaveSetting("MainHeight", "14999999");
  Start();
  QRect span;
  // Uniting the screens' rectangles gives their common span, so the limit holds for several
  // screens as well as for one.
  for (const QScreen* s : QGuiApplication::screens()) span |= s->geometry();
  EXPECT_EQ(MainForm().OuterGeometry().size(), span.size());
}

TEST_F(SettingsTest, AMaximisedWindowIsSavedWithItsNormalEdgesAndComesBackMaximised) {
  Start();
  frmMain& f = MainForm();
  f.SetOuterGeometry(20, 30, 580, 640);
  // Taken before maximising, because these are the edges that must be stored, not those of the
  // enlarged window.
  const QRect normal = f.OuterGeometry();
  f.setWindowState(Qt::WindowMaximized);
  ShutDown();
  EXPECT_EQ(GetSetting("MainWindow"), "2");
  EXPECT_EQ(GetSetting("MainTop"), std::to_string(normal.top() * 15));
  EXPECT_EQ(GetSetting("MainWidth"), std::to_string(normal.width() * 15));
  Restart();
  // Lets pending window events arrive before the state is examined.
  QCoreApplication::processEvents();
  EXPECT_TRUE(MainForm().isMaximized());
  EXPECT_EQ(MainForm().NormalOuterGeometry(), normal);
}

TEST_F(SettingsTest, AMinimisedWindowIsSavedAsNormal) {
  Start();
  MainForm().SetOuterGeometry(20, 30, 580, 640);
  const QRect normal = MainForm().OuterGeometry();
  // A minimised state is not kept: the next run would otherwise start with its window out of
  // sight.
  MainForm().setWindowState(Qt::WindowMinimized);
  ShutDown();
  EXPECT_EQ(GetSetting("MainWindow"), "0");
  EXPECT_EQ(GetSetting("MainLeft"), std::to_string(normal.left() * 15));
}

// One pair of raw stored strings with the menu state it must lead to.
struct OptionCase {
  const char* sfx;
  const char* history;
  bool sfxChecked;
  int historyChecked;  // 0, 1 or 3
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.sfx << "_" << c.history; }

class OddOptionsTest : public SettingsTest, public ::testing::WithParamInterface<OptionCase> {};

// Sfx counts as on when its leading number is not zero: " 7abc" reads as 7 and is on, while "x1"
// and "0.0" read as 0 and are off. History is compared as text, so "01" is not "1", and whatever
// is neither "0" nor "1" selects 3.
TEST_P(OddOptionsTest, AreReadAsTheirLeadingNumberOrText) {
  const OptionCase& c = GetParam();
  SaveSetting("Sfx", c.sfx);
  SaveSetting("History", c.history);
  Start();
  frmMain& f = MainForm();
  EXPECT_EQ(f.mnuOptionsSfx->isChecked(), c.sfxChecked);
  EXPECT_EQ(f.mnuHistory0->isChecked(), c.historyChecked == 0);
  EXPECT_EQ(f.mnuHistory1->isChecked(), c.historyChecked == 1);
  EXPECT_EQ(f.mnuHistory3->isChecked(), c.historyChecked == 3);
}

INSTANTIATE_TEST_SUITE_P(Values, OddOptionsTest,
                         ::testing::Values(OptionCase{"-1", "0", true, 0}, OptionCase{"0", "1", false, 1},
                                           OptionCase{"x1", "3", false, 3}, OptionCase{"5", "2", true, 3},
                                           OptionCase{" 7abc", "x", true, 3}, OptionCase{"0.0", "01", false, 3}));

TEST_F(SettingsTest, AnOddWindowStateIsReportedAndTheRestIsRestored) {
  // The bad state raises error 380, yet the values beside it must still be applied, which the top
  // edge and Hints show.
  SaveSetting("MainWindow", "7");
  SaveSetting("MainTop", "zz");
  SaveSetting("Hints", "0");
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  EXPECT_NE(ErrorLog().find("Sub = StartUp\r\nErrNum = 380\r\n"), std::string::npos);
  EXPECT_FALSE(MainForm().isMaximized());
  EXPECT_EQ(MainForm().OuterGeometry().top(), 0);  // "zz" reads as 0
  EXPECT_FALSE(MainForm().mnuOptionsHints->isChecked());
  EXPECT_TRUE(MainForm().isVisible());
}

// Inside a batch the values are read back at once, and the file is written only when the
// batch commits.
TEST_F(SettingsTest, ABatchWritesTheFileOnceWhenItCommits) {
  const std::string file = ovtest::ProgramFolder() + "settings.ini";
  SaveSetting("History", "1");
  // A snapshot of the file, against which the open batch is compared.
  const std::string before = ovtest::ReadFile(file);
  {
    SettingsBatch batch;
    SaveSetting("mainleft", "30");
    SaveSetting("MainLeft", "45");
    SaveSetting("Sfx", "-1");
    // The read finds the pending value under a third spelling, so key matching ignores case inside
    // a batch too.
    EXPECT_EQ(GetSetting("Mainleft"), "45");
    EXPECT_EQ(GetSetting("History"), "1");
    EXPECT_EQ(ovtest::ReadFile(file), before);
    batch.Commit();
  }
  const std::string after = ovtest::ReadFile(file);
  // The two spellings are one key. The later save decides both the value and the spelling in the
  // file, and this search does regard case.
  EXPECT_NE(after.find("MainLeft=45"), std::string::npos) << after;
  EXPECT_EQ(after.find("mainleft"), std::string::npos) << after;
  EXPECT_NE(after.find("Sfx=-1"), std::string::npos) << after;
  EXPECT_EQ(GetSetting("History"), "1");
}

// A batch of plain values writes the file whole itself; anything else goes through the store's
// own writer. Either way every value reads back as saved, the batch's and those already there.
TEST_F(SettingsTest, ABatchKeepsEveryValueWhateverItHolds) {
  const std::vector<std::string> values = {"-1", "9300", "/home/a:b/c.ovc", "", "a b", "x;y", "a,b",
                                           "@at", " lead", "trail ", "q\"uote", "back\\slash", "\xC3\xA9t\xC3\xA9",
                                           "line\nend", "=eq"};
  for (const std::string& value : values) {
    // Each value is tried in both roles, once as already stored before the batch and once as saved
    // by it, which makes thirty rounds for the fifteen values.
    for (const auto& [kept, saved] : {std::pair{value, std::string("1")}, std::pair{std::string("1"), value}}) {
      // Starts from no file, so nothing from the previous round can satisfy the checks.
      std::filesystem::remove(ovtest::ProgramFolder() + "settings.ini");
      SaveSetting("Kept", kept);
      {
        SettingsBatch batch;
        // This key begins like "Kept" and differs in case, so a sloppy match would damage one of
        // the two.
        SaveSetting("kept2", "1");
        SaveSetting("Saved", saved);
        batch.Commit();
      }
      EXPECT_EQ(GetSetting("Kept"), kept) << "kept [" << kept << "] saved [" << saved << "]";
      EXPECT_EQ(GetSetting("Saved"), saved) << "kept [" << kept << "] saved [" << saved << "]";
      EXPECT_EQ(GetSetting("Kept2"), "1");
    }
  }
}

// ShutDown stores its eleven values in one write: a store that cannot be written is one
// error, not one per value.
TEST_F(SettingsTest, ShutDownWritesTheSettingsInOneGo) {
  Start();
  ErrorShown = false;
  const std::string folder = ovtest::ProgramFolder() + "unwritable.ini";
  std::filesystem::create_directory(folder);  // a folder where the file should be
  SetSettingsFile(folder);
  ShutDown();
  EXPECT_TRUE(ended_);
  const std::string log = ErrorLog();
  std::size_t blocks = 0;
  // Moving on by one after each hit keeps the search from finding the same block again.
  for (std::size_t at = 0; (at = log.find("ErrNum = 75\r\n", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 1u) << log;
  EXPECT_NE(log.find("Sub = ShutDown\r\n"), std::string::npos);
}

TEST_F(SettingsTest, ShutDownWritesNoBoxAndStillEnds) {
  ovtest::Boxes::Answer(vbOK);
  StartUp();  // the missing pack gives the run's first box here
  ovtest::Boxes::Reset();
  // With the flag still set, the missing box could be put down to the one shown at the start.
  ErrorShown = false;
  DataArchive.reset();  // closing the pack then fails
  ShutDown();
  EXPECT_TRUE(ended_);
  EXPECT_NE(ErrorLog().find("Sub = ShutDown\r\n"), std::string::npos);
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
  // The settings are stored even though another step of ShutDown failed.
  EXPECT_EQ(GetSetting("History"), "0");
}
}  // namespace
