// The move scoring against a plain model: each move played on a fresh copy of the board and
// every piece asked about with the public threat tests, which look at nothing but AIboard.
// Positions come from real games, so the scoring's reuse of the answers of the position
// before the move is checked on boards as they arise in play.
#include <cstdlib>
#include <ostream>
#include <random>

#include "platform/archive.h"
#include "platform/files.h"
#include "tests/ai/aitest.h"
#include "turn/turn.h"

namespace {

// The four sums are compared together, and the stream operator below lets a failed comparison
// print both sets.
struct Scores {
  std::int32_t capture = 0, threat = 0, weak = 0, danger = 0;
  bool operator==(const Scores&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Scores& s) {
  return os << "{" << s.capture << ", " << s.threat << ", " << s.weak << ", " << s.danger << "}";
}

// The range check on other keeps teamless squares and stray team numbers out of the sums. Type 1
// sets teams 1 and 2 against 3 and 4, type 2 sets odd against even. With any other type nobody is
// an enemy, so threat and weak stay 0.
bool IsEnemyOf(int team, int other) {
  switch (GameType) {
    case 1: return ((team <= 2) != (other <= 2)) && other >= 1 && other <= 4;
    case 2: return ((team % 2) != (other % 2)) && other >= 1 && other <= 4;
    case 3: return other != team && other >= 1 && other <= 4;
    default: return false;
  }
}

// The scores of one move, worked out the plain way.
Scores ScorePlainly(const MoveRecord& m, int p) {
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      // Board must still hold the position before the move, so this has to run before
      // CarryOutAImove. The third field starts at 0, while Region and Owner come along because the
      // threat rules depend on them.
      const BoardSquare& b = Board(x, y);
      AIboard(x, y) = {b.Team, b.Piece, 0, b.Region, b.Owner};
    }
  Scores s;
  BoardSquare& from = AIboard(m.FromX, m.FromY);
  BoardSquare& to = AIboard(m.ToX, m.ToY);
  // A target of the mover's own team means the two pieces change places. Nothing is captured, and
  // the teams need no change because they are equal.
  if (to.Team == from.Team) {
    std::swap(from.Piece, to.Piece);
  } else {
    // The victim is priced before the next line overwrites it. An empty or negative piece earns
    // nothing.
    if (to.Piece > 0) s.capture = AIvalue(p, AIcapture, to.Piece);
    to.Piece = from.Piece, to.Team = from.Team;
    from.Piece = 0, from.Team = 0;
  }
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      const BoardSquare& q = AIboard(x, y);
      if (q.Piece <= 0) continue;
      // Own attacked pieces add to danger, enemy ones to threat. The weak price is added only for
      // an enemy piece that the full test leaves alone and the moatless test reports, so no piece
      // counts twice. An ally's attacked piece adds to no sum.
      if (TestThreat(x, y) != VFalse) {
        if (q.Team == CurrentTeam) s.danger += AIvalue(p, AIdanger, q.Piece);
        else if (IsEnemyOf(CurrentTeam, q.Team)) s.threat += AIvalue(p, AIthreat, q.Piece);
      } else if (IsEnemyOf(CurrentTeam, q.Team) && TestMoatlessThreat(x, y) != VFalse) {
        s.weak += AIvalue(p, AIweakThreat, q.Piece);
      }
    }
  return s;
}

struct GameCase {
  const char* name;
  int gameType, kingRule;
  std::uint32_t seed;
};
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

class ScanInPlay : public aitest::PackedGameTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(ScanInPlay, EveryMoveScoresAsOnAFreshBoard) {
  const GameCase& c = GetParam();
  LoadNewGameData();
  GameType = c.gameType;
  KingCaptureRule = c.kingRule;
  // The four seats get personalities 1, 2, 3 and 1, so one game covers all three price lists.
  for (int s = 0; s < 4; ++s) PlayerType(s) = 1 + s % 3;
  CurrentTeam = TeamWhite;
  GameState = StateComputerThink;
  std::mt19937 gen(c.seed);
  auto uniform = [&gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(gen); };

