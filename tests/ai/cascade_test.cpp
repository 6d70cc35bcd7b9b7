/*
 * Feeds ChoiceCascade hand-made best scores and a hand-made move list, then checks the move it
 * returns, the rule it logs and the random draws it takes. Board holds the moving pieces, MoveList
 * and MoveCount hold the candidates, and AIscores brings the best results found beforehand. The
 * random script and the log must be ready before the call, and the log is read after it, because
 * the call closes the log itself.
 */
#include "ai/cascade.h"
#include "tests/ai/aitest.h"

namespace {
using aitest::Put;

struct CMove {
  // The last number is the move's full score, which the test stores in one score field.
  int fx, fy, tx, ty, piece, full;
};
struct CascadeCase {
  const char* name;
  // The piece count picks the phase: above 50 is the opening, 30 to 50 the middle game, below 30
  // the end game. The table therefore tries 51, 50, 30 and 29.
  int personality, pieceCount;
  // These are given apart from the move list, so a case can claim a best score of 101 while its
  // records hold 90. The top move, top threat and "best of the worst" rules answer from these, the
  // other rules from the list.
  int bestMove, bestScore, bestThreatMove, bestThreat;
  std::vector<CMove> moves;
  // In a random choice the draw is scaled to the short list: with two entries 0.1 gives the first
  // and 0.6 the second. In a tie a draw below 0.5 keeps the earlier move, and 0.5 or more takes
  // the later one.
  std::vector<double> random;
  int expected;
  std::string chosenLine;
  int shortCount;  // -1: the rule fires before the short list is made
};

void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

class Cascade : public aitest::AiTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(Cascade, ChoosesByTheFirstRuleThatYieldsAMove) {
  const CascadeCase& c = GetParam();
  GameType = 1;
  CurrentTeam = TeamWhite;
  for (const CMove& m : c.moves) {
    // The record holds squares but no piece, so the mover has to stand on its origin for the pawn
    // and knight rules to recognize it. Two moves from one square just put the same piece there
    // twice.
    Put(Board, m.fx, m.fy, TeamWhite, m.piece);
    MoveRecord r;
    r.FromX = m.fx, r.FromY = m.fy, r.ToX = m.tx, r.ToY = m.ty;
    // The full score adds capture, threat and weak threat and subtracts danger, so with the other
    // fields left alone this one field carries all of it.
    r.ThreatScore = m.full;
    ++MoveCount;
    // The list counts from 1 and grows by one record, so MoveCount is raised before the array is
    // resized and filled.
    MoveList.ReDimPreserve(MoveCount);
    MoveList(MoveCount) = r;
  }
  aitest::ScriptedRandom rnd;
  rnd.values.assign(c.random.begin(), c.random.end());
  rnd.Install();
  OpenAiLog();

  AIscores in;
  in.Personality = c.personality;
  in.PieceCount = c.pieceCount;
  in.BestMove = c.bestMove, in.BestScore = c.bestScore;
  in.BestThreatMove = c.bestThreatMove, in.BestThreat = c.bestThreat;
  EXPECT_EQ(ChoiceCascade(in), c.expected);
  // A draw too many fails inside the script, and a draw too few fails here, so the number of draws
  // is pinned exactly.
  EXPECT_TRUE(rnd.values.empty()) << "random draws left over";

  const auto lines = aitest::LogLines();
  // Opening the log writes four lines and closing it another four, so with the chosen move the log
  // has at least nine. This also keeps the indexes counted from the end in range.
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[lines.size() - 5], c.chosenLine);
  EXPECT_EQ(lines[lines.size() - 3], "Log Closed");
  // The short list count stands directly above the chosen move. When an earlier rule fires that
  // line is missing, and the total stays at exactly nine.
  if (c.shortCount >= 0) EXPECT_EQ(lines[lines.size() - 6], "          + Number on Short List: " + std::to_string(c.shortCount));
  else EXPECT_EQ(lines.size(), 9u);
}

