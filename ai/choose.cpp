// GetAImove: every legal move of the seat to move is played on the scratch board and scored
// from the seat's personality, then a fixed cascade of rules picks one.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "ai/cascade.h"
#include "ai/enemies.h"
#include "ai/threatboard.h"
#include "engine/games/games.h"
#include "platform/apppath.h"
#include "platform/errorlog.h"
#include "rules/board.h"
#include "rules/moves.h"
#include "rules/shell.h"

namespace {

constexpr std::int32_t kNoScore = -999999;
constexpr int kSquares = 17 * 17;

bool Logging() { return LogLevel > 2; }

void AiLog(const std::string& text) {
  if (Logging()) WriteLog(AIlogID, text, true);
}

// A move number with at least two digits.
std::string MoveNo(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", i);
  return buf;
}

std::string Num(long long v) { return std::to_string(v); }

// A uniformly random whole number 0 or 1.
int CoinFlip() { return static_cast<int>(Rnd() * 2.0); }

std::string Names(const BoardSquare& s) { return GetTeamName(s.Team) + " " + GetPieceName(s.Piece); }

// The squares of the knights at the start, by team 1..4.
constexpr int kKnightStart[4][2][2] = {
    {{7, 14}, {9, 15}},  // White
    {{1, 9}, {2, 7}},    // Blue
    {{7, 1}, {9, 2}},    // Black
    {{14, 9}, {15, 7}},  // Red
};

bool IsKnightStart(int team, int x, int y) {
  if (team < 1 || team > 4) return false;
  for (const auto& sq : kKnightStart[team - 1])
    if (sq[0] == x && sq[1] == y) return true;
  return false;
}

// The Defensive personality opens only with the second, fourth and sixth pawn of a moat line.
bool IsDefensiveOpeningPawn(int x, int y) {
  auto evenPlace = [](int v) { return v == 6 || v == 8 || v == 10; };
  return ((x == 3 || x == 13) && evenPlace(y)) || ((y == 3 || y == 13) && evenPlace(x));
}

// Team and Piece, and Region and Owner, lie side by side, so each pair moves as one block.
static_assert(offsetof(BoardSquare, Piece) == offsetof(BoardSquare, Team) + 4);
static_assert(offsetof(BoardSquare, Owner) == offsetof(BoardSquare, Region) + 4);

// Copies Team, Piece, Region and Owner of every square; Mark stays as it is.
void CopyPosition(const BoardGrid& from, BoardGrid& to) {
  const BoardSquare* f = &from(0, 0);  // both grids' squares lie row by row
  BoardSquare* t = &to(0, 0);
  for (int k = 0; k < kSquares; ++k) {
    std::memcpy(&t[k].Team, &f[k].Team, 2 * sizeof(std::int32_t));
    std::memcpy(&t[k].Region, &f[k].Region, 2 * sizeof(std::int32_t));
  }
}

// The threat tests of every square on the position before the move (Board), each worked out
// the first time it is asked for. A move changes only its two squares, and a test can only
// change with a square on its lines or a knight's jump away, so every other square of the
// scan takes its answer from here.
class BaseThreats {
 public:
  static constexpr int kMaxChanged = 2;

  // Brings `played`, the threat tests' board, to AIboard after the move (fx, fy) -> (tx, ty):
  // the kept position with the move's squares taken from AIboard, which differs from Board
  // only there. The kept position is taken anew from Board whenever it no longer matches
  // (first move, Board or GameType changed while events ran).
  void Prepare(ThreatBoard& played, int fx, int fy, int tx, int ty) {
    if (!valid_ || gameType_ != GameType ||
        std::memcmp(&Board(0, 0), &snapshot_(0, 0), sizeof(BoardSquare) * kSquares) != 0) {
      Reset();
      played.Load(Board);
    } else {
      // Back to the kept position.
      for (int k = 0; k < changedCount_; ++k) played.Sync(Board, changed_[k].X, changed_[k].Y);
    }
    changedCount_ = 0;
    Take(played, fx, fy);
    Take(played, tx, ty);
    MarkReach();
  }
  // Whether a square's tests may differ from the kept ones after the move last prepared.
  bool Touched(int x, int y) const { return reach_[static_cast<std::size_t>(y * 17 + x)] == stamp_; }
  bool Threat(int x, int y) { return Answer(full_, x, y, true); }
  bool MoatlessThreat(int x, int y) { return Answer(moatless_, x, y, false); }