  for (int turn = 0; turn < 80 && GameState == StateComputerThink; ++turn) {
    // Set again on every turn, because the previous turn left the uniform source in place for
    // carrying out its move.
    SetRandomSource([] { return 0.0; });  // no tie bumps: the scores are the computed ones
    // PlayerType counts seats from 0 while teams count from 1.
    const int p = PlayerType(CurrentTeam - 1);
    ASSERT_GT(GetAImove(), 0);
    // A copy, so that the move picked below does not depend on what CarryOutAImove does to the
    // global list.
    const GrowList<MoveRecord> scored = MoveList;
    const int count = MoveCount;
    for (int i = 1; i <= count; ++i) {
      const MoveRecord& m = scored(i);
      // Filled by position, so the order must follow the fields of Scores.
      const Scores got{m.CaptureScore, m.ThreatScore, m.WeakThreatScore, m.DangerScore};
      ASSERT_EQ(got, ScorePlainly(m, p)) << "turn " << turn << ", move " << i << ": (" << m.FromX << ", "
                                         << m.FromY << ") to (" << m.ToX << ", " << m.ToY << ")";
    }
    // The game goes on with any of the moves, so that the boards vary.
    const MoveRecord& m = scored(1 + static_cast<int>(uniform() * count));
    MoveList = scored;
    // The random pick replaces the move that GetAImove chose. The loop goes on only if applying it
    // brings the state back to StateComputerThink, so a decided game ends the run before 80 turns.
    MoveFromX = m.FromX, MoveFromY = m.FromY, MoveToX = m.ToX, MoveToY = m.ToY;
    SetRandomSource(uniform);
    GameState = StateComputerShow;
    CarryOutAImove();
  }
  EXPECT_FALSE(plat::FileExists(AppPath + "error_main.log")) << ovtest::ReadFile(AppPath + "error_main.log");
}

