/*
 * Checks how a command line is turned into the path of a saved game, and that the program starts
 * in that game. The fixture puts a visible file, a hidden file and a subfolder into the test's
 * program folder; the tests on names pass strings to CommandLineGame and expect the path as
 * spelled on disk, or an empty string. The last test saves a real game, shuts the engine and the
 * archive down again, and lets Main load it.
 */
#include <QTimer>
#include <filesystem>

#include "platform/desktop.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/savegame.h"
#include "tests/app/shell_fixture.h"

namespace fs = std::filesystem;

namespace {
class CommandLineTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder_ = ovtest::ProgramFolder() + "Games";
    fs::create_directories(folder_ + "/Sub Folder");
    ovtest::WriteFile(folder_ + "/My Game.ovc", "x");
    ovtest::WriteFile(folder_ + "/.hidden.ovc", "x");
  }
  static std::string Upper(std::string s) {
    // The cast matters because toupper is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  std::string folder_;
};

TEST_F(CommandLineTest, FindsTheNamedGameWhateverTheCaseAndAroundTheSwitches) {
  const std::string game = folder_ + "/My Game.ovc";
  EXPECT_EQ(CommandLineGame(game), game);
  EXPECT_EQ(CommandLineGame("  " + Upper(game) + " /log2"), game);
  // Both switches touch the name without a space; with them cut out, "my game.OVC" remains and
  // finds My Game.ovc.
  EXPECT_EQ(CommandLineGame("/fps" + folder_ + "/my game.OVC/log5"), game);
}

TEST_F(CommandLineTest, LoadsNothingForSwitchesPatternsFoldersOrLeftovers) {
  EXPECT_EQ(CommandLineGame(""), "");
  EXPECT_EQ(CommandLineGame("/log3 /fps"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/*.ovc"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/My Game.ov?"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/Sub Folder"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/.hidden.ovc"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/missing.ovc"), "");
  // A switch that is not removed spoils the name: /log7 whole, and the 2 of /log12.
  EXPECT_EQ(CommandLineGame(folder_ + "/My Game.ovc /log7"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/My Game.ovc /log12"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/My Game.ovc /FPS"), "");
  // Each switch is removed where it stood; the text closing up around it is not searched again.
  EXPECT_EQ(CommandLineGame(folder_ + "/My Game.ovc /lo/log1g1"), "");
  // Cutting the inner /fps out of /fp/fpss joins /fp and s into a new /fps, which stays in the
  // name.
  EXPECT_EQ(CommandLineGame(folder_ + "/My Game.ovc /fp/fpss"), "");
  // Quotation marks stay part of the name.
  EXPECT_EQ(CommandLineGame("\"" + folder_ + "/My Game.ovc\""), "");
}

TEST_F(CommandLineTest, RunsOfStarsBesideALongNameFindNothingElse) {
  const std::string longName(64, 'a');
  ovtest::WriteFile(folder_ + "/" + longName, "x");
  // No name here ends in b, so each star could try many lengths of the 64 letters before failing.
  EXPECT_EQ(CommandLineGame(folder_ + "/" + std::string(7, '*') + "b"), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/" + std::string(16, '*') + "b"), "");
  // Sixteen stars would fit the long name, yet a pattern loads nothing.
  EXPECT_EQ(CommandLineGame(folder_ + "/" + std::string(16, '*')), "");
  EXPECT_EQ(CommandLineGame(folder_ + "/" + longName), folder_ + "/" + longName);
}

TEST_F(CommandLineTest, MainStartsStraightIntoTheGameNamedOnTheCommandLine) {
  fs::copy_file(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "r.cpd");
  StartGamesEngine(0);
  DataArchive = std::make_unique<CDataArchive>();
  ArchiveHandle = DataArchive->OpenArchive(AppPath + "r.cpd", AppPath + "temp", ArchiveTag, PackerTag);
  LoadNewGameData();
  GameName = "Evening Game";
  RoundNumber = 3;
  CurrentTeam = 2;
  const std::string game = folder_ + "/Evening.ovc";
  ASSERT_TRUE(SaveGame(game));
  DataArchive->CloseArchive(ArchiveHandle);
  DataArchive.reset();
  StopGamesEngine();
  // The state is reset after saving, so that the name, team and round checked below have to come
  // from the loaded file.
  ResetGameState();

  std::vector<std::string> opened;
  plat::SetDocumentOpener([&](QWidget*, const std::string& target) { opened.push_back(target); });
  CommandLine = Upper(game) + " /log1";
  // Fires once Main handles events, which lets its loop end.
  QTimer::singleShot(0, [] { QuitGame = true; });
  Main();
  plat::SetDocumentOpener(nullptr);
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_EQ(GameName, "Evening Game");
  EXPECT_EQ(CurrentTeam, 2);
  EXPECT_EQ(MainForm().lblTurn->text().toStdString(), "3rd Round, Blue Player (Human)");
  EXPECT_EQ(opened.size(), 1u);  // the read-me still opens on the first run
  EXPECT_TRUE(ended_);
}
}  // namespace