 private:
  using Answers = std::array<signed char, kSquares>;  // -1 not yet worked out

  void Reset() {
    snapshot_ = Board;
    board_.Load(Board);
    gameType_ = GameType;
    valid_ = true;
    full_.fill(-1);
    moatless_.fill(-1);
  }
  void Take(ThreatBoard& played, int x, int y) {
    if (!BoardGrid::InRange(x, y) || IsChanged(x, y)) return;
    played.Sync(AIboard, x, y);
    changed_[static_cast<std::size_t>(changedCount_++)] = {x, y};
  }
  bool IsChanged(int x, int y) const {
    for (int k = 0; k < changedCount_; ++k)
      if (changed_[k].X == x && changed_[k].Y == y) return true;
    return false;
  }
  void Mark(int x, int y) { reach_[static_cast<std::size_t>(y * 17 + x)] = stamp_; }
  // Marks every square whose tests can look at a changed square: the changed square itself,
  // its knight squares, and the squares along its eight lines up to and including the first
  // unchanged piece or off-board square (an unchanged square stops a ray alike on both
  // boards, and a ray runs the same way in both directions).
  void MarkReach() {
    if (++stamp_ == 0) {
      reach_.fill(0);
      stamp_ = 1;
    }
    static constexpr int kLines[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (int k = 0; k < changedCount_; ++k) {
      const int cx = changed_[k].X, cy = changed_[k].Y;
      Mark(cx, cy);
      for (const auto& j : kJumps)
        if (BoardGrid::InRange(cx + j[0], cy + j[1])) Mark(cx + j[0], cy + j[1]);
      for (const auto& l : kLines)
        for (int qx = cx + l[0], qy = cy + l[1]; BoardGrid::InRange(qx, qy); qx += l[0], qy += l[1]) {
          Mark(qx, qy);
          const ThreatBoard::Square& q = board_.At(qx, qy);
          if ((q.Region == RegionOff || q.Piece != PieceNone) && !IsChanged(qx, qy)) break;
        }
    }
  }
  bool Answer(Answers& a, int x, int y, bool full) {
    signed char& c = a[static_cast<std::size_t>(y * 17 + x)];
    if (c < 0) {
      int ax = 0, ay = 0;
      c = board_.FindAttacker(x, y, full, ax, ay) ? 1 : 0;
    }
    return c != 0;
  }

  BoardGrid snapshot_;  // Board as it was kept, every field
  ThreatBoard board_;   // the same for the threat tests
  int gameType_ = 0;
  bool valid_ = false;
  Answers full_{}, moatless_{};
  std::array<SquareRef, kMaxChanged> changed_{};
  int changedCount_ = 0;
  std::array<std::uint32_t, kSquares> reach_{};  // == stamp_: marked for the last move
  std::uint32_t stamp_ = 0;
};

// The state of one call.
struct Call {
  ErrorHandler h{"modOSV", "GetAImove"};
  int p = 0;
  std::array<int, 3> enemies{0, 0, 0};
  std::int32_t bestMove = 0, bestScore = kNoScore;
  std::int32_t bestThreatMove = 0, bestThreat = kNoScore;
  std::int32_t pieceCount = 0;
  GrowList<std::int32_t> shortList;
  std::int32_t shortCount = 0;
  std::string caption;
  ThreatBoard threatBoard;  // AIboard as the threat tests walk it
  BaseThreats base;
  std::array<SquareRef, kSquares> pieces;  // the scan's squares of one move

