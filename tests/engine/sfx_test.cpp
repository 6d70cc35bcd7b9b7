#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sfx/sfx.h"
#include "platform/desktop.h"
#include "platform/desktop_qt.h"
#include "platform/toolkit.h"
#include "tests/support/testenv.h"
#include "tests/support/wait.h"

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

// The real player through what QSoundEffect shows of itself: its source, its status (a file
// read again reports what it holds now) and whether it plays. No audio device is needed:
// the effect loads and counts as playing without one.
class RealSound : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::InstallDesktop();
    a_ = ovtest::ProgramFolder() + "a.wav";
    b_ = ovtest::ProgramFolder() + "b.ctd";
    ovtest::WriteFile(a_, Wave(44100));  // two seconds, still playing when looked at
    ovtest::WriteFile(b_, Wave(441));
  }
  void TearDown() override {
    if (QSoundEffect* e = Effect()) e->stop();
    ovtest::Dialogs::Reset();
    ovtest::Desktop::Reset();
  }
  static QSoundEffect* Effect() { return qApp->findChild<QSoundEffect*>(QStringLiteral("sfx")); }
  static QUrl Url(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }
  // Runs events until the effect has read its file (Ready or Error).
  static QSoundEffect::Status Settled() {
    ovtest::WaitUntil([] {
      QSoundEffect* e = Effect();
      return e && (e->status() == QSoundEffect::Ready || e->status() == QSoundEffect::Error);
    });
    return Effect() ? Effect()->status() : QSoundEffect::Null;
  }
  std::string a_, b_;
};

TEST_F(RealSound, ANewSoundStopsThePlayingOneAndPlaysInItsPlace) {
  PlaySfx(a_);
  ASSERT_EQ(Settled(), QSoundEffect::Ready);
  ASSERT_TRUE(Effect()->isPlaying());
  std::vector<bool> playing;
  QObject::connect(Effect(), &QSoundEffect::playingChanged, [&] { playing.push_back(Effect()->isPlaying()); });
  PlaySfx(b_);
  EXPECT_EQ(Effect()->source(), Url(b_));
  EXPECT_EQ(Settled(), QSoundEffect::Ready);
  EXPECT_TRUE(Effect()->isPlaying());
  ASSERT_FALSE(playing.empty());
  EXPECT_FALSE(playing.front());  // a_ was stopped before b_ started
  QObject::disconnect(Effect(), &QSoundEffect::playingChanged, nullptr, nullptr);
}

TEST_F(RealSound, ARewrittenFileIsReadAgainWhenPlayedAgain) {
  PlaySfx(a_);
  ASSERT_EQ(Settled(), QSoundEffect::Ready);
  ovtest::WriteFile(a_, "not a wave at all");
  PlaySfx(a_);
  EXPECT_EQ(Settled(), QSoundEffect::Error);
  EXPECT_FALSE(Effect()->isPlaying());
  ovtest::WriteFile(a_, Wave(2205));
  PlaySfx(a_);
  EXPECT_EQ(Settled(), QSoundEffect::Ready);
  EXPECT_TRUE(Effect()->isPlaying());
}

TEST_F(RealSound, AMissingFileLeavesTheSoundThatPlays) {
  PlaySfx(a_);
  ASSERT_EQ(Settled(), QSoundEffect::Ready);
  PlaySfx(ovtest::ProgramFolder() + "missing.wav");
  PlaySfx(ovtest::ProgramFolder());  // a folder is no file either
  QCoreApplication::processEvents();
  EXPECT_EQ(Effect()->source(), Url(a_));
  EXPECT_TRUE(Effect()->isPlaying());
}

// What the toolkit says on each sound without an audio device, and on each document it has
// no handler for, reaches the terminal once a run.
std::vector<std::string> g_heard;
void Hear(QtMsgType, const QMessageLogContext&, const QString& msg) { g_heard.push_back(msg.toStdString()); }

TEST_F(RealSound, AMissingDeviceOrDocumentHandlerIsSaidOnce) {
  if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has an audio device";
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "a desktop could open documents";
  g_heard.clear();
  qInstallMessageHandler(Hear);
  plat::InstallDesktop();
  plat::ForgetDesktopNotices();
  for (int i = 0; i < 4; ++i) {
    PlaySfx(i % 2 ? a_ : b_);
    Settled();
    plat::OpenWithDesktop(nullptr, ovtest::ProgramFolder() + "ReadMe.txt");
    plat::OpenWithDesktop(nullptr, "http://localhost/");
  }
  qInstallMessageHandler(nullptr);
  const auto said = [](const char* start) {
    return std::count_if(g_heard.begin(), g_heard.end(), [&](const std::string& m) { return m.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(said("No audio device detected"), 1);
  EXPECT_EQ(said("This plugin does not support QPlatformServices::open"), 1);
}
}  // namespace
