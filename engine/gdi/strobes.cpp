/*
 * Runs a table of numbered colour strobes, whose numbers are its indexes. A caller takes a number,
 * sets colours and timing, and reads back the colour that update passes work out from the engine
 * clock. A strobe not yet set is inactive: updates pass over it and its colour stays black. Fades
 * move between two end colours and may choose new ends when Period runs out, while mode 5 scales
 * one base colour at random.
 */
#include <cmath>

#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/errors.h"

int StrobeCount = 0;
std::vector<Strobe> Strobes;

namespace {
// Growing the table can move its elements, so the pointer must not be kept across NewStrobeNum.
Strobe* Find(int n) {
  if (n < 0 || n >= StrobeCount || static_cast<std::size_t>(n) >= Strobes.size()) return nullptr;
  return &Strobes[static_cast<std::size_t>(n)];
}

// Clamping comes first because converting a double outside 0..255 to a byte is undefined.
std::uint8_t Limit(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A whole number of seconds within +-(Jitter rounded up - 1).
double FlickerOffset(double jitter) {
  double a = Rnd();
  double b = Rnd();
  return std::floor(b * jitter) - std::floor(a * jitter);
}

std::uint8_t RandomChannel() { return static_cast<std::uint8_t>(std::floor(Rnd() * 256.0)); }

void NewRandomTarget(Strobe& s) {
  // The old target becomes the new start, so the colour runs on without a jump.
  s.FromR = s.ToR;
  s.ToR = RandomChannel();
  s.FromG = s.ToG;
  s.ToG = RandomChannel();
  s.FromB = s.ToB;
  s.ToB = RandomChannel();
}

void SwapEnds(Strobe& s) {
  std::swap(s.FromR, s.ToR);
  std::swap(s.FromG, s.ToG);
  std::swap(s.FromB, s.ToB);
}

void Flicker(Strobe& s, float now) {
  if (static_cast<float>(s.Period + s.StartTime + s.Offset) > now) return;
  const float pct = s.FlickerPct;
  const float a = static_cast<float>(Rnd());
  const float b = static_cast<float>(Rnd());
  // With FlickerPct 20 each floor gives 0 to 19, so the factor lies between 0.81 and 1.19. One
  // factor for all three channels roughly keeps their proportions until Limit cuts in.
  const float factor = (std::floor(pct * a) / 100.0f + 1.0f) - std::floor(pct * b) / 100.0f;
  // Halves go to the even neighbour (the default rounding mode).
  s.CurR = Limit(std::nearbyint(s.FromR * factor));
  s.CurG = Limit(std::nearbyint(s.FromG * factor));
  s.CurB = Limit(std::nearbyint(s.FromB * factor));
  s.Offset = FlickerOffset(s.Jitter);
  s.StartTime = now;
}

void Fade(Strobe& s, float now) {
  if (s.Period == 0.0) Raise(ErrDivisionByZero);
  const double elapsed = now - s.StartTime;
  // Going from 200 to 100 with Period 2, 0.5 seconds in: -100 / 2 * 0.5 = -25, giving 175.
  auto channel = [&](std::uint8_t from, std::uint8_t to) {
    return Limit(from + std::trunc((static_cast<double>(to) - from) / s.Period * elapsed));
  };
  s.CurR = channel(s.FromR, s.ToR);
  s.CurG = channel(s.FromG, s.ToG);
  s.CurB = channel(s.FromB, s.ToB);
  if (elapsed < s.Period) return;
  s.Phase = !s.Phase;
  s.StartTime = now;
  switch (s.Mode) {
    case 2: SwapEnds(s); break;
    case 3: NewRandomTarget(s); break;
    // SetStrobe leaves Phase true, so the first fade ends with false and turns back; the second
    // ends with true and picks a random colour.
    case 4:
      if (s.Phase) NewRandomTarget(s);
      else SwapEnds(s);
      break;
    default: break;
  }
}
}  // namespace

int NewStrobeNum() {
  ++StrobeCount;
  Strobes.resize(static_cast<std::size_t>(StrobeCount));
  if (LogLevel > 1) WriteLog(EngineLog, "Handed out new StrobeNum: " + std::to_string(StrobeCount - 1), true);
  return StrobeCount - 1;
}

void SetStrobe(int StrobeNum, std::uint8_t FromR, std::uint8_t FromG, std::uint8_t FromB, std::uint8_t ToR,
               std::uint8_t ToG, std::uint8_t ToB, int Mode, double Period, double Jitter,
               std::uint8_t FlickerPct) {
  Strobe* s = Find(StrobeNum);
  if (!s) return;
  s->Active = true;
  s->FromR = s->CurR = FromR;
  s->FromG = s->CurG = FromG;
  s->FromB = s->CurB = FromB;
  s->ToR = ToR;
  s->ToG = ToG;
  s->ToB = ToB;
  s->Mode = Mode;
  s->Period = Period;
  s->Jitter = Jitter;
  s->FlickerPct = FlickerPct;
  s->Phase = true;
  if (Mode == 5) s->Offset = FlickerOffset(Jitter);
  s->StartTime = GetEngineTime();
}

void UpdateStrobes() {
  if (StrobeCount < 1) return;
  const float now = static_cast<float>(GetEngineTime());
  for (int n = 0; n < StrobeCount; ++n) {
    Strobe* s = Find(n);
    if (!s || !s->Active) continue;
    if (s->Mode == 5) Flicker(*s, now);
    else Fade(*s, now);
  }
}

std::uint32_t GetStrobeColor(int StrobeNum) {
  const Strobe* s = Find(StrobeNum);
  return s ? RGB(s->CurR, s->CurG, s->CurB) : 0;
}