INSTANTIATE_TEST_SUITE_P(Games, ScanInPlay,
                         ::testing::Values(GameCase{"AlliedNeighbors", 1, 1, 11}, GameCase{"CrossroadAllies", 2, 2, 12},
                                           GameCase{"Anarchy", 3, 3, 13}, GameCase{"AnarchyAgain", 3, 1, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The threat tests read literally off the rules, square by square on AIboard.
bool HostileTo(int a, int t) {
  // Written as explicit pairs, independently of the code under test. Type 3 has no range check, so
  // a teamless target is hostile to every team there.
  switch (GameType) {
    case 1: return ((a == 1 || a == 2) && (t == 3 || t == 4)) || ((a == 3 || a == 4) && (t == 1 || t == 2));
    case 2: return ((a == 1 || a == 3) && (t == 2 || t == 4)) || ((a == 2 || a == 4) && (t == 1 || t == 3));
    case 3: return a != t;
    default: return false;
  }
}
// Equal numbers match before any range check, so an Owner of 0 counts as on the side of a teamless
// target. In types 1 and 2 an ally's ownership counts as well.
bool OnSideOf(int owner, int t) {
  if (owner == t) return true;
  if (GameType == 1 || GameType == 2) return owner >= 1 && owner <= 4 && t >= 1 && t <= 4 && owner != t && !HostileTo(owner, t);
  return false;
}
bool In(int x, int y) { return x >= 0 && x <= 16 && y >= 0 && y <= 16; }

// Looks at the neighbours, then the knight squares, then the eight rays. The flag full does two
// things: it lets an adjacent King attack, and it applies the keep rule on the rays. Either answer
// can therefore be true while the other is false.
bool Attacked(int x, int y, bool full) {
  const BoardSquare& target = AIboard(x, y);
  const int t = target.Team;
  if (target.Piece <= 0) return false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dy == 0) || !In(x + dx, y + dy)) continue;
      const BoardSquare& s = AIboard(x + dx, y + dy);
      // Region 0 is off the board, and a negative piece attacks nothing.
      if (s.Region == 0 || s.Piece <= 0) continue;
      const bool diag = std::abs(dx) == std::abs(dy);
      const int P = s.Piece;
      bool a = false;
      // A Pawn attacks along all four diagonals, except when the target stands in region 2 owned
      // by its own side. Adjacent Bishops, Rooks and Queens are settled in the branches below,
      // without the region check that the rays apply.
      if (diag && P == 1) a = HostileTo(s.Team, t) && !(target.Region == 2 && OnSideOf(target.Owner, t));
      else if (diag) a = (P == 2 || P == 3 || P == 6 || (full && P == 7)) && HostileTo(s.Team, t);
      else a = (P == 4 || P == 6 || (full && P == 7)) && HostileTo(s.Team, t);
      if (a) return true;
    }
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      // Within two squares each way, a distance sum of 3 leaves exactly the eight knight jumps,
      // such as (1, 2) and (-2, 1).
      if (std::abs(dx) + std::abs(dy) != 3 || !In(x + dx, y + dy)) continue;
      const BoardSquare& s = AIboard(x + dx, y + dy);
      if (s.Region != 0 && s.Piece == 5 && HostileTo(s.Team, t)) return true;
    }
  const int rays[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (const auto& r : rays)
    for (int d = 1;; ++d) {
      const int sx = x + d * r[0], sy = y + d * r[1];
      if (!In(sx, sy) || AIboard(sx, sy).Region == 0) break;
      const BoardSquare& s = AIboard(sx, sy);
      // For a region 3 target the ray ends at the first region 1 square, before any piece on it is
      // looked at. Without full the ray runs on.
      if (full && target.Region == 3 && s.Region == 1) break;
      // Only an empty square lets the ray pass. A negative piece is not 0, so it reaches the break
      // below and blocks the line like any other piece that does not attack along it.
      if (s.Piece == 0) continue;
      const bool diag = r[0] != 0 && r[1] != 0;
      if ((s.Piece == 6 || s.Piece == (diag ? 3 : 4)) && HostileTo(s.Team, t)) return true;
      break;
    }
  return false;
}

class ThreatModel : public aitest::AiTest {};

TEST_F(ThreatModel, RandomBoardsAnswerAsTheRulesRead) {
  std::mt19937 gen(5);
  auto pick = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  long long checked = 0;
  for (int round = 0; round < 1000; ++round) {
    aitest::LayOutRegions(AIboard);
    // Types 0 and 4 are included to show that nobody is hostile under an unknown type.
    GameType = pick(0, 4);
    const int fill = pick(5, 60);
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) {
        // The fill is a percentage drawn per round, so sparse boards with long rays and crowded
        // boards with blocked ones both occur.
        if (pick(0, 99) >= fill) continue;
        int piece = pick(1, 7);
        if (pick(0, 9) == 0) piece = -piece;
        // One piece in twenty gets a team from 0 to 6, which brings in teamless and out-of-range
        // teams. Pieces land on off-board squares too, so both sides have to ignore those as
        // attackers.
        AIboard(x, y).Team = pick(0, 19) == 0 ? pick(0, 6) : pick(1, 4);
        AIboard(x, y).Piece = piece;
        if (pick(0, 29) == 0) AIboard(x, y).Owner = pick(0, 4);
      }
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) {
        // Each round asks about all 289 squares, empty and off-board ones included. The fixed seed
        // makes a reported round repeatable.
        ASSERT_EQ(TestThreat(x, y), ToVBool(Attacked(x, y, true))) << "round " << round << " at " << x << "," << y;
        ASSERT_EQ(TestMoatlessThreat(x, y), ToVBool(Attacked(x, y, false))) << "round " << round << " at " << x << "," << y;
        ++checked;
      }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