// Builds the usual form of the line. The defensive starting pawn has a shorter indent and no
// arrows, so the table spells that line out in full.
std::string Chosen(const char* label, int m) { return std::string("               >>Move Chosen (") + label + "): " + std::to_string(m); }

constexpr int P = PiecePawn, N = PieceKnight, Ro = PieceRook;
constexpr int Agr = 1, Bal = 2, Def = 3;
const CMove kRook90{8, 8, 8, 6, Ro, 90};
const CMove kPawn5{5, 13, 5, 12, P, 5};
const CMove kPawn6{6, 13, 6, 12, P, 10};
const CMove kKnight{7, 14, 6, 12, N, 5};
const CMove kRook10{8, 8, 8, 6, Ro, 10};

// The limits are strict: 101 fires a top rule and 100 does not, -101 fires and -100 does not, and
// a full score of -69 is listed while -70 is not. A listed pawn entering a keep beats better
// scores, and the last such pawn wins. In the opening the aggressive player tries moat pawns, the
// balanced one its knights, and the defensive one certain moat pawns and then its knights, with a
// random move when these yield nothing.
const CascadeCase kCases[] = {
    {"TopMoveAbove100", Agr, 40, 2, 101, 1, 500, {kRook90, kRook90}, {}, 2, Chosen("top move", 2), -1},
    {"TopMoveTakesTheLeastBad", Agr, 40, 1, -101, 1, -101, {kRook90}, {}, 1, Chosen("top move", 1), -1},
    {"NoLegalMove", Agr, 40, 0, -999999, 0, -999999, {}, {}, 0, Chosen("top move", 0), -1},
    {"TopThreatAbove100", Agr, 40, 1, 100, 2, 101, {kRook90, kRook90}, {}, 2, Chosen("top threat", 2), -1},
    {"HundredFiresNeither", Agr, 40, 2, 100, 1, 100, {{8, 8, 8, 6, Ro, 100}, {8, 8, 8, 5, Ro, 50}}, {}, 1,
     Chosen("best of what's left", 1), 2},
    {"MinusHundredFiresNeither", Agr, 40, 1, -100, 2, 90, {{8, 8, 8, 6, Ro, -100}, kRook90}, {}, 2,
     Chosen("best of what's left", 2), 1},
    {"MinusSeventyIsOffTheList", Agr, 40, 2, -70, 1, -70, {{8, 8, 8, 6, Ro, -70}, {8, 8, 8, 5, Ro, -71}}, {}, 2,
     Chosen("best of the worst", 2), 0},
    {"MinusSixtyNineIsOnIt", Agr, 40, 1, -69, 2, -69, {{8, 8, 8, 6, Ro, -70}, {8, 8, 8, 5, Ro, -69}}, {}, 2,
     Chosen("best of what's left", 2), 1},
    {"PawnIntoKeepLastWins", Agr, 40, 3, 0, 3, 90, {{7, 3, 7, 2, P, 0}, {9, 3, 9, 2, P, -60}, kRook90}, {}, 2,
     Chosen("pawn into keep", 2), 3},
    {"KnightIntoKeepIsNoPawn", Agr, 40, 2, 0, 2, 10, {{8, 4, 7, 2, N, 0}, kRook10}, {}, 2,
     Chosen("best of what's left", 2), 2},
    {"PawnIntoKeepMustBeListed", Agr, 40, 2, 0, 2, -50, {{7, 3, 7, 2, P, -70}, {8, 8, 8, 6, Ro, -50}}, {}, 2,
     Chosen("best of what's left", 2), 1},
    {"OpeningAt51StartingPawn", Agr, 51, 1, 0, 1, 90, {kRook90, kPawn5, kPawn6}, {}, 3, Chosen("starting pawn", 3), 3},
    {"AggressiveWithoutMoatPawnIsRandom", Agr, 51, 2, 0, 2, 10, {kKnight, kRook10}, {0.6}, 2, Chosen("random move", 2), 2},
    {"BalancedTriesItsKnights", Bal, 51, 2, 0, 2, 10, {kKnight, kRook10}, {}, 1, Chosen("starting knight", 1), 2},
    {"DefensiveSkipsOddMoatPawns", Def, 51, 1, 0, 1, 50, {{5, 13, 5, 12, P, 50}, {6, 13, 6, 12, P, 5}}, {}, 2,
     "     Move Chosen (starting pawn): 2", 2},
    {"DefensiveThenItsKnights", Def, 51, 1, 0, 1, 50,
     {{5, 13, 5, 12, P, 50}, {7, 13, 7, 12, P, 40}, {11, 13, 11, 12, P, 40}, {9, 15, 10, 13, N, 0}}, {}, 4,
     Chosen("starting knight", 4), 4},
    {"KnightOffItsStartSquare", Bal, 51, 1, 0, 1, 10, {kRook10, {8, 14, 7, 12, N, 5}}, {0.1}, 1,
     Chosen("random move", 1), 2},
    {"KnightOnAnotherTeamsStartSquare", Bal, 51, 1, 0, 1, 10, {kRook10, {2, 7, 4, 8, N, 5}}, {0.1}, 1,
     Chosen("random move", 1), 2},
    {"MiddleGameAt50", Agr, 50, 1, 0, 2, 90, {kPawn5, kRook90}, {}, 2, Chosen("best of what's left", 2), 2},
    {"MiddleGameAt30", Agr, 30, 1, 0, 2, 90, {kPawn5, kRook90}, {}, 2, Chosen("best of what's left", 2), 2},
    {"EndGameAt29AdvancesPawn", Agr, 29, 1, 0, 1, 90, {{8, 8, 8, 9, Ro, 90}, {8, 8, 8, 6, Ro, 5}}, {}, 2,
     Chosen("advances pawn", 2), 2},
    {"EndGameWithoutAdvanceIsRandom", Agr, 29, 1, 0, 1, 90, {{8, 8, 8, 9, Ro, 90}, {8, 8, 8, 10, Ro, 50}}, {0.99}, 2,
     Chosen("random move", 2), 2},
    {"RandomIndexesTheShortList", Agr, 29, 2, 0, 2, 0,
     {{8, 8, 8, 9, Ro, -80}, {8, 8, 8, 10, Ro, 0}, {8, 8, 8, 11, Ro, 0}}, {0.0}, 2, Chosen("random move", 2), 2},
    {"RandomLastEntry", Agr, 29, 2, 0, 2, 0,
     {{8, 8, 8, 9, Ro, -80}, {8, 8, 8, 10, Ro, 0}, {8, 8, 8, 11, Ro, 0}}, {0.999}, 3, Chosen("random move", 3), 2},
    {"TieKeepsTheEarlierOnZero", Agr, 51, 1, 0, 1, 10, {{5, 13, 5, 12, P, 10}, kPawn6}, {0.49}, 1,
     Chosen("starting pawn", 1), 2},
    {"TieGoesToTheLaterOnOne", Agr, 51, 1, 0, 1, 10, {{5, 13, 5, 12, P, 10}, kPawn6}, {0.5}, 2,
     Chosen("starting pawn", 2), 2},
};

