// A client's NetPlay window against a scripted host on 127.0.0.1: the frame on the wire,
// each tag's dispatch, and the end of the link.
#include <QPushButton>

#include "tests/netplay/netfixture.h"

namespace {
using nettest::S;
using nettest::Z;
using nettest::WaitFor;

// Adds nothing to NetTest; it gives these tests a suite of their own. The tests share one pattern:
// the scripted host sends bytes, the test waits for an effect that proves they were handled, and
// only then reads the globals and the window.
class ClientTest : public nettest::NetTest {};

TEST_F(ClientTest, ConnectsLearnsItsNodeAndGivesItsName) {
  auto host = Client("Bob");
  EXPECT_FALSE(shell_.netMenu);
  EXPECT_FALSE(shell_.fileCommands);
  EXPECT_FALSE(shell_.pause);
  EXPECT_FALSE(ChatForm().cmdBoot->isVisibleTo(&ChatForm()));
  EXPECT_FALSE(ChatForm().cmdChat->isEnabled());
  host->Send(Z("GYNI}3"));
  // The name goes out in answer to the node number, so once it has reached the host, MyNode can be
  // read without a further wait.
  EXPECT_EQ(host->WaitMessages(1), (std::vector<std::string>{"GMNI}Bob"}));
  EXPECT_EQ(MyNode, 3);
  EXPECT_TRUE(ChatForm().cmdChat->isEnabled());
  EXPECT_EQ(History(),
            "Connecting as 'Bob' on IP=127.0.0.1, Port=" + std::to_string(NetPort) +
                " ...\r\n... host has answered.\r\n\r\nYou are connected as Node #3\r\n");
}

TEST_F(ClientTest, MessagesAreCutAtTheirTerminatorWhateverTheArrivals) {
  auto host = Client("Bob");
  const std::string before = History();
  // Split over arrivals, merged into one, and a buffer that ends exactly with a terminator.
  host->Send("GMSG}on");
  // The client scans what it has read at once: a part stays in the buffer, and nothing shows.
  EXPECT_TRUE(WaitFor([] { return RecvBuffer(0) == "GMSG}on"; }));
  EXPECT_EQ(History(), before);
  // The "e" completes "GMSG}one". The second message has a brace in its text, and only the first
  // brace ends the tag, so "two}2" shows whole. "GMS" is left over, cut in the middle of a tag.
  host->Send(Z("e") + Z("GMSG}two}2") + "GMS");
  WaitFor([&] { return RecvBuffer(0) == "GMS"; });
  host->Send(Z("G}"));
  WaitFor([&] { return RecvBuffer(0).empty(); });
  // A notice is shown as a line break, its text and two line breaks. The last message, "GMSG}"
  // with no text, therefore adds three bare line breaks after the two that close "two}2".
  EXPECT_EQ(History().substr(before.size()), "\r\none\r\n\r\n\r\ntwo}2\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(ClientTest, GameMessagesWaitInTheQueueAndOthersAreIgnored) {
  auto host = Client("Bob");
  const std::vector<std::string> queued = {"GLGF}x", "GUPM}1" + S + "2" + S + "3" + S + "4", "GUGS}2",
                                           "GAMV}0" + S + "0" + S + "0", "GRES}2"};
  std::string bytes;
  for (const auto& m : queued) bytes += Z(m);
  // Tags are matched by case, and an unknown tag or a message without a brace is dropped without a
  // log entry.
  bytes += Z("gmsg}lower case") + Z("XXXX}") + Z("no brace");
  const std::string before = History();
  host->Send(bytes);
  EXPECT_EQ(HistoryFlushed(*host), before);
  ASSERT_EQ(GameQCount, 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(GameQ(i), queued[static_cast<std::size_t>(i - 1)]);
  // "GUGS}2" and "GUPM}1..." have arrived but are only stored: the game state and the move squares
  // still hold their zeros.
  EXPECT_EQ(GameState, 0);
  EXPECT_EQ(MoveFromX, 0);
  EXPECT_EQ(NetLog(), "");
}

TEST_F(ClientTest, ChatLinesCarryTheSpeakersLabelAndColour) {
  auto host = Client("Bob");
  // The node list gives the highest node number, then one name for each node from 0 up; "\xFF"
  // marks an empty place. Here Ann is node 0, node 1 is empty and Bob is node 2.
  host->Send(Z("GYNI}2") + Z("GCNL}2" + S + "Ann" + S + "\xFF" + S + "Bob"));
  WaitFor([] { return NodeCount == 2; });
  // The seat table is four pairs of player type and node, in team order: 0,0 seats Ann as White,
  // 0,2 Bob as Blue, 1,0 a computer as Black and 0,2 Bob as Red.
  host->Send(Z("GCNC}0" + S + "0" + S + "0" + S + "2" + S + "1" + S + "0" + S + "0" + S + "2"));
  host->Send(Z("GCHT}0" + S + "Hi}there") + Z("GCHT}2" + S + "Me"));
  WaitFor([] { return ChatForm().HistoryRuns().size() >= 8; });
  const auto& runs = ChatForm().HistoryRuns();
  // A chat line makes two runs, the label and then the text, so the last four runs are the two
  // lines just sent.
  const auto& r = std::vector<frmChat::Run>(runs.end() - 4, runs.end());
  EXPECT_EQ(r[0].text, "Ann: ");
  EXPECT_TRUE(r[0].bold);
  EXPECT_FALSE(r[0].italic);
  EXPECT_EQ(r[0].color, Rgb(255, 255, 255));  // Ann plays White
  EXPECT_EQ(r[1].text, "Hi}there\r\n");
  EXPECT_FALSE(r[1].bold);
  // The client's own line is marked by the sign before the name and by italics. The literal is
  // split because "B" is a hex digit, and the escape would otherwise run on into "Bob".
  EXPECT_EQ(r[2].text, " \xBB" "Bob: ");
  EXPECT_TRUE(r[2].italic);
  EXPECT_EQ(r[2].color, Rgb(0, 0, 127));  // Bob plays Blue first, and Red
  EXPECT_EQ(r[3].text, "Me\r\n");
  EXPECT_TRUE(r[3].italic);
}

TEST_F(ClientTest, NodeListAndSeatTableRebuildTheTablesAndLabels) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}2") + Z("GCNL}2" + S + "Ann" + S + "\xFF" + S + "Bob"));
  WaitFor([] { return NodeCount == 2; });
  frmChat& f = ChatForm();
  EXPECT_EQ(NodeActive(1), VFalse);
  // The empty node gets no row, so a row number is not a node number: row 1 is node 2. The node is
  // kept in the row's UserRole data.
  ASSERT_EQ(f.lstNodes->count(), 2);
  EXPECT_EQ(f.lstNodes->item(0)->text().toStdString(), "Ann (host)");
  EXPECT_EQ(f.lstNodes->item(0)->data(Qt::UserRole).toInt(), 0);
  EXPECT_EQ(f.lstNodes->item(1)->text().toStdString(), "Bob (you)");
  EXPECT_EQ(f.lstNodes->item(1)->data(Qt::UserRole).toInt(), 2);
  host->Send(Z("GCNC}0" + S + "0" + S + "0" + S + "2" + S + "1" + S + "0" + S + "3" + S + "0"));
  WaitFor([] { return SeatNode(1) == 2; });
  std::vector<std::string> labels;
  for (auto* l : f.lblPlayerName) labels.push_back(l->text().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"Ann(host)", "Bob(you)", "Comp (Agr)", "Comp (Def)"}));
  // Names come from other machines; as plain text, markup in a name is shown and not rendered.
  EXPECT_EQ(f.lblPlayerName[0]->textFormat(), Qt::PlainText);
}

