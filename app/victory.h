#pragma once
// State of the victory screen: the frame (0..3) of each waving flag and when it last changed.
#include <cstdint>

extern std::int32_t FlagFrame;
extern std::int32_t CoFlagFrame;
extern double FlagTime;    // engine seconds; 0 at start
extern double CoFlagTime;  // engine seconds; 0 at start

// Start values (tests).
void ResetVictoryState();
