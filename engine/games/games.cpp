/*
 * Keeps the engine's clock, random source and numbered text logs, and passes dialog and document
 * requests to the platform layer. StartGamesEngine has to come first: it seeds the generator, sets
 * the program folder and clock origin, and opens the engine log when the level asks for one. Log
 * calls share one table of paths indexed by log number, and no file stays open between writes. An
 * emptied path marks a closed log, which later writes skip.
 */
#include "engine/games/games.h"

#include <cstdio>
#include <random>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/errors.h"

int LogLevel = 0;
int EngineLog = 0;
int LogCount = 0;
std::vector<std::string> LogFiles(1);

namespace {
double g_perfStart = 0.0;
std::mt19937_64 g_rng{0x5eedULL};
std::function<double()> g_rndSource;

std::string LogStamp() { return plat::FormatLogStamp(plat::LocalNow()); }

// Every log line is written by its own open, append, close.
void AppendLines(const std::string& path, const std::vector<std::string>& lines, bool truncate) {
  std::FILE* f = std::fopen(path.c_str(), truncate ? "wb" : "ab");
  if (!f) Raise(ErrPathAccess, "Path/File access error: " + path);
  bool ok = true;
  for (const auto& line : lines) {
    // A short write is only noted, so the file is still closed before the error is raised.
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fwrite("\r\n", 1, 2, f) != 2) ok = false;
  }
  // Buffered text may reach the disk only at the close, so a failure here counts as a failed write
  // too.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) Raise(ErrPathAccess, "Path/File access error: " + path);
}

// A chosen path never carries anything past a NUL.
std::string UpToNul(std::string s) {
  if (auto p = s.find('\0'); p != std::string::npos) s.resize(p);
  return s;
}

// The table size is tested as well as LogCount, because StopGamesEngine shrinks the table but
// leaves the count.
bool IsOpenLog(int n) {
  return n >= 1 && n <= LogCount && static_cast<std::size_t>(n) < LogFiles.size() && !LogFiles[n].empty();
}
}  // namespace

void StartGamesEngine(int Level) {
  auto now = plat::LocalNow();
  // Mixes the monotonic clock in microseconds with the local date and time. The last term is
  // seconds within the month: day 2 at 01:00:00 gives 49 * 3600 = 176400.
  Randomize(static_cast<std::uint64_t>(plat::MonotonicSeconds() * 1e6) ^
            (static_cast<std::uint64_t>(now.year) << 40) ^ (static_cast<std::uint64_t>(now.month) << 32) ^
            static_cast<std::uint64_t>(((now.day * 24 + now.hour) * 60 + now.minute) * 60 + now.second));
  AppPath = plat::ProgramFolder();
  g_perfStart = plat::MonotonicSeconds();
  LogLevel = Level;
  LogCount = 0;
  LogFiles.assign(1, std::string());
  EngineLog = 0;
  if (Level > 0) {
    EngineLog = OpenLog(AppPath + "engine.log", false);
    WriteLog(EngineLog, "> CorvaneGames General Engine Started <", true);
    WriteLog(EngineLog, "     Log Level = " + std::to_string(Level), true);
    WriteLog(EngineLog, "", false);
  }
}

void StopGamesEngine() {
  if (LogLevel > 0) {
    WriteLog(EngineLog, "", false);
    WriteLog(EngineLog, "> CorvaneGames General Engine Shutdown <", true);
    CloseLog(EngineLog);
  }
  // The table is emptied; the count stays, so a number once handed out is never handed out again.
  LogFiles.assign(1, std::string());
}

double GetEngineTime() { return plat::MonotonicSeconds() - g_perfStart; }

int OpenLog(const std::string& Path, bool Append) {
  if (Path.empty()) return 0;
  ++LogCount;
  // Sized so the number is the index. If LogCount reaches 3 after a stop, the table grows from 1
  // to 4 entries, and 1 and 2 stay empty and so closed.
  LogFiles.resize(static_cast<std::size_t>(LogCount) + 1);
  LogFiles[LogCount] = Path;
  AppendLines(Path, {"", "====================", LogStamp() + " ... Log Opened", ""}, !Append);
  return LogCount;
}

void WriteLog(int LogNum, const std::string& Text, bool Stamp) {
  if (!IsOpenLog(LogNum)) return;
  AppendLines(LogFiles[LogNum], {Stamp ? LogStamp() + " ... " + Text : Text}, false);
}

void CloseLog(int LogNum) {
  if (!IsOpenLog(LogNum)) return;
  // Copied because the entry is cleared before the banner is written.
  std::string path = LogFiles[LogNum];
  LogFiles[LogNum].clear();  // retired even when the banner cannot be written
  AppendLines(path, {"", LogStamp() + " ... Log Closed", "--------------------", ""}, false);
}

double Rnd() {
  if (g_rndSource) {
    double v = g_rndSource();
    // A source value outside [0, 1), NaN included, becomes 0, so callers can rely on the range.
    return (v >= 0.0 && v < 1.0) ? v : 0.0;
  }
  // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53
  // and rounding never yields 1.
  return static_cast<double>(g_rng() >> 11) * 0x1.0p-53;
}

// Has no effect on draws while a source set by SetRandomSource is in place.
void Randomize(std::uint64_t seed) { g_rng.seed(seed); }
void SetRandomSource(std::function<double()> fn) { g_rndSource = std::move(fn); }

std::string ShowOpenDialog(QWidget* Owner, const std::string& Title, const std::string& Filter,
                           const std::string& InitialFile, std::uint32_t Flags) {
  plat::FileDialogRequest r;
  r.save = false;
  r.owner = Owner;
  r.title = Title;
  r.filters = plat::ParseDialogFilter(Filter);
  r.initialFile = InitialFile;
  r.flags = Flags;
  return UpToNul(plat::RunFileDialog(r));
}

std::string ShowSaveDialog(QWidget* Owner, const std::string& Title, const std::string& Filter,
                           const std::string& InitialFile, const std::string& DefaultExt,
                           std::uint32_t Flags) {
  plat::FileDialogRequest r;
  r.save = true;
  r.owner = Owner;
  r.title = Title;
  r.filters = plat::ParseDialogFilter(Filter);
  r.initialFile = InitialFile;
  r.defaultExt = DefaultExt;
  r.flags = Flags;
  return UpToNul(plat::RunFileDialog(r));
}

void OpenDocument(QWidget* OwnerForm, const std::string& Target) {
  plat::OpenWithDesktop(OwnerForm, Target);
  if (LogLevel > 1) WriteLog(EngineLog, "Processes request to open file: " + Target, true);
}
