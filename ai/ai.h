#pragma once
// The computer opponent: the value table of the three personalities, the threat tests on the
// scratch board, the pawn advance test and the move choice of a computer seat.
#include <cstdint>

#include "platform/checked.h"
#include "rules/state.h"

// Value kinds of the table.
enum : int { AIcapture = 0, AIthreat = 1, AIweakThreat = 2, AIdanger = 3 };

// AIvalue(personality 0..3, kind 0..4, piece 0..7); every index is checked.
class AIvalueTable {
 public:
  std::int32_t& operator()(long long personality, long long kind, long long piece) {
    return data_(personality)(kind)(piece);
  }
  std::int32_t operator()(long long personality, long long kind, long long piece) const {
    return data_(personality)(kind)(piece);
  }
  void Clear() {
    for (auto& k : data_)
      for (auto& p : k) p.Fill(0);
  }

 private:
  CheckedArray<CheckedArray<CheckedArray<std::int32_t, 0, 7>, 0, 4>, 0, 3> data_{};
};

extern AIvalueTable AIvalue;
// The scratch board on which each candidate move is played; only Team, Piece, Region and
// Owner are used.
extern BoardGrid AIboard;
// Log number of "ai.log" during a call of GetAImove at a log level above 2.
extern std::int32_t AIlogID;

// Fills the value table (the same values on every call).
void InitAI();

// Whether the piece on AIboard(x, y) stands attacked by a piece hostile to its team.
VBool TestThreat(int x, int y);
// The same without the keep rule of the rays and without an adjacent King.
VBool TestMoatlessThreat(int x, int y);

// Whether the move (x1, y1) -> (x2, y2) nears the moat line of an enemy of CurrentTeam that
// is still in play.
VBool AdvancesPawn(int x1, int y1, int x2, int y2);

// Scores every legal move of CurrentTeam and returns the index in MoveList of the chosen one;
// 0 when the seat is not a computer's or the team has no legal move.
std::int32_t GetAImove();

inline std::int32_t ImmediateScore(const MoveRecord& m) { return m.CaptureScore - m.DangerScore; }
inline std::int32_t FullScore(const MoveRecord& m) {
  return m.CaptureScore + m.ThreatScore + m.WeakThreatScore - m.DangerScore;
}
