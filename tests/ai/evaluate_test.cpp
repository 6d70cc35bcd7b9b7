/*
 * Runs GetAImove on small boards and checks what it returns and what it leaves behind: the scores
 * in MoveList, the position in AIboard, the shell captions and the text of "ai.log". The call
 * lists the moves of CurrentTeam, plays them on AIboard one after another, scores them, and passes
 * the best results to the choice rules. The fixture makes White an aggressive computer seat with a
 * fixed random source, so a test needs to place its pieces and set the game type and log level
 * before the call.
 */
#include "ai/ai.h"
#include "platform/msgbox.h"
#include "tests/ai/aitest.h"

namespace {
using aitest::Put;

class Evaluate : public aitest::AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    // Without the right to castle no castle jump joins the list, which keeps the move counts
    // predictable. The castle test turns it on again for White.
    CastleRight.Fill(VFalse);
    CurrentTeam = TeamWhite;
    // Seats count from 0 and teams from 1, so this is White's seat.
    PlayerType(0) = PlayerAggressive;
    rnd.fallback = 0.0;  // ties never bump unless a test scripts it
    rnd.Install();
  }
  aitest::ScriptedRandom rnd;
};

// The tests run with a fixed clock, so whole log lines can be compared, stamp included.
const std::string kStamp = "19-Jan-2003, 14:05:09 ... ";