// Numbers from the host are checked: a table naming a node or a seat type that cannot be is
// refused whole and logged.
TEST_F(ClientTest, BadTablesAndNodesAreLoggedAndChangeNothing) {
  auto host = Client("Bob");
  // Nine messages that must be refused, then a good notice. Messages are handled in the order
  // sent, so once "after" shows, all nine have been judged.
  host->Send(Z("GYNI}0") + Z("GYNI}-4") + Z("GCNL}40000") + Z("GCNL}3" + S + "Ann") +
             Z("GCNC}0" + S + "9" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0") +
             Z("GCNC}7" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0") + Z("GCHT}5" + S + "x") +
             Z("GCHT}nofield") + Z("GCNL}1" + S + "Ann" + S + std::string(netlimit::kMaxNameChars + 1, 'n')) +
             Z("GMSG}after"));
  WaitFor([] { return ChatForm().HistoryText().find("after") != std::string::npos; });
  EXPECT_EQ(MyNode, 0);
  EXPECT_EQ(NodeCount, 0);
  EXPECT_EQ(SeatNode, (CheckedArray<std::int32_t, 0, 3>{}));
  EXPECT_EQ(PlayerType(0), 0);
  const std::string log = NetLog();
  std::size_t blocks = 0;
  // The step past each match is needed, or find would return the same place for ever.
  for (std::size_t at = 0; (at = log.find("ErrNum = ", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 9u);
  EXPECT_NE(log.find("Sub = comm.DataArrival\r\nErrNum = 9\r\n"), std::string::npos);
  EXPECT_NE(log.find("Sub = BreakDownNodeList\r\n"), std::string::npos);
  EXPECT_NE(log.find("Sub = BreakDownNodeControl\r\n"), std::string::npos);
  // The notice once, in yellow.
  const std::string notice =
      "A NetPlay error has been detected.  Details are being written to a log file: 'error_netplay.log'\r\n";
  const std::string h = History();
  // Equal positions mean at most one notice. They would also be equal if there were none, which
  // the next check rules out.
  EXPECT_EQ(h.find(notice), h.rfind(notice));
  EXPECT_NE(h.find(notice), std::string::npos);
}

TEST_F(ClientTest, BootedClientShowsTheReasonAndClosesItsLink) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}2") + Z("GCNL}2" + S + "Ann" + S + "Cyd" + S + "Bob"));
  WaitFor([] { return NodeCount == 2; });
  // Node 1 is Cyd, not this client, so the notice shows, with the reason's spaces kept, and the
  // link stays open. The same tag with node 2, this client's own number, closes it.
  host->Send(Z("GBOO}1" + S + " rude "));
  WaitFor([] { return ChatForm().HistoryText().find("REASON") != std::string::npos; });
  EXPECT_TRUE(host->Connected());
  const std::string before = History();
  host->Send(Z("GBOO}2" + S + "spam"));
  WaitFor([&] { return !host->Connected(); });
  EXPECT_NE(before.find("   *** Cyd is being booted by the host.\r\n   REASON: ' rude '\r\n\r\n"), std::string::npos);
  EXPECT_EQ(History().substr(before.size()), "***** You are being booted by the host!\r\nREASON: 'spam'\r\n\r\n");
  // Its own close raises no close event: the window stays as it was.
  EXPECT_EQ(NetMode, 4);
  EXPECT_TRUE(ChatForm().cmdChat->isEnabled());
}

