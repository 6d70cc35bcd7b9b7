// Shared main of every test binary: offscreen Qt, an isolated HOME and XDG folders for the
// process, and fresh program-wide seams before each test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/apppath.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "platform/toolkit.h"
#include "tests/support/testenv.h"

namespace fs = std::filesystem;

namespace ovtest {
namespace {
// Scripted answers and recorded calls live at file level because the installed handlers carry no
// state of their own.
std::deque<int> g_answers;
std::vector<BoxCall> g_calls;
std::deque<std::string> g_dialogAnswers;
std::vector<plat::FileDialogRequest> g_dialogCalls;
std::vector<std::string> g_opened;
std::vector<std::string> g_played;
plat::DateTime g_wall{2003, 1, 19, 14, 5, 9};
double g_seconds = 1000.0;
std::string g_processRoot;
std::string g_programFolder;
int g_testSerial = 0;

// The call is recorded before the queue is checked, so even an unexpected box shows up in Calls().
int ScriptedBox(const std::string& prompt, int style, const std::string& title) {
  g_calls.push_back({prompt, style, title});
  if (g_answers.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << title << "\": " << prompt;
    // ADD_FAILURE does not stop the test, so the caller still needs an answer. The low three bits
    // of the style hold the button set: 36 & 7 = 4 is vbYesNo and yields vbNo.
    return (style & 7) == vbYesNo ? vbNo : vbOK;
  }
  int a = g_answers.front();
  g_answers.pop_front();
  return a;
}

std::string ScriptedDialog(const plat::FileDialogRequest& r) {
  g_dialogCalls.push_back(r);
  if (g_dialogAnswers.empty()) {
    ADD_FAILURE() << "unexpected file dialog \"" << r.title << "\"";
    return {};
  }
  std::string a = g_dialogAnswers.front();
  g_dialogAnswers.pop_front();
  return a;
}

void MakeDir(const std::string& path, mode_t mode) {
  fs::create_directories(path);
  ::chmod(path.c_str(), mode);
}

// Runs around each test. The start hook comes before the fixture is constructed, so SetUp can
// already use the program folder and the scripted handlers.
class FreshState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    Boxes::Reset();
    Dialogs::Reset();
    Desktop::Reset();
    Clock::Reset();
    // A test may set this flag itself, so it must not carry over into the next one.
    ErrorShown = false;
    // The serial goes up before use, so the first test gets prog1/ and tests in one process never
    // share a folder.
    g_programFolder = g_processRoot + "/prog" + std::to_string(++g_testSerial) + "/";
    std::error_code ec;
    fs::remove_all(g_programFolder, ec);
    MakeDir(g_programFolder, 0755);
    AppPath = g_programFolder;
    ::setenv("OSTREVALE_HOME", g_programFolder.c_str(), 1);
  }
  // End events reach listeners in reverse order, so this appended one runs before the default
  // printer and an unused answer still counts against the test that queued it.
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!g_answers.empty()) ADD_FAILURE() << g_answers.size() << " scripted message box answer(s) left unused";
    if (!g_dialogAnswers.empty()) ADD_FAILURE() << g_dialogAnswers.size() << " scripted file dialog answer(s) left unused";
  }
};
}  // namespace

void Boxes::Answer(int answer) { g_answers.push_back(answer); }
const std::vector<BoxCall>& Boxes::Calls() { return g_calls; }
void Boxes::Reset() {
  g_answers.clear();
  g_calls.clear();
  plat::SetMsgBoxHandler(ScriptedBox);
}

void Dialogs::Answer(const std::string& path) { g_dialogAnswers.push_back(path); }
const std::vector<plat::FileDialogRequest>& Dialogs::Calls() { return g_dialogCalls; }
void Dialogs::Reset() {
  g_dialogAnswers.clear();
  g_dialogCalls.clear();
  plat::SetFileDialogHandler(ScriptedDialog);
}

const std::vector<std::string>& Desktop::Opened() { return g_opened; }
const std::vector<std::string>& Desktop::Played() { return g_played; }
void Desktop::Reset() {
  g_opened.clear();
  g_played.clear();
  // Only the target is recorded; the parent widget is ignored and nothing is really opened.
  plat::SetDocumentOpener([](QWidget*, const std::string& target) { g_opened.push_back(target); });
  plat::SetSoundPlayer([](const std::string& path) { g_played.push_back(path); });
}

// Wall time and engine seconds are independent: setting or advancing one leaves the other alone.
void Clock::SetWall(int y, int mo, int d, int h, int mi, int s) { g_wall = {y, mo, d, h, mi, s}; }
void Clock::SetSeconds(double s) { g_seconds = s; }
void Clock::Advance(double s) { g_seconds += s; }
double Clock::Seconds() { return g_seconds; }
void Clock::Reset() {
  g_wall = {2003, 1, 19, 14, 5, 9};
  g_seconds = 1000.0;
  // The lambdas read the globals at each call, so a later SetWall or Advance takes effect without
  // reinstalling them.
  plat::SetWallClock([] { return g_wall; });
  plat::SetMonotonicClock([] { return g_seconds; });
  // Returns at once: a sleep of 250 ms just moves 1000.0 to 1000.25.
  plat::SetSleeper([](int ms) { g_seconds += ms / 1000.0; });
}

std::string ProgramFolder() { return g_programFolder; }
std::string BuiltProgramFolder() { return OV_PROGRAM_DIR "/"; }

// Binary mode keeps "\r\n" intact, which tests comparing log text depend on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces earlier contents. The parent folder must exist, since a stream does not create one.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
}  // namespace ovtest

int main(int argc, char** argv) {
  // Discovery runs this binary at build time without the test's environment.
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Each process gets its own HOME and XDG folders so no test touches the user's settings.
  std::string root = std::string(OV_TEST_ROOT) + "/proc" + std::to_string(::getpid());
  std::error_code ec;
  // Process ids are reused, so a folder left by an earlier run may carry the same name.
  fs::remove_all(root, ec);
  ovtest::MakeDir(root + "/home", 0700);
  ovtest::MakeDir(root + "/config", 0700);
  ovtest::MakeDir(root + "/runtime", 0700);
  ::setenv("HOME", (root + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  // Must be set before the tests run, because each test's program folder is built from it.
  ovtest::g_processRoot = root;

  plat::PrepareToolkit();  // the window system as the program starts it
  // Built after the environment is set, since Qt picks its platform here. It also takes its own
  // options out of argv before GoogleTest parses the rest.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ovtest::FreshState);
  int rc = RUN_ALL_TESTS();
  // The result is already held in rc, and the error_code overload does not throw on a failed
  // removal, so cleanup cannot change the exit code.
  fs::remove_all(root, ec);
  return rc;
}
