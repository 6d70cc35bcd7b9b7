// The program's entry and the frame loop that drives the whole game.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/appstate.h"
#include "app/drawing.h"
#include "app/frmmain.h"
#include "app/shellservices.h"
#include "app/states.h"
#include "app/wildmatch.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "netplay/frmchat.h"
#include "netplay/gameq.h"
#include "netplay/netstate.h"
#include "platform/clock.h"
#include "platform/errorlog.h"
#include "platform/qtext.h"
#include "rules/savegame.h"
#include "rules/shared.h"

namespace fs = std::filesystem;

namespace {
void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Entries of a folder whose upper-cased name matches `upperPattern`, sorted by name.
std::vector<fs::directory_entry> Matching(const fs::path& dir, const std::string& upperPattern) {
  std::vector<fs::directory_entry> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    const std::string name = e.path().filename().string();
    if (WildMatch(upperPattern, UpperText(name))) found.push_back(e);
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return found;
}
}  // namespace

// The saved game named on the command line, as a path to open, or "" for none. The name is
// matched without regard to case, folder by folder, since the file system is case-sensitive.
std::string CommandLineGame(const std::string& commandLine) {
  std::string rest = commandLine;
  for (const char* sw : {"/log0", "/log1", "/log2", "/log3", "/log4", "/log5", "/fps"}) {
    const std::string s = sw;
    // Each occurrence of the original text once: the search goes on after a removal, so the
    // text that closes up around it is not searched again.
    for (std::size_t at = 0; (at = rest.find(s, at)) != std::string::npos;) rest.erase(at, s.size());
  }
  const std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  rest = rest.substr(first, rest.find_last_not_of(' ') - first + 1);
  const std::string wanted = UpperText(rest);

  const fs::path asked(wanted);
  fs::path dir = asked.is_absolute() ? asked.root_path() : fs::path();
  std::vector<std::string> parts;
  for (const auto& p : asked.relative_path()) parts.push_back(p.string());
  if (parts.empty()) return "";
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "." || parts[i] == "..") {
      dir /= parts[i];
      continue;
    }
    if (HasWildcards(parts[i])) return "";
    bool found = false;
    for (const auto& e : Matching(dir, parts[i])) {
      std::error_code ec;
      if (e.is_directory(ec)) {
        dir /= e.path().filename();
        found = true;
        break;
      }
    }
    if (!found) return "";
  }
  for (const auto& e : Matching(dir, parts.back())) {
    std::error_code ec;
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || name.empty() || name[0] == '.') continue;
    // The file found must be the one named, not just one that a pattern matches.
    if (wanted.find(UpperText(name)) == std::string::npos) return "";
    return (dir / name).string();
  }
  return "";
}

void RefreshBoard() {
  // Part of the loop's own steps: a failed item is logged under Main and the next one runs,
  // so the redraw request is cleared whatever failed.
  ErrorHandler h("modOSV", "Main");
  h.Step([] { DrawBoardWithPieces(); });
  h.Step([] {
    if (RedrawBoard) DrawHistoricMoves(ViewportPic(MainViewport));
  });
  h.Step([] { DrawDungeons(); });
  RedrawBoard = false;
}

void PresentBoard() {
  if (ViewportChanged) FlipViewport(MainViewport);
}

void Main() {
  ErrorHandler h("modOSV", "Main");
  // The lower layers reach the main window through these from now on.
  InstallShellServices();
  h.Step([] { StartUp(); });
  h.Step([] { MainForm().lblFPS->setVisible(CommandLine.find("/fps") != std::string::npos); });
  h.Step([] { EnterFirstTitle(); });
  h.Step([] {
    const std::string game = CommandLineGame(CommandLine);
    if (!game.empty()) LoadGame(game);
  });
  h.Step([] {
    if (GetSetting("First").empty()) {
      SaveSetting("First", "Done");
      OpenDocument(&MainForm(), AppPath + "ReadMe.txt");
    }
  });
  while (!QuitGame) RunPass();
  // Every window goes without its close handler and nothing more is saved.
  EndProgram();
}

void EnterFirstTitle() {
  GameSaved = true;
  QuitGame = false;
  MouseClicked = false;
  GameState = StateTitle;
  ReturnState = StateNoGame;
  ShowNewGameDialog = true;
  TitleLoaded = false;
  RedrawBoard = true;
}

void RunPass() {
  ErrorHandler h("modOSV", "Main");
  // Objects whose deletion was deferred go now, at the top level of the loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Paused: only window events run. A short sleep keeps the wait from burning the CPU.
  while (GamePaused && !QuitGame) {
    DoEvents();
    plat::SleepMs(5);
  }
  h.Step([] { CheckComputerTurn(); });
  // A catch-up held back by the step that ended in the last pass goes out now.
  h.Step([] { CatchUpWaitingIfOpen(); });
  // At most one queued NetPlay game message per pass.
  h.Step([] {
    if (NetMode != 0 && GameQCount > 0) ProcessGameQ();
  });
  h.Step([] {
    // The meter's value changes a few times a second: the caption is made only when it does.
    static QPointer<QLabel> label;
    static float shown = 0.0f;
    const float fps = GetFPS(250);
    QLabel* now = MainForm().lblFPS;
    if (label == now && shown == fps) return;
    now->setText(QString::number(fps, 'f', 2));
    label = now;
    shown = fps;
  });
  h.Step([] { UpdateStrobes(); });
  h.Step([] {
    if (StateStartTime == 0) StateStartTime = GetEngineTime();
  });
  h.Step([] { StateElapsed = GetEngineTime() - StateStartTime; });
  h.Step([] {
    switch (GameState) {
      case StateNoGame: StepNoGame(); break;
      case StatePickPiece: StepPickPiece(); break;
      case StatePickTarget: StepPickTarget(); break;
      case StateConfirmMove: StepConfirmMove(); break;
      case StateGameOver: StepGameOver(); break;
      case StateTitle: StepTitle(); break;
      case StateVictory: StepVictory(); break;
      case StateVictoryFlags: StepVictoryFlags(); break;
      case StateComputerThink: StepComputerThink(); break;
      case StateComputerShow: StepComputerShow(); break;
      default: break;
    }
  });
  h.Step([] { DoEvents(); });
  h.Step([] { plat::SleepMs(10); });
}