TEST_F(ClientTest, LostLinkIsAnnouncedAndEmptiesTheTables) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}1") + Z("GCNL}1" + S + "Ann" + S + "Bob"));
  WaitFor([] { return NodeCount == 1; });
  host->Close();
  WaitFor([] { return NodeCount == 0; });
  EXPECT_NE(History().find("*** You have been disconnected from the host.\r\n" + std::string(45, '=') + "\r\n"),
            std::string::npos);
  // Unlike after a boot, the chat button goes off here, while NetMode stays at 4 in both cases.
  EXPECT_FALSE(ChatForm().cmdChat->isEnabled());
  EXPECT_EQ(MyNode, 0);
  EXPECT_EQ(NetMode, 4);
}

TEST_F(ClientTest, AFailedConnectionIsLoggedAndLeavesTheWindowOpen) {
  const int port = nettest::UnusedPort();
  // The mode, name, address and port must be set before ShowChatForm, which starts the connection
  // from them.
  NetMode = 3;
  MyName = "Bob";
  HostAddress = "127.0.0.1";
  NetPort = port;
  ShowChatForm();
  WaitFor([] { return NetLog().find("Sub = comm.Error") != std::string::npos; });
  EXPECT_NE(NetLog().find("ErrNum = 10061\r\n"), std::string::npos);
  EXPECT_EQ(NetMode, 3);
  // The answer is set before the click, because the click itself asks whether to leave.
  ovtest::Boxes::Answer(vbYes);
  ChatForm().cmdExit->click();
  EXPECT_FALSE(ChatFormExists());
  EXPECT_EQ(NetMode, 0);
  EXPECT_TRUE(shell_.netMenu);
  EXPECT_TRUE(shell_.fileCommands);
  EXPECT_EQ(ovtest::Boxes::Calls().back().title, "Exit NetPlay?");
}

