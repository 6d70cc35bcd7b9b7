// A NetPlay client's window as a person meets it while its host streams chat: the client
// joined to a scripted host on 127.0.0.1, with a history already at its bound, so that every
// line also trims the front.
// - ClientAppliesChat: one batch of 2,000 lines of 40 characters, sent at once, until the
//   client has shown the last of them; "items_per_second" is the lines the client shows in a
//   second, and "longest_go_ms" the longest time the client's link held up the loop that
//   took its events (the frame loop, in the program) while it worked through them.
// - AddChatOnAFullHistory: one chat line added to a history at its bound, trim included.
// Offscreen unless QT_QPA_PLATFORM asks for a real display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "platform/apppath.h"
#include "rules/shared.h"
#include "tests/support/workfolder.h"

namespace {

constexpr int kLines = 2000;
const std::string kLine(40, 'x');

std::string Z(const std::string& msg) { return msg + std::string(1, '\0'); }

// The scripted host and the client's window joined to it as node 1.
struct Joined {
  QTcpServer server;
  std::unique_ptr<QTcpSocket> host;

  Joined() {
    server.listen(QHostAddress::LocalHost, 0);
    NetMode = 3;
    MyName = "Bob";
    HostAddress = "127.0.0.1";
    NetPort = server.serverPort();
    ShowChatForm();
    while (!server.hasPendingConnections()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    host.reset(server.nextPendingConnection());
    Send(Z("GYNI}1") + Z("GCNL}1\x01" "Ann\x01" "Bob"));
    Until([] { return NodeCount == 1; });
    // The history at its bound.
    while (ChatForm().HistoryText().size() < 14900) ChatForm().AddChat("Ann", kLine, Rgb(0, 127, 0));
  }
  ~Joined() {
    DestroyChatForm();
    host.reset();
    QCoreApplication::processEvents();
  }
  void Send(const std::string& bytes) { host->write(bytes.data(), static_cast<qint64>(bytes.size())); }
  // Lets events run until `done`, as the frame loop's yields do; the longest yield in ms.
  template <class F>
  static double Until(F done) {
    double longest = 0;
    QElapsedTimer go;
    while (!done()) {
      go.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      longest = std::max(longest, static_cast<double>(go.nsecsElapsed()) * 1e-6);
    }
    return longest;
  }
};

void ClientAppliesChat(benchmark::State& state) {
  Joined j;
  std::string batch;
  for (int i = 0; i < kLines; ++i) batch += Z("GCHT}0\x01" + kLine);
  int round = 0;
  double longest = 0;
  for (auto _ : state) {
    const std::string last = "last of round " + std::to_string(++round);
    j.Send(batch + Z("GCHT}0\x01" + last));
    const double go = Joined::Until([&] { return ChatForm().HistoryText().find(last) != std::string::npos; });
    longest = std::max(longest, go);
  }
  state.SetItemsProcessed(state.iterations() * (kLines + 1));
  state.counters["longest_go_ms"] = longest;
}

void AddChatOnAFullHistory(benchmark::State& state) {
  Joined j;
  for (auto _ : state) ChatForm().AddChat("Ann", kLine, Rgb(0, 127, 0));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ClientAppliesChat)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(AddChatOnAFullHistory)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static const ovtest::WorkFolder folder("ostrevale_netbench");
  AppPath = folder.path;
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
