// The five sounds of the pack, synthesised: 16-bit PCM mono WAV at 22050 Hz.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "art.h"

namespace packgen {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.70;  // about -3 dBFS: loud enough, never clipped

// A small deterministic noise source.
struct Noise {
  std::uint32_t s = 0x12345678u;
  double Next() {
    s = s * 1664525u + 1013904223u;
    return ((s >> 8) & 0xFFFF) / 32768.0 - 1.0;
  }
};

using Wave = std::vector<double>;

Wave Make(double seconds, const std::function<double(double, Noise&)>& f) {
  Wave w(static_cast<std::size_t>(seconds * kRate));
  Noise n;
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = f(double(i) / kRate, n);
  return w;
}

double Env(double t, double attack, double tau) {
  if (t < 0) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return a * std::exp(-t / tau);
}

// Scales to the peak and fades the ends so no sound starts or stops with a click.
void Finish(Wave& w) {
  double peak = 0;
  for (double v : w) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (double& v : w) v *= kPeak / peak;
  const std::size_t in = kRate / 500, out = kRate / 40;
  for (std::size_t i = 0; i < in && i < w.size(); ++i) w[i] *= double(i) / in;
  for (std::size_t i = 0; i < out && i < w.size(); ++i) w[w.size() - 1 - i] *= double(i) / out;
}

std::string WavBytes(const Wave& w) {
  std::string b;
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
  auto put16 = [&](std::uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
  const std::uint32_t data = static_cast<std::uint32_t>(w.size() * 2);
  b += "RIFF";
  put32(36 + data);
  b += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  b += "data";
  put32(data);
  for (double v : w) {
    long s = std::lround(v * 32767.0);
    s = std::max(-32767L, std::min(32767L, s));
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
  }
  return b;
}

// A wooden tap: a piece set down on an empty square.
Wave Click() {
  Wave w = Make(0.09, [](double t, Noise& n) {
    double tap = 0.9 * std::sin(2 * kPi * 1750 * t) * Env(t, 0.0005, 0.010) +
                 0.5 * std::sin(2 * kPi * 3120 * t) * Env(t, 0.0003, 0.006) +
                 0.35 * std::sin(2 * kPi * 620 * t) * Env(t, 0.001, 0.018);
    return tap + 0.5 * n.Next() * Env(t, 0, 0.0025);
  });
  Finish(w);
  return w;
}

// A knock: a pawn taken off the board.
Wave Capture() {
  double lp = 0;
  Wave w = Make(0.28, [&lp](double t, Noise& n) {
    // The pitch falls from 200 Hz to 110 Hz: the phase is the integral of that glide.
    double phase = 2 * kPi * (110 * t + 90 * 0.03 * (1 - std::exp(-t / 0.03)));
    double body = std::sin(phase) * Env(t, 0.001, 0.07);
    lp += 0.25 * (n.Next() - lp);
    double hit = 1.4 * lp * Env(t, 0, 0.02);
    double tick = 0.4 * std::sin(2 * kPi * 2300 * t) * Env(t, 0, 0.004);
    return body + hit + tick;
  });
  Finish(w);
  return w;
}

// A metallic clang: a major piece taken or captured in a keep.
Wave CaptureQueen() {
  Wave w = Make(0.75, [](double t, Noise& n) {
    const double parts[][3] = {{523, 1.0, 0.28}, {1318, 0.55, 0.18}, {1987, 0.38, 0.12}, {2794, 0.22, 0.08},
                               {785, 0.3, 0.22}};
    double s = 0;
    for (const auto& q : parts) s += q[1] * std::sin(2 * kPi * q[0] * t) * Env(t, 0.0008, q[2]);
    double thud = 0.8 * std::sin(2 * kPi * 140 * t) * Env(t, 0.001, 0.04);
    return s + thud + 0.3 * n.Next() * Env(t, 0, 0.006);
  });
  Finish(w);
  return w;
}

// A deep gong with a falling tone: a King falls.
Wave CaptureKing() {
  Wave w = Make(1.6, [](double t, Noise& n) {
    const double parts[][3] = {{98, 1.0, 0.7}, {196.8, 0.6, 0.55}, {270.5, 0.5, 0.45}, {529, 0.25, 0.3},
                               {99.3, 0.5, 0.8}};
    double s = 0;
    for (const auto& q : parts) s += q[1] * std::sin(2 * kPi * q[0] * t) * Env(t, 0.004, q[2]);
    // A falling minor third sung over the gong.
    double fall = (t < 0.35 ? 392.0 : 329.6);
    double tt = t < 0.35 ? t : t - 0.35;
    double voice = 0.35 * std::sin(2 * kPi * fall * t) * Env(tt, 0.01, 0.25) * (1 + 0.3 * std::sin(2 * kPi * 5 * t));
    double hit = 0.6 * n.Next() * Env(t, 0, 0.01);
    return s + voice + hit;
  });
  Finish(w);
  return w;
}

// A rising arpeggio: a new game, or a prisoner set free.
Wave NewGame() {
  Wave w = Make(1.0, [](double t, Noise&) {
    const double notes[] = {523.25, 659.26, 783.99, 1046.5};
    double s = 0;
    for (int i = 0; i < 4; ++i) {
      double t0 = t - i * 0.11;
      if (t0 < 0) continue;
      double tau = i == 3 ? 0.35 : 0.18;
      double f = notes[i];
      s += (std::sin(2 * kPi * f * t0) + 0.3 * std::sin(2 * kPi * 2 * f * t0) +
            0.12 * std::sin(2 * kPi * 3 * f * t0)) *
           Env(t0, 0.004, tau);
    }
    return s;
  });
  Finish(w);
  return w;
}

}  // namespace

void AddSounds(Members& m) {
  m["sfx_click.wav"] = WavBytes(Click());
  m["sfx_capture.wav"] = WavBytes(Capture());
  m["sfx_capturequeen.wav"] = WavBytes(CaptureQueen());
  m["sfx_captureking.wav"] = WavBytes(CaptureKing());
  m["sfx_newgame.wav"] = WavBytes(NewGame());
}

std::vector<std::string> CheckSounds(const Members& m) {
  std::vector<std::string> bad;
  for (const char* e : {"sfx_click", "sfx_capture", "sfx_capturequeen", "sfx_captureking", "sfx_newgame"}) {
    auto it = m.find(std::string(e) + ".wav");
    if (it == m.end()) {
      bad.push_back(std::string(e) + ": missing");
      continue;
    }
    const std::string& b = it->second;
    auto u16 = [&](std::size_t at) { return unsigned((unsigned char)b[at]) | unsigned((unsigned char)b[at + 1]) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || u16(20) != 1 || u16(22) != 1 ||
        u16(34) != 16 || b.compare(36, 4, "data") || u32(40) != b.size() - 44) {
      bad.push_back(std::string(e) + ": not a 16-bit PCM mono WAV");
      continue;
    }
    std::size_t n = (b.size() - 44) / 2;
    double secs = double(n) / u32(24);
    int peak = 0;
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(std::int16_t(u16(44 + 2 * i)))));
    if (secs < 0.03 || secs > 2.0) bad.push_back(std::string(e) + ": length out of range");
    if (peak >= 32000) bad.push_back(std::string(e) + ": clipped");
    if (peak < 8000) bad.push_back(std::string(e) + ": too quiet");
  }
  return bad;
}

}  // namespace packgen
