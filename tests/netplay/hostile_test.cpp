// A hostile peer against a hosting window, over raw sockets on 127.0.0.1: one row per
// refusal. Each row starts a fresh host with an honest client (Bob, node 1) and the hostile
// one (Eve, node 2), sends Eve's bytes, lets the frame loop take the queue, and checks what
// the row says: the host's game unchanged, nothing refused reaching Bob, one log block, Eve's
// link kept or closed, and Bob's next move still played.
#include "netplay/checks.h"
#include "netplay/gameq.h"
#include "rules/savegame.h"
#include "tests/netplay/netfixture.h"
#include "tests/support/gameboard.h"

namespace {
using nettest::After;
using nettest::CountOf;
using nettest::Flushed;
using nettest::Peer;
using nettest::Pump;
using nettest::S;
using nettest::WaitFor;
using nettest::Z;

std::string F(std::initializer_list<const char*> fields) {
  std::string t;
  for (const char* f : fields) t += (t.empty() ? "" : S) + f;
  return t;
}

// White's pawn from (8, 13) to (8, 12): a person's whole move, as the frame loop echoes it.
std::string PawnStep() {
  return Z("GUPM}" + F({"8", "13", "0", "0"})) + Z("GUGS}2") + Z("GUPM}" + F({"8", "13", "8", "12"})) +
         Z("GUGS}3") + Z("GAMV}" + F({"0", "0", "0"}));
}

enum class Seat { Eve, Bob };

struct HostileRow {
  const char* name;
  Seat white;          // who holds White, the seat to move
  std::string bytes;   // what Eve sends
  bool kept;           // Eve's link stays
  bool caughtUpAgain;  // Eve is sent the host's game again
};

class HostileTest : public nettest::NetTest {
 protected:
  // The frame loop's passes, until the queue is empty.
  static void TakeQueue() { EXPECT_TRUE(ovtest::WaitUntil([] { return GameQCount == 0; }, [] { ProcessGameQ(); })); }
  // The game as a saved-game text, without the marks of a selection.
  static std::string GameNow() {
    const BoardGrid kept = Board;
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 16; ++x) Board(x, y).Mark = MarkNone;
    std::string text = CurrentGameText();
    Board = kept;
    return text;
  }
  static std::size_t Blocks() { return CountOf(NetLog(), "ErrNum = "); }
  // As many links as the host takes, each given its node.
  static std::vector<std::unique_ptr<Peer>> FillTable(int port) {
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < netlimit::kMaxClients; ++i) {
      peers.push_back(std::make_unique<Peer>());
      peers.back()->Connect(port);
      peers.back()->WaitMessages(1);
    }
    return peers;
  }
  // A row's start: a fresh host of a game under way, Bob (node 1) and Eve (node 2) joined.
  void HostWithBobAndEve(std::unique_ptr<Peer>& bob, std::unique_ptr<Peer>& eve) {
    StartGame(1, 1);
    const int port = Host("Ann");
    bob = Join(port, "Bob", 1);
    eve = Join(port, "Eve", 2);
  }
  // A row's end: the window gone and every table as before the row.
  void EndRow() {
    DestroyChatForm();
    Pump();
    joined_.clear();
    ResetNetState();
    ResetSharedState();
    ResetGameState();
  }
  static bool IsGameMessage(const std::string& m) {
    for (const char* t : {"GLGF}", "GUPM}", "GUGS}", "GAMV}", "GRES}"})
      if (m.rfind(t, 0) == 0) return true;
    return false;
  }
};

