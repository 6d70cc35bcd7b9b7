#include "ai/ai.h"
#include "platform/errorlog.h"

AIvalueTable AIvalue;
BoardGrid AIboard;
std::int32_t AIlogID = 0;

namespace {
// Capture and danger values by personality (1..3) and piece (1..7); the threat values follow
// from the capture values.
constexpr int kCapture[3][7] = {
    {40, 100, 800, 600, 300, 1000, 2000},  // Aggressive
    {40, 100, 800, 600, 500, 900, 2000},   // Balanced
    {40, 50, 800, 600, 300, 1000, 2000},   // Defensive
};
constexpr int kDanger[3][7] = {
    {50, 60, 700, 500, 200, 900, 5000},
    {50, 60, 900, 700, 400, 1000, 5000},
    {50, 60, 1000, 700, 200, 2000, 5000},
};
}  // namespace

void InitAI() {
  ErrorHandler h("modOSV", "InitAI");
  h.Step([] {
    for (int p = 1; p <= 3; ++p)
      for (int pc = 1; pc <= 7; ++pc) {
        AIvalue(p, AIcapture, pc) = kCapture[p - 1][pc - 1];
        AIvalue(p, AIdanger, pc) = kDanger[p - 1][pc - 1];
      }
  });
  h.Step([] {
    // The bolder the personality, the more a threat is worth against a capture; whole-number
    // divisions, fractions dropped.
    for (int p = 1; p <= 3; ++p)
      for (int pc = 1; pc <= 7; ++pc) {
        AIvalue(p, AIthreat, pc) = AIvalue(p, AIcapture, pc) / (2 * p + 4);
        AIvalue(p, AIweakThreat, pc) = AIvalue(p, AIthreat, pc) / 2;
      }
  });
}
