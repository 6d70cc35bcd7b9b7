/*
 * Runs the program's start, its main loop and single passes against a program folder made for the
 * test, and judges them by the files left, the picture slots, the log and the message boxes. The
 * usual order is to fill the folder, set the command line and a box answer, call StartUp, then set
 * a state and call RunPass. Tests that need real pictures probe the built pack first and skip
 * without them. Main is run whole in one test, with a timer to end its loop.
 */
#include <zip.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "netplay/gameq.h"
#include "netplay/netstate.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "tests/app/shell_fixture.h"

namespace fs = std::filesystem;

namespace {
// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Tries the real thing: opens the built pack in a scratch folder and extracts three of its
// pictures. An exception from any step, be it a missing pack or a missing entry, means false, and
// the caller skips its test.
bool BuiltPackHasPictures() {
  CDataArchive pack;
  try {
    const std::string work = ovtest::ProgramFolder() + "probe";
    fs::create_directories(work);
    int handle = pack.OpenArchive(ovtest::BuiltProgramFolder() + "r.cpd", work, ArchiveTag, PackerTag);
    for (const char* e : {"gameboard", "titlescreen", "hintconfirm"}) pack.ExtractEntry(handle, e);
    pack.CloseArchive(handle);
    fs::remove_all(work);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

class StartUpTest : public ShellTest {
 protected:
  // Must come before StartUp, which opens the pack in the test's own program folder. Working on a
  // copy lets a test alter the pack without touching the built one.
  void CopyPack() {
    fs::copy_file(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "r.cpd",
                  fs::copy_options::overwrite_existing);
  }
  // The program's own start: title state, as Main leaves it before its loop.
  void EnterTitle() {
    // ReturnState decides where a click on the title leads, here to "no game". With TitleLoaded
    // false, the next pass loads the picture before it takes a click.
    GameSaved = true;
    GameState = StateTitle;
    ReturnState = StateNoGame;
    ShowNewGameDialog = true;
    TitleLoaded = false;
    RedrawBoard = true;
  }
};

TEST_F(StartUpTest, WithTheRealPackLogsNothingAndNumbersEverySlotInOrder) {
  if (!BuiltPackHasPictures()) GTEST_SKIP() << "the built pack holds no pictures yet";
  CopyPack();
  fs::create_directories(ovtest::ProgramFolder() + "temp");
  // Two leftovers in "temp": the start is expected to remove the .ctd file and to keep the .txt
  // file.
  ovtest::WriteFile(ovtest::ProgramFolder() + "temp/old.ctd", "x");
  ovtest::WriteFile(ovtest::ProgramFolder() + "temp/keep.txt", "x");
  StartUp();
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(MainViewport, 1);
  EXPECT_EQ(ViewportPic(MainViewport), 0);
  const std::vector<int> order = {PicGameBoard,  PicBoardBuffer, PicGamePieces, PicPieceMask,
                                  PicSquareBase, PicSquareBuffer, PicSquareMask, PicVictory,
                                  PicFlags,      PicNewVicWord,  PicHistory,    PicHintPiece,
                                  PicHintMove,   PicHintConfirm, PicHintShade};
  // Slots are numbered in the order they are filled, from 1 for the game board to 15 for the hint
  // shade. That is why the title, loaded later, gets 16. A step added or moved in the start shifts
  // these numbers.
  for (int i = 0; i < static_cast<int>(order.size()); ++i) EXPECT_EQ(order[i], i + 1);
  EXPECT_EQ(GetPicWidth(PicBoardBuffer), GetPicWidth(PicGameBoard));
  EXPECT_EQ(GetPicHeight(PicSquareBuffer), GetPicHeight(PicSquareBase));
  EXPECT_EQ(GetPicWidth(PicHintShade), 144);
  EXPECT_GT(GetPicWidth(PicGameBoard), 0);
  EXPECT_EQ(GetStrobeColor(StrobeSquares), RGB(0, 64, 0));
  EXPECT_EQ(DungeonOriginX(1), 497);
  EXPECT_EQ(DungeonSlotRow(0), 3);
  EXPECT_EQ(LabelFont.Name, "Italics");
  EXPECT_TRUE(LabelFont.Bold);
  EXPECT_FALSE(fs::exists(ovtest::ProgramFolder() + "temp/old.ctd"));
  EXPECT_TRUE(fs::exists(ovtest::ProgramFolder() + "temp/keep.txt"));
  EXPECT_TRUE(MainForm().isVisible());

  // The title comes from the pack on the first pass; a click gives way to "no game".
  EnterTitle();
  RunPass();
  EXPECT_TRUE(TitleLoaded);
  EXPECT_EQ(PicTitleScreen, 16);
  EXPECT_GT(GetPicWidth(PicTitleScreen), 0);
  // Set after the loading pass, because that pass does not take a click.
  MouseClicked = true;
  RunPass();
  EXPECT_EQ(GameState, StateNoGame);
  EXPECT_FALSE(TitleLoaded);
  EXPECT_FALSE(MouseClicked);
  EXPECT_EQ(ErrorLog(), "");
}

// The icon the window manager shows for every window of the program.
TEST_F(StartUpTest, EveryWindowHasWhitesKingFromThePieceSheetAsItsIcon) {
  if (!BuiltPackHasPictures()) GTEST_SKIP() << "the built pack holds no pictures yet";
  CopyPack();
  // The application icon outlives a single test, so it is cleared to make sure that this start
  // sets it.
  qApp->setWindowIcon(QIcon());
  StartUp();
  EXPECT_EQ(ErrorLog(), "");
  const QImage icon = MainForm().windowIcon().pixmap(30, 30).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(30, 30));
  const QImage& sheet = *PicImage(PicGamePieces);
  const int king = (PieceKing - 1) * 30;  // White's row, the king's column
  // Icon pixels are compared as opaque ones, so the sheet's alpha byte is forced to 255:
  // 0x00102030 would be compared as 0xFF102030.
  EXPECT_EQ(icon.pixel(15, 15), sheet.pixel(king + 15, 15) | 0xFF000000u);
  EXPECT_EQ(icon.pixel(15, 3), sheet.pixel(king + 15, 3) | 0xFF000000u);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "outside the piece's disc";
  // A window opened later, as the NetPlay window is, shows the same.
  QWidget later;
  // Equal cache keys mean that both windows share the same icon, not merely one that looks alike.
  EXPECT_EQ(later.windowIcon().cacheKey(), MainForm().windowIcon().cacheKey());
}

// What a start finds in the program folder and its "temp" that it did not make stays as it
// is: files named like the temporaries of earlier saves, a note naming a file elsewhere, links
// at a note's name and in "temp"; so do the entries of another run still going, and what a
// "temp" that is a symbolic link points to.
TEST_F(StartUpTest, DeletesNothingItDidNotMake) {
  CopyPack();
  const std::string app = ovtest::ProgramFolder(), temp = app + "temp/", outside = app + "outside/";
  fs::create_directories(temp);
  fs::create_directories(outside);
  fs::create_directories(app + "games");
  // The list serves twice: the files are written from it before the start and compared with it
  // afterwards, byte for byte.
  const std::vector<std::pair<std::string, std::string>> files = {
      {app + "notes.part30012", "notes"},
      {app + "games/spring.ovc", "the game"},
      {app + "games/spring.ovc.part30011", "a draft"},
      {temp + "chapter.part30003", "a chapter"},
      {temp + "parts30011.txt", outside + "thesis.odt.part30011\n"},
      {outside + "thesis.odt.part30011", "a draft of the thesis"},
      {outside + "thesis.odt", "the thesis"},
      {outside + "old.ctd", "outside"}};
  for (const auto& [path, bytes] : files) ovtest::WriteFile(path, bytes);
  fs::create_symlink(outside + "thesis.odt", temp + "parts30013.txt");
  fs::create_symlink(outside + "thesis.odt", temp + "linked.ctd");
  StartUp();
  for (const auto& [path, bytes] : files) EXPECT_EQ(ovtest::ReadFile(path), bytes) << path;
  // is_symlink looks at the entry itself. A plain exists would follow the link and report on its
  // target.
  EXPECT_TRUE(fs::is_symlink(temp + "parts30013.txt"));
  EXPECT_TRUE(fs::is_symlink(temp + "linked.ctd"));
  // Ends the first run before another process claims the same folder.
  ShutDown();

  // Another run uses "temp": its entries stay.
  ovtest::WriteFile(temp + "old.ctd", "another run's");
  // The pipe tells the parent when the claim is made. The child closes its write end after
  // claiming, the parent closes its own copy, and the read then returns 0 for end of file. Were
  // the parent's copy left open, the read would wait forever.
  int up[2];
  ASSERT_EQ(::pipe(up), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    plat::ClaimScratchFolder(temp, [](const std::string&) { return false; });
    ::close(up[1]);
    ::pause();  // holds it until killed
    ::_exit(0);
  }
  ::close(up[1]);
  char c = 0;
  EXPECT_EQ(::read(up[0], &c, 1), 0);  // the claim is made when its end of the pipe closes
  ::close(up[0]);
  // The child still holds "temp", so even a .ctd file, which a start removes from a folder of its
  // own, has to stay.
  StartUp();
  EXPECT_EQ(ovtest::ReadFile(temp + "old.ctd"), "another run's");
  ShutDown();
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);

  // A "temp" that is a link: the folder it points to is not emptied.
  fs::remove_all(temp);
  // The target holds an old.ctd, a name the cleaning would match if it followed the link.
  fs::create_symlink(outside, app + "temp");
  StartUp();
  EXPECT_EQ(ovtest::ReadFile(outside + "old.ctd"), "outside");
  EXPECT_EQ(ovtest::ReadFile(outside + "thesis.odt"), "the thesis");
}

TEST_F(StartUpTest, MissingPackLogsEachDependentStepShowsOneBoxAndStillShowsTheWindow) {
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  const std::string log = ErrorLog();
  // Opening the pack, then the extraction of each of the twelve pictures.
  EXPECT_EQ(Count(log, "Sub = StartUp\r\n"), 13);
  // Thirteen errors are logged but a single box appears, so the user is not stopped at each failed
  // picture.
  EXPECT_EQ(ovtest::Boxes::Calls().size(), 1u);
  EXPECT_EQ(ovtest::Boxes::Calls()[0].title, "Ostrevale Error");
  EXPECT_TRUE(MainForm().isVisible());
  // Slots are counted even when their pictures fail, so the last one still has number 15.
  EXPECT_EQ(PicHintShade, 15);

  // The title that cannot be loaded still shows, and a click still ends it.
  EnterTitle();
  // A failed load must still set TitleLoaded; otherwise the next pass would try to load again and
  // the click would not be taken.
  RunPass();
  EXPECT_TRUE(TitleLoaded);
  MouseClicked = true;
  RunPass();
  EXPECT_EQ(GameState, StateNoGame);
}

TEST_F(StartUpTest, ADamagedPackIsReportedLikeAMissingOne) {
  ovtest::WriteFile(ovtest::ProgramFolder() + "r.cpd", "not a pack at all");
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  EXPECT_EQ(Count(ErrorLog(), "Sub = StartUp\r\n"), 13);
  // One of the thirteen entries carries 1001, the others have different numbers.
  EXPECT_EQ(Count(ErrorLog(), "ErrNum = 1001\r\n"), 1);
  EXPECT_TRUE(MainForm().isVisible());
}

TEST_F(StartUpTest, AMissingPictureLeavesItsSlotEmptyAndTheOthersInPlace) {
  if (!BuiltPackHasPictures()) GTEST_SKIP() << "the built pack holds no pictures yet";
  CopyPack();
  int err = 0;
  zip_t* z = zip_open((ovtest::ProgramFolder() + "r.cpd").c_str(), 0, &err);
  ASSERT_NE(z, nullptr);
  // A name that is not found gives index -1, which zip_delete refuses, so a renamed entry ends the
  // test here.
  ASSERT_EQ(zip_delete(z, zip_name_locate(z, "hintmove.bmp", 0)), 0);
  // libzip writes the deletion to disk on closing, so this must succeed before StartUp opens the
  // pack.
  ASSERT_EQ(zip_close(z), 0);
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  EXPECT_EQ(Count(ErrorLog(), "Sub = StartUp\r\n"), 1);
  EXPECT_EQ(Count(ErrorLog(), "ErrNum = 1004\r\n"), 1);
  // The missing picture keeps slot 13 with width 0, so the slots after it do not move up.
  EXPECT_EQ(PicHintMove, 13);
  EXPECT_EQ(GetPicWidth(PicHintMove), 0);
  EXPECT_EQ(PicHintShade, 15);
  EXPECT_GT(GetPicWidth(PicHintConfirm), 0);
}

// A command line and the log level that the start should take from it.
struct LevelCase {
  const char* commandLine;
  int level;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.level; }

class LogLevelTest : public StartUpTest, public ::testing::WithParamInterface<LevelCase> {};

// The switch is matched in lower case and read up to the first character that is not a digit:
// "/log12x" gives 12, while "/LOG3" and "/logx" give 0. With two switches the first counts, so
// "/log1 /log3" gives 1.
TEST_P(LogLevelTest, TakesTheDigitsAfterTheFirstSwitch) {
  CopyPack();
  CommandLine = GetParam().commandLine;
  ovtest::Boxes::Answer(vbOK);  // the pack may lack pictures while they are being made
  StartUp();
  EXPECT_EQ(LogLevel, GetParam().level);
  // Whether a box came up depends on the pack, so the calls are not checked, just reset.
  ovtest::Boxes::Reset();
}

INSTANTIATE_TEST_SUITE_P(CommandLines, LogLevelTest,
                         ::testing::Values(LevelCase{"", 0}, LevelCase{"/log", 0}, LevelCase{"/logx", 0},
                                           LevelCase{"/LOG3", 0}, LevelCase{"/log12x", 12},
                                           LevelCase{"game.ovc /log2", 2}, LevelCase{"/log1 /log3", 1}));

TEST_F(StartUpTest, LevelThreeStartsAFreshComputerLogAndTracesTheStart) {
  if (!BuiltPackHasPictures()) GTEST_SKIP() << "the built pack holds no pictures yet";
  CopyPack();
  ovtest::WriteFile(ovtest::ProgramFolder() + "ai.log", "old");
  CommandLine = "/log3";
  StartUp();
  EXPECT_FALSE(fs::exists(ovtest::ProgramFolder() + "ai.log"));
  const std::string engineLog = ovtest::ReadFile(ovtest::ProgramFolder() + "engine.log");
  // Twelve slots are filled from pictures in the pack; the hint shade is created by the program
  // and logged as a graphic instead.
  EXPECT_EQ(Count(engineLog, " ... + Picture to Load: "), 12);
  EXPECT_EQ(Count(engineLog, " ... + Graphic to Create: HintShade\r\n"), 1);
  EXPECT_EQ(Count(engineLog, " ... + Strobe to Load: strobeSquares\r\n"), 1);
}

TEST_F(StartUpTest, WithoutALevelTheComputerLogStays) {
  CopyPack();
  ovtest::WriteFile(ovtest::ProgramFolder() + "ai.log", "old");
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  ovtest::Boxes::Reset();
  EXPECT_EQ(ovtest::ReadFile(ovtest::ProgramFolder() + "ai.log"), "old");
  // At level 0 the engine log is not even created.
  EXPECT_FALSE(fs::exists(ovtest::ProgramFolder() + "engine.log"));
}

TEST_F(StartUpTest, AHugeLevelIsReportedAndTheRunGoesOnAtLevelZero) {
  CopyPack();
  // Far too large for a 32-bit integer. The failed conversion is logged, the level stays 0 and the
  // start goes on to show the window.
  CommandLine = "/log99999999999999";
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  ovtest::Boxes::Reset();
  EXPECT_EQ(LogLevel, 0);
  EXPECT_NE(ErrorLog().find("Sub = StartUp\r\nErrNum = 6\r\n"), std::string::npos);
  EXPECT_TRUE(MainForm().isVisible());
}

// Main as a whole: one pass, then the loop ends.
TEST_F(StartUpTest, MainShowsTheTitleAndOpensTheReadMeOnTheFirstRunOnly) {
  CopyPack();
  std::vector<std::string> opened;
  plat::SetDocumentOpener([&](QWidget*, const std::string& target) { opened.push_back(target); });
  for (int run = 1; run <= 2; ++run) {
    CommandLine = run == 1 ? "/fps" : "";
    ovtest::Boxes::Answer(vbOK);
    // Queued before Main is called, it fires once Main handles events, and so ends a loop that
    // would otherwise keep the test from returning.
    QTimer::singleShot(0, [] { QuitGame = true; });
    Main();
    ovtest::Boxes::Reset();
    EXPECT_EQ(GameState, StateTitle);
    EXPECT_TRUE(TitleLoaded);
    EXPECT_EQ(MainForm().lblFPS->isVisible(), run == 1);
    EXPECT_EQ(GetSetting("First"), "Done");
    // Still one entry after the second run: the setting stored by the first run keeps the ReadMe
    // from opening again.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ovtest::ProgramFolder() + "ReadMe.txt");
    // TearDown comes after both runs, so the engines, the pack, the window and the error mark are
    // put back by hand here, to let the second run begin like a new process.
    StopGDIEngine();
    StopGamesEngine();
    DataArchive.reset();
    DestroyMainForm();
    ErrorShown = false;
  }
  plat::SetDocumentOpener(nullptr);
}

TEST_F(StartUpTest, APassOutsideTheTenStatesOnlyKeepsTheClockAndLabel) {
  StartGamesEngine(0);
  ovtest::Clock::Advance(2.5);
  GameState = 42;
  RedrawBoard = true;
  const double before = ovtest::Clock::Seconds();
  RunPass();
  EXPECT_EQ(GameState, 42);
  // No state step ran, so the redraw request is still waiting.
  EXPECT_TRUE(RedrawBoard);
  EXPECT_DOUBLE_EQ(StateStartTime, 2.5);
  // The test clock moves by 10 ms in one pass, and StateStartTime holds the 2.5 seconds it showed
  // when the pass began.
  EXPECT_NEAR(ovtest::Clock::Seconds() - before, 0.010, 1e-9);
  EXPECT_EQ(MainForm().lblFPS->text().toStdString(), "-1.00");
}

TEST_F(StartUpTest, APausedPassOnlyYieldsUntilResumedAndThenAppliesOneQueuedMessage) {
  StartGamesEngine(0);
  ResetNetState();
  NetMode = 4;
  GameState = 42;
  RedrawBoard = false;
  AddToGameQ("GUGS}8");  // states a host sends
  AddToGameQ("GUGS}1");
  MainForm().cmdPause_Click();
  // Values that the checks would reject, in case the timer below does not fire.
  int queued = -1, state = -1;
  double started = -1;
  // RunPass does not return while the game is paused, so the look inside has to come from a timer
  // that fires during its yielding. The second click on the same button resumes the game and lets
  // the pass finish.
  QTimer::singleShot(0, [&] {
    queued = GameQCount;
    state = GameState;
    started = StateStartTime;
    MainForm().cmdPause_Click();
  });
  RunPass();
  EXPECT_EQ(queued, 2);
  EXPECT_EQ(state, 42);
  EXPECT_EQ(started, 0.0);
  EXPECT_FALSE(GamePaused);
  // One of the two messages was applied after the pause: the count falls from 2 to 1 and the state
  // leaves 42.
  EXPECT_EQ(GameQCount, 1);
  EXPECT_EQ(GameState, StateComputerThink);
  ResetNetState();
}

TEST_F(StartUpTest, AFailedItemOfTheBoardRefreshIsLoggedAndTheRequestStillCleared) {
  StartGamesEngine(0);
  MainViewport = 5;  // no such viewport: the history item fails
  // The history item has to be switched on, or the refresh would not reach the bad viewport.
  MainForm().mnuHistory3->setChecked(true);
  RedrawBoard = true;
  ovtest::Boxes::Answer(vbOK);
  RefreshBoard();
  EXPECT_NE(ErrorLog().find("Module = modOSV\r\nSub = Main\r\nErrNum = 9\r\n"), std::string::npos);
  // A request left standing after an error would repeat the failing refresh on the next pass.
  EXPECT_FALSE(RedrawBoard);
}

TEST_F(StartUpTest, AboutShowsTheTitleAndAClickReturnsToTheSameState) {
  CopyPack();
  ovtest::Boxes::Answer(vbOK);
  StartUp();
  ovtest::Boxes::Reset();
  GameState = 42;  // a state whose step draws nothing of its own
  MainForm().mnuHelpAbout_Click();
  EXPECT_EQ(GameState, StateTitle);
  EXPECT_EQ(ReturnState, 42);
  MouseClicked = true;  // a click pending from before: not taken by the loading pass
  RunPass();
  EXPECT_EQ(GameState, StateTitle);
  // The title is now loaded, so this pass takes the click and goes back to the stored state. The
  // redraw request brings back the board that the title covered.
  RunPass();
  EXPECT_EQ(GameState, 42);
  EXPECT_TRUE(RedrawBoard);
  const int firstSlot = PicTitleScreen;
  // Each showing of the title takes a new slot.
  MainForm().mnuHelpAbout_Click();
  RunPass();
  EXPECT_EQ(PicTitleScreen, firstSlot + 1);
}
}  // namespace