INSTANTIATE_TEST_SUITE_P(Rules, Cascade, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CascadeBump : public aitest::AiTest {};

// Both pawns score 10, and the draw of 0.75 gives the tie to the second. Its record in MoveList
// goes from 10 to 11, so a caller reading the list afterwards sees the raised score and not the
// one it stored.
TEST_F(CascadeBump, TheTieBumpStaysInTheWinnersThreatScore) {
  CurrentTeam = TeamWhite;
  GameType = 1;
  for (int x : {5, 6}) {
    Put(Board, x, 13, TeamWhite, PiecePawn);
    ++MoveCount;
    MoveList.ReDimPreserve(MoveCount);
    // The first four numbers are the squares, and the sixth is ThreatScore, here the full score of
    // 10.
    MoveList(MoveCount) = MoveRecord{x, 13, x, 12, 0, 10, 0, 0, 0};
  }
  aitest::ScriptedRandom rnd;
  rnd.values = {0.75};
  rnd.Install();
  AIscores in;
  in.Personality = PlayerAggressive;
  in.PieceCount = 60;
  in.BestMove = 1, in.BestScore = 0, in.BestThreatMove = 1, in.BestThreat = 10;
  EXPECT_EQ(ChoiceCascade(in), 2);
  EXPECT_EQ(MoveList(1).ThreatScore, 10);
  EXPECT_EQ(MoveList(2).ThreatScore, 11);
  EXPECT_FALSE(plat::FileExists(AppPath + "ai.log"));  // level 0 writes no log
}

}  // namespace