  std::int32_t Choose(std::int32_t m, const std::string& label) {
    if (Logging()) {
      h.Step([&] { AiLog("               >>Move Chosen (" + label + "): " + Num(m)); });
      h.Step([&] { CloseLog(AIlogID); });
    }
    return m;
  }

  void ScoreMove(int i, int n);
  // Walks the short list; `accept` filters the candidates. True when one was found.
  template <class F>
  bool BestOf(F&& accept);
  std::int32_t Cascade();
};

void Call::ScoreMove(int i, int n) {
  int fx = 0, fy = 0, tx = 0, ty = 0;
  h.Step([&] {
    const MoveRecord& m = MoveList(i);
    fx = m.FromX, fy = m.FromY, tx = m.ToX, ty = m.ToY;
  });
  if (Logging()) {
    h.Step([&] {
      Shell().ShowPiece(fx, fy, tx, ty);
      AiLog("     Move #" + MoveNo(i) + ": (" + Num(fx) + ", " + Num(fy) + ") " + Shell().PieceLineCaption() +
            " (" + Num(tx) + ", " + Num(ty) + ")");
    });
  }

  // The position is rebuilt for every move instead of undoing the last one.
  h.Step([&] {
    CopyPosition(Board, AIboard);
    if (i == 1) {
      const BoardSquare* b = &Board(0, 0);  // the grid's squares lie row by row
      for (int k = 0; k < kSquares; ++k)
        if (b[k].Piece > 0) ++pieceCount;
    }
  });

  h.Step([&] {
    BoardSquare& from = AIboard(fx, fy);
    BoardSquare& to = AIboard(tx, ty);
    if (to.Team == from.Team) {
      // The castle swap: both squares keep their team.
      std::swap(from.Piece, to.Piece);
      return;
    }
    if (to.Piece > 0) {
      const std::int32_t value = AIvalue(p, AIcapture, to.Piece);
      MoveList(i).CaptureScore = value;
      if (Logging()) AiLog("          # Capture: " + Num(value) + " (" + Names(to) + ")");
    }
    to.Piece = from.Piece;
    to.Team = from.Team;
    from.Piece = PieceNone;
    from.Team = TeamNone;
  });

  base.Prepare(threatBoard, fx, fy, tx, ty);
  // With the log written every test runs in full, for its "Threat from" line.
  const bool shared = !Logging();
  // The squares that hold a piece, in board order; nothing below changes the board.
  int pieceSquares = 0;
  for (int y = 0; y <= 16; ++y)
    for (std::uint32_t row = threatBoard.PieceRow(y); row != 0; row &= row - 1)
      pieces[static_cast<std::size_t>(pieceSquares++)] = {std::countr_zero(row), y};
  const BoardSquare* const grid = &AIboard(0, 0);
  for (int k = 0; k < pieceSquares; ++k) {
    const int x = pieces[static_cast<std::size_t>(k)].X, y = pieces[static_cast<std::size_t>(k)].Y;
    const BoardSquare& s = grid[y * 17 + x];
    const bool fresh = !shared || base.Touched(x, y);
    h.Step([&] {
      if (fresh ? TestThreatOn(threatBoard, x, y) != VFalse : base.Threat(x, y)) {
        if (s.Team == CurrentTeam) {
          const std::int32_t v = AIvalue(p, AIdanger, s.Piece);
          MoveList(i).DangerScore += v;
          if (Logging()) AiLog("          * Danger at " + Num(x) + ", " + Num(y) + ": " + Num(v) + " (" + Names(s) + ")");
        } else if (IsEnemy(enemies, s.Team)) {
          const std::int32_t v = AIvalue(p, AIthreat, s.Piece);
          MoveList(i).ThreatScore += v;
          if (Logging()) AiLog("          Threaten at " + Num(x) + ", " + Num(y) + ": " + Num(v) + " (" + Names(s) + ")");
        }
      } else if (IsEnemy(enemies, s.Team) &&
                 (fresh ? TestMoatlessThreatOn(threatBoard, x, y) != VFalse : base.MoatlessThreat(x, y))) {
        const std::int32_t v = AIvalue(p, AIweakThreat, s.Piece);
        MoveList(i).WeakThreatScore += v;
        if (Logging()) AiLog("          Give Weak Threat at " + Num(x) + ", " + Num(y) + ": " + Num(v) + " (" + Names(s) + ")");
      }
    });
  }

  // Ties go to the later move with a chance of one half; the bump stays in its record.
  h.Step([&] {
    MoveRecord& m = MoveList(i);
    if (ImmediateScore(m) == bestScore) m.CaptureScore += CoinFlip();
    if (ImmediateScore(m) > bestScore) {
      bestMove = i;
      bestScore = ImmediateScore(m);
    }
  });
  h.Step([&] {
    MoveRecord& m = MoveList(i);
    if (FullScore(m) == bestThreat) m.ThreatScore += CoinFlip();
    if (FullScore(m) > bestThreat) {
      bestThreatMove = i;
      bestThreat = FullScore(m);
    }
  });
  if (Logging()) {
    h.Step([&] {
      const MoveRecord& m = MoveList(i);
      AiLog("                    \xBB\xBB Move #" + MoveNo(i) + " Immediate Score: " + Num(ImmediateScore(m)));
      AiLog("                    \xBB\xBB Move #" + MoveNo(i) + " Full Score: " + Num(FullScore(m)));
    });
  }

  h.Step([&] {
    const long long pct = std::llround(std::nearbyint(static_cast<double>(i) / n * 100.0));
    char digits[24];  // whole number of the percentage
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, pct);
    caption.assign("Evaluating Moves (");  // the buffer is kept from move to move
    caption.append(digits, static_cast<std::size_t>(r.ptr - digits));
    caption.append("%)");
    Shell().SetPieceLineCaption(caption);
  });
  h.Step([] { Shell().DoEvents(); });
}

template <class F>
bool Call::BestOf(F&& accept) {
  bestMove = 0;
  bestScore = kNoScore;
  for (int k = 1; k <= shortCount; ++k) {
    h.Step([&] {
      const std::int32_t i = shortList(k);
      if (!accept(MoveList(i))) return;
      MoveRecord& m = MoveList(i);
      if (FullScore(m) == bestScore) m.ThreatScore += CoinFlip();
      if (FullScore(m) > bestScore) {
        bestMove = i;
        bestScore = FullScore(m);
      }
    });
  }
  return bestMove > 0;
}

std::int32_t Call::Cascade() {
  if (h.Test([&] { return std::abs(static_cast<long long>(bestScore)) > 100; }))
    return Choose(bestMove, "top move");
  if (bestThreat > 100) return Choose(bestThreatMove, "top threat");

  // The short list: every move that is not too bad.
  for (int i = 1; i <= MoveCount; ++i) {
    h.Step([&] {
      if (FullScore(MoveList(i)) > -70) {
        ++shortCount;
        shortList.ReDimPreserve(shortCount);
        shortList(shortCount) = i;
      }
    });
  }
  h.Step([&] { AiLog("          + Number on Short List: " + Num(shortCount)); });
  if (shortCount == 0) return Choose(bestMove, "best of the worst");

  bestScore = kNoScore;
  bestMove = 0;

  // A pawn that can reach a keep goes there, whatever the scores; the last one listed wins.
  for (int k = 1; k <= shortCount; ++k) {
    h.Step([&] {
      const std::int32_t i = shortList(k);
      const MoveRecord& m = MoveList(i);
      if (Board(m.ToX, m.ToY).Region == RegionKeep && Board(m.FromX, m.FromY).Piece == PiecePawn) bestMove = i;
    });
  }
  if (bestMove > 0) return Choose(bestMove, "pawn into keep");

  auto startingPawn = [&](const MoveRecord& m) {
    const BoardSquare& from = Board(m.FromX, m.FromY);
    if (from.Piece != PiecePawn || from.Region != RegionMoat) return false;
    if (Board(m.ToX, m.ToY).Region != RegionBattlefield) return false;
    return p != PlayerDefensive || IsDefensiveOpeningPawn(m.FromX, m.FromY);
  };
  auto startingKnight = [&](const MoveRecord& m) {
    const BoardSquare& from = Board(m.FromX, m.FromY);
    return from.Piece == PieceKnight && from.Region == RegionKeep && IsKnightStart(CurrentTeam, m.FromX, m.FromY);
  };

  if (pieceCount > 50) {
    if (BestOf(startingPawn)) {
      if (p == PlayerDefensive) {
        if (Logging()) {
          h.Step([&] { AiLog("     Move Chosen (starting pawn): " + Num(bestMove)); });
          h.Step([&] { CloseLog(AIlogID); });
        }
        return bestMove;
      }
      return Choose(bestMove, "starting pawn");
    }
    if (p != PlayerAggressive && BestOf(startingKnight)) return Choose(bestMove, "starting knight");
  } else if (pieceCount < 30) {
    auto advances = [](const MoveRecord& m) { return AdvancesPawn(m.FromX, m.FromY, m.ToX, m.ToY) != VFalse; };
    if (BestOf(advances)) return Choose(bestMove, "advances pawn");
  } else {
    if (BestOf([](const MoveRecord&) { return true; })) return Choose(bestMove, "best of what's left");
  }

  std::int32_t chosen = 0;
  h.Step([&] {
    const auto k = static_cast<long long>(std::floor(Rnd() * shortCount)) + 1;
    chosen = shortList(k);
  });
  return Choose(chosen, "random move");
}

}  // namespace

