// ExitProgram: the built program's exit as a person meets it, from the close of its window to
// the end of its process (ShutDown, the settings reaching the disk and the process going).
// Needs an X display (xvfb-run works); with a window manager the close goes through it, as the
// close box's does. Each run starts the program afresh and lets it idle at the title first;
// what the start wrote is flushed to the disk before the close, as a run of some length finds.
// OSTREVALE_PROGRAM names another build of the program to compare with.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

class X {
 public:
  X() {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
  }
  ~X() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_); }
  bool Managed() { return !Cardinals(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(); }

  // The program's top-level window, once it is mapped.
  xcb_window_t Find(pid_t pid) {
    std::vector<std::uint32_t> candidates = Cardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    if (candidates.empty()) {
      xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
      if (t) {
        const xcb_window_t* kids = xcb_query_tree_children(t);
        candidates.assign(kids, kids + xcb_query_tree_children_length(t));
        std::free(t);
      }
    }
    for (std::uint32_t w : candidates) {
      const std::vector<std::uint32_t> p = Cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
      if (!p.empty() && p[0] == static_cast<std::uint32_t>(pid) && Name(w) == "Ostrevale") return w;
    }
    return 0;
  }

  // A person's close: through the window manager where there is one, else the message it sends.
  void Close(xcb_window_t w, bool managed) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    if (managed) {
      e.type = Atom("_NET_CLOSE_WINDOW");
      e.data.data32[1] = 2;  // from a pager or the like: honoured at once
      xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&e));
    } else {
      e.type = Atom("WM_PROTOCOLS");
      e.data.data32[0] = Atom("WM_DELETE_WINDOW");
      e.data.data32[1] = XCB_CURRENT_TIME;
      xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c_);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
  }
  std::vector<std::uint32_t> Cardinals(xcb_window_t w, const char* prop, xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom(prop), type, 0, 4096), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }
  std::string Name(xcb_window_t w) {
    std::string out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, Atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (r && r->format == 8)
      out.assign(static_cast<const char*>(xcb_get_property_value(r)), static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return out;
  }
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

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
  X x;
  if (!x.ok()) return state.SkipWithError("no X display (run under xvfb-run)");
  const bool managed = x.Managed();
  for (auto _ : state) {
    const pid_t pid = Launch();
    xcb_window_t w = 0;
    for (const Clock::time_point give_up = Clock::now() + std::chrono::seconds(30); !w && Clock::now() < give_up;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      w = x.Find(pid);
    }
    if (!w) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return state.SkipWithError("the program's window did not appear");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Clock::time_point closed = Clock::now();
    x.Close(w, managed);
    int status = 0;
    ::waitpid(pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - closed).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("the program did not end cleanly");
  }
  state.counters["window_manager"] = managed ? 1 : 0;
}
}  // namespace

BENCHMARK(ExitProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Home(), ec);
  return 0;
}
