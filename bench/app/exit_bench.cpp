// ExitProgram: the built program's exit as a person meets it, from the click on its close box
// to the end of its process (ShutDown, the settings reaching the disk and the process going).
// Needs an X display with a window manager, as the desktop tests have:
//   tests/desktop/on_desktop.sh build/bench/exit_bench
// Each run starts the program afresh and lets it idle at the title first; what the start wrote
// is flushed to the disk before the close, as a run of some length finds.
// OSTREVALE_PROGRAM names another build of the program to compare with.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/xdesktop.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// A program folder of the benchmark's own, with the pack, and not a first run.
std::string Home() {
  static const std::string home = [] {
    const fs::path dir = fs::temp_directory_path() / ("ostrevale-exit-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config" / "Ostrevale");
    fs::copy_file(OV_PACK_PATH, dir / "r.cpd", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "config" / "Ostrevale" / "Ostrevale.ini") << "[Settings]\nFirst=Done\n";
    return dir.string() + "/";
  }();
  return home;
}

pid_t Launch() {
  const std::string home = Home(), config = home + "config";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("OSTREVALE_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const char* other = std::getenv("OSTREVALE_PROGRAM");
    const char* program = other && *other ? other : OV_PROGRAM_EXE;
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

void ExitProgram(benchmark::State& state) {
  xdesk::Display x;
  if (!x.ok() || !x.WindowManagerReady())
    return state.SkipWithError("no X display with a window manager (run through tests/desktop/on_desktop.sh)");
  for (auto _ : state) {
    const pid_t pid = Launch();
    xcb_window_t w = 0;
    xdesk::WaitUntil([&] {
      const std::vector<xcb_window_t> found = x.Windows(pid, "Ostrevale");
      if (!found.empty()) w = found.front();
      return w != 0;
    });
    if (!w) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return state.SkipWithError("the program's window did not appear");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Clock::time_point closed = Clock::now();
    x.Close(w);
    int status = 0;
    ::waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - closed).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("the program did not end cleanly");
  }
}
}  // namespace

BENCHMARK(ExitProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the display helper's waits hand out this process's events
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Home(), ec);
  return 0;
}
