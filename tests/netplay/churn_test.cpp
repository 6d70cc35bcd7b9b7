// Peers that knock on the host's port and go at once, as fast as they can, from several
// threads, while the host runs its frame loop: the host lives through every cycle, each closed
// link gives its place back, the client that was there all along keeps its link, and an
// honest joiner after the knocking is answered and given its node.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/appstate.h"
#include "netplay/frmchat.h"
#include "netplay/netstate.h"
#include "tests/app/play_fixture.h"
#include "tests/netplay/netfixture.h"
#include "tests/netplay/netgame.h"

namespace {
using nettest::Peer;
using nettest::Z;

constexpr int kThreads = 8;
constexpr int kCycles = 240;  // in all, shared by the threads
constexpr int kRounds = 3;

// Opens a connection to the port and closes it at once; every other one with a reset.
void Knock(int port, int cycles, bool alternateReset) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < cycles; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) continue;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 && alternateReset && i % 2 == 1) {
      const linger reset{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd);
  }
}

class ChurnTest : public NetGameTest {
 protected:
  // Runs the frame loop until `cond` holds; false after a wall-time bound far above need.
  static bool RunUntil(const std::function<bool()>& cond) {
    return ovtest::WaitUntil(cond, [] { RunPass(); }, std::chrono::seconds(90));
  }
  static int OpenLinks() {
    int n = 0;
    for (int i = 1; i <= NodeCount && i <= NodeActive.UBound(); ++i)
      if (NodeActive(i)) ++n;
    return n;
  }
  static std::string NodeList() {
    std::string t = "GCNL}" + std::to_string(NodeCount);
    for (int n = 0; n <= NodeCount; ++n) t += nettest::S + (NodeActive(n) ? NodeName(n) : std::string("\xFF"));
    return t;
  }
  static bool Got(Peer& p, const std::string& msg) {
    const auto m = p.Messages();
    return std::find(m.begin(), m.end(), msg) != m.end();
  }
};

TEST_F(ChurnTest, KnockingOnThePortFromEightThreadsLeavesTheHostServingAnHonestJoiner) {
  HostWindow();
  const int port = ChatForm().ListeningPort();

  Peer bob;
  bob.Socket().connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  ASSERT_TRUE(RunUntil([&] { return Got(bob, "GYNI}1"); }));
  bob.Send(Z("GMNI}Bob"));
  ASSERT_TRUE(RunUntil([] { return NodeName.UBound() >= 1 && NodeName(1) == "Bob"; }));

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::atomic<int> running{kThreads};
    std::vector<std::thread> knockers;
    for (int t = 0; t < kThreads; ++t)
      knockers.emplace_back([&, t] {
        Knock(port, kCycles / kThreads, t % 2 == 1);
        --running;
      });
    const bool settled = RunUntil([&] { return running == 0 && OpenLinks() == 1; });
    for (auto& k : knockers) k.join();
    ASSERT_TRUE(settled) << OpenLinks() << " links open";
  }
  EXPECT_TRUE(bob.Connected());
  EXPECT_EQ(NodeActive(1), VTrue);

  // An honest joiner: a node number, its name taken, the node list with it.
  Peer carol;
  carol.Socket().connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  ASSERT_TRUE(RunUntil([&] { return !carol.Messages().empty(); }));
  const std::string greeting = carol.Messages().front();
  ASSERT_EQ(greeting.rfind("GYNI}", 0), 0u) << greeting;
  const int node = std::stoi(greeting.substr(5));
  carol.Send(Z("GMNI}Carol"));
  ASSERT_TRUE(RunUntil([&] { return NodeName.UBound() >= node && NodeName(node) == "Carol"; }));
  const std::string list = NodeList();
  EXPECT_TRUE(RunUntil([&] { return Got(carol, list) && Got(bob, list); }));
  EXPECT_EQ(OpenLinks(), 2);
  // Closed links never filled the table.
  const std::string log = ovtest::ReadFile(ovtest::ProgramFolder() + "error_netplay.log");
  EXPECT_EQ(log.find("More than 32 clients"), std::string::npos);
}

}  // namespace
