/*
 * Checks that a game goes to disk and comes back unchanged, that a refused file leaves the game in
 * play alone, and that a blocked or killed save keeps a usable old file. The game lives in global
 * state, which the fixture resets and fills with one fixed mid-game before a test body runs, while
 * a recording shell notes the calls a load makes. Tests save that game, unpack the file to compare
 * or edit its text lines, reset the globals and load it again. The parameterised suites run such a
 * path over tables of seats, planted files and damaged lines. Two tests fork children that work in
 * the same program folder, to kill a save midway or to run two at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/games/games.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "rules/board.h"
#include "rules/dungeons.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/scratch.h"
#include "tests/support/testenv.h"

namespace {
// Turns each call into one line of text in order of arrival, so a test can compare the whole
// sequence, arguments included, with a single list.
struct RecordingShell : ShellServices {
  std::vector<std::string> calls;
  void UpdateCurrentPlayer() override { calls.push_back("UpdateCurrentPlayer"); }
  void ShowPiece(int x, int y, int x2, int y2) override {
    calls.push_back("ShowPiece " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x2) + "," +
                    std::to_string(y2));
  }
  void SetGameDescription(const std::string& text) override { calls.push_back("Description " + text); }
  void SetResignEnabled(bool on) override { calls.push_back(on ? "Resign on" : "Resign off"); }
  void SetPauseVisible(bool on) override { calls.push_back(on ? "Pause shown" : "Pause hidden"); }
};

using ovtest::GameLines;
using ovtest::LayOutRegions;
using ovtest::Put;

// A game in its middle: Black has fallen and frozen, Blue sits at the computer, Red to move.
void BuildGame() {
  ResetGameState();
  GameName = "Spring, at the moat";
  GameType = 1;
  KingCaptureRule = 3;
  RoundNumber = 12;
  CurrentTeam = 4;
  // Seats count from 0 but teams from 1: PlayerType(3) is the seat of team 4, whose flags are
  // CastleRight(4) and TeamOut(4). The saved seat line joins them, so PlayerType(1) stands beside
  // CastleRight(2) and TeamOut(2).
  PlayerType(0) = PlayerHuman, PlayerType(1) = PlayerBalanced, PlayerType(2) = PlayerAggressive,
  PlayerType(3) = PlayerHuman;
  CastleRight(1) = VTrue, CastleRight(2) = VFalse, CastleRight(3) = VFalse, CastleRight(4) = VTrue;
  TeamOut(1) = VFalse, TeamOut(2) = VFalse, TeamOut(3) = VTrue, TeamOut(4) = VFalse;
  LayOutRegions();
  // Runs after LayOutRegions because it takes back the ownership of Black's keep that the layout
  // has just given. The fallen team's squares at the top then belong to nobody, which the saved
  // square (8, 0) shows as owner 0.
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 16; ++x)
      if (Board(x, y).Owner == TeamBlack) Board(x, y).Owner = TeamNone;
  // Put takes column, row, team and piece. A negative piece is the frozen form of the same kind,
  // as with the three of team 3 below.
  Put(8, 16, 1, 2), Put(8, 15, 1, 7), Put(8, 13, 1, 1), Put(6, 12, 1, 6);
  Put(0, 8, 2, 2), Put(1, 8, 2, 7), Put(3, 6, 2, 1), Put(5, 8, 2, 4);
  Put(8, 0, 3, -2), Put(6, 3, 3, -1), Put(8, 8, 3, -4);
  Put(16, 8, 4, 2), Put(15, 8, 4, 7), Put(13, 9, 4, 1), Put(11, 11, 4, 5), Put(9, 8, 4, 3);
  Board(11, 11).Mark = MarkMoveable, Board(9, 9).Mark = MarkTarget;
  // The newest move is kept first: this one, added earlier, ends up on the second history line of
  // the file. The team is the fifth argument here but the first item in the text, so this move is
  // stored as 3,8,2,8,4,#FALSE#.
  AddHistoricMove(8, 2, 8, 4, 3, false);
  AddHistoricMove(12, 10, 11, 11, 4, true);
  // The first number is the team that holds the dungeon, the second the prisoner's own team. Teams
  // 2 and 3 hold nobody, so the saved game has both filled and empty dungeons.
  AddPieceToDungeon(1, 3, PieceKnight);
  AddPieceToDungeon(1, 3, PieceKing);
  AddPieceToDungeon(4, 2, PieceQueen);
}


// The plain text inside a packed save, for tests that look at single lines and not at the stored
// bytes.
std::string Stored(const std::string& path) { return CDataPacker::Unpack(PackerTag, ovtest::ReadFile(path)); }

// Counts the log records written by LoadGame, so tests can demand exactly one, or none. Stepping
// one character past a match keeps the search from finding the same record again.
int LoadErrors() {
  std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  int n = 0;
  for (std::size_t at = 0; (at = log.find("Sub = LoadGame\r\n", at)) != std::string::npos; ++at) ++n;
  return n;
}

// AppPath is joined directly to file names, so it has to end with a separator. The shell is a
// member of the fixture, and TearDown unhooks it before the member is destroyed, or the rules
// would be left with a dangling pointer.
class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSharedState();
    ErrorShown = true;  // failures are logged without the box
    SetShell(&shell);
    BuildGame();
    file = AppPath + "spring.ovc";
  }
  void TearDown() override { SetShell(nullptr); }
  RecordingShell shell;
  std::string file;
};

TEST_F(SaveGameTest, WritesEveryItemInItsLine) {
  ASSERT_TRUE(SaveGame(file));
  EXPECT_FALSE(plat::FileExists(AppPath + "temp.sav"));
  const std::string text = Stored(file);
  // The last line is closed like the others, so the text ends in a line end and not in the last
  // prisoner.
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> lines = GameLines(text);
  // 303 lines are there in any game: 1 name, 2 header lines, 4 seats, 3 moves, 17 x 17 = 289
  // squares and 4 dungeon counts. The other 3 are the prisoners BuildGame adds.
  ASSERT_EQ(lines.size(), 303u + 3u);
  const std::vector<std::string> head = {
      "\"Spring, at the moat\"", "1,3", "12,4",  "0,#TRUE#,#FALSE#", "2,#FALSE#,#FALSE#", "1,#FALSE#,#TRUE#",
      "0,#TRUE#,#FALSE#",        "4,12,10,11,11,#TRUE#", "3,8,2,8,4,#FALSE#", "0,0,0,0,0,#FALSE#"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), head);
  // Squares follow the ten head lines row by row with the column running fastest, so (8, 0) is
  // index 18 and (11, 11) is 10 + 187 + 11 = 208. The five items are team, piece, mark, region and
  // owner.
  auto square = [&](int x, int y) { return lines.at(10 + 17 * y + x); };
  EXPECT_EQ(square(0, 0), "0,0,0,0,0");
  EXPECT_EQ(square(4, 4), "0,0,0,1,0");    // an empty battlefield square
  EXPECT_EQ(square(8, 0), "3,-2,0,3,0");   // frozen Castle Pawn, keep without owner
  EXPECT_EQ(square(8, 16), "1,2,0,3,1");
  EXPECT_EQ(square(3, 6), "2,1,0,2,2");
  EXPECT_EQ(square(11, 11), "4,5,1,1,0");  // marks are written too
  EXPECT_EQ(square(9, 9), "0,0,2,1,0");
  EXPECT_EQ(square(16, 16), "0,0,0,0,0");
  // Each dungeon is a count followed by that many lines of team and piece: 2 prisoners for team 1,
  // none for teams 2 and 3, then 1 for team 4.
  const std::vector<std::string> tail = {"2", "3,5", "3,7", "0", "0", "1", "2,6"};
  EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()), tail);
}

TEST_F(SaveGameTest, RoundTripGivesTheSameGameByteForByte) {
  ASSERT_TRUE(SaveGame(file));
  // These are copies taken before the reset, so the comparison below is with the game as it was
  // saved and not with whatever the globals hold later.
  const BoardGrid board = Board;
  const auto dungeons = Dungeons;
  const auto history = MoveHistory;
  ResetGameState();
  ASSERT_TRUE(LoadGame(file));
  EXPECT_FALSE(plat::FileExists(AppPath + "temp.sav"));
  EXPECT_EQ(GameName, "Spring, at the moat");
  EXPECT_EQ(Dungeons, dungeons);
  EXPECT_EQ(MoveHistory, history);
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      BoardSquare want = board(x, y);
      want.Mark = Board(x, y).Mark;  // marks are dropped on loading and set anew for the side to move
      EXPECT_EQ(Board(x, y), want) << x << "," << y;
    }
  // This empty square was saved with the target mark, and a load must not bring that back.
  EXPECT_EQ(Board(9, 9).Mark, MarkNone);
  const std::string again = AppPath + "again.ovc";
  ClearSquareMarks();  // the marks of the moment of saving, to compare the whole text
  Board(11, 11).Mark = MarkMoveable, Board(9, 9).Mark = MarkTarget;
  ASSERT_TRUE(SaveGame(again));
  // Compares the packed bytes and not only the text, so the packer has to give the same output for
  // the same input.
  EXPECT_EQ(ovtest::ReadFile(again), ovtest::ReadFile(file));
}

TEST_F(SaveGameTest, EmptyDungeonsAndAnOddNameSurviveTheTrip) {
  // Covers quotes inside the name, two control characters and a byte above 127. Saving drops the
  // control characters and keeps the rest.
  GameName = std::string("He said \"go\",\x01 now\t!\xE9");
  for (int h = 1; h <= 4; ++h) Dungeons(h).Count = 0, Dungeons(h).Pieces.Reset();
  ASSERT_TRUE(SaveGame(file));
  const std::vector<std::string> lines = GameLines(Stored(file));
  // The inner quotes are written as they are, without escapes, so the reader has to take only the
  // first and last quote of the line as delimiters.
  EXPECT_EQ(lines.front(), "\"He said \"go\", now!\xE9\"");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), (std::vector<std::string>{"0", "0", "0", "0"}));
  ResetGameState();
  ASSERT_TRUE(LoadGame(file));
  EXPECT_EQ(GameName, "He said \"go\", now!\xE9");
  // Prisoners are numbered from 1, so an upper bound of 0 means an empty list.
  for (int h = 1; h <= 4; ++h) EXPECT_EQ(Dungeons(h).Pieces.UBound(), 0);
}

TEST_F(SaveGameTest, LoadingStartsTheTurnOfTheSideToMove) {
  ASSERT_TRUE(SaveGame(file));
  // Values a fresh load should replace, or should leave alone, are set to something recognisable
  // first. The state and the pause must change, while GameSaved and SaveFileName must come through
  // untouched, so keeping them right is left to the caller of LoadGame.
  GameState = StateVictory;
  GamePaused = true;
  GameSaved = false;
  SaveFileName = "elsewhere.ovc";
  // A clock well past zero lets the test tell a start time that was really taken from the 0 that a
  // computer's turn gets.
  ovtest::Clock::SetSeconds(1234.5);
  ASSERT_TRUE(LoadGame(file));
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(StateStartTime, GetEngineTime());
  EXPECT_GT(StateStartTime, 0);
  EXPECT_EQ(Board(11, 11).Mark, MarkMoveable);  // Red's Knight can move
  EXPECT_FALSE(GamePaused);
  EXPECT_TRUE(RedrawBoard);
  EXPECT_FALSE(GameSaved);
  EXPECT_EQ(SaveFileName, "elsewhere.ovc");
  // The list is never cleared in this test, so it also proves that building and saving the game
  // make no shell calls. The order counts too: LoadSeats relies on the Pause button being set
  // last.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"Description Spring, at the moat (Allied Neighbors/Kingdom Frozen)",
                                                   "UpdateCurrentPlayer", "ShowPiece 0,0,0,0", "Resign on",
                                                   "Pause shown"}));
}

// The Pause button and the first state by the seats and the NetPlay mode.
struct SeatCase {
  // In seat order, so the fourth entry is Red, the team to move. That entry alone decides the
  // state in these rows: {0, 2, 0, 0} still waits for a human, {0, 0, 0, 3} goes to the computer.
  std::array<int, 4> players;
  int netMode;
  int state;
  // Whether the button is shown. In the rows it takes at least one computer seat, and mode 4 hides
  // it even when all four seats are computers.
  bool pause;
};

class LoadSeats : public SaveGameTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(LoadSeats, ChooseTheStateAndThePauseButton) {
  for (int i = 0; i < 4; ++i) PlayerType(i) = GetParam().players[i];
  ASSERT_TRUE(SaveGame(file));
  // Set only after the save, so the mode in force at loading is what counts.
  NetMode = GetParam().netMode;
  shell.calls.clear();
  ASSERT_TRUE(LoadGame(file));
  EXPECT_EQ(GameState, GetParam().state);
  EXPECT_EQ(shell.calls.back(), GetParam().pause ? "Pause shown" : "Pause hidden");
  if (GetParam().state == StateComputerThink) {
    // A computer's turn starts with no start time and no marked pieces, as nobody has to pick one
    // by hand.
    EXPECT_EQ(StateStartTime, 0);
    EXPECT_EQ(Board(11, 11).Mark, MarkNone);
  }
}

INSTANTIATE_TEST_SUITE_P(SavedGame, LoadSeats,
                         ::testing::Values(SeatCase{{0, 0, 0, 0}, 0, StatePickPiece, false},
                                           SeatCase{{0, 2, 0, 0}, 0, StatePickPiece, true},
                                           SeatCase{{0, 2, 0, 0}, 2, StatePickPiece, true},
                                           SeatCase{{0, 2, 0, 0}, 4, StatePickPiece, false},
                                           SeatCase{{0, 0, 0, 3}, 0, StateComputerThink, true},
                                           SeatCase{{1, 1, 1, 1}, 4, StateComputerThink, false}));

// What the program itself writes loads and is written again the same: the empty board it
// starts with, and a game that a resignation has ended, the team to move being out.
TEST_F(SaveGameTest, TheGamesTheProgramWritesLoadAndAreWrittenTheSame) {
  // Each entry changes the game BuildGame has just made; the first replaces it with the bare
  // starting state.
  const std::vector<std::function<void()>> games = {
      [] { ResetGameState(); },
      [] {
        TeamOut(4) = VTrue;  // Red resigned with Black out: White and Blue have won
        // A resignation goes into the history as a move of zeros, which in the file looks the same
        // as an unused history line. The load has to accept it.
        AddHistoricMove(0, 0, 0, 0, 0, false);
      },
  };
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    BuildGame();
    games[i]();
    // Loading sets its own marks for the side to move, so they are cleared before both saves;
    // otherwise the two texts could differ in marks alone.
    ClearSquareMarks();
    ASSERT_TRUE(SaveGame(file));
    const std::string text = Stored(file);
    ResetGameState();
    // Gives the board other contents before the load, so the empty game comes back equal only if
    // the load overwrites every square.
    LayOutRegions();
    ASSERT_TRUE(LoadGame(file));
    ClearSquareMarks();
    ASSERT_TRUE(SaveGame(file));
    EXPECT_EQ(Stored(file), text);
  }
  EXPECT_EQ(LoadErrors(), 0);
}

TEST_F(SaveGameTest, TheLastRoundCountedLoads) {
  // The limit itself is still valid. The RoundBeyondTheLastCounted row covers the refused side
  // with 1000001.
  RoundNumber = MaxRoundNumber;
  ASSERT_TRUE(SaveGame(file));
  ResetGameState();
  ASSERT_TRUE(LoadGame(file));
  EXPECT_EQ(RoundNumber, MaxRoundNumber);
}

// Permission bits of a path, or -1 when it cannot be read. The mask cuts off the file type, so a
// regular file's 0100600 becomes 0600. stat follows links, so a link reports the mode of its
// target.
int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Sorted because a directory iterator gives no fixed order, and tests compare the result with
// literal lists. Subfolders are listed as well as files.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

using ovtest::IsTemporaryOf;
using ovtest::WaitForChild;

// A save over a private game through a link, killed at random points again and again: each
// time the game is the old one or the new one whole, private, behind its link, and nothing
// else is there but the program's own scratch files. A write stores the new file unnamed, so
// only a kill in the instant between naming it and renaming it over the game leaves a copy,
// and that copy is whole; where the file system has no unnamed files, the random name may
// hold a part.
class KilledSave : public SaveGameTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    // The switch applies to the whole process, which is why TearDown has to turn it off again;
    // left on, it would carry over into the tests that follow.
    plat::UseNamedTemporariesOnly(GetParam());
  }
  void TearDown() override {
    plat::UseNamedTemporariesOnly(false);
    SaveGameTest::TearDown();
  }
};
INSTANTIATE_TEST_SUITE_P(SavedGame, KilledSave, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedAtRandom" : "Unnamed"; });

TEST_P(KilledSave, LeavesTheOldOrNewGameAndNothingThatIsNotWhole) {
  const std::string games = AppPath + "games/", real = games + "real.ovc", link = games + "spring.ovc";
  std::filesystem::create_directories(games);
  // The relative target is resolved from the folder of the link, so it means games/real.ovc. It
  // does not exist yet: the first save has to create it through the link.
  std::filesystem::create_symlink("real.ovc", link);
  ASSERT_TRUE(SaveGame(link));
  // The mode is narrowed after the first save, so each later save has to carry 0600 over to the
  // file that replaces this one.
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  const std::string oldGame = ovtest::ReadFile(real);
  RoundNumber = 13;
  // Saving the second game elsewhere gives the exact bytes to expect without touching the linked
  // one. The copy is removed because the folder check below would not know its name.
  ASSERT_TRUE(SaveGame(AppPath + "new.ovc"));
  const std::string newGame = ovtest::ReadFile(AppPath + "new.ovc");
  std::filesystem::remove(AppPath + "new.ovc");
  ASSERT_NE(oldGame, newGame);
  // The scratch file holds plain text, so it is compared with these and not with the packed bytes.
  const std::string oldText = CDataPacker::Unpack(PackerTag, oldGame), newText = CDataPacker::Unpack(PackerTag, newGame);

  // A fixed seed repeats the same 24 delays of up to 15 ms on each run, though where in a save the
  // kill lands still depends on the machine.
  std::mt19937 rng(1219);
  for (int kill = 0; kill < 24; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the checks or the rest of the
      // test program. Switching between rounds 13 and 12 keeps both the old and the new game valid
      // results at whatever moment it dies.
      for (;;) {
        RoundNumber = 13;
        SaveGame(link);
        RoundNumber = 12;
        SaveGame(link);
      }
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 15000)(rng));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // The child has been waited for by now, so nothing is writing while the files are read.
    const std::string now = ovtest::ReadFile(real);
    EXPECT_TRUE(now == oldGame || now == newGame) << "kill " << kill;
    EXPECT_EQ(ModeOf(real), 0600) << "kill " << kill;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "kill " << kill;
    for (const std::string& name : Names(games)) {
      if (name == "real.ovc" || name == "spring.ovc") continue;
      EXPECT_TRUE(IsTemporaryOf(name, "real.ovc")) << name << " after kill " << kill;
      const std::string copy = ovtest::ReadFile(games + name);
      // Only the unnamed mode promises a whole copy. A file that has its random name from the
      // start can be cut off partway.
      if (!GetParam()) {
        EXPECT_TRUE(copy == oldGame || copy == newGame) << name << " after kill " << kill;
      }
      // Removed so that the next round reports only what its own kill left behind.
      std::filesystem::remove(games + name);
    }
    for (const std::string& name : Names(AppPath)) {
      if (name == "games" || name == "temp.lock" || name == "error_main.log") continue;
      if (name == "temp.sav") {
        // The scratch text of the save under way, written whole before it is packed.
        const std::string text = ovtest::ReadFile(AppPath + name);
        EXPECT_TRUE(text == oldText || text == newText) << "kill " << kill;
        // The scratch file is left where it is, so the next child has to cope with a leftover from
        // a killed run.
        continue;
      }
      EXPECT_TRUE(IsTemporaryOf(name, "temp.sav")) << name << " after kill " << kill;
      std::filesystem::remove(AppPath + name);
    }
  }
  ResetGameState();
  // After all the kills a normal load must still work, with whatever scratch file and lock the
  // last child left in the folder.
  ASSERT_TRUE(LoadGame(link));
  EXPECT_TRUE(RoundNumber == 12 || RoundNumber == 13);
}

// Two runs that share the program folder, each saving and loading its own game again and
// again at the same time: every save stores the run's own game and every load gives it back.
TEST_F(SaveGameTest, TwoRunsSavingAtOnceEachKeepTheirOwnGame) {
  // The pipe is a starting gate. A read on it returns 0 only when every copy of the write end is
  // closed, so each child closes its own copy first, and the parent closes the last one after both
  // forks.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  // Forks one run. The parent gets the child's id back; the child does its work and leaves by
  // _exit, so it never returns into the test or runs TearDown.
  auto run = [&](const char* name, int round) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::close(gate[1]);
    GameName = name;
    RoundNumber = round;
    const std::string own = AppPath + name + ".ovc";
    // Up to 600 faults are possible, two per round. The exit code caps them at 99, because a
    // status keeps only 8 bits and 256 faults would read as 0, and because 100 and 101 stand for a
    // failed start.
    int faults = 0;
    if (!SaveGame(own) || !LoadGame(own)) ::_exit(100);
    const std::string text = CurrentGameText();  // as it stands after a load, marks set anew
    char c = 0;
    if (::read(gate[0], &c, 1) != 0) ::_exit(101);  // both start when the gate closes
    // Ends a slow run well before the parent's limit of 90 seconds, so slowness alone is not taken
    // for a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    for (int i = 0; i < 300 && std::chrono::steady_clock::now() < deadline; ++i) {
      if (!SaveGame(own) || CDataPacker::Unpack(PackerTag, ovtest::ReadFile(own)) != text) ++faults;
      // Without the reset, a load that did nothing would still leave the right text in place.
      ResetGameState();
      if (!LoadGame(own) || CurrentGameText() != text) ++faults;
    }
    ::_exit(std::min(faults, 99));
  };
  const pid_t a = run("RunA", 7), b = run("RunB", 8);
  ::close(gate[0]);
  ::close(gate[1]);
  EXPECT_EQ(WaitForChild(a, std::chrono::seconds(90)), 0);
  EXPECT_EQ(WaitForChild(b, std::chrono::seconds(90)), 0);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "");
  EXPECT_FALSE(plat::FileExists(AppPath + "temp.sav"));
  for (const std::string& name : Names(AppPath))
    EXPECT_TRUE(name == "RunA.ovc" || name == "RunB.ovc" || name == "temp.lock") << name;
}

// Things planted at and around the scratch file and the game, on real files: the save and
// then a load of the game run through them, and what each row names stays as it was.
struct Planted {
  const char* name;
  // Called before the first save, with AppPath and its closing separator.
  std::function<void(const std::string& app)> plant;
  // The result SaveGame should give. When false, error 1014 must be in the log and no load is
  // tried.
  bool saves;
  // The row's own check, run after the save and any load. The thesis file is checked for all rows
  // by the test itself.
  std::function<void(const std::string& app)> unchanged;
};

class PlantedFiles : public SaveGameTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedFiles, TouchNothingButTheGame) {
  const std::string games = AppPath + "games/";
  // The folders are made before planting, since rows put files into each of them.
  std::filesystem::create_directories(games);
  std::filesystem::create_directories(AppPath + "outside");
  std::filesystem::create_directories(AppPath + "temp");
  ovtest::WriteFile(AppPath + "outside/thesis.odt", "the thesis");
  GetParam().plant(AppPath);
  const std::string game = games + "spring.ovc";
  EXPECT_EQ(SaveGame(game), GetParam().saves);
  if (GetParam().saves) {
    ResetGameState();
    EXPECT_TRUE(LoadGame(game));
    EXPECT_EQ(GameName, "Spring, at the moat");
    EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "");
  } else {
    EXPECT_NE(ovtest::ReadFile(AppPath + "error_main.log").find("ErrNum = 1014\r\n"), std::string::npos);
  }
  EXPECT_EQ(ovtest::ReadFile(AppPath + "outside/thesis.odt"), "the thesis");
  GetParam().unchanged(AppPath);
  // symlink_status looks at the link itself. A plain existence test follows it, so a dangling link
  // still lying at the scratch name would pass as absent.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(AppPath + "temp.sav")));
}

INSTANTIATE_TEST_SUITE_P(
    SavedGame, PlantedFiles,
    ::testing::Values(
        Planted{"AGameWithoutWritePermission",
                [](const std::string& a) {
                  // On POSIX a rename over a file needs write permission on the folder and not on
                  // the file, so replacing this one would succeed. The refusal therefore has to
                  // come from looking at the file's own permission.
                  ovtest::WriteFile(a + "games/spring.ovc", "the old game");
                  ::chmod((a + "games/spring.ovc").c_str(), 0444);
                },
                false,
                [](const std::string& a) {
                  EXPECT_EQ(ovtest::ReadFile(a + "games/spring.ovc"), "the old game");
                  EXPECT_EQ(ModeOf(a + "games/spring.ovc"), 0444);
                  // The refused save must not leave a temporary beside the game either.
                  EXPECT_EQ(Names(a + "games"), (std::vector<std::string>{"spring.ovc"}));
                }},
        Planted{"ALinkAtTheScratchFile",
                [](const std::string& a) { std::filesystem::create_symlink(a + "outside/thesis.odt", a + "temp.sav"); },
                true, [](const std::string&) {}},
        Planted{"ADanglingLinkAtTheScratchFile",
                [](const std::string& a) { std::filesystem::create_symlink(a + "outside/new.odt", a + "temp.sav"); },
                true, [](const std::string& a) { EXPECT_FALSE(std::filesystem::exists(a + "outside/new.odt")); }},
        Planted{"AHardLinkAtTheScratchFile",
                [](const std::string& a) { std::filesystem::create_hard_link(a + "outside/thesis.odt", a + "temp.sav"); },
                true, [](const std::string&) {}},
        Planted{"UserFilesNamedLikeTemporariesAndANoteNamingOne",
                [](const std::string& a) {
                  // These names end like temporaries, with part and a number, but belong to the
                  // user. The text file even names one of them in its contents, and neither the
                  // name nor the note may get a file deleted.
                  ovtest::WriteFile(a + "notes.part30012", "notes");
                  ovtest::WriteFile(a + "games/spring.ovc.part30011", "a draft");
                  ovtest::WriteFile(a + "temp/chapter.part30003", "a chapter");
                  ovtest::WriteFile(a + "outside/thesis.odt.part30011", "a draft of the thesis");
                  ovtest::WriteFile(a + "temp/parts30011.txt", a + "outside/thesis.odt.part30011\n");
                },
                true,
                [](const std::string& a) {
                  EXPECT_EQ(ovtest::ReadFile(a + "notes.part30012"), "notes");
                  EXPECT_EQ(ovtest::ReadFile(a + "games/spring.ovc.part30011"), "a draft");
                  EXPECT_EQ(ovtest::ReadFile(a + "temp/chapter.part30003"), "a chapter");
                  EXPECT_EQ(ovtest::ReadFile(a + "outside/thesis.odt.part30011"), "a draft of the thesis");
                  EXPECT_EQ(ovtest::ReadFile(a + "temp/parts30011.txt"), a + "outside/thesis.odt.part30011\n");
                }},
        Planted{"ALinkAtThisRunsOldNoteName",
                [](const std::string& a) {
                  // The process id is the same when planting and when checking, as this test does
                  // not fork.
                  std::filesystem::create_symlink(a + "outside/thesis.odt",
                                                  a + "temp/parts" + std::to_string(::getpid()) + ".txt");
                },
                true,
                [](const std::string& a) {
                  EXPECT_TRUE(std::filesystem::is_symlink(a + "temp/parts" + std::to_string(::getpid()) + ".txt"));
                }},
        Planted{"AHardLinkAtThisRunsOldTemporaryName",
                [](const std::string& a) {
                  // Here the planted name shares its data with the thesis. Writing into it would
                  // change the thesis, and renaming it over the game would make both one file.
                  std::filesystem::create_hard_link(a + "outside/thesis.odt",
                                                    a + "games/spring.ovc.part" + std::to_string(::getpid()));
                },
                true,
                [](const std::string& a) {
                  struct stat game {}, thesis {};
                  ::stat((a + "games/spring.ovc").c_str(), &game);
                  ::stat((a + "outside/thesis.odt").c_str(), &thesis);
                  // Different inodes show that the game is a file of its own. The link count of 2
                  // shows that the planted name is still there beside the thesis.
                  EXPECT_NE(game.st_ino, thesis.st_ino);
                  EXPECT_EQ(thesis.st_nlink, 2u);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveGameTest, FailedSaveKeepsTheOldFile) {
  ovtest::WriteFile(file, "the old game");
  std::filesystem::create_directory(AppPath + "temp.sav");  // the scratch file cannot be written
  EXPECT_FALSE(SaveGame(file));
  EXPECT_EQ(ovtest::ReadFile(file), "the old game");
  // Clears the first obstacle, so the next failure comes from the missing target folder alone.
  std::filesystem::remove(AppPath + "temp.sav");
  EXPECT_FALSE(SaveGame(AppPath + "no such folder/x.ovc"));
  // A save that fails still has to clear away its scratch file.
  EXPECT_FALSE(plat::FileExists(AppPath + "temp.sav"));
}

// Damaged, truncated and hostile files: each one is refused with one logged error and the
// current game stays exactly as it was.
struct BadFile {
  const char* name;
  // The number the log must show after ErrNum.
  int error;
  // Changes the unpacked lines of a valid save in place; the test then packs them again, so the
  // damage lies in the text and not in the packing.
  std::function<void(std::vector<std::string>&)> edit;
  // Counted from 1, while the line list counts from 0. With 0 the line number is not checked.
  std::size_t line = 0;  // the line the error names, when the row says
};

class DamagedFile : public SaveGameTest, public ::testing::WithParamInterface<BadFile> {};


TEST_P(DamagedFile, LeavesTheCurrentGameUntouched) {
  ASSERT_TRUE(SaveGame(file));
  std::vector<std::string> lines = GameLines(Stored(file));
  GetParam().edit(lines);
  // A first line of <raw> means that the second holds the file's bytes as they are, so a row can
  // damage the packing itself. The check for an empty list comes first because the Empty row
  // leaves nothing to look at.
  if (!lines.empty() && lines.front() == "<raw>") ovtest::WriteFile(file, lines.at(1));
  else ovtest::WriteFile(file, CDataPacker::Pack(PackerTag, ovtest::JoinGameLines(lines)));

  // Another game is in play when the bad file comes.
  ResetGameState();
  LayOutRegions();
  // The game in play differs from the saved one in name, board, dungeons and history, so a load
  // that stops halfway shows up in one of them.
  GameName = "Current";
  Put(8, 15, 1, 7), Put(8, 14, 1, 6);
  Board(8, 14).Mark = MarkMoveable;
  AddPieceToDungeon(2, 4, PieceRook);
  AddHistoricMove(8, 13, 8, 12, 1, false);
  GameState = StatePickTarget;
  StateStartTime = 5;
  const BoardGrid board = Board;
  const auto dungeons = Dungeons;
  const auto history = MoveHistory;
  shell.calls.clear();

  EXPECT_FALSE(LoadGame(file));
  // One refused file gives one record, however many lines were bad.
  EXPECT_EQ(LoadErrors(), 1);
  EXPECT_NE(ovtest::ReadFile(AppPath + "error_main.log").find("ErrNum = " + std::to_string(GetParam().error) + "\r\n"),
            std::string::npos);
  if (GetParam().line != 0) {
    EXPECT_NE(ovtest::ReadFile(AppPath + "error_main.log")
                  .find(" in line " + std::to_string(GetParam().line) + " of the saved game"),
              std::string::npos);
  }
  EXPECT_FALSE(plat::FileExists(AppPath + "temp.sav"));
  EXPECT_EQ(GameName, "Current");
  // These are the values after a reset. The file holds round 12, team 4 to move, rule 3, a
  // computer in seat 1, no castle right for team 2 and team 3 out, so any of those seeping in
  // would fail here.
  EXPECT_EQ(RoundNumber, 1);
  EXPECT_EQ(CurrentTeam, 1);
  EXPECT_EQ(GameType, 1);
  EXPECT_EQ(KingCaptureRule, 1);
  EXPECT_EQ(PlayerType(1), PlayerHuman);
  EXPECT_EQ(CastleRight(2), VTrue);
  EXPECT_EQ(TeamOut(3), VFalse);
  EXPECT_EQ(Board, board);
  EXPECT_EQ(Dungeons, dungeons);
  EXPECT_EQ(MoveHistory, history);
  EXPECT_EQ(GameState, StatePickTarget);
  EXPECT_EQ(StateStartTime, 5);
  EXPECT_FALSE(RedrawBoard);
  // A refused load must not tell the shell anything, or the window would show a game that is not
  // there.
  EXPECT_TRUE(shell.calls.empty());
}

using L = std::vector<std::string>;
// Ten lines come before the squares: the name, two headers, four seats and three moves. The 289
// squares follow, so the first dungeon count is at index 299.
const std::size_t kBoard = 10, kDungeons = ovtest::kFirstDungeonLine;
// The index of square (x, y) among the lines, and the number of its line.
constexpr std::size_t Sq(std::size_t x, std::size_t y) { return kBoard + 17 * y + x; }
// Rows edit the lines of BuildGame's save: 0 name, 1 type and rule, 2 round and team, 3 to 6
// seats, 7 to 9 moves. In the table, 62 goes with text that ends too soon, 13 with a line of the
// wrong form, 9 with a value out of range, 6 with a number too big, and 5 with a position no play
// reaches. A missing history line gives 13, since a five-item square line is then read as a
// six-item move.
INSTANTIATE_TEST_SUITE_P(
    SavedGame, DamagedFile,
    ::testing::Values(
        BadFile{"Empty", 62, [](L& l) { l.clear(); }},
        BadFile{"TruncatedInTheBoard", 62, [](L& l) { l.resize(kBoard + 100); }},
        BadFile{"LastPrisonerMissing", 62, [](L& l) { l.pop_back(); }},
        BadFile{"HistoryLineMissing", 13, [](L& l) { l.erase(l.begin() + 8); }},
        BadFile{"ExtraLineAtTheEnd", 13, [](L& l) { l.push_back("0"); }},
        BadFile{"HugePrisonerCount", 9, [](L& l) { l[kDungeons] = "2147483647"; }},
        BadFile{"PrisonerCountAboveTheBoard", 9, [](L& l) { l[kDungeons] = "290"; }},
        BadFile{"NegativePrisonerCount", 9, [](L& l) { l[kDungeons] = "-1"; }},
        BadFile{"PrisonerCountTooHighForTheLines", 13, [](L& l) { l[kDungeons + 3] = "5"; }},
        BadFile{"PrisonerTeamOutOfRange", 9, [](L& l) { l[kDungeons + 1] = "5,5"; }},
        BadFile{"PrisonerPieceOutOfRange", 9, [](L& l) { l[kDungeons + 1] = "3,-8"; }},
        BadFile{"HistoryColumnOutOfRange", 9, [](L& l) { l[7] = "4,17,10,11,11,#TRUE#"; }},
        BadFile{"HistoryRowNegative", 9, [](L& l) { l[7] = "4,12,-1,11,11,#TRUE#"; }},
        BadFile{"SquarePieceOutOfRange", 9, [](L& l) { l[kBoard + 100] = "1,8,0,1,0"; }},
        BadFile{"SquareTeamOutOfRange", 9, [](L& l) { l[kBoard + 100] = "5,1,0,1,0"; }},
        BadFile{"SquareRegionOutOfRange", 9, [](L& l) { l[kBoard + 100] = "0,0,0,4,0"; }},
        BadFile{"SquareOwnerOutOfRange", 9, [](L& l) { l[kBoard + 100] = "0,0,0,2,-1"; }},
        BadFile{"SquareMarkOutOfRange", 9, [](L& l) { l[kBoard + 100] = "0,0,3,1,0"; }},
        BadFile{"SquareWithAnExtraItem", 13, [](L& l) { l[kBoard + 100] = "0,0,0,1,0,0"; }},
        BadFile{"SquareWithAMissingItem", 13, [](L& l) { l[kBoard + 100] = "0,0,0,1"; }},
        BadFile{"TeamToMoveZero", 9, [](L& l) { l[2] = "12,0"; }},
        BadFile{"TeamToMoveFive", 9, [](L& l) { l[2] = "12,5"; }},
        BadFile{"RoundZero", 9, [](L& l) { l[2] = "0,4"; }},
        BadFile{"RoundBeyondTheLastCounted", 9, [](L& l) { l[2] = "1000001,4"; }},
        BadFile{"RoundAtTheTopOf32Bits", 9, [](L& l) { l[2] = "2147483647,4"; }},
        BadFile{"SeatTypeOutOfRange", 9, [](L& l) { l[3] = "4,#TRUE#,#FALSE#"; }},
        // Games that no play can reach.
        BadFile{"GameTypeNinetyNineRuleZero", 9, [](L& l) { l[1] = "99,0"; }, 2},
        BadFile{"GameTypeZero", 9, [](L& l) { l[1] = "0,3"; }, 2},
        BadFile{"CapturedKingRuleFour", 9, [](L& l) { l[1] = "1,4"; }, 2},
        BadFile{"QueenOnTheOffBoardCorner", 5, [](L& l) { l[Sq(0, 0)] = "1,6,0,0,0"; }, Sq(0, 0) + 1},
        BadFile{"QueenOffTheBoardBesideAKeep", 5, [](L& l) { l[Sq(7, 0)] = "3,6,0,0,0"; }, Sq(7, 0) + 1},
        BadFile{"EveryGridSquareAWhiteQueen", 5,
                [](L& l) {
                  for (std::size_t i = Sq(0, 0); i <= Sq(16, 16); ++i) l[i] = "1,6,0,1,0";
                },
                Sq(0, 0) + 1},
        BadFile{"KingOfNoTeam", 5, [](L& l) { l[Sq(8, 8)] = "0,7,0,1,0"; }, Sq(8, 8) + 1},
        BadFile{"FrozenPieceOfNoTeam", 5, [](L& l) { l[Sq(8, 8)] = "0,-3,0,1,0"; }, Sq(8, 8) + 1},
        BadFile{"TeamWithoutAPiece", 5, [](L& l) { l[Sq(8, 8)] = "2,0,0,1,0"; }, Sq(8, 8) + 1},
        BadFile{"WhiteToMoveWhileOut", 5,
                [](L& l) {
                  l[2] = "12,1";
                  l[3] = "0,#TRUE#,#TRUE#";
                },
                4},
        BadFile{"RedToMoveWhileOutInAnarchy", 5,
                [](L& l) {
                  // Red already has the move from BuildGame, so only the type and Red's seat line
                  // change. The ended game in the test above also has Red to move while out, and
                  // that one loads.
                  l[1] = "3,3";
                  l[6] = "0,#TRUE#,#TRUE#";
                },
                7},
        BadFile{"PrisonerOfNoTeamAndNoPiece", 9, [](L& l) { l[kDungeons + 1] = "0,0"; }, kDungeons + 2},
        BadFile{"PrisonerOfNoTeam", 9, [](L& l) { l[kDungeons + 1] = "0,5"; }, kDungeons + 2},
        BadFile{"PrisonerWithoutAPiece", 9, [](L& l) { l[kDungeons + 2] = "3,0"; }, kDungeons + 3},
        BadFile{"DungeonOf289EmptyPrisoners", 9, [](L& l) { ovtest::FullWhiteDungeonOf(l, "0,0"); }, kDungeons + 2},
        BadFile{"NotANumber", 13, [](L& l) { l[1] = "abc,3"; }},
        BadFile{"Fraction", 13, [](L& l) { l[1] = "1.5,3"; }},
        BadFile{"PlusSign", 13, [](L& l) { l[1] = "+1,3"; }},
        BadFile{"Space", 13, [](L& l) { l[1] = " 1,3"; }},
        BadFile{"EmptyItem", 13, [](L& l) { l[1] = ",3"; }},
        BadFile{"NumberTooLong", 6, [](L& l) { l[1] = "99999999999999999999,3"; }},
        BadFile{"NumberBeyond32Bits", 6, [](L& l) { l[1] = "2147483648,3"; }},
        BadFile{"BooleanMisspelt", 13, [](L& l) { l[4] = "2,#True#,#FALSE#"; }},
        BadFile{"BooleanAsNumber", 13, [](L& l) { l[4] = "2,0,#FALSE#"; }},
        BadFile{"NameWithoutQuotes", 13, [](L& l) { l[0] = "Spring"; }},
        BadFile{"NameWithOneQuote", 13, [](L& l) { l[0] = "\""; }},
        BadFile{"LinesShifted", 13, [](L& l) { l.erase(l.begin() + 3); }},
        BadFile{"ForeignFile", 1012, [](L& l) { l = {"<raw>", "PK\x03\x04 not a game at all"}; }},
        BadFile{"DamagedPackedFile", 1013,
                [](L& l) {
                  std::string stored = CDataPacker::Pack(PackerTag, ovtest::JoinGameLines(l));
                  // An exclusive or with a nonzero value always changes the byte, while the length
                  // and the start of the file stay as they were.
                  stored[stored.size() / 2] ^= 0x55;
                  // Passed on as raw bytes, since packing it again would wrap the damage in a
                  // valid file.
                  l = {"<raw>", stored};
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The process's peak resident memory so far, in KiB.
long PeakKiB() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

TEST_F(SaveGameTest, ATextOfLineEndsIsRefusedPastTheLinesAGameCanHave) {
  // Each of these bytes is a line end, so 16 MiB of them make 16,777,216 lines. Even at 24 bytes
  // per string, a list of them would take 384 MiB, far over the 64 MiB allowed below.
  ovtest::WriteFile(file, CDataPacker::Pack(PackerTag, std::string(CDataPacker::MaxPlainBytes, '\n')));
  const BoardGrid board = Board;
  // The peak never falls, so the difference measures only growth beyond what the process had
  // already reached.
  const long before = PeakKiB();
  EXPECT_FALSE(LoadGame(file));
  // The text itself is read whole (16 MiB, twice at most); nothing per line beyond a game's.
  EXPECT_LT(PeakKiB() - before, 64 * 1024);
  EXPECT_EQ(LoadErrors(), 1);
  const std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  // The line expected below adds up to 1460. The longest possible game has 1459 lines, so the load
  // has to stop at the first one beyond it.
  EXPECT_NE(log.find("ErrNum = 13\r\n"), std::string::npos);
  // One name, two header lines, four seats, three moves, the board and four dungeons full.
  EXPECT_NE(log.find(" in line " + std::to_string(1 + 2 + 4 + 3 + 289 + 4 * (1 + 289) + 1) + " of the saved game"),
            std::string::npos)
      << log;
  EXPECT_EQ(Board, board);
  EXPECT_EQ(GameName, "Spring, at the moat");
}

TEST_F(SaveGameTest, FullDungeonsMakeTheLongestGameAndItLoads) {
  ASSERT_TRUE(SaveGame(file));
  L lines = GameLines(Stored(file));
  // Keeps the head and the board and cuts off the old dungeons, which the loop then writes anew.
  lines.resize(kDungeons);
  for (int h = 1; h <= 4; ++h) {
    lines.push_back("289");
    // With its count, each dungeon takes 290 lines, so the text has 299 + 4 x 290 = 1459 lines.
    // The value -5 is a frozen Knight of team 2, which shows that frozen pieces are allowed as
    // prisoners.
    lines.insert(lines.end(), 289, "2,-5");
  }
  ovtest::WriteFile(file, CDataPacker::Pack(PackerTag, ovtest::JoinGameLines(lines)));
  ASSERT_TRUE(LoadGame(file));
  EXPECT_EQ(Dungeons(4).Count, 289);
  // Checks the very last line of the file, at index 289 because prisoners count from 1.
  EXPECT_EQ(Dungeons(4).Pieces(289), (Prisoner{2, -5}));
}

TEST_F(SaveGameTest, MissingFileIsOneError) {
  const BoardGrid board = Board;
  EXPECT_FALSE(LoadGame(AppPath + "missing.ovc"));
  // A file that is not there is logged once, like a damaged one, and the game in play stays.
  EXPECT_EQ(LoadErrors(), 1);
  EXPECT_EQ(Board, board);
  EXPECT_EQ(GameName, "Spring, at the moat");
}
}  // namespace
