#include "ai/ai.h"
#include "ai/enemies.h"
#include "platform/errorlog.h"

namespace {

// How far a coordinate lies outside the middle band 6..10.
int BandExcess(int v) {
  if (v < 6) return 6 - v;
  if (v > 10) return v - 10;
  return 0;
}

// Signed distance of (x, y) to the moat line of `team`; below 0 inside that team's keep.
int ApproachDistance(int team, int x, int y) {
  switch (team) {
    case TeamWhite: return (13 - y) + BandExcess(x);
    case TeamBlue: return (x - 3) + BandExcess(y);
    case TeamBlack: return (y - 3) + BandExcess(x);
    default: return (13 - x) + BandExcess(y);  // Red
  }
}

}  // namespace

std::array<int, 3> EnemiesOf(int team, int gameType) {
  std::array<int, 3> e{0, 0, 0};
  if (team < 1 || team > 4) return e;
  const bool whiteBlue = team == TeamWhite || team == TeamBlue;
  const bool blueRed = team == TeamBlue || team == TeamRed;
  switch (gameType) {
    case 1:  // Allied Neighbors: White and Blue against Black and Red
      e = whiteBlue ? std::array<int, 3>{TeamBlack, TeamRed, 0} : std::array<int, 3>{TeamWhite, TeamBlue, 0};
      break;
    case 2:  // Crossroad Allies: White and Black against Blue and Red
      e = blueRed ? std::array<int, 3>{TeamWhite, TeamBlack, 0} : std::array<int, 3>{TeamBlue, TeamRed, 0};
      break;
    case 3: {  // Anarchy
      int n = 0;
      for (int t = 1; t <= 4; ++t)
        if (t != team) e[n++] = t;
      break;
    }
    default:
      break;
  }
  return e;
}

VBool AdvancesPawn(int x1, int y1, int x2, int y2) {
  ErrorHandler h("modOSV", "AdvancesPawn");
  bool advances = false;
  h.Step([&] {
    const std::array<int, 3> enemies = EnemiesOf(CurrentTeam, GameType);
    for (int e : enemies) {
      if (e == 0 || TeamOut(e)) continue;
      if (ApproachDistance(e, x2, y2) < ApproachDistance(e, x1, y1)) {
        advances = true;
        return;
      }
    }
  });
  return ToVBool(advances);
}
