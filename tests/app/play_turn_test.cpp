// The steps of a person's turn: what a pending click does in each state, whose turn it is,
// the NetPlay echo of every selection, the hint, and state 0's dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "tests/app/play_fixture.h"

namespace {
const int kPeople[4] = {PlayerHuman, PlayerHuman, PlayerHuman, PlayerHuman};

// Records what the turn steps send and whether they enable Resign.
class RecordingShell : public ShellServices {
 public:
  // The node left out goes in front of the message, so "all0:" means everyone but node 0, while
  // "to0:" from SendToClient means node 0 alone.
  void SendToAll(const std::string& msg, int exceptNode) override { sent.push_back("all" + std::to_string(exceptNode) + ":" + msg); }
  void SendToClient(int node, const std::string& msg) override { sent.push_back("to" + std::to_string(node) + ":" + msg); }
  void SetResignEnabled(bool on) override { resign.push_back(on); }
  std::vector<std::string> sent;
  std::vector<bool> resign;
};

struct Pending {
  int x, y;
  bool left, right;
};
// Writes the click straight into the globals, without a mouse event, so squares outside the grid
// such as (17, 4) or (8, -1) can be given too. Nothing acts on it until a pass runs.
void Pend(const Pending& p) {
  MouseClicked = true;
  ClickX = p.x;
  ClickY = p.y;
  ClickLeft = p.left;
  ClickRight = p.right;
}

class PersonTurn : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    NewGameFromDialog("Remote Keep", 1, 1, kPeople);
    ASSERT_EQ(GameState, StatePickPiece);
  }
  // Left clicks on these squares, one pass each.
  static void Select(std::initializer_list<std::pair<int, int>> squares) {
    // There is room for one pending click only, so each square needs its own pass; a second Pend
    // before the pass would overwrite the first.
    for (auto [x, y] : squares) {
      Pend({x, y, true, false});
      RunPass();
    }
  }
};

TEST_F(PersonTurn, PendingClickInEachState) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> before;  // selections made first
    Pending click;
    int state;
    // What MouseClicked must be after the pass. A left click is used up in each case, but a right
    // click in state 1 or 2 stays pending.
    bool stillPending;
    int fx, fy, tx, ty;
  };
  const Case cases[] = {
      {"1: movable piece", {}, {8, 13, true, false}, 2, false, 8, 13, 0, 0},
      {"1: empty square", {}, {8, 8, true, false}, 1, false, 0, 0, 0, 0},
      {"1: beside the grid", {}, {17, 4, true, false}, 1, false, 0, 0, 0, 0},
      {"1: right button", {}, {8, 13, false, true}, 1, true, 0, 0, 0, 0},
      {"2: target", {{8, 13}}, {8, 11, true, false}, 3, false, 8, 13, 8, 11},
      {"2: another piece", {{8, 13}}, {7, 13, true, false}, 2, false, 7, 13, 0, 0},
      {"2: no mark", {{8, 13}}, {8, 8, true, false}, 1, false, 0, 0, 0, 0},
      {"2: above the grid", {{8, 13}}, {8, -1, true, false}, 1, false, 0, 0, 0, 0},
      {"2: right button", {{8, 13}}, {8, 11, false, true}, 2, true, 8, 13, 0, 0},
      {"3: another piece", {{8, 13}, {8, 11}}, {7, 13, true, false}, 2, false, 7, 13, 8, 11},
      {"3: another target", {{8, 13}, {8, 11}}, {8, 12, true, false}, 3, false, 8, 13, 8, 12},
      {"3: no mark", {{8, 13}, {8, 11}}, {2, 2, true, false}, 1, false, 0, 0, 0, 0},
      {"3: right beside", {{8, 13}, {8, 11}}, {8, 12, false, true}, 3, false, 8, 13, 8, 11},
      {"3: both buttons", {{8, 13}, {8, 11}}, {8, 11, true, true}, 3, false, 8, 13, 8, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one game, and (8, 8) is empty and unmarked, so a click there leads from
    // state 2 or 3 back to state 1 with both squares zeroed.
    Pend({8, 8, true, false});  // drop any selection of the case before
    RunPass();
    if (GameState != StatePickPiece) {
      Pend({8, 8, true, false});
      RunPass();
    }
    for (auto sq : c.before) Select({sq});
    Pend(c.click);
    RunPass();
    EXPECT_EQ(GameState, c.state);
    EXPECT_EQ(MouseClicked, c.stillPending);
    EXPECT_EQ((std::array{MoveFromX, MoveFromY, MoveToX, MoveToY}), (std::array{c.fx, c.fy, c.tx, c.ty}));
    // No case may complete a move. In state 3 a right click beside the target is used up without
    // effect, and both buttons together on the target make no move either.
    EXPECT_EQ(CurrentTeam, TeamWhite);
    MouseClicked = false;
  }
  // The marks follow the selection: the targets after a pick, the movable pieces after a drop.
  Select({{8, 13}});
  EXPECT_EQ(Board(8, 12).Mark, MarkTarget);
  EXPECT_EQ(IndicatorSquareCount, 2);
  Select({{8, 8}});
  EXPECT_EQ(Board(8, 12).Mark, MarkNone);
  EXPECT_EQ(Board(8, 13).Mark, MarkMoveable);
  EXPECT_GT(IndicatorSquareCount, 2);
}