// Paused, then Connect, a failed connection and Exit NetPlay: the game can move again and
// its pause button is back, as a game with computers shows it.
TEST_F(ClientTest, LeavingNetPlayShowsThePauseButtonAgain) {
  const int port = nettest::UnusedPort();
  // A computer seat, so that the game has a pause button to give back on leaving.
  PlayerType(1) = PlayerBalanced;
  GamePaused = true;
  shell_.pause = true;
  NetMode = 3;
  MyName = "Bob";
  HostAddress = "127.0.0.1";
  NetPort = port;
  ShowChatForm();
  EXPECT_FALSE(shell_.pause);
  EXPECT_FALSE(GamePaused);  // a paused loop would take nothing from the host
  WaitFor([] { return NetLog().find("Sub = comm.Error") != std::string::npos; });
  ovtest::Boxes::Answer(vbYes);
  ChatForm().cmdExit->click();
  EXPECT_FALSE(ChatFormExists());
  EXPECT_TRUE(shell_.pause);
}

TEST_F(ClientTest, ChatLineGoesToTheHostAndIsShownOnlyWhenItComesBack) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}1"));
  host->WaitMessages(1);
  frmChat& f = ChatForm();
  f.txtChat->setText("   ");
  f.cmdChat->click();
  EXPECT_EQ(f.txtChat->text().toStdString(), "   ");
  f.txtChat->setText("  hello  ");
  const std::string before = History();
  f.cmdChat->click();
  // The name is the first message and this line the second, which also proves that the blank line
  // above sent nothing. The spaces around "hello" are trimmed.
  EXPECT_EQ(host->WaitMessages(2)[1], "GCHT}hello");
  EXPECT_EQ(f.txtChat->text().toStdString(), "");
  EXPECT_EQ(History(), before);
}

// A name and a chat line are cut to their bounds where they are typed and sent.
TEST_F(ClientTest, NameAndChatAreCutAtTheSender) {
  auto host = Client(std::string(40, 'b'));
  host->Send(Z("GYNI}1"));
  EXPECT_EQ(host->WaitMessages(1)[0], "GMNI}" + std::string(netlimit::kMaxNameChars, 'b'));
  ChatForm().txtChat->setText(QString(600, 'c'));
  ChatForm().cmdChat->click();
  EXPECT_EQ(host->WaitMessages(2)[1], "GCHT}" + std::string(netlimit::kMaxChatChars, 'c'));
}

// A host that never stops sending is taken in goes: the client goes back to its frame loop
// with lines still waiting, and shows every one of them in order in the end.
TEST_F(ClientTest, AHostThatNeverStopsSendingIsTakenInGoes) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}1") + Z("GCNL}1" + S + "Ann" + S + "Bob"));
  WaitFor([] { return NodeCount == 1; });
  const auto tick = nettest::ClockThatMovesOn();
  constexpr int kLines = 1000;
  std::string lines;
  for (int i = 0; i < kLines; ++i) lines += Z("GCHT}0" + S + "x" + std::to_string(i));
  auto shown = [] { return nettest::CountOf(History(), "Ann: x"); };
  host->Send(lines);
  WaitFor([&] { return shown() > 0; });
  // A client that read until nothing was left would show all 1000 lines at once; fewer than 500 at
  // first sight means it went back to its loop in between.
  EXPECT_LT(shown(), static_cast<std::size_t>(kLines) / 2);
  WaitFor([&] { return shown() == static_cast<std::size_t>(kLines); });
  const std::string h = History();
  // The line end keeps each search to the whole number. If x998 were missing, find would give
  // npos, and the check would fail.
  EXPECT_LT(h.find("Ann: x998\r\n"), h.find("Ann: x999\r\n"));
  EXPECT_EQ(NetLog(), "");
}

TEST_F(ClientTest, AFloodWithoutTerminatorIsCutOff) {
  auto host = Client("Bob");
  host->Send(Z("GYNI}1"));
  host->WaitMessages(1);
  // Ten bytes over the bound and no terminator, so no message can ever be cut from the buffer. The
  // client logs it, empties the buffer and closes the link, and here, unlike after a boot, it
  // announces the disconnection.
  host->Send(std::string(netlimit::kMaxMessageBytes + 10, 'A'));
  WaitFor([] { return NetLog().find("A message longer than 65536 bytes") != std::string::npos; });
  WaitFor([&] { return !host->Connected(); });
  EXPECT_TRUE(RecvBuffer(0).empty());
  EXPECT_NE(History().find("*** You have been disconnected from the host."), std::string::npos);
}
}  // namespace
