/*
 * Checks the price table that InitAI fills, indexed by personality, kind of score and piece. One
 * test compares every used entry with a written-out list; the other checks that the unused entries
 * stay 0 and that bad indices raise an error.
 */
#include "tests/ai/aitest.h"

namespace {

// In the rows the threat price is the capture price divided by 6, 8 or 10 for personality 1, 2 or
// 3, rounded down, and the weak price is half of that. For personality 1, 800 gives 133 and then
// 66.
struct ValueRow {
  int personality, piece, capture, threat, weak, danger;
};

// The price list of the three personalities.
const ValueRow kRows[] = {
    {1, 1, 40, 6, 3, 50},      {1, 2, 100, 16, 8, 60},     {1, 3, 800, 133, 66, 700},
    {1, 4, 600, 100, 50, 500}, {1, 5, 300, 50, 25, 200},   {1, 6, 1000, 166, 83, 900},
    {1, 7, 2000, 333, 166, 5000},
    {2, 1, 40, 5, 2, 50},      {2, 2, 100, 12, 6, 60},     {2, 3, 800, 100, 50, 900},
    {2, 4, 600, 75, 37, 700},  {2, 5, 500, 62, 31, 400},   {2, 6, 900, 112, 56, 1000},
    {2, 7, 2000, 250, 125, 5000},
    {3, 1, 40, 4, 2, 50},      {3, 2, 50, 5, 2, 60},       {3, 3, 800, 80, 40, 1000},
    {3, 4, 600, 60, 30, 700},  {3, 5, 300, 30, 15, 200},   {3, 6, 1000, 100, 50, 2000},
    {3, 7, 2000, 200, 100, 5000},
};

TEST(ValueTable, HoldsThePriceListOfEveryPersonality) {
  // The table is global, so values left by an earlier test could otherwise hide a missing one.
  AIvalue.Clear();
  InitAI();
  InitAI();  // a second call writes the same values
  for (const ValueRow& r : kRows) {
    SCOPED_TRACE(testing::Message() << "personality " << r.personality << " piece " << r.piece);
    EXPECT_EQ(AIvalue(r.personality, AIcapture, r.piece), r.capture);
    EXPECT_EQ(AIvalue(r.personality, AIthreat, r.piece), r.threat);
    EXPECT_EQ(AIvalue(r.personality, AIweakThreat, r.piece), r.weak);
    EXPECT_EQ(AIvalue(r.personality, AIdanger, r.piece), r.danger);
  }
}

TEST(ValueTable, UnusedEntriesStayZeroAndBadIndicesRaiseNine) {
  AIvalue.Clear();
  InitAI();
  for (int k = 0; k <= 4; ++k)
    for (int pc = 0; pc <= 7; ++pc) EXPECT_EQ(AIvalue(0, k, pc), 0);
  for (int p = 1; p <= 3; ++p) {
    for (int pc = 0; pc <= 7; ++pc) EXPECT_EQ(AIvalue(p, 4, pc), 0);
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(AIvalue(p, k, 0), 0);
  }
  // Each tuple has exactly one index out of range, just past the upper bounds 3, 4 and 7 or at -1.
  for (auto [p, k, pc] : {std::tuple{4, 0, 1}, std::tuple{-1, 0, 1}, std::tuple{1, 5, 1}, std::tuple{1, 0, 8},
                          std::tuple{1, 0, -1}}) {
    try {
      (void)AIvalue(p, k, pc);
      // ADD_FAILURE does not throw, so the remaining tuples are still tried.
      ADD_FAILURE() << "no error for " << p << "," << k << "," << pc;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, 9);
    }
  }
}

}  // namespace
