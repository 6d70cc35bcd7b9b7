#pragma once
// The second half of GetAImove on its own: the cascade of rules that picks one of the scored
// moves in MoveList, given what the evaluation found. It reads Board (the position before the
// move), writes its "Move Chosen" line and closes "ai.log" at a log level above 2.
#include <cstdint>

struct AIscores {
  int Personality = 0;  // 1 Aggressive, 2 Balanced, 3 Defensive
  std::int32_t BestMove = 0, BestScore = -999999;  // best ImmediateScore
  std::int32_t BestThreatMove = 0, BestThreat = -999999;  // best FullScore
  std::int32_t PieceCount = 0;
};

std::int32_t ChoiceCascade(const AIscores& in);
