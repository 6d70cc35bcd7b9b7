// New Game, Load Game and Save Game: the questions before an unsaved game is lost, the file
// dialogs, what a failed load or save leaves, and the host's sending of a new game.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <filesystem>

#include "app/gamecommands.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "rules/savegame.h"
#include "tests/app/play_fixture.h"

namespace {
// Four human seats keep the game waiting for a person, so no computer move changes it during a
// test.
const int kPeople[4] = {PlayerHuman, PlayerHuman, PlayerHuman, PlayerHuman};

class GameCommands : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    NewGameFromDialog("Moat Assault!", 3, 2, kPeople);
    PlayMove(8, 13, 8, 11);  // an unsaved move
    // The unsaved state is a precondition: it makes New Game and Load Game ask before they go on.
    ASSERT_FALSE(GameSaved);
  }
  // The current game as its saved-game text.
  static std::string GameText() {
    // Goes through a real save and unpacks it, so two snapshots compare everything that a saved
    // game holds. The tests count on SaveGame itself leaving GameSaved as it was.
    const std::string file = ovtest::ProgramFolder() + "snapshot.ovc";
    EXPECT_TRUE(SaveGame(file));
    std::string text = CDataPacker::Unpack(PackerTag, ovtest::ReadFile(file));
    std::filesystem::remove(file);
    return text;
  }
  int dialogShown_ = 0;
  void CountDialog(bool start) {
    // The script runs when the dialog opens, after this function has returned, so start is
    // captured by value.
    frmNewGame::SetScript([this, start](frmNewGame& d) {
      ++dialogShown_;
      (start ? d.cmdStart : d.cmdCancel)->click();
    });
  }
};

TEST_F(GameCommands, NewGameAsksFirstAndACancelChangesNothing) {
  const std::string before = GameText();
  SaveFileName = "/somewhere/old.ovc";
  struct Case {
    int answer;  // to "Start New Game?"
    bool start;
    int shown;
  };
  // Answering No must not open the dialog at all. Answering Yes opens it once, and Cancel then has
  // to leave the old game as it was.
  for (const Case& c : {Case{vbNo, true, 0}, Case{vbYes, false, 1}}) {
    dialogShown_ = 0;
    CountDialog(c.start);
    ovtest::Boxes::Answer(c.answer);
    mnuGameNew_Click();
    EXPECT_EQ(dialogShown_, c.shown);
    EXPECT_FALSE(GameSaved);
    EXPECT_EQ(SaveFileName, "/somewhere/old.ovc");
    // The saved text covers the board, the history and the players in one comparison.
    EXPECT_EQ(GameText(), before);
  }
  const ovtest::BoxCall& q = ovtest::Boxes::Calls().back();
  EXPECT_EQ(q.title, "Start New Game?");
  EXPECT_EQ(q.style, vbYesNo);
  EXPECT_EQ(q.prompt,
            "The current game is not saved ... are you sure you wish to start a new game without saving the current "
            "one?\r\n\r\n          \xBB Click 'Yes' to create a new game.\r\n          \xBB Click 'No' to continue with "
            "the current game.");
}

TEST_F(GameCommands, NewGameStartsAFreshGameForTheSeatsChosen) {
  struct Case {
    int seats[4];
    int state;
    bool pauseShown;
    bool whiteMarked;
  };
  // White opens the game, so its seat decides the first state. A computer at White starts thinking
  // at once and no piece is marked. A computer only at the third seat still shows the pause
  // button, while White's pieces are marked for a person to pick.
  const Case cases[] = {{{0, 0, 0, 0}, StatePickPiece, false, true},
                        {{2, 0, 0, 0}, StateComputerThink, true, false},
                        {{0, 0, 3, 0}, StatePickPiece, true, true}};
  for (const Case& c : cases) {
    // Leftovers of an earlier game are planted here, a prisoner, a team that is out and a file
    // name, so the checks below prove that they are cleared.
    Dungeons(2).Count = 1;
    Dungeons(2).Pieces.ReDim(1);
    TeamOut(3) = VTrue;
    // Marked as saved, so no question comes up that would need an answer.
    GameSaved = true;
    SaveFileName = "/somewhere/old.ovc";
    frmNewGame::SetScript([&c](frmNewGame& d) {
      for (int i = 0; i < 4; ++i) d.cmbPlayer[i]->setCurrentIndex(c.seats[i]);
      d.cmdStart->click();
    });
    mnuGameNew_Click();
    EXPECT_EQ(GameState, c.state);
    EXPECT_EQ(!f().cmdPause->isHidden(), c.pauseShown);
    EXPECT_EQ(Board(8, 13).Mark == MarkMoveable, c.whiteMarked);
    EXPECT_EQ(SaveFileName, "");
    EXPECT_TRUE(GameSaved);
    EXPECT_EQ(Dungeons(2).Count, 0);
    EXPECT_EQ(TeamOut(3), VFalse);
    // Coordinates are not negative, so a sum of 0 means that both are 0 and the first history
    // entry is empty.
    EXPECT_EQ(MoveHistory(0).FromX + MoveHistory(0).FromY, 0);
    EXPECT_EQ(RoundNumber, 1);
    EXPECT_EQ(CurrentTeam, TeamWhite);
    // The position in the seat list is the same number as the player type.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PlayerType(i), c.seats[i]);
    EXPECT_TRUE(RedrawBoard);
  }
}