std::int32_t ChoiceCascade(const AIscores& in) {
  Call c;
  c.p = in.Personality;
  c.bestMove = in.BestMove;
  c.bestScore = in.BestScore;
  c.bestThreatMove = in.BestThreatMove;
  c.bestThreat = in.BestThreat;
  c.pieceCount = in.PieceCount;
  return c.Cascade();
}

std::int32_t GetAImove() {
  Call c;
  ErrorHandler& h = c.h;
  if (Logging()) {
    h.Step([] { AIlogID = OpenLog(AppPath + "ai.log", true); });
    h.Step([] { AiLog(Shell().TurnLineCaption()); });
  }

  // The personality is read once: a seat change during the yields counts from the next call.
  // A seat code outside the table is reported and never used as an index.
  h.Step([&] {
    const std::int32_t p = PlayerType(CurrentTeam - 1);
    if (p < PlayerHuman || p > PlayerDefensive) Raise(ErrSubscript);
    c.p = p;
  });
  if (c.p == PlayerHuman) return 0;
  h.Step([&] { c.enemies = EnemiesOf(CurrentTeam, GameType); });

  h.Step([] {
    MoveList.Reset();
    MoveCount = 0;
    MoveablePieces.Reset();
    MoveablePieceCount = 0;
  });
  h.Step([] { FindMoveablePieces(CurrentTeam, false, true); });
  for (int k = 1; k <= MoveablePieceCount; ++k) {
    h.Step([&] {
      const SquareRef s = MoveablePieces(k);
      FindMoves(s.X, s.Y, false, true);
    });
  }
  h.Step([] {
    MoveablePieces.Reset();
    MoveablePieceCount = 0;
  });
  h.Step([] { AiLog("Number of moves to evaluate: " + Num(MoveCount)); });

  const int n = MoveCount;
  for (int i = 1; i <= n; ++i) c.ScoreMove(i, n);

  return c.Cascade();
}
