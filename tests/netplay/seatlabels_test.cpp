// Seat labels follow the seats: a seat table or a node list that changes who sits where, or
// the name of someone seated, has the board drawn again (its seat labels with it) on that
// machine, the host included; one that changes no seat leaves the board as it is.
#include <array>

#include "tests/netplay/netfixture.h"

namespace {
using nettest::S;
using nettest::WaitFor;
using nettest::Z;

// A seat table: for White, Blue, Black and Red the seat's type and its node.
std::string Seats(const std::array<int, 8>& fields) {
  std::string t = "GCNC}";
  for (std::size_t i = 0; i < fields.size(); ++i) t += (i ? S : "") + std::to_string(fields[i]);
  return t;
}
// A node list of `names`, node 0 first.
std::string Nodes(std::initializer_list<const char*> names) {
  std::string t = "GCNL}" + std::to_string(names.size() - 1);
  for (const char* n : names) t += S + n;
  return t;
}

class SeatLabelsTest : public nettest::NetTest {
 protected:
  static std::string Label(int seat) { return ChatForm().lblPlayerName[static_cast<std::size_t>(seat)]->text().toStdString(); }
};

TEST_F(SeatLabelsTest, OnAClientWhatTheHostSendsRedrawsTheBoardWhenASeatChanges) {
  struct Row {
    const char* name;
    std::string msg;
    bool redraw;
    std::string black;  // the Black seat's label after
  };
  const std::vector<Row> rows = {
      {"Black given to Cara", Seats({0, 0, 0, 0, 0, 2, 0, 0}), true, "Cara"},
      {"the same seat table again", Seats({0, 0, 0, 0, 0, 2, 0, 0}), false, "Cara"},
      {"Cara's node now named Dan", Nodes({"Ann", "Bob", "Dan"}), true, "Dan"},
      {"an onlooker joins", Nodes({"Ann", "Bob", "Dan", "Eve"}), false, "Dan"},
      {"Black to the computer", Seats({0, 0, 0, 0, 1, 0, 0, 0}), true, "Comp (Agr)"},
  };
  auto host = Client("Bob");
  host->Send(Z("GYNI}1") + Z(Nodes({"Ann", "Bob", "Cara"})) +
             Z(Seats({0, 0, 0, 0, 0, 0, 0, 0})) + Z("GMSG}ready"));
  WaitFor([] { return History().find("ready") != std::string::npos; });
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RedrawBoard = false;
    const std::string marker = "marker " + std::to_string(++n);
    host->Send(Z(row.msg) + Z("GMSG}" + marker));
    WaitFor([&] { return History().find(marker) != std::string::npos; });
    EXPECT_EQ(RedrawBoard, row.redraw);
    EXPECT_EQ(Label(2), row.black);
  }
  EXPECT_EQ(NetLog(), "");
}

TEST_F(SeatLabelsTest, OnTheHostAnAssignmentAndTheDepartureOfASeatedClientRedrawTheBoard) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto cara = Join(port, "Cara", 2);
  RedrawBoard = false;
  ChatForm().lstNodes->setCurrentRow(2);
  ChatForm().cmdAssign[2]->click();
  EXPECT_TRUE(RedrawBoard);
  EXPECT_EQ(Label(2), "Cara");

  // An onlooker leaving changes no seat.
  RedrawBoard = false;
  bob->Close();
  WaitFor([] { return NodeActive(1) == VFalse; });
  EXPECT_FALSE(RedrawBoard);

  // The seated client leaving gives Black back to the host, on the board too.
  cara->Close();
  WaitFor([] { return NodeActive(2) == VFalse; });
  EXPECT_TRUE(RedrawBoard);
  EXPECT_EQ(SeatNode(2), 0);
  EXPECT_EQ(Label(2), "Ann(host/you)");
}

}  // namespace