TEST_F(HostileTest, EveryRefusalLeavesEveryBoardTheSame) {
  const std::string longChat(netlimit::kMaxChatChars + 1, 'c');
  std::string onlooker;
  for (int i = 0; i < 3000; ++i) onlooker += Z("GUPM}" + F({"1", "1", "1", "1"}));
  std::string overQueue;
  for (int i = 0; i <= netlimit::kMaxGameQ; ++i) overQueue += Z("GUGS}1");
  const std::vector<HostileRow> rows = {
      {"King jumps onto Blue's King", Seat::Eve, Z("GUPM}" + F({"8", "15", "1", "8"})) + Z("GAMV}" + F({"0", "0", "0"})),
       true, true},
      {"King jump shown as a computer move", Seat::Eve, Z("GUPM}" + F({"8", "15", "1", "8"})) + Z("GUGS}9"), true,
       true},
      {"a pawn step that takes a King as its option", Seat::Eve,
       PawnStep().substr(0, PawnStep().rfind("GAMV}")) + Z("GAMV}" + F({"1", "1", "8"})), true, true},
      {"the victory screen in mid-game", Seat::Eve, Z("GUGS}6"), true, true},
      {"a state that does not exist", Seat::Eve, Z("GUGS}42"), true, true},
      {"game over", Seat::Eve, Z("GUGS}4"), true, true},
      {"a target for a square without a movable piece", Seat::Eve,
       Z("GUPM}" + F({"8", "8", "8", "7"})) + Z("GUGS}3"), true, true},
      {"a square off the grid", Seat::Eve, Z("GUPM}" + F({"8", "13", "8", "17"})), true, true},
      {"conceding to an ally", Seat::Eve, Z("GRES}2"), true, true},
      {"an onlooker's move", Seat::Bob, Z("GUPM}" + F({"8", "13", "8", "12"})), true, true},
      {"3,000 messages of an onlooker", Seat::Bob, onlooker, false, false},
      {"more game messages than the queue holds", Seat::Eve, overQueue, false, false},
      {"a chat line over the bound", Seat::Bob, Z("GCHT}" + longChat), true, false},
      {"a chat line of 300 KB", Seat::Bob, Z("GCHT}" + std::string(300 * 1024, 'x')), false, false},
      {"a second name", Seat::Bob, Z("GMNI}Mallory"), true, false},
      {"a message without a terminator beyond the bound", Seat::Bob,
       std::string(netlimit::kMaxMessageBytes + 1, 'G'), false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Peer> bob, eve;
    HostWithBobAndEve(bob, eve);
    SeatNode(0) = row.white == Seat::Eve ? 2 : 1;
    const std::string game = GameNow();
    const std::size_t blocks = Blocks(), b0 = bob->Messages().size(), e0 = eve->Messages().size();

    eve->Send(row.bytes);
    if (row.kept) {
      eve->Send(Z("GCHT}done"));
      nettest::WaitToGet(*bob, b0, "GCHT}2" + S + "done");
    } else {
      WaitFor([&] { return !eve->Connected() && NodeActive(2) == VFalse; });
    }
    TakeQueue();

    EXPECT_EQ(GameNow(), game);
    EXPECT_EQ(Blocks(), blocks + 1);
    EXPECT_TRUE(ovtest::Boxes::Calls().empty());
    EXPECT_EQ(eve->Connected(), row.kept);
    // Bob got nothing refused: at most the squares the host took before the refusal.
    for (const auto& m : Flushed(*bob, b0)) {
      if (!IsGameMessage(m)) continue;
      EXPECT_TRUE(m.rfind("GUPM}", 0) == 0 || m == "GUGS}2" || m == "GUGS}3") << m;
    }
    if (row.kept) {
      const auto toEve = Flushed(*eve, e0);
      const bool again = std::any_of(toEve.begin(), toEve.end(), [](const std::string& m) { return m.rfind("GLGF}", 0) == 0; });
      EXPECT_EQ(again, row.caughtUpAgain);
    }

    // The honest client still plays its next move.
    SeatNode(0) = 1;
    GameState = StatePickPiece;
    const std::size_t b1 = bob->Messages().size();
    bob->Send(PawnStep());
    WaitFor([] { return GameQCount == 5; });
    TakeQueue();
    EXPECT_EQ(Board(8, 12).Piece, PiecePawn);
    EXPECT_EQ(CurrentTeam, TeamBlue);
    EXPECT_EQ(Blocks(), blocks + 1);
    // Eve, still there, sees Bob's move like everybody.
    if (row.kept) {
      const auto toEve = Flushed(*eve, e0);
      EXPECT_NE(std::find(toEve.begin(), toEve.end(), "GAMV}" + F({"0", "0", "0"})), toEve.end());
    }
    (void)b1;
    EndRow();
  }
}

// Refusals cost the sender, not the host: each refused game message gives the sender the
// host's game again, until more than kMaxRefusals within kRefusalSeconds close its link.
TEST_F(HostileTest, ALinkRefusedTooOftenWithinTheWindowIsClosed) {
  struct Row {
    const char* name;
    int refusals;
    double apart;  // seconds between two refusals
    bool closed;
  };
  const int most = netlimit::kMaxRefusals;
  const double window = netlimit::kRefusalSeconds;
  const std::string closing = "More than 10 game messages refused within 10 seconds: link closed";
  const std::vector<Row> rows = {
      {"as many as allowed at once", most, 0.0, false},
      {"one more at once", most + 1, 0.0, true},
      {"one more within the window", most + 1, window / most - 0.01, true},
      {"one more spread beyond the window", most + 1, window / most + 0.01, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Peer> bob, eve;
    HostWithBobAndEve(bob, eve);
    SeatNode(0) = 2;  // Eve holds White, the seat to move
    const std::size_t blocks = Blocks(), e0 = eve->Messages().size(), closings = CountOf(NetLog(), closing);
    for (int i = 0; i < row.refusals; ++i) {
      ovtest::Clock::Advance(i == 0 ? 0.0 : row.apart);
      eve->Send(Z("GUGS}42"));
      WaitFor([] { return GameQCount == 1; });
      TakeQueue();
    }
    if (row.closed) WaitFor([&] { return !eve->Connected(); });
    EXPECT_EQ(NodeActive(2) == VFalse, row.closed);
    EXPECT_EQ(Blocks(), blocks + static_cast<std::size_t>(row.refusals) + (row.closed ? 1 : 0));
    EXPECT_EQ(CountOf(NetLog(), closing), closings + (row.closed ? 1 : 0));
    // A whole game back for each refusal but the one that closed the link.
    if (!row.closed) Flushed(*eve, e0);
    const auto toEve = After(*eve, e0);
    const auto games = std::count_if(toEve.begin(), toEve.end(), [](const std::string& m) { return m.rfind("GLGF}", 0) == 0; });
    EXPECT_EQ(games, row.closed ? row.refusals - 1 : row.refusals);
    EXPECT_TRUE(bob->Connected());
    if (row.closed) {
      EXPECT_EQ(SeatNode(0), 0);  // the departure ran: her seat is the host's
    }
    EndRow();
  }
}

// A client checks what its host sends as the host checks a client's: a move only after the
// host's confirmation of it, squares only while a move is under way. A refused message is
// logged once and changes nothing; the host's honest move still plays.
TEST_F(HostileTest, AHostsMoveWithoutItsConfirmationIsRefused) {
  struct Row {
    const char* name;
    int state;           // the client's state when the bytes come
    std::string bytes;   // what the host sends
    std::size_t blocks;  // refused
    bool moved;          // White's pawn stands on (8, 12) after
  };
  const std::string step = Z("GUPM}" + F({"8", "13", "8", "12"})), move = Z("GAMV}" + F({"0", "0", "0"}));
  const std::vector<Row> rows = {
      {"a move without a confirmation", StatePickPiece, step + move, 1, false},
      {"the same after a refused game over", StatePickPiece, Z("GUGS}4") + step + move, 2, false},
      {"squares moved after the confirmation", StatePickPiece,
       step + Z("GUGS}3") + Z("GUPM}" + F({"8", "13", "8", "11"})) + move, 1, false},
      {"squares once the game is over", StateGameOver, step, 1, false},
      {"squares while a computer's move is shown", StateComputerShow, step, 1, false},
      {"the host's whole move", StatePickPiece,
       Z("GUPM}" + F({"8", "13", "0", "0"})) + Z("GUGS}2") + step + Z("GUGS}3") + move, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartGame(1, 2);
    auto host = Client("Bob");
    host->Send(Z("GYNI}1"));
    GameState = row.state;
    MoveFromX = 4, MoveFromY = 13, MoveToX = 4, MoveToY = 12;  // another pawn's step
    const std::string game = GameNow();
    const std::size_t blocks = Blocks();
    host->Send(row.bytes + Z("GMSG}that is all"));
    WaitFor([] { return History().find("that is all") != std::string::npos; });
    TakeQueue();
    EXPECT_EQ(Blocks(), blocks + row.blocks) << NetLog();
    EXPECT_EQ(Board(8, 12).Piece == PiecePawn, row.moved);
    if (!row.moved) {
      EXPECT_EQ(GameNow(), game);
    }
    if (row.state != StatePickPiece) {
      EXPECT_EQ(MoveFromX, 4);  // the squares stay
    }
    DestroyChatForm();
    host.reset();  // before the server that owns its socket
    Pump();
    server_.reset();
    ResetNetState();
    ResetSharedState();
    ResetGameState();
  }
}

// Link-level refusals that need a link of their own.

// A name is taken as the node list can carry it, cut as the sender cuts it; one that leaves
// nothing is refused, and the link may still give one. Every other client sees the name taken.
TEST_F(HostileTest, ANameIsTakenAsTheNodeListCanCarryItOrRefused) {
  struct Row {
    const char* what;
    std::string sent, taken;  // nothing taken: refused
  };
  const std::vector<Row> rows = {
      {"40 characters", std::string(40, 'n'), std::string(netlimit::kMaxNameChars, 'n')},
      {"the byte 255", "\xFF", ""},
      {"the byte 255 inside", "Ev\xFF" "e", "Eve"},
      {"markers, then 40 characters", std::string(40, '\xFF') + S + std::string(40, 'z'),
       std::string(netlimit::kMaxNameChars, 'z')},
      {"line breaks, blanks and markers only", "\r\n\xFF \x01\xFF", ""},
      {"a line break inside", "Eve\r\nAnn", "Eve Ann"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int port = Host("Ann");
    auto bob = Join(port, "Bob", 1);
    Peer eve;
    eve.Connect(port);
    eve.WaitMessages(1);
    const std::size_t blocks = Blocks(), b0 = bob->Messages().size();
    eve.Send(Z("GMNI}" + row.sent));
    const std::string name = row.taken.empty() ? "Eve" : row.taken;
    if (row.taken.empty()) {
      WaitFor([&] { return Blocks() == blocks + 1; });
      EXPECT_NE(NetLog().find("A name with no character a name can carry"), std::string::npos);
      EXPECT_EQ(NodeName(2), "");
      EXPECT_TRUE(Flushed(*bob, b0).empty());
      eve.Send(Z("GMNI}Eve"));
    }
    const std::string list = "GCNL}2" + S + "Ann" + S + "Bob" + S + name;
    EXPECT_TRUE(nettest::WaitToGet(*bob, b0, list));
    EXPECT_TRUE(nettest::WaitToGet(eve, 0, list));
    EXPECT_EQ(NodeName(2), name);
    EXPECT_TRUE(eve.Connected());
    const auto toBob = After(*bob, b0);
    EXPECT_NE(std::find(toBob.begin(), toBob.end(), "GMSG}     *** " + name + " has joined."), toBob.end());
    EXPECT_EQ(Blocks(), blocks + (row.taken.empty() ? 1 : 0));
    DestroyChatForm();
    Pump();
    joined_.clear();
    ResetNetState();
    ResetSharedState();
  }
}

// A fake host's notice and boot reason have no bound a host must keep: each shows, cut.
TEST_F(HostileTest, AHostsLongNoticeAndBootReasonShowCut) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}2") + Z("GCNL}2" + S + "Ann" + S + "Cyd" + S + "Bob"));
  WaitFor([] { return NodeCount == 2; });
  struct Row {
    const char* what;
    std::string sent, shown;
  };
  const std::string cutM(netlimit::kMaxNoticeChars, 'm'), cutR(netlimit::kMaxNoticeChars, 'r');
  const std::vector<Row> rows = {
      {"a notice of 1,200 characters", "GMSG}" + std::string(1200, 'm'), "\r\n" + cutM + "\r\n\r\n"},
      {"a boot reason of 1,200 characters", "GBOO}1" + S + std::string(1200, 'r'),
       "   *** Cyd is being booted by the host.\r\n   REASON: '" + cutR + "'\r\n\r\n"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    const std::string before = History(), done = "done " + std::to_string(i);
    host->Send(Z(rows[i].sent) + Z("GMSG}" + done));
    WaitFor([&] { return History().find(done, before.size()) != std::string::npos; });
    EXPECT_EQ(History().substr(before.size()), rows[i].shown + "\r\n" + done + "\r\n\r\n");
  }
  EXPECT_EQ(NetLog(), "");
}

// A fake host's game that no play can reach: refused with the reader's error and its line,
// the game as it was. The host's own game, sent the same way, is taken.
TEST_F(HostileTest, AHostsImpossibleGamesAreRefusedAndTheGameKept) {
  StartGame(1, 2);
  auto host = Client("Bob");
  host->Send(Z("GYNI}1"));
  host->WaitMessages(1);
  const std::vector<std::string> valid = ovtest::GameLines(CurrentGameText());
  using L = std::vector<std::string>;
  constexpr std::size_t kBoard = 10, kDungeons = ovtest::kFirstDungeonLine;
  struct Row {
    const char* what;
    std::function<void(L&)> edit;
    std::size_t line;  // 0: the game is taken
  };
  const std::vector<Row> rows = {
      {"a White Queen on the off-board corner 0,0", [](L& l) { l[kBoard] = "1,6,0,0,0"; }, kBoard + 1},
      {"every one of the 289 squares a White Queen",
       [](L& l) { std::fill(l.begin() + kBoard, l.begin() + kDungeons, "1,6,0,1,0"); }, kBoard + 1},
      {"a King of team 0", [](L& l) { l[kBoard + 17 * 8 + 8] = "0,7,0,1,0"; }, kBoard + 17 * 8 + 8 + 1},
      {"White to move while marked out", [](L& l) { l[3] = "0,#TRUE#,#TRUE#"; }, 4},
      {"game type 99 with rule 0", [](L& l) { l[1] = "99,0"; }, 2},
      {"a dungeon of 289 prisoners of team 0, piece 0", [](L& l) { ovtest::FullWhiteDungeonOf(l, "0,0"); },
       kDungeons + 2},
      {"the host's own game", [](L&) {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    L lines = valid;
    lines[0] = "\"Sent\"";
    row.edit(lines);
    const std::string sent = ovtest::JoinGameLines(lines);
    const std::string game = GameNow();
    const std::size_t blocks = Blocks(), logged = NetLog().size();
    host->Send(Z("GLGF}" + sent));
    WaitFor([] { return GameQCount == 1; });
    TakeQueue();
    if (row.line == 0) {
      EXPECT_EQ(GameName, "Sent");
      EXPECT_EQ(Blocks(), blocks);
      continue;
    }
    EXPECT_EQ(GameNow(), game);
    EXPECT_EQ(GameName, "Test");
    EXPECT_EQ(Blocks(), blocks + 1);
    const std::string block = NetLog().substr(logged);
    EXPECT_NE(block.find("a game that cannot be loaded: "), std::string::npos) << block;
    EXPECT_NE(block.find(" in line " + std::to_string(row.line) + " of the saved game"), std::string::npos) << block;
  }
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
}

TEST_F(HostileTest, ALinkWithoutANameIsClosedAfterThirtySeconds) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  Peer quiet;
  quiet.Connect(port);
  quiet.WaitMessages(1);
  ovtest::Clock::Advance(netlimit::kNameWaitSeconds - 1);
  ChatForm().CheckLinks();  // as the host's housekeeping does every few tenths of a second
  EXPECT_NE(NodeActive(2), VFalse);
  Flushed(quiet, 1);  // the link still carries what the host sends
  EXPECT_TRUE(quiet.Connected());
  ovtest::Clock::Advance(2);
  WaitFor([&] { return !quiet.Connected(); });
  EXPECT_EQ(NodeActive(2), VFalse);
  EXPECT_TRUE(bob->Connected());  // a named link is never timed out
  EXPECT_NE(NetLog().find("No name within 30 seconds"), std::string::npos);
}

TEST_F(HostileTest, AConnectionBeyondThirtyTwoClientsIsClosedAtOnce) {
  const int port = Host("Ann");
  const auto peers = FillTable(port);
  Peer extra;
  extra.Socket().connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  WaitFor([] { return NetLog().find("More than 32 clients") != std::string::npos; });
  WaitFor([&] { return extra.Socket().state() == QAbstractSocket::UnconnectedState; });
  EXPECT_TRUE(extra.Messages().empty());  // not even a node number
  EXPECT_EQ(NodeCount, netlimit::kMaxClients);
  EXPECT_NE(NetLog().find("More than 32 clients"), std::string::npos);
  ChatForm().SendToAll("GMSG}still here", 0);
  for (const auto& p : peers) EXPECT_TRUE(nettest::WaitToGet(*p, 1, "GMSG}still here"));
}

TEST_F(HostileTest, LinksTheirPeersClosedGiveTheirPlacesToTheNextJoiner) {
  const int port = Host("Ann");
  const auto peers = FillTable(port);
  // All of them go at once, and a joiner comes before the host has heard of it.
  for (const auto& p : peers) p->Socket().abort();
  Peer next;
  next.Socket().connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  WaitFor([&] { return !next.Messages().empty(); });
  ASSERT_FALSE(next.Messages().empty());
  EXPECT_EQ(next.Messages().front().rfind("GYNI}", 0), 0u);
  EXPECT_EQ(NetLog().find("More than 32 clients"), std::string::npos);
}

TEST_F(HostileTest, APeerThatDoesNotReadIsClosed) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  // Eve takes nothing: what the host writes to her piles up on its side.
  Peer eve;
  eve.Socket().setReadBufferSize(1);
  eve.Connect(port);
  WaitFor([] { return NodeActive.UBound() >= 2 && NodeActive(2) != VFalse; });
  eve.Send(Z("GMNI}Eve"));
  WaitFor([] { return NodeName(2) == "Eve"; });
  const std::string line = "GMSG}" + std::string(60000, 'm');
  EXPECT_TRUE(ovtest::WaitUntil([] { return NodeActive(2) == VFalse; }, [&] { ChatForm().SendToAll(line, 0); }));
  EXPECT_TRUE(bob->Connected());
  EXPECT_NE(NetLog().find("The client takes nothing of what is sent to it"), std::string::npos);
}

TEST_F(HostileTest, ABootedClientThatStaysIsClosedByTheHost) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto eve = Join(port, "Eve", 2);
  SeatNode(1) = 2;  // Eve plays Blue
  SetInputBoxHandler([](const std::string&, const std::string&, const std::string&) { return std::string("rude"); });
  ChatForm().lstNodes->setCurrentRow(2);
  const std::size_t b0 = bob->Messages().size();
  ChatForm().cmdBoot->click();
  nettest::WaitToGet(*eve, 0, "GBOO}2" + S + "rude");
  // Eve ignores it and keeps talking: nothing more of hers counts. The host has taken her
  // line once only the unfinished part after it is left in her buffer.
  eve->Send(Z("GCHT}still here") + "GCHT}and");
  EXPECT_TRUE(WaitFor([] { return RecvBuffer(2) == "GCHT}and"; }));
  EXPECT_TRUE(eve->Connected());
  ovtest::Clock::Advance(netlimit::kBootCloseSeconds + 0.1);
  WaitFor([&] { return !eve->Connected(); });
  EXPECT_EQ(NodeActive(2), VFalse);
  EXPECT_EQ(SeatNode(1), 0);  // the departure ran: her seat is the host's
  const auto toBob = After(*bob, b0);
  EXPECT_EQ(std::count(toBob.begin(), toBob.end(), "GCHT}2" + S + "still here"), 0);
  EXPECT_NE(std::find(toBob.begin(), toBob.end(), "GMSG}     *** Eve has disconnected"), toBob.end());
}

// The boot box is modal: links come and go while it is open. A boot whose link left while the
// box was open goes to nobody, least of all to the newcomer that took its slot.
TEST_F(HostileTest, ABootForALinkThatLeftWhileTheBoxWasOpenGoesToNobody) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto eve = Join(port, "Eve", 2);
  std::unique_ptr<Peer> carol;
  SetInputBoxHandler([&](const std::string&, const std::string&, const std::string&) {
    eve->Close();
    WaitFor([] { return NodeActive(2) == VFalse; });
    carol = Join(port, "Carol", 2);  // the slot Eve had
    return std::string("rude");
  });
  ChatForm().lstNodes->setCurrentRow(2);
  const std::size_t b0 = bob->Messages().size();
  ChatForm().cmdBoot->click();
  const auto toBob = Flushed(*bob, b0);
  EXPECT_EQ(std::count_if(toBob.begin(), toBob.end(), [](const std::string& m) { return m.rfind("GBOO}", 0) == 0; }), 0);
  EXPECT_EQ(NodeLink(2).closeAt, 0.0);  // nobody's link is to be closed
  EXPECT_TRUE(carol->Connected());
  EXPECT_EQ(NodeName(2), "Carol");
}

