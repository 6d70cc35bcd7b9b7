#pragma once
// The scratch board as the threat tests walk it: a copy of AIboard framed by two rows and
// columns of squares off the board, so that no step of a test needs an edge check (a square
// outside the grid and a square off the board end a ray and attack nothing alike).
#include <array>
#include <cstdint>
#include <cstdlib>

#include "rules/state.h"

class ThreatBoard {
 public:
  static constexpr int kFrame = 2;
  static constexpr int kStride = 17 + 2 * kFrame;

  // Copies Team, Piece, Region and Owner of every square of `grid`.
  void Load(const BoardGrid& grid);
  // The attack test of TestThreat (`full`) and TestMoatlessThreat on the square (x, y), which
  // must lie in 0..16 (run-time error 9 otherwise); on True, (ax, ay) is the first attacker.
  bool FindAttacker(int x, int y, bool full, int& ax, int& ay) const;

  struct Square {
    std::int32_t Team = 0, Piece = 0, Region = 0, Owner = 0;
    bool operator==(const Square&) const = default;
  };
  // The square (x, y) of the grid; x and y 0..16, unchecked.
  const Square& At(int x, int y) const { return sq_[static_cast<std::size_t>((y + kFrame) * kStride + x + kFrame)]; }

  // The squares of the grid that differ from `other`, at most `max` of them into `out`;
  // the count found, or max + 1 when there are more.
  int Diff(const ThreatBoard& other, SquareRef* out, int max) const;

 private:
  std::array<Square, static_cast<std::size_t>(kStride) * kStride> sq_{};
};

// Whether a change on (cx, cy) can alter a threat test of the square (x, y): the square itself,
// a knight's jump away, or any square on one of its eight lines.
inline bool InReach(int x, int y, int cx, int cy) {
  const int dx = std::abs(cx - x), dy = std::abs(cy - y);
  return dx == 0 || dy == 0 || dx == dy || (dx + dy == 3 && dx != 0 && dy != 0);
}

// TestThreat and TestMoatlessThreat on a loaded board (the same handlers and log line); the
// public pair load AIboard first.
VBool TestThreatOn(const ThreatBoard& board, int x, int y);
VBool TestMoatlessThreatOn(const ThreatBoard& board, int x, int y);