TEST_F(PersonTurn, RightClickOnTheTargetMakesTheMove) {
  Select({{7, 14}, {8, 12}});
  Pend({8, 12, false, true});
  RunPass();
  EXPECT_EQ(Board(8, 12).Piece, PieceKnight);
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_FALSE(MouseClicked);
}

TEST_F(PersonTurn, SelectionsAreEchoedToTheOtherMachines) {
  RecordingShell shell;
  SetShell(&shell);
  const std::string S = FieldSep;
  struct Case {
    int netMode;
    const char* prefix;
  };
  for (const Case& c : {Case{2, "all0:"}, Case{4, "to0:"}, Case{0, ""}, Case{1, ""}}) {
    NetMode = c.netMode;
    shell.sent.clear();
    // Pick, target, another piece, then an unmarked square: four clicks of two messages each,
    // first the squares and then the new state. The last click also clears the selection for the
    // next mode.
    Select({{8, 13}, {8, 11}, {7, 13}, {5, 5}});
    if (c.prefix[0] == 0) {
      EXPECT_TRUE(shell.sent.empty()) << c.netMode;
      continue;
    }
    const std::string p = c.prefix;
    const std::vector<std::string> want = {
        p + "GUPM}8" + S + "13" + S + "0" + S + "0",  p + "GUGS}2",
        p + "GUPM}8" + S + "13" + S + "8" + S + "11", p + "GUGS}3",
        // Picking another piece keeps the old target in the message.
        p + "GUPM}7" + S + "13" + S + "8" + S + "11", p + "GUGS}2",
        p + "GUPM}0" + S + "0" + S + "0" + S + "0",   p + "GUGS}1",
    };
    EXPECT_EQ(shell.sent, want) << c.netMode;
  }
  // The recorder is local to this test, so the shell must let go of it before it is destroyed.
  SetShell(nullptr);
}

TEST_F(PersonTurn, ClicksOnAnotherMachinesTurnAreDropped) {
  RecordingShell shell;
  SetShell(&shell);
  NetMode = 2;
  MyNode = 0;
  NodeName.ReDim(1);
  SeatNode(0) = 1;  // White is played at node 1
  Pend({8, 13, true, false});
  RunPass();
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_FALSE(MouseClicked);
  EXPECT_TRUE(shell.sent.empty());
  SeatNode(0) = 0;
  RunPass();
  // One call came from each pass: off while node 1 has the turn, on once White's seat belongs to
  // MyNode.
  EXPECT_EQ(shell.resign, (std::vector<bool>{false, true}));
  SetShell(nullptr);
}

TEST_F(PersonTurn, HintShowsOnlyAfterMoreThanTenSeconds) {
  struct Case {
    std::vector<std::pair<int, int>> before;
    bool hints;
    double elapsed;
    bool shown;
  };
  // At exactly 10.0 seconds nothing shows yet, at 10.01 it does; with the hints off even 30
  // seconds bring none.
  const Case cases[] = {{{}, true, 10.0, false},         {{}, true, 10.01, true},
                        {{{8, 13}}, true, 10.01, true}, {{{8, 13}, {8, 11}}, true, 10.5, true},
                        {{}, false, 30.0, false},        {{{8, 13}, {8, 11}}, false, 30.0, false}};
  const int back = ViewportPic(MainViewport);
  for (const Case& c : cases) {
    Select({{8, 8}});
    if (GameState != StatePickPiece) Select({{8, 8}});
    for (auto sq : c.before) Select({sq});
    f().mnuOptionsHints->setChecked(c.hints);
    RedrawBoard = true;
    StateElapsed = 0;
    const int state = GameState;
    // Calls the step of the current state directly, so that it sees the StateElapsed set by hand
    // and no real time has to pass.
    auto step = [state] { state == 1 ? StepPickPiece() : state == 2 ? StepPickTarget() : StepConfirmMove(); };
    step();
    // The hint is looked for in the middle of the 600 pixel board: 228 + 144 / 2 = 300.
    // RedrawBoard is set before both steps, so the elapsed time is the only input that changes.
    const QImage without = PicImage(back)->copy(228, 228, 144, 144);
    RedrawBoard = true;
    StateElapsed = c.elapsed;
    step();
    EXPECT_EQ(PicImage(back)->copy(228, 228, 144, 144) != without, c.shown) << state << " " << c.elapsed;
  }
}

TEST_F(PersonTurn, NoGameOpensTheDialogOnClickButNotOnAClient) {
  int shown = 0;
  frmNewGame::SetScript([&](frmNewGame& d) {
    ++shown;
    d.cmdCancel->click();
  });
  GameState = StateNoGame;
  ShowNewGameDialog = true;
  RunPass();  // cancelled: still no game
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(GameState, StateNoGame);
  EXPECT_FALSE(ShowNewGameDialog);
  RunPass();
  EXPECT_EQ(shown, 1);
  Click(8, 8, Qt::RightButton);
  RunPass();  // the click re-arms the dialog
  // The pass that takes the click only sets the flag; the dialog would open on the next pass, but
  // there NetMode 4 clears the flag without opening it.
  EXPECT_TRUE(ShowNewGameDialog);
  NetMode = 4;
  RunPass();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(ShowNewGameDialog);
  Click(8, 8);
  // A click in NetMode 4 still sets the flag, so the dialog opens as soon as a pass runs with
  // NetMode 0.
  RunPass();
  NetMode = 0;
  RunPass();
  EXPECT_EQ(shown, 2);
}
}  // namespace