// The raw lines of "ai.log", split at CRLF.
std::vector<std::string> RawLines() {
  const std::string text = ovtest::ReadFile(AppPath + "ai.log");
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    // A tail without a line end is kept as a line, while a text that ends in CRLF adds no empty
    // one. Unlike LogLines this split accepts no bare LF, so the line ends are tested too.
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Covers every kind of score line at once. Move 2 takes the Knight for 300 and keeps the weak
// threat of 166, which makes 466. Its immediate score of 300 is above 100, so the top move rule
// decides and the log shows no short list.
TEST_F(Evaluate, GoldenLogOfASmallBoard) {
  GameType = 1;
  Put(Board, 8, 8, TeamWhite, PiecePawn);
  Put(Board, 9, 7, TeamBlack, PieceKnight);
  Put(Board, 7, 6, TeamRed, PieceBishop);
  Put(Board, 6, 4, TeamBlue, PieceRook);
  Put(Board, 6, 2, TeamBlack, PieceKing);
  LogLevel = 3;
  // Moves 3 to 5 share their scores, but they tie among themselves below the best move, and that
  // calls for no draw.
  rnd.fallback = -1;  // no tie arises: any draw fails the test
  EXPECT_EQ(GetAImove(), 2);

  const std::string s = kStamp, weak = s + "          Give Weak Threat at 6, 2: 166 (Black King)";
  const std::vector<std::string> golden = {
      "",
      "====================",
      s + "Log Opened",
      "",
      s + "Round 1: White (Aggressive)",
      s + "Number of moves to evaluate: 5",
      s + "     Move #01: (8, 8) White's Pawn (8, 7)",
      weak,
      s + "               *** Threat from White Pawn at 8,7",
      s + "          Threaten at 7, 6: 133 (Red Bishop)",
      s + "               *** Threat from Red Bishop at 7,6",
      s + "          * Danger at 8, 7: 50 (White Pawn)",
      s + "                    \xBB\xBB Move #01 Immediate Score: -50",
      s + "                    \xBB\xBB Move #01 Full Score: 249",
      s + "     Move #02: (8, 8) White's Pawn \xBB\xBB Black's Knight (9, 7)",
      s + "          # Capture: 300 (Black Knight)",
      weak,
      s + "                    \xBB\xBB Move #02 Immediate Score: 300",
      s + "                    \xBB\xBB Move #02 Full Score: 466",
      s + "     Move #03: (8, 8) White's Pawn (7, 8)",
      weak,
      s + "               *** Threat from Black Knight at 9,7",
      s + "          * Danger at 7, 8: 50 (White Pawn)",
      s + "                    \xBB\xBB Move #03 Immediate Score: -50",
      s + "                    \xBB\xBB Move #03 Full Score: 116",
      s + "     Move #04: (8, 8) White's Pawn (9, 8)",
      weak,
      s + "               *** Threat from Red Bishop at 7,6",
      s + "          * Danger at 9, 8: 50 (White Pawn)",
      s + "                    \xBB\xBB Move #04 Immediate Score: -50",
      s + "                    \xBB\xBB Move #04 Full Score: 116",
      s + "     Move #05: (8, 8) White's Pawn (8, 9)",
      weak,
      s + "               *** Threat from Black Knight at 9,7",
      s + "          * Danger at 8, 9: 50 (White Pawn)",
      s + "                    \xBB\xBB Move #05 Immediate Score: -50",
      s + "                    \xBB\xBB Move #05 Full Score: 116",
      s + "               >>Move Chosen (top move): 2",
      "",
      s + "Log Closed",
      "--------------------",
      "",
  };
  const auto lines = RawLines();
  // Stops here on a different length, because the loop below indexes both lists.
  ASSERT_EQ(lines.size(), golden.size());
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(lines[i], golden[i]) << "line " << i + 1;

  // Effects left behind: the scored list, no movable-piece list, the mover marked.
  ASSERT_EQ(MoveCount, 5);
  EXPECT_EQ(MoveList(2), (MoveRecord{8, 8, 9, 7, 300, 0, 166, 0, 0}));
  // After the squares come capture, threat, weak threat and danger. Here 0 + 133 + 166 - 50 gives
  // the logged full score of 249, and 0 - 50 the immediate score of -50.
  EXPECT_EQ(MoveList(1), (MoveRecord{8, 8, 8, 7, 0, 133, 166, 50, 0}));
  EXPECT_EQ(MoveablePieceCount, 0);
  EXPECT_EQ(MoveablePieces.UBound(), 0);
  EXPECT_EQ(Board(8, 8).Mark, MarkMoveable);
  EXPECT_EQ(shell.progress, (std::vector<std::string>{"Evaluating Moves (20%)", "Evaluating Moves (40%)",
                                                      "Evaluating Moves (60%)", "Evaluating Moves (80%)",
                                                      "Evaluating Moves (100%)"}));
  EXPECT_EQ(shell.doEvents, 5);
}

// A lone pawn with nothing near it scores 0 on both moves, so neither top rule fires and both
// moves reach the short list. One piece on the board means the end game, where the rule for
// advancing pawns makes the choice.
TEST_F(Evaluate, GoldenLogThroughTheShortList) {
  GameType = 1;
  PlayerType(0) = PlayerBalanced;
  shell.turn = "Round 3: White (Balanced)";
  Put(Board, 8, 13, TeamWhite, PiecePawn);
  LogLevel = 3;
  rnd.fallback = -1;
  rnd.values = {0.2, 0.2, 0.2};  // the immediate, full and cascade ties all stay with move 1
  EXPECT_EQ(GetAImove(), 1);

  const std::string s = kStamp;
  const std::vector<std::string> golden = {
      "",
      "====================",
      s + "Log Opened",
      "",
      s + "Round 3: White (Balanced)",
      s + "Number of moves to evaluate: 2",
      s + "     Move #01: (8, 13) White's Pawn (8, 12)",
      s + "                    \xBB\xBB Move #01 Immediate Score: 0",
      s + "                    \xBB\xBB Move #01 Full Score: 0",
      s + "     Move #02: (8, 13) White's Pawn (8, 11)",
      s + "                    \xBB\xBB Move #02 Immediate Score: 0",
      s + "                    \xBB\xBB Move #02 Full Score: 0",
      s + "          + Number on Short List: 2",
      s + "               >>Move Chosen (advances pawn): 1",
      "",
      s + "Log Closed",
      "--------------------",
      "",
  };
  EXPECT_EQ(RawLines(), golden);
}

TEST_F(Evaluate, AQueenTakenByTheAggressiveIsWorthItsCaptureValue) {
  GameType = 3;
  Put(Board, 8, 8, TeamWhite, PieceRook);
  Put(Board, 8, 5, TeamBlack, PieceQueen);
  LogLevel = 3;
  const int chosen = GetAImove();
  // The number of the capture depends on the order in which the Rook's moves are listed, so the
  // test checks the target square instead of a fixed number.
  ASSERT_GT(chosen, 0);
  EXPECT_EQ(MoveList(chosen).ToX, 8);
  EXPECT_EQ(MoveList(chosen).ToY, 5);
  EXPECT_EQ(MoveList(chosen).CaptureScore, 1000);
  const auto lines = aitest::LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "          # Capture: 1000 (Black Queen)"), lines.end());
  EXPECT_EQ(lines[lines.size() - 5], "               >>Move Chosen (top move): " + std::to_string(chosen));
}