TEST_F(GameCommands, SaveProposesTheNameFromItsPlainCharacters) {
  struct Case {
    const char* name;
    const char* proposal;
  };
  // Letters, digits and the underscore stay; spaces and signs go. A name with nothing left still
  // proposes the bare extension.
  for (const Case& c : {Case{"Moat Assault!", "MoatAssault.ovc"}, Case{"!! ?*", ".ovc"}, Case{"a_B 9", "a_B9.ovc"}}) {
    GameName = c.name;
    // With a file name already known no dialog would be needed, so it is cleared for each case.
    SaveFileName.clear();
    dialogs_.clear();
    AnswerFileDialogs("");  // cancelled: nothing changes
    mnuGameSave_Click();
    ASSERT_EQ(dialogs_.size(), 1u);
    const plat::FileDialogRequest& r = dialogs_[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Save Game ...");
    EXPECT_EQ(r.initialFile, AppPath + c.proposal);
    EXPECT_EQ(r.defaultExt, ".ovc");
    EXPECT_EQ(r.filters, (std::vector<plat::FilterPair>{{"Game Files (*.ovc)", "*.ovc"}, {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(r.flags, plat::kOfnPathMustExist | plat::kOfnOverwritePrompt | plat::kOfnHideReadOnly | plat::kOfnLongNames);
    EXPECT_FALSE(GameSaved);
    EXPECT_EQ(SaveFileName, "");
  }
}

TEST_F(GameCommands, FailedSaveKeepsTheOldFileAndTheGameUnsaved) {
  const std::string file = ovtest::ProgramFolder() + "old.ovc";
  ovtest::WriteFile(file, "the old game");
  // A folder occupying the name makes the write fail on every platform.
  std::filesystem::create_directory(AppPath + "temp.sav");  // the scratch file cannot be written
  // The first pass has no file name and must not keep the one from the dialog after the failure.
  // The second starts with a name and must not lose it.
  for (bool haveFile : {false, true}) {
    SaveFileName = haveFile ? file : "";
    AnswerFileDialogs(file);
    if (!haveFile) ovtest::Boxes::Answer(vbOK);  // the error box of the run's first error
    ovtest::Boxes::Answer(vbOK);
    mnuGameSave_Click();
    EXPECT_EQ(ovtest::Boxes::Calls().back().title, "Save Game");
    // The old content survives because the new game is written to the scratch file first.
    EXPECT_EQ(ovtest::ReadFile(file), "the old game");
    EXPECT_FALSE(GameSaved);
    EXPECT_EQ(SaveFileName, haveFile ? file : "");
  }
}

TEST_F(GameCommands, DamagedFilesAreRefusedAndTheGameGoesOn) {
  const std::string good = ovtest::ProgramFolder() + "good.ovc";
  ASSERT_TRUE(SaveGame(good));
  const std::string stored = ovtest::ReadFile(good);
  const std::string plain = CDataPacker::Unpack(PackerTag, stored);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The first three cases damage the stored bytes. The last two change the plain text and pack it
  // again, so the archive itself is sound and the reading of the game has to refuse them.
  const Case cases[] = {
      {"garbage", "this is not a game"},
      {"truncated", stored.substr(0, stored.size() / 2)},
      {"one byte flipped", [&] { std::string s = stored; s[s.size() - 3] ^= 0x5A; return s; }()},
      {"text cut short", CDataPacker::Pack(PackerTag, plain.substr(0, plain.size() / 3))},
      {"square out of range", [&] {
         std::string t = plain;
         // The first history entry points far off the board.
         std::size_t line = 0;
         // Each step moves just past the next line end, so seven steps from the start reach the
         // eighth line.
         for (int i = 0; i < 7; ++i) line = t.find("\r\n", line) + 2;
         // Only the text before the line end is replaced, so every later line keeps its place and
         // the number 99999 is the one thing wrong.
         t.replace(line, t.find("\r\n", line) - line, "1,99999,5,8,8,#FALSE#");
         return CDataPacker::Pack(PackerTag, t);
       }()},
  };
  // Taken once before the loop: each failed load must leave the same game for the next case.
  const std::string before = GameText();
  SaveFileName = "/somewhere/old.ovc";
  bool first = true;
  for (const Case& c : cases) {
    const std::string file = ovtest::ProgramFolder() + "bad.ovc";
    ovtest::WriteFile(file, c.bytes);
    AnswerFileDialogs(file);
    ovtest::Boxes::Answer(vbYes);             // load without saving the current game
    if (first) ovtest::Boxes::Answer(vbOK);   // the error box, once per run
    ovtest::Boxes::Answer(vbOK);              // the load error itself
    first = false;
    mnuGameLoad_Click();
    EXPECT_EQ(ovtest::Boxes::Calls().back().title, "Load Game") << c.name;
    // The message has to name the file that could not be loaded.
    EXPECT_NE(ovtest::Boxes::Calls().back().prompt.find(file), std::string::npos) << c.name;
    EXPECT_EQ(GameText(), before) << c.name;
    EXPECT_FALSE(GameSaved) << c.name;
    EXPECT_EQ(SaveFileName, "/somewhere/old.ovc") << c.name;
    EXPECT_EQ(GameState, StatePickPiece) << c.name;
  }
  // Cancelled dialog: no question is left over, nothing changes.
  AnswerFileDialogs("");
  ovtest::Boxes::Answer(vbYes);
  mnuGameLoad_Click();
  EXPECT_EQ(SaveFileName, "/somewhere/old.ovc");
  EXPECT_EQ(dialogs_.back().title, "Load Game ...");
  EXPECT_EQ(dialogs_.back().flags,
            plat::kOfnFileMustExist | plat::kOfnPathMustExist | plat::kOfnHideReadOnly | plat::kOfnLongNames);
}

// Records the host's messages.
class SendingShell : public ShellServices {
 public:
  // The excepted node is kept with the text, so a test can check who was left out as well as what
  // was sent.
  void SendToAll(const std::string& msg, int exceptNode) override { sent.push_back({msg, exceptNode}); }
  std::vector<std::pair<std::string, int>> sent;
};

TEST_F(GameCommands, HostSendsANewOrLoadedGameToEveryClient) {
  SendingShell shell;
  SetShell(&shell);
  NetMode = 2;
  MyName = "Ann";
  // Skips the question about an unsaved game, for which no answer is prepared.
  GameSaved = true;
  frmNewGame::SetScript([](frmNewGame& d) {
    d.txtGameName->setText("Castle Plan");
    d.cmdStart->click();
  });
  mnuGameNew_Click();
  // The recorder is a local object, so it is detached as soon as the command is done.
  SetShell(nullptr);
  const std::string text = GameText();
  ASSERT_EQ(shell.sent.size(), 2u);
  EXPECT_EQ(shell.sent[0], (std::pair<std::string, int>{"GMSG}*** Ann (host) has started a new game: 'Castle Plan (Allied Neighbors/Kingdom Gained)", 0}));
  // The announcement goes first, then the whole game. The message body equals the text of a save
  // made afterwards, so clients receive the same game that the host holds.
  EXPECT_EQ(shell.sent[1], (std::pair<std::string, int>{"GLGF}" + text, 0}));
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp.dat"));
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp2.dat"));

  const std::string file = ovtest::ProgramFolder() + "sent.ovc";
  ASSERT_TRUE(SaveGame(file));
  SetShell(&shell);
  shell.sent.clear();
  AnswerFileDialogs(file);
  mnuGameLoad_Click();
  SetShell(nullptr);
  ASSERT_EQ(shell.sent.size(), 2u);
  EXPECT_EQ(shell.sent[0].first, "GMSG}*** Ann (host) has loaded a game: 'Castle Plan (Allied Neighbors/Kingdom Gained)");
  EXPECT_EQ(shell.sent[1].first, "GLGF}" + text);
  // Sending a loaded game may remove its own temporary files but not the file of the player.
  EXPECT_TRUE(plat::FileExists(file));
  EXPECT_FALSE(plat::FileExists(AppPath + "nptemp2.dat"));
}
TEST_F(GameCommands, NewGameOnAHostGivesOnlyComputerSeatsToTheHost) {
  SendingShell shell;
  SetShell(&shell);
  NetMode = 2;
  MyName = "Ann";
  GameSaved = true;
  // Makes room for nodes 0 to 3, which the seats below refer to.
  NodeName.ReDim(3);
  for (int i = 0; i <= 3; ++i) SeatNode(i) = 3 - i;  // White at node 3, Blue 2, Black 1, Red 0
  const int seats[4] = {PlayerHuman, PlayerHuman, PlayerBalanced, PlayerDefensive};
  frmNewGame::SetScript([&seats](frmNewGame& d) {
    for (int i = 0; i < 4; ++i) d.cmbPlayer[i]->setCurrentIndex(seats[i]);
    d.cmdStart->click();
  });
  mnuGameNew_Click();
  SetShell(nullptr);
  // The two human seats keep nodes 3 and 2. The Balanced seat moves from node 1 to 0, and the
  // Defensive one was at 0 already.
  EXPECT_EQ((std::array{SeatNode(0), SeatNode(1), SeatNode(2), SeatNode(3)}), (std::array{3, 2, 0, 0}));
  // Without NetPlay every seat is played here.
  NetMode = 0;
  for (int i = 0; i <= 3; ++i) SeatNode(i) = 3 - i;
  // The same dialog script runs again, and the game just started counts as saved, so no question
  // comes first.
  mnuGameNew_Click();
  EXPECT_EQ((std::array{SeatNode(0), SeatNode(1), SeatNode(2), SeatNode(3)}), (std::array{0, 0, 0, 0}));
}
}  // namespace