namespace {
struct MoatPawnCase {
  int x, y, tx, ty;
  // True when the defensive player may open with this pawn.
  bool candidate;
};
void PrintTo(const MoatPawnCase& c, std::ostream* os) { *os << c.x << "," << c.y; }
class DefensiveOpening : public aitest::AiTest, public ::testing::WithParamInterface<MoatPawnCase> {};

TEST_P(DefensiveOpening, OpensOnlyWithTheSecondFourthAndSixthPawnOfAMoatLine) {
  const MoatPawnCase& c = GetParam();
  CurrentTeam = TeamWhite;
  GameType = 1;
  aitest::Put(Board, c.x, c.y, TeamWhite, PiecePawn);
  // The Rook's move scores 10 against the pawn's 5, so choosing move 1 proves that the pawn rule
  // decided and not the score.
  aitest::Put(Board, 8, 8, TeamWhite, PieceRook);
  MoveCount = 2;
  MoveList.ReDim(2);
  MoveList(1) = MoveRecord{c.x, c.y, c.tx, c.ty, 0, 5, 0, 0, 0};
  MoveList(2) = MoveRecord{8, 8, 8, 6, 0, 10, 0, 0, 0};
  aitest::ScriptedRandom rnd;
  // Without a suitable pawn, and with no knight on the board, the choice falls to a random move,
  // where 0.99 over two entries gives the second. For a suitable pawn nothing is scripted, so a
  // draw would fail the test.
  if (!c.candidate) rnd.values = {0.99};
  rnd.Install();
  OpenAiLog();
  AIscores in;
  in.Personality = PlayerDefensive;
  in.PieceCount = 51;
  // Both best scores lie within the limit of 100 and 51 pieces still count as the opening, so the
  // call reaches the opening rules.
  in.BestMove = 1, in.BestScore = 0, in.BestThreatMove = 2, in.BestThreat = 10;
  EXPECT_EQ(ChoiceCascade(in), c.candidate ? 1 : 2);
  const auto lines = aitest::LogLines();
  EXPECT_EQ(lines[lines.size() - 5], c.candidate ? std::string("     Move Chosen (starting pawn): 1")
                                                 : std::string("               >>Move Chosen (random move): 2"));
}
// A moat line runs from 5 to 11, so its second, fourth and sixth pawns stand at 6, 8 and 10.
// White's own line is tried in full, and the other three lines by one accepted and one refused
// square.
INSTANTIATE_TEST_SUITE_P(
    MoatSquares, DefensiveOpening,
    ::testing::Values(MoatPawnCase{5, 13, 5, 12, false}, MoatPawnCase{6, 13, 6, 12, true},
                      MoatPawnCase{7, 13, 7, 12, false}, MoatPawnCase{8, 13, 8, 12, true},
                      MoatPawnCase{9, 13, 9, 12, false}, MoatPawnCase{10, 13, 10, 12, true},
                      MoatPawnCase{11, 13, 11, 12, false}, MoatPawnCase{3, 6, 4, 6, true},
                      MoatPawnCase{3, 7, 4, 7, false}, MoatPawnCase{13, 10, 12, 10, true},
                      MoatPawnCase{13, 11, 12, 11, false}, MoatPawnCase{8, 3, 8, 4, true},
                      MoatPawnCase{9, 3, 9, 4, false}));
}  // namespace
