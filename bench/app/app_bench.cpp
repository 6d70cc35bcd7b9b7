// The shell's own costs, each with the real pack, pictures, main window and settings store:
// - StartToTitle: StartUp and the passes until the title is drawn (wall time).
// - IdleTitle / IdleBoard: one pass of the real frame loop (its 10 ms sleep included) at the
//   title and at a board waiting for a person (IdleBoardWithPause: with the Pause button
//   over the board, the other seats the computer's); "cpu_pct" is the share of one core the loop
//   takes while it waits (the window system's own share is not counted).
// - ShutDown: from the closed window to the process end (which is left out here).
// Offscreen unless QT_QPA_PLATFORM asks for a real display.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/appstate.h"
#include "app/drawing.h"
#include "app/frmmain.h"
#include "app/frmnewgame.h"
#include "app/gamecommands.h"
#include "app/shellservices.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/archive.h"
#include "platform/memory.h"
#include "platform/toolkit.h"
#include "platform/windowwait.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/support/workfolder.h"

namespace fs = std::filesystem;

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
long Wakeups() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_nvcsw;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const ovtest::WorkFolder& Folder() {
  static const ovtest::WorkFolder folder("ostrevale_appbench");
  return folder;
}

// A program folder with the pack, as after installation, and the run's first-start state.
// The pack is copied in once: copying its 5 MB is no part of a start.
void Start() {
  static const bool installed =
      fs::copy_file(OV_PACK_PATH, Folder().path + "r.cpd", fs::copy_options::overwrite_existing);
  (void)installed;
  ResetGameState();
  ResetSharedState();
  ResetAppState();
  // The squares' last repaint, 0 at the program's start: the engine clock starts again with
  // each run here, so a time left from an earlier run would keep the squares from strobing.
  LastDraw = 0;
  StartUp();
  EnterFirstTitle();
}

void Stop() {
  StopGDIEngine();
  StopGamesEngine();
  if (DataArchive) {
    DataArchive->CloseArchive(ArchiveHandle);
    DataArchive.reset();
  }
  DestroyMainForm();
  QCoreApplication::processEvents();
}

// Start, then passes until the title picture is on the screen.
void ShowTitle() {
  Start();
  while (!TitleLoaded) RunPass();
  QCoreApplication::processEvents();
}

void StartToTitle(benchmark::State& state) {
  for (auto _ : state) {
    ShowTitle();
    state.PauseTiming();
    Stop();
    state.ResumeTiming();
  }
}

void IdlePasses(benchmark::State& state) {
  for (int i = 0; i < 50; ++i) RunPass();  // the first passes settle the window
  const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
  const long wake0 = Wakeups();
  for (auto _ : state) RunPass();
  const double cpu = ProcessCpuSeconds() - cpu0, wall = WallSeconds() - wall0;
  state.counters["waits_per_pass"] = static_cast<double>(Wakeups() - wake0) / static_cast<double>(state.iterations());
  state.counters["cpu_pct"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
  state.counters["cpu_us_per_pass"] = 1e6 * cpu / static_cast<double>(state.iterations());
}

void IdleTitle(benchmark::State& state) {
  ShowTitle();
  IdlePasses(state);
  Stop();
}

// A new game, White played by a person and the other seats by `others`: White's pieces
// strobe, nobody clicks.
void WaitAtTheBoard(benchmark::State& state, int others) {
  ShowTitle();
  MouseClicked = true;
  RunPass();
  frmNewGame::SetScript([others](frmNewGame& d) {
    for (int i = 0; i < 4; ++i) d.cmbPlayer[i]->setCurrentIndex(i == 0 ? PlayerHuman : others);
    d.cmdStart->click();
  });
  RunPass();
  frmNewGame::SetScript({});
  if (GameState != StatePickPiece) state.SkipWithError("no game to wait in");
  IdlePasses(state);
  state.counters["squares"] = IndicatorSquareCount;  // the dealt game decides how many strobe
  Stop();
}

void IdleBoard(benchmark::State& state) { WaitAtTheBoard(state, PlayerHuman); }
// The same with the computer in the other seats: the Pause button stands over the board.
void IdleBoardWithPause(benchmark::State& state) { WaitAtTheBoard(state, PlayerBalanced); }

void Exit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ShowTitle();
    state.ResumeTiming();
    ShutDown();
    state.PauseTiming();
    Stop();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(StartToTitle)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(IdleTitle)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(IdleBoard)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(IdleBoardWithPause)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(Exit)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("OSTREVALE_HOME", Folder().path.c_str(), 1);
  plat::PrepareMemory();
  plat::PrepareToolkit();
  QApplication app(argc, argv);
  SetSettingsFile(Folder().path + "settings.ini");
  // ShutDown's last step returns here instead of ending the process.
  SetEndProgramHook([] {});
  InstallShellServices();
  // The program's own sleep, which waits on the window system when there is one.
  plat::InstallWindowWait();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetShell(nullptr);
  return 0;
}