TEST_F(HostileTest, AQueueFilledByAnOnlookerClosesTheOnlookerNotTheSeatHolder) {
  StartGame(1, 1);
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto eve = Join(port, "Eve", 2);
  SeatNode(0) = 1;  // Bob plays White, the seat to move
  std::string fill;
  for (int i = 0; i < netlimit::kMaxGameQ; ++i) fill += Z("GUGS}1");
  eve->Send(fill);
  WaitFor([] { return GameQCount == netlimit::kMaxGameQ; });
  bob->Send(PawnStep());
  WaitFor([&] { return !eve->Connected() && GameQCount == 5; });
  EXPECT_TRUE(bob->Connected());
  TakeQueue();
  EXPECT_EQ(Board(8, 12).Piece, PiecePawn);
  EXPECT_EQ(CurrentTeam, TeamBlue);
}

TEST_F(HostileTest, APeerThatNeverStopsSendingIsTakenInTurnsWithTheFrameLoopAndTheOtherLinks) {
  const int port = Host("Ann");
  auto eve = Join(port, "Eve", 1);
  auto bob = Join(port, "Bob", 2);
  const auto tick = nettest::ClockThatMovesOn();
  constexpr std::size_t kLines = 1000;
  std::string lines;
  for (std::size_t i = 0; i < kLines; ++i) lines += Z("GCHT}x");
  const std::string relayed = "GCHT}1" + S + "x", bobs = "GCHT}2" + S + "bob";
  auto count = [&](const std::string& what) {
    auto m = bob->Messages();
    return static_cast<std::size_t>(std::count(m.begin(), m.end(), what));
  };
  eve->Send(lines);
  WaitFor([&] { return count(relayed) > 0; });
  // The host went back to its frame loop with most of Eve's lines still waiting in her link,
  // and Bob, behind her, is heard meanwhile.
  EXPECT_LT(count(relayed), kLines / 2);
  bob->Send(Z("GCHT}bob"));
  WaitFor([&] { return count(bobs) == 1; });
  EXPECT_LT(count(relayed), kLines);
  WaitFor([&] { return count(relayed) == kLines; });
  EXPECT_TRUE(eve->Connected());
}

TEST_F(HostileTest, TheLogStopsAtTwoHundredBlocksAndSaysSo) {
  for (int i = 0; i < netlimit::kMaxLogBlocks + 50; ++i) LogNetError("test", RuntimeError(ErrInvalidCall, "x"));
  const std::string log = NetLog();
  EXPECT_EQ(CountOf(log, "ErrNum = "), static_cast<std::size_t>(netlimit::kMaxLogBlocks));
  EXPECT_EQ(CountOf(log, "Further NetPlay errors are not logged in this run."), 1u);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}
}  // namespace
