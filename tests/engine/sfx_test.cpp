#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdint>
#include <string>

#include "engine/sfx/sfx.h"
#include "platform/toolkit.h"
#include "tests/support/testenv.h"

namespace {
std::string Le(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A short 16-bit mono PCM wave.
std::string Wave(int samples) {
  std::string data;
  for (int i = 0; i < samples; ++i) data += Le(static_cast<std::uint32_t>((i % 40 < 20) ? 3000 : -3000) & 0xFFFF, 2);
  return "RIFF" + Le(36 + data.size(), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(22050, 4) +
         Le(44100, 4) + Le(2, 2) + Le(16, 2) + "data" + Le(data.size(), 4) + data;
}

// The real player, on whatever audio this machine has (none on a build server): playing,
// replacing a sound and a file that is no wave never fail or block.
TEST(RealSound, HarmlessWithOrWithoutAudio) {
  plat::InstallDesktop();
  const std::string a = ovtest::ProgramFolder() + "a.wav", b = ovtest::ProgramFolder() + "b.ctd",
                    bad = ovtest::ProgramFolder() + "bad.wav";
  ovtest::WriteFile(a, Wave(2205));
  ovtest::WriteFile(b, Wave(441));
  ovtest::WriteFile(bad, "not a wave at all");
  for (const std::string& f : {a, b, bad, a, a}) {
    PlaySfx(f);
    QCoreApplication::processEvents();
  }
  PlaySfx(ovtest::ProgramFolder() + "missing.wav");
  QCoreApplication::processEvents();
  ovtest::Dialogs::Reset();
  ovtest::Desktop::Reset();
  SUCCEED();
}
}  // namespace
