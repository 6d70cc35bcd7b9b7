/*
 * Tests the engine's services: log files, the application path, elapsed time, random numbers, file
 * dialogs and sounds. The ovtest helpers supply the program folder, a settable clock and records
 * of opened documents, dialog requests and played sounds, so the tests can compare whole log files
 * and inspect calls afterwards. The engine keeps its state in globals such as EngineLog, LogCount
 * and AppPath, so the fixture stops it and resets shared settings after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/games/games.h"
#include "engine/sfx/sfx.h"
#include "tests/support/testenv.h"

namespace {
// The test clock's time as the log stamps it. Whole-file comparisons rely on it staying the same
// throughout a test.
const std::string S = "19-Jan-2003, 14:05:09";

// Ends each entry with CR LF, as the logs do, so an empty string stands for a blank line.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

class GamesEngine : public ::testing::Test {
 protected:
  void SetUp() override { SetRandomSource({}); }
  // Clearing the random source matters: an injected one may refer to local variables of a test
  // body that has already returned.
  void TearDown() override {
    StopGamesEngine();
    LogLevel = 0;
    EngineLog = 0;
    SetRandomSource({});
  }
  std::string Log(const std::string& name) { return ovtest::ReadFile(ovtest::ProgramFolder() + name); }
};

TEST_F(GamesEngine, EngineLogBannersAtLevelOne) {
  StartGamesEngine(1);
  EXPECT_EQ(AppPath, ovtest::ProgramFolder());
  WriteLog(EngineLog, "+ Picture to Load: gameboard", true);
  OpenDocument(nullptr, "ReadMe.txt");  // a detail line: not at level 1
  StopGamesEngine();
  // A true last argument to WriteLog puts the time stamp before the text; the appended-log test
  // below passes false and gets the bare line. The OpenDocument call must leave no trace here.
  EXPECT_EQ(Log("engine.log"), Lines({"", "====================", S + " ... Log Opened", "",
                                      S + " ... > CorvaneGames General Engine Started <",
                                      S + " ...      Log Level = 1", "",
                                      S + " ... + Picture to Load: gameboard", "",
                                      S + " ... > CorvaneGames General Engine Shutdown <", "",
                                      S + " ... Log Closed", "--------------------", ""}));
}

TEST_F(GamesEngine, DetailLinesAboveLevelOne) {
  StartGamesEngine(2);
  OpenDocument(nullptr, "/x/help/help.htm");
  StopGamesEngine();
  std::string log = Log("engine.log");
  // The line breaks on both sides make this match a whole stamped line, not part of a longer one.
  EXPECT_NE(log.find("\r\n" + S + " ... Processes request to open file: /x/help/help.htm\r\n"), std::string::npos);
  EXPECT_EQ(ovtest::Desktop::Opened(), std::vector<std::string>{"/x/help/help.htm"});
}

TEST_F(GamesEngine, LevelZeroTouchesNoFile) {
  // Existing content shows up both kinds of damage: truncation would lose "old", and appending
  // would lengthen it.
  ovtest::WriteFile(ovtest::ProgramFolder() + "engine.log", "old");
  StartGamesEngine(0);
  EXPECT_EQ(EngineLog, 0);
  WriteLog(EngineLog, "lost", true);
  OpenDocument(nullptr, "ReadMe.txt");
  StopGamesEngine();
  EXPECT_EQ(Log("engine.log"), "old");
  EXPECT_EQ(LogCount, 0);
}

TEST_F(GamesEngine, SecondRunStartsEngineLogAnew) {
  StartGamesEngine(1);
  StopGamesEngine();
  const std::string first = Log("engine.log");
  StartGamesEngine(1);
  StopGamesEngine();
  // Equal content means the second start replaced the file; appending would have left two reports.
  EXPECT_EQ(Log("engine.log"), first);
}

TEST_F(GamesEngine, AppendedLogGrowsReportByReport) {
  StartGamesEngine(0);
  const std::string path = ovtest::ProgramFolder() + "ai.log";
  const std::string report = Lines({"", "====================", S + " ... Log Opened", "", "line",
                                    "", S + " ... Log Closed", "--------------------", ""});
  for (int run = 1; run <= 2; ++run) {
    int n = OpenLog(path, true);
    // Closing a log does not free its number: the second OpenLog gets 2, although log 1 is closed
    // and the path is the same.
    EXPECT_EQ(n, run);
    WriteLog(n, "line", false);
    CloseLog(n);
  }
  EXPECT_EQ(Log("ai.log"), report + report);
}

TEST_F(GamesEngine, ClosedAndBadNumbersAreIgnored) {
  StartGamesEngine(0);
  const std::string path = ovtest::ProgramFolder() + "x.log";
  EXPECT_EQ(OpenLog("", false), 0);
  EXPECT_EQ(LogCount, 0);
  int n = OpenLog(path, false);
  CloseLog(n);
  const std::string closed = Log("x.log");
  // Covers a negative number, the 0 that OpenLog returns on failure, a log already closed, and a
  // number not handed out yet.
  for (int bad : {-1, 0, n, n + 1}) {
    WriteLog(bad, "never", true);
    CloseLog(bad);
  }
  EXPECT_EQ(Log("x.log"), closed);
  // Getting n + 1 shows that the ignored calls used up no number.
  EXPECT_EQ(OpenLog(path, false), n + 1);
  // Stopping forgets every log but hands out none of their numbers again.
  StopGamesEngine();
  // Read after the stop, so anything written while stopping is already included and only the late
  // WriteLog could change the file.
  const std::string stopped = Log("x.log");
  WriteLog(n + 1, "never", true);
  EXPECT_EQ(Log("x.log"), stopped);
  EXPECT_EQ(OpenLog(path, true), n + 2);
}

TEST_F(GamesEngine, AppPathEndsInExactlyOneSlash) {
  const std::string folder = ovtest::ProgramFolder();
  // The program folder ends in a slash, so the second value is the same path without it; both must
  // give the same AppPath.
  for (const std::string& home : {folder, folder.substr(0, folder.size() - 1)}) {
    ::setenv("OSTREVALE_HOME", home.c_str(), 1);
    StartGamesEngine(0);
    EXPECT_EQ(AppPath, folder) << home;
  }
}

TEST_F(GamesEngine, ClockCountsFromStart) {
  // Starting from 500 rather than 0 shows that the engine subtracts its start time: after the
  // advance the clock reads 502.25, but the engine reports 2.25.
  ovtest::Clock::SetSeconds(500.0);
  StartGamesEngine(0);
  EXPECT_DOUBLE_EQ(GetEngineTime(), 0.0);
  ovtest::Clock::Advance(2.25);
  EXPECT_DOUBLE_EQ(GetEngineTime(), 2.25);
}

TEST_F(GamesEngine, RandomSourceIsUniformAndInjectable) {
  StartGamesEngine(0);
  for (int i = 0; i < 1000; ++i) {
    double v = Rnd();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
  // Seeding twice with 7 must give the same first value, so Randomize has to restart the sequence
  // rather than mix into it.
  Randomize(7);
  double a = Rnd();
  Randomize(7);
  EXPECT_EQ(Rnd(), a);
  std::vector<double> seq{0.25, 0.75};
  std::size_t i = 0;
  SetRandomSource([&] { return seq[i++ % seq.size()]; });
  EXPECT_EQ(Rnd(), 0.25);
  EXPECT_EQ(Rnd(), 0.75);
}

TEST_F(GamesEngine, DialogsPassTheirRequestAndReturnTheAnswer) {
  // Answers are handed out in the order they are queued: the open dialog gets the path, the save
  // dialog the empty string.
  ovtest::Dialogs::Answer("/home/p/game.ovc");
  ovtest::Dialogs::Answer("");
  const std::string filter = "Game Files (*.ovc)|*.ovc|All Files (*.*)|*.*";
  EXPECT_EQ(ShowOpenDialog(nullptr, "Load Game ...", filter, "", 0x201804), "/home/p/game.ovc");
  EXPECT_EQ(ShowSaveDialog(nullptr, "Save Game ...", filter, "/p/G.ovc", ".ovc", 0x200806), "");
  const auto& calls = ovtest::Dialogs::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].save);
  EXPECT_EQ(calls[0].flags, 0x201804u);
  // The filter string is split into label and pattern pairs in order. *.* is still unchanged at
  // this stage; ConfigureFileDialog is what rewrites it.
  EXPECT_EQ(calls[0].filters, (std::vector<plat::FilterPair>{{"Game Files (*.ovc)", "*.ovc"},
                                                             {"All Files (*.*)", "*.*"}}));
  EXPECT_TRUE(calls[1].save);
  EXPECT_EQ(calls[1].initialFile, "/p/G.ovc");
  EXPECT_EQ(calls[1].defaultExt, ".ovc");
  EXPECT_EQ(calls[1].title, "Save Game ...");
}

TEST_F(GamesEngine, DialogResultEndsAtFirstNul) {
  // The explicit length of 12 keeps the 8 path characters, the NUL and 3 spaces; without it the
  // string would already end at the NUL and the test would prove nothing.
  ovtest::Dialogs::Answer(std::string("/p/a.ovc\0   ", 12));
  EXPECT_EQ(ShowOpenDialog(nullptr, "t", "A|*.a", "", 0), "/p/a.ovc");
}

TEST(DialogFilter, Pairs) {
  struct Case {
    // A label without a pattern is dropped, as B is in the third case, while a pattern list such
    // as *.b;*.c stays one string.
    std::string filter;
    std::vector<plat::FilterPair> pairs;
  } cases[] = {
      {"Game Files (*.ovc)|*.ovc", {{"Game Files (*.ovc)", "*.ovc"}}},
      {"A|*.a|B|*.b;*.c", {{"A", "*.a"}, {"B", "*.b;*.c"}}},
      {"A|*.a|B", {{"A", "*.a"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ParseDialogFilter(c.filter), c.pairs) << c.filter;
}

TEST_F(GamesEngine, PlaySfxOnlyExistingFiles) {
  StartGamesEngine(2);
  const std::string wav = ovtest::ProgramFolder() + "click.wav";
  ovtest::WriteFile(wav, "RIFF");
  // Taken at level 2, where detail lines are written, so an unchanged log shows that PlaySfx
  // reports neither the missing file nor the sounds it plays.
  const std::string before = Log("engine.log");
  PlaySfx(ovtest::ProgramFolder() + "missing.wav");
  PlaySfx(ovtest::ProgramFolder());  // a folder is no sound
  PlaySfx(wav);
  PlaySfx(wav);
  EXPECT_EQ(ovtest::Desktop::Played(), (std::vector<std::string>{wav, wav}));
  EXPECT_EQ(Log("engine.log"), before);
}
}  // namespace
