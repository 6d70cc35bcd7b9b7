#pragma once
// The scratch board as the threat tests walk it: a copy of AIboard framed by two rows and
// columns of squares off the board, so that no step of a test needs an edge check (a square
// outside the grid and a square off the board end a ray and attack nothing alike).
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/state.h"

class ThreatBoard {
 public:
  static constexpr int kFrame = 2;
  static constexpr int kStride = 17 + 2 * kFrame;

  // Copies Team, Piece, Region and Owner of every square of `grid`.
  void Load(const BoardGrid& grid);
  // Takes the square (x, y) of `grid` anew; nothing when (x, y) lies outside the grid.
  void Sync(const BoardGrid& grid, int x, int y) {
    if (!BoardGrid::InRange(x, y)) return;
    const BoardSquare& g = grid(x, y);
    sq_[Index(x, y)] = {g.Team, g.Piece, g.Region, g.Owner};
    SetPieceBit(x, y, g.Piece > 0);
  }
  // A bit per column x of row y (0..16) whose square holds a piece (code above 0).
  std::uint32_t PieceRow(int y) const { return pieceRows_[static_cast<std::size_t>(y)]; }
  // The attack test of TestThreat (`full`) and TestMoatlessThreat on the square (x, y), which
  // must lie in 0..16 (run-time error 9 otherwise); on True, (ax, ay) is the first attacker.
  bool FindAttacker(int x, int y, bool full, int& ax, int& ay) const;

  struct Square {
    std::int32_t Team = 0, Piece = 0, Region = 0, Owner = 0;
  };
  // The square (x, y) of the grid; x and y 0..16, unchecked.
  const Square& At(int x, int y) const { return sq_[Index(x, y)]; }

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>((y + kFrame) * kStride + x + kFrame); }
  void SetPieceBit(int x, int y, bool on) {
    std::uint32_t& row = pieceRows_[static_cast<std::size_t>(y)];
    row = (row & ~(1u << x)) | (static_cast<std::uint32_t>(on) << x);
  }
  std::array<Square, static_cast<std::size_t>(kStride) * kStride> sq_{};
  std::array<std::uint32_t, 17> pieceRows_{};
};

// TestThreat and TestMoatlessThreat on a loaded board (the same handlers and log line); the
// public pair load AIboard first.
VBool TestThreatOn(const ThreatBoard& board, int x, int y);
VBool TestMoatlessThreatOn(const ThreatBoard& board, int x, int y);