// King and Castle Pawn change places, so the target square is occupied by the mover's own side and
// must not be scored as a capture.
TEST_F(Evaluate, TheCastleSwapExchangesThePiecesAndScoresNoCapture) {
  GameType = 1;
  CastleRight(TeamWhite) = VTrue;
  Put(Board, 7, 15, TeamWhite, PieceKing);
  Put(Board, 8, 15, TeamWhite, -PieceRook);  // boxes the Castle Pawn in
  Put(Board, 8, 16, TeamWhite, PieceCastlePawn);
  // AIboard still holds the last evaluated position after the call. As the castle jump is
  // evaluated last, the swap can be read from it below, whichever move was chosen.
  GetAImove();
  ASSERT_GT(MoveCount, 0);
  const MoveRecord& last = MoveList(MoveCount);  // the castle jump comes last
  ASSERT_EQ(last.ToX, 8);
  ASSERT_EQ(last.ToY, 16);
  EXPECT_EQ(last.CaptureScore, 0);
  EXPECT_EQ(AIboard(8, 16).Piece, PieceKing);
  EXPECT_EQ(AIboard(8, 16).Team, TeamWhite);
  EXPECT_EQ(AIboard(7, 15).Piece, PieceCastlePawn);
  EXPECT_EQ(AIboard(7, 15).Team, TeamWhite);
}

TEST_F(Evaluate, APlainMoveEmptiesItsOriginAndChangesNothingElse) {
  GameType = 1;
  Put(Board, 8, 13, TeamWhite, PiecePawn);
  Put(Board, 2, 8, TeamBlue, PieceQueen);
  // A negative piece is a frozen one, and its sign has to survive the copy to AIboard.
  Put(Board, 2, 7, TeamBlue, -PieceKnight);
  Board(5, 5).Mark = MarkTarget;  // marks are never copied
  GetAImove();
  ASSERT_EQ(MoveCount, 2);
  // The second move is the double step to 8, 11, and AIboard shows the position after it.
  const MoveRecord& last = MoveList(2);
  EXPECT_EQ(last.ToY, 11);
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      // The expected board is built from Board, which the call leaves in its old position: the
      // mark is dropped, the origin emptied and the target filled. All 17 by 17 squares are
      // compared, so a stray change anywhere shows up.
      BoardSquare expect = Board(x, y);
      expect.Mark = 0;
      if (x == 8 && y == 13) expect.Team = expect.Piece = 0;
      if (x == 8 && y == 11) expect.Team = TeamWhite, expect.Piece = PiecePawn;
      EXPECT_EQ(AIboard(x, y), expect) << x << "," << y;
    }
}

// Two pieces stand in the Black Rook's lines, a White pawn protected by its keep and a pawn of
// White's ally. Neither may change a score, whichever of the four moves is tried.
TEST_F(Evaluate, AlliesAndOwnPiecesSeenOnlyWithoutTheKeepRuleScoreNothing) {
  GameType = 1;
  Put(Board, 11, 5, TeamWhite, PiecePawn);   // the only mover
  Put(Board, 8, 14, TeamWhite, PiecePawn);   // in its keep: no move; only the moatless test sees the Rook
  Put(Board, 8, 10, TeamBlack, PieceRook);
  Put(Board, 4, 10, TeamBlue, PiecePawn);    // an ally under attack
  LogLevel = 3;
  GetAImove();
  ASSERT_EQ(MoveCount, 4);
  for (int i = 1; i <= MoveCount; ++i) {
    const MoveRecord& m = MoveList(i);
    EXPECT_EQ(m.CaptureScore + m.ThreatScore + m.WeakThreatScore + m.DangerScore, 0) << "move " << i;
  }
  const auto lines = aitest::LogLines();
  int threatLines = 0;
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("Danger"), std::string::npos) << l;
    EXPECT_EQ(l.find("Threaten"), std::string::npos) << l;
    EXPECT_EQ(l.find("Weak"), std::string::npos) << l;
    // The attack on the ally is still logged when it is found, although no danger is scored for
    // it. This line therefore appears while the three score lines above must not.
    if (l == "               *** Threat from Black Rook at 8,10") ++threatLines;
  }
  EXPECT_EQ(threatLines, 4);  // the Blue Pawn, once per move
}

struct SidesCase {
  int gameType;
  // The expected sum of threats, at 50 for each enemy Knight under attack.
  int threat;
};
class EvaluateSides : public Evaluate, public ::testing::WithParamInterface<SidesCase> {};

