// The victory screen: the winners' words once, then their waving flags until a click.
#include "app/victory.h"

#include "app/appstate.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/errorlog.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "turn/turn.h"

std::int32_t FlagFrame = 0;
std::int32_t CoFlagFrame = 0;
double FlagTime = 0;
double CoFlagTime = 0;

void ResetVictoryState() {
  FlagFrame = CoFlagFrame = 0;
  FlagTime = CoFlagTime = 0;
}

namespace {
constexpr int kWordW = 270, kWordH = 95;
constexpr int kFlagW = 150, kFlagH = 57;

// Scales Rnd() to a whole frame number by truncation: 0.74 gives 2.96 and so frame 2. The clamp
// holds the result to 0..3 whatever is drawn.
int RandomFrame() {
  int f = static_cast<int>(Rnd() * 4.0);
  return f < 0 ? 0 : (f > 3 ? 3 : f);
}

// The picture stacks its words in rows 95 pixels high. Row 0 is the mask shared by every team, so
// team 2's word is read from y = 190.
void DrawWord(int team, int x) {
  BlitMasked(PicNewVicWord, 0, kWordH * team, kWordW, kWordH, PicNewVicWord, 0, 0, ViewportPic(MainViewport), x, 300);
}

void DrawFlag(int team, int frame, int y) {
  BlitMasked(PicFlags, kFlagW * frame, kFlagH * team, kFlagW, kFlagH, PicFlags, kFlagW * frame, 0,
             ViewportPic(MainViewport), 195, y);
}
}  // namespace

void StepVictory() {
  ErrorHandler h("modOSV", "Main");
  h.Step([] { Shell().SetPauseVisible(false); });
  h.Step([] { Shell().ClearPause(); });
  MouseClicked = false;
  h.Step([] { BlitPic(PicVictory, 0, 0, 600, 600, ViewportPic(MainViewport), 0, 0, SRCCOPY); });
  h.Step([] {
    // A CoWinner of 0 means a single winner, whose 270-pixel word is centred on the 600-pixel
    // picture (165 on either side).
    if (CoWinner > 0) {
      DrawWord(Winner, 15);
      DrawWord(CoWinner, 330);
    } else {
      DrawWord(Winner, 165);
    }
  });
  // Drops a click made while this screen was drawn, which would otherwise end the flags on their
  // first pass.
  MouseClicked = false;
  GameState = StateVictoryFlags;
  FlagTime = 0;  // the first flags pass picks a frame at once
}

void StepVictoryFlags() {
  ErrorHandler h("modOSV", "Main");
  h.Step([] {
    // Passes come faster than the flag should change, so the frame is held until more than 0.1
    // seconds have gone by. The same frame may be drawn twice running.
    if (GetEngineTime() - FlagTime > 0.1) {
      FlagFrame = RandomFrame();
      FlagTime = GetEngineTime();
    }
  });
  // The background under the flags comes from five rows lower in the victory picture.
  h.Step([] { BlitPic(PicVictory, 195, 25, 155, 130, ViewportPic(MainViewport), 195, 20, SRCCOPY); });
  // Masked drawing leaves the old frame's pixels around the new one, so this must follow the
  // background copy. That patch covers y 20 to 149, enough for both flags (20 to 76 and 80 to
  // 136).
  h.Step([] { DrawFlag(Winner, FlagFrame, 20); });
  if (CoWinner > 0) {
    h.Step([] {
      if (GetEngineTime() - CoFlagTime > 0.15) {
        CoFlagFrame = RandomFrame();
        CoFlagTime = GetEngineTime();
      }
    });
    h.Step([] { DrawFlag(CoWinner, CoFlagFrame, 80); });
  }
  h.Step([] { FlipViewport(MainViewport); });
  if (MouseClicked) {
    MouseClicked = false;
    GameState = StateGameOver;
  }
}
