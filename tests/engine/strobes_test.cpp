/*
 * Tests the strobes, numbered colours that fade or flicker as time passes. A test takes a number
 * from NewStrobeNum, gives it colours, mode and period with SetStrobe, then moves the clock and
 * calls UpdateStrobes through At, and reads the result with Colour or from the Strobes table.
 * Clock and random draws are both scripted, so expected colours are exact; a few tests drop the
 * scripted draws and check ranges instead. Draws leave one queue in the order the engine asks, so
 * it matters when a test fills it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <tuple>

#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/errors.h"
#include "tests/support/testenv.h"

namespace {
using Rgb = std::tuple<int, int, int>;

// Red is the lowest byte, then green, then blue: (1, 2, 3) is packed as 0x030201.
Rgb Colour(int n) {
  std::uint32_t c = GetStrobeColor(n);
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

class Strobes_ : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGamesEngine(0);
    SetRandomSource([this] {
      // An exhausted queue yields 0.0, the lowest draw, so tests need to queue only the draws they
      // care about.
      if (draws.empty()) return 0.0;
      double v = draws.front();
      draws.pop_front();
      return v;
    });
  }
  void TearDown() override {
    StopGDIEngine();
    StopGamesEngine();
    // The source set in SetUp captures this, so it must be replaced before the fixture is
    // destroyed.
    SetRandomSource({});
  }
  // Advances the fixed clock by s seconds and updates.
  void At(double s) {
    ovtest::Clock::Advance(s);
    UpdateStrobes();
  }
  std::deque<double> draws;
};

// The change is cut to a whole number before it is applied: halfway up, 127.5 gives 0 + 127;
// halfway down it gives 255 - 127 = 128.
TEST_F(Strobes_, BackAndForthAtTheWorkedValues) {
  int n = NewStrobeNum();
  SetStrobe(n, 0, 64, 0, 255, 255, 0, 2, 1.0, 0, 0);
  EXPECT_EQ(Colour(n), (Rgb{0, 64, 0}));
  struct Step {
    double dt;
    Rgb want;
  } steps[] = {{0.5, {127, 159, 0}}, {0.5, {255, 255, 0}}, {0.5, {128, 160, 0}}, {0.5, {0, 64, 0}},
               {0.25, {63, 111, 0}}};
  for (const auto& s : steps) {
    At(s.dt);
    EXPECT_EQ(Colour(n), s.want) << ovtest::Clock::Seconds();
  }
}

// The last step comes 2.5 s into a 2 s fade: 100 + 100 * 1.25 = 225, beyond To, since the fraction
// is not held at 1.
TEST_F(Strobes_, RepeatingFadeJumpsBackToFrom) {
  int n = NewStrobeNum();
  SetStrobe(n, 100, 0, 200, 200, 0, 100, 1, 2.0, 0, 0);
  struct Step {
    double dt;
    Rgb want;
  } steps[] = {{1.0, {150, 0, 150}}, {1.0, {200, 0, 100}}, {0.5, {125, 0, 175}}, {2.0, {225, 0, 75}}};
  for (const auto& s : steps) {
    At(s.dt);
    EXPECT_EQ(Colour(n), s.want) << ovtest::Clock::Seconds();
  }
}

TEST_F(Strobes_, ModeThreeFadesThroughRandomColours) {
  int n = NewStrobeNum();
  SetStrobe(n, 0, 0, 0, 100, 100, 100, 3, 1.0, 0, 0);
  // Red, green and blue are drawn in turn as Int(256 * draw): 128, 0 and 255.
  draws = {0.5, 0.0, 0.999999};
  At(1.0);
  EXPECT_EQ(Colour(n), (Rgb{100, 100, 100}));
  EXPECT_EQ((Rgb{Strobes[n].ToR, Strobes[n].ToG, Strobes[n].ToB}), (Rgb{128, 0, 255}));
  At(0.5);
  EXPECT_EQ(Colour(n), (Rgb{114, 50, 177}));
}

TEST_F(Strobes_, ModeFourReturnsToTheFirstFromEverySecondPeriod) {
  int n = NewStrobeNum();
  SetStrobe(n, 10, 20, 30, 110, 120, 130, 4, 1.0, 0, 0);
  At(1.0);  // to the given To, then back
  EXPECT_EQ(Colour(n), (Rgb{110, 120, 130}));
  draws = {0.25, 0.5, 0.75};  // drawn as the second period ends
  At(1.0);
  EXPECT_EQ(Colour(n), (Rgb{10, 20, 30}));
  At(1.0);  // to the random colour and back
  EXPECT_EQ(Colour(n), (Rgb{64, 128, 192}));
  At(1.0);
  EXPECT_EQ(Colour(n), (Rgb{10, 20, 30}));
}

TEST_F(Strobes_, RandomChannelsStayInRange) {
  SetRandomSource({});
  for (int mode : {3, 4}) {
    int n = NewStrobeNum();
    SetStrobe(n, 0, 0, 0, 255, 255, 255, mode, 0.5, 0, 0);
    for (int i = 0; i < 200; ++i) {
      // A step is one whole period, so mode 3 draws a new To on every pass, mode 4 on every
      // second.
      At(0.5);
      const Strobe& s = Strobes[n];
      for (int c : {s.ToR, s.ToG, s.ToB, s.CurR, s.CurG, s.CurB}) {
        ASSERT_GE(c, 0);
        ASSERT_LE(c, 255);
      }
    }
  }
}

TEST_F(Strobes_, FlickerZeroHoldsFrom) {
  int n = NewStrobeNum();
  SetStrobe(n, 50, 60, 70, 0, 0, 0, 5, 0.1, 0, 0);
  SetRandomSource({});
  for (int i = 0; i < 20; ++i) {
    At(0.1);
    EXPECT_EQ(Colour(n), (Rgb{50, 60, 70}));
  }
}

TEST_F(Strobes_, FlickerTwentyStaysWithinItsBand) {
  int n = NewStrobeNum();
  SetStrobe(n, 100, 200, 250, 0, 0, 0, 5, 1.0, 0.5, 20);
  // factor = (Int(20a)/100 + 1) - Int(20b)/100
  draws = {0.99, 0.0};  // 1.19
  At(1.0);
  // 250 * 1.19 = 297.5 is capped at 255.
  EXPECT_EQ(Colour(n), (Rgb{119, 238, 255}));
  draws = {0.0, 0.99};  // 0.81
  At(0.5);  // before the period ends nothing changes
  EXPECT_EQ(Colour(n), (Rgb{119, 238, 255}));
  At(0.5);
  EXPECT_EQ(Colour(n), (Rgb{81, 162, 202}));
  SetRandomSource({});
  for (int i = 0; i < 200; ++i) {
    At(1.0);
    auto [r, g, b] = Colour(n);
    ASSERT_GE(r, 81);
    ASSERT_LE(r, 119);
    ASSERT_GE(g, 162);
    ASSERT_LE(g, 238);
    ASSERT_GE(b, 202);
    ASSERT_LE(b, 255);
  }
}

TEST_F(Strobes_, FlickerOffsetIsWholeSecondsWithinJitter) {
  int n = NewStrobeNum();
  // Offset is drawn inside SetStrobe, so the queue must be filled first; the first draw is the one
  // subtracted.
  draws = {0.1, 0.9};  // Int(0.9 * 3.5) - Int(0.1 * 3.5) = 3 - 0
  SetStrobe(n, 10, 10, 10, 0, 0, 0, 5, 1.0, 3.5, 50);
  EXPECT_EQ(Strobes[n].Offset, 3.0);
  At(3.5);
  EXPECT_EQ(Colour(n), (Rgb{10, 10, 10}));  // not before Period + Offset
}

// Truncation would give 151 for green, rounding halves up 51 and 253 for the others.
TEST_F(Strobes_, FlickerRoundsHalvesToEven) {
  int n = NewStrobeNum();
  SetStrobe(n, 50, 150, 250, 0, 0, 0, 5, 1.0, 0, 2);
  draws = {0.5, 0.0};  // factor 1.01: 50.5 -> 50, 151.5 -> 152, 252.5 -> 252
  At(1.0);
  EXPECT_EQ(Colour(n), (Rgb{50, 152, 252}));
}

TEST_F(Strobes_, NumbersOutsideTheTableAndUnsetStrobes) {
  EXPECT_EQ(NewStrobeNum(), 0);
  EXPECT_EQ(NewStrobeNum(), 1);
  SetStrobe(-1, 1, 1, 1, 2, 2, 2, 1, 1.0, 0, 0);
  SetStrobe(StrobeCount, 1, 1, 1, 2, 2, 2, 1, 1.0, 0, 0);
  SetStrobe(1, 255, 255, 255, 0, 0, 0, 1, 1.0, 0, 0);
  At(0.5);
  EXPECT_EQ(GetStrobeColor(-1), 0u);
  EXPECT_EQ(GetStrobeColor(StrobeCount), 0u);
  EXPECT_EQ(GetStrobeColor(0), 0u);
  EXPECT_FALSE(Strobes[0].Active);
  EXPECT_EQ(Colour(1), (Rgb{128, 128, 128}));
}

TEST_F(Strobes_, ZeroPeriodIsDivisionByZero) {
  int n = NewStrobeNum();
  // Setting a zero period is accepted; the error is raised by the update.
  SetStrobe(n, 1, 1, 1, 2, 2, 2, 2, 0.0, 0, 0);
  try {
    At(0.1);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, ErrDivisionByZero);
  }
}
}  // namespace
