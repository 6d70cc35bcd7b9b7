// The victory screen: the winners' words, the waving flags and the click that leads to the
// final board; checked on the pixels of flat colour sheets.
#include <gtest/gtest.h>

#include <deque>

#include "app/states.h"
#include "app/victory.h"
#include "engine/games/games.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "tests/app/play_support.h"
#include "tests/support/testenv.h"
#include "turn/turn.h"

namespace {
using playtest::BoardPictures;

class Victory : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    ResetTurnState();
    ResetVictoryState();
    StartGamesEngine(0);  // the engine clock starts now, and a second passes
    ovtest::Clock::Advance(1.0);
    pics = std::make_unique<BoardPictures>();
  }
  void TearDown() override {
    SetRandomSource({});
    pics.reset();
    StopGamesEngine();
  }
  // Scripted frames: each draw picks frame f.
  static void ScriptFrames(std::deque<int> frames) {
    auto q = std::make_shared<std::deque<int>>(std::move(frames));
    SetRandomSource([q] {
      int f = q->empty() ? 0 : q->front();
      if (!q->empty()) q->pop_front();
      return (f + 0.5) / 4.0;
    });
  }
  static QRgb Opaque(QRgb c) { return c | 0xFF000000u; }
  std::unique_ptr<BoardPictures> pics;
};

TEST_F(Victory, WordsOfOneWinnerCentredOfTwoSideBySide) {
  struct Case {
    int winner, coWinner;
    std::vector<std::pair<int, int>> words;  // x of the word, team
  };
  const Case cases[] = {{TeamRed, 0, {{165, TeamRed}}},
                        {TeamWhite, TeamBlue, {{15, TeamWhite}, {330, TeamBlue}}},
                        {TeamBlack, TeamWhite, {{15, TeamBlack}, {330, TeamWhite}}}};
  for (const Case& c : cases) {
    Winner = c.winner;
    CoWinner = c.coWinner;
    GameState = StateVictory;
    GamePaused = true;
    MouseClicked = true;
    StepVictory();
    EXPECT_EQ(GameState, StateVictoryFlags);
    EXPECT_FALSE(GamePaused);
    EXPECT_FALSE(MouseClicked);
    EXPECT_EQ(FlagTime, 0.0);
    for (auto [x, team] : c.words) EXPECT_EQ(BoardPictures::Back(x + 135, 347), Opaque(playtest::WordColour(team))) << x;
    if (c.coWinner == 0) { EXPECT_EQ(BoardPictures::Back(20, 347), playtest::kVictoryColour); }
  }
}

TEST_F(Victory, FlagsWaveAtTheirOwnPaceUntilAClick) {
  Winner = TeamWhite;
  CoWinner = TeamBlack;
  GameState = StateVictory;
  StepVictory();
  ScriptFrames({2, 1, 3, 0});
  StepVictoryFlags();  // both pick at once: winner 2, co-winner 1
  EXPECT_EQ(BoardPictures::Back(195 + 75, 20 + 28), Opaque(playtest::FlagColour(2, TeamWhite)));
  EXPECT_EQ(BoardPictures::Back(195 + 75, 80 + 28), Opaque(playtest::FlagColour(1, TeamBlack)));
  struct Step {
    double advance;
    int flag, coFlag;
  };
  // 0.09 s changes neither; 0.12 s the winner's flag only; 0.16 s the co-winner's too.
  const Step steps[] = {{0.09, 2, 1}, {0.03, 3, 1}, {0.04, 3, 0}};
  for (const Step& s : steps) {
    ovtest::Clock::Advance(s.advance);
    StepVictoryFlags();
    EXPECT_EQ(FlagFrame, s.flag) << s.advance;
    EXPECT_EQ(CoFlagFrame, s.coFlag) << s.advance;
    EXPECT_EQ(GameState, StateVictoryFlags);
  }
  MouseClicked = true;
  StepVictoryFlags();
  EXPECT_EQ(GameState, StateGameOver);
  EXPECT_FALSE(MouseClicked);
}
TEST_F(Victory, BackgroundUnderTheFlagsComesFromFiveRowsLowerAndALoneWinnerWavesAlone) {
  // Every row of the victory picture in its own colour.
  for (int y = 0; y < 600; ++y) playtest::FillCell(PicVictory, 0, y, 600, 1, qRgb(1, y % 256, y / 256));
  Winner = TeamRed;
  CoWinner = 0;
  GameState = StateVictory;
  StepVictory();
  ScriptFrames({1});
  StepVictoryFlags();
  // Beside the flag, restored from the row five below; beneath the flag the same.
  EXPECT_EQ(BoardPictures::Back(346, 20), Opaque(qRgb(1, 25, 0)));
  EXPECT_EQ(BoardPictures::Back(200, 100), Opaque(qRgb(1, 105, 0)));
  EXPECT_EQ(BoardPictures::Back(200, 149), Opaque(qRgb(1, 154, 0)));
  // Below the restored block the picture stands as state 6 drew it.
  EXPECT_EQ(BoardPictures::Back(200, 150), Opaque(qRgb(1, 150, 0)));
  EXPECT_EQ(BoardPictures::Back(270, 48), Opaque(playtest::FlagColour(1, TeamRed)));
  EXPECT_EQ(CoFlagFrame, 0);
}
}  // namespace