// The pawn on 8, 15 attacks the Blue and Black Knights, and the one on 7, 15 the Red Knight. Type
// 1 leaves out the ally Blue and type 2 the ally Black, giving 100 each, while type 3 counts all
// three for 150.
TEST_P(EvaluateSides, ThreatsCountOnlyTheEnemiesOfTheMover) {
  GameType = GetParam().gameType;
  Put(Board, 11, 5, TeamWhite, PiecePawn);   // the only mover
  Put(Board, 8, 15, TeamWhite, PiecePawn);   // keep pawns have no move but attack
  Put(Board, 7, 15, TeamWhite, PiecePawn);
  Put(Board, 7, 14, TeamBlue, PieceKnight);
  Put(Board, 9, 14, TeamBlack, PieceKnight);
  Put(Board, 6, 14, TeamRed, PieceKnight);
  GetAImove();
  ASSERT_EQ(MoveCount, 4);
  EXPECT_EQ(MoveList(1).ThreatScore, GetParam().threat);
}
INSTANTIATE_TEST_SUITE_P(GameTypes, EvaluateSides,
                         ::testing::Values(SidesCase{1, 100}, SidesCase{2, 100}, SidesCase{3, 150}));

struct ProgressCase {
  std::vector<std::pair<int, int>> pawns;
  std::vector<std::string> shown;
};
class EvaluateProgress : public Evaluate, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(EvaluateProgress, ShowsTheRoundedPercentageAfterEveryMoveAtAnyLevel) {
  GameType = 1;
  // One level below the one that writes "ai.log", so the captions must appear without a log file
  // or a call for the piece line.
  LogLevel = 2;
  for (auto [x, y] : GetParam().pawns) Put(Board, x, y, TeamWhite, PiecePawn);
  GetAImove();
  std::vector<std::string> expect;
  for (const auto& p : GetParam().shown) expect.push_back("Evaluating Moves (" + p + "%)");
  EXPECT_EQ(shell.progress, expect);
  EXPECT_EQ(shell.showPiece, 0);
  EXPECT_FALSE(plat::FileExists(AppPath + "ai.log"));
}
INSTANTIATE_TEST_SUITE_P(
    Counts, EvaluateProgress,
    ::testing::Values(ProgressCase{{{4, 8}}, {"33", "67", "100"}},
                      ProgressCase{{{4, 4}, {12, 4}, {4, 12}, {12, 12}}, {"12", "25", "38", "50", "62", "75", "88", "100"}}));

// Heads raises the second move's capture score from 0 to 1. Its full score is then 1 as well, so
// no later comparison ties and a single draw is enough.
TEST_F(Evaluate, ATieGoesToTheLaterMoveWithABumpOnHeads) {
  GameType = 1;
  Put(Board, 8, 13, TeamWhite, PiecePawn);  // two equal moves
  rnd.fallback = -1;
  rnd.values = {0.5};  // the immediate tie: heads
  EXPECT_EQ(GetAImove(), 2);
  EXPECT_EQ(MoveList(2).CaptureScore, 1);
  EXPECT_EQ(MoveList(1).CaptureScore, 0);
  EXPECT_EQ(rnd.draws, 1);
}

// Tails changes no score, so the same two moves tie again at the next comparison. That takes three
// draws in all, where heads needs one.
TEST_F(Evaluate, ATieStaysWithTheEarlierMoveOnTails) {
  GameType = 1;
  Put(Board, 8, 13, TeamWhite, PiecePawn);
  rnd.fallback = -1;
  rnd.values = {0.4, 0.4, 0.4};  // immediate tie, full tie, tie in the cascade
  EXPECT_EQ(GetAImove(), 1);
  EXPECT_EQ(MoveList(2).CaptureScore, 0);
  EXPECT_EQ(rnd.draws, 3);
}

struct CountCase {
  int blackPawns, frozen;
  const char* label;
};
class EvaluateCount : public Evaluate, public ::testing::WithParamInterface<CountCase> {};

// With the White pawn, 28 Black pawns make 29 pieces, which is the end game, and 29 make 30, which
// is the middle game. Six frozen pawns would lift the first case to 35 if they were counted.
TEST_P(EvaluateCount, ThePhaseCountsThePiecesOfAllTeamsButNotFrozenOnes) {
  GameType = 1;
  Put(Board, 4, 4, TeamWhite, PiecePawn);
  int placed = 0, frozen = 0;
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      if (Board(x, y).Region != RegionKeep) continue;
      if (placed < GetParam().blackPawns) Put(Board, x, y, TeamBlack, PiecePawn), ++placed;
      else if (frozen < GetParam().frozen) Put(Board, x, y, TeamBlack, -PiecePawn), ++frozen;
    }
  // Makes sure that the keeps had room for all the pieces, as a shortage would quietly change the
  // count being tested.
  ASSERT_EQ(placed + frozen, GetParam().blackPawns + GetParam().frozen);
  LogLevel = 3;
  GetAImove();
  const auto lines = aitest::LogLines();
  // Compares just the start of the line, up to the rule's name, since the move number does not
  // matter here.
  EXPECT_EQ(lines[lines.size() - 5].rfind(std::string("               >>Move Chosen (") + GetParam().label, 0), 0u)
      << lines[lines.size() - 5];
}
INSTANTIATE_TEST_SUITE_P(Phases, EvaluateCount,
                         ::testing::Values(CountCase{28, 6, "advances pawn"}, CountCase{29, 0, "best of what's left"},
                                           CountCase{28, 0, "advances pawn"}));

// The old record and count must survive, so a caller cannot take MoveCount as fresh when the seat
// is a person's.
TEST_F(Evaluate, APersonsSeatReturnsAtOnceAndLeavesTheListAlone) {
  PlayerType(0) = PlayerHuman;
  Put(Board, 8, 13, TeamWhite, PiecePawn);
  MoveCount = 1;
  MoveList.ReDim(1);
  MoveList(1) = MoveRecord{1, 2, 3, 4, 5, 6, 7, 8, 9};
  LogLevel = 3;
  EXPECT_EQ(GetAImove(), 0);
  EXPECT_EQ(MoveCount, 1);
  EXPECT_EQ(MoveList(1), (MoveRecord{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(shell.progress.empty());
  const auto lines = aitest::LogLines();
  // Four lines from opening the log and one status line: the early return leaves out the closing
  // lines.
  ASSERT_EQ(lines.size(), 5u);  // the opening banner and the status line only
  EXPECT_EQ(lines[4], "Round 1: White (Aggressive)");
}

TEST_F(Evaluate, ATeamWithoutAMoveGetsNoMove) {
  Put(Board, 8, 14, TeamWhite, PiecePawn);  // a pawn in a keep cannot move
  // A leftover count of 1 shows that the call resets the list even when it finds no move, unlike
  // at a person's seat.
  MoveCount = 1;
  MoveList.ReDim(1);
  LogLevel = 3;
  EXPECT_EQ(GetAImove(), 0);
  EXPECT_EQ(MoveCount, 0);
  EXPECT_TRUE(shell.progress.empty());
  const auto lines = aitest::LogLines();
  // Directly above the chosen move, so no short list was made: with no best move the top move rule
  // answers 0 at once.
  EXPECT_EQ(lines[lines.size() - 6], "Number of moves to evaluate: 0");
  EXPECT_EQ(lines[lines.size() - 5], "               >>Move Chosen (top move): 0");
}

struct BadSeatCase {
  int team, playerType;
};
class EvaluateBadSeat : public Evaluate, public ::testing::WithParamInterface<BadSeatCase> {};

// Covers player types just outside the known range and team numbers just outside 1 to 4. In all of
// them the call returns no move, leaves an empty list and writes its name to the error log.
TEST_P(EvaluateBadSeat, IsReportedAndNeverIndexesTheTable) {
  CurrentTeam = GetParam().team;
  // Teams 0 and 5 have no seat, so the test must not index the table with them either.
  if (CurrentTeam >= 1 && CurrentTeam <= 4) PlayerType(CurrentTeam - 1) = GetParam().playerType;
  Put(Board, 8, 13, TeamWhite, PiecePawn);
  // Reporting the error puts up a message box, so its answer is set before the call.
  ovtest::Boxes::Answer(vbOK);
  EXPECT_EQ(GetAImove(), 0);
  EXPECT_EQ(MoveCount, 0);
  const std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  EXPECT_NE(log.find("Module = modOSV\r\nSub = GetAImove\r\nErrNum = 9\r\n"), std::string::npos) << log;
}
INSTANTIATE_TEST_SUITE_P(Seats, EvaluateBadSeat,
                         ::testing::Values(BadSeatCase{1, 4}, BadSeatCase{1, -1}, BadSeatCase{0, 1}, BadSeatCase{5, 1}));

}  // namespace
