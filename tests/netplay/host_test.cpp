// The host's NetPlay window against scripted raw clients on 127.0.0.1: joining, the relay,
// node slots, departures, seats, booting and the catch-up of a late joiner.
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include "netplay/frmconnect.h"
#include "netplay/gameq.h"
#include "platform/files.h"
#include "rules/board.h"
#include "rules/savegame.h"
#include "tests/netplay/netfixture.h"

namespace {
using nettest::Peer;
using nettest::S;
using nettest::WaitFor;
using nettest::Z;

// Adds nothing to NetTest except a suite name of its own. The tests set and read the host's shared
// state directly (seats, queue, node names), while the scripted peers see only what crosses the
// socket. Because messages arrive asynchronously, many tests note a peer's message count before an
// action and then judge only what comes after that index.
class HostTest : public nettest::NetTest {};

TEST_F(HostTest, OpensListeningWithItsOwnEntryAndSeatLabels) {
  // Stored places are in twips, 15 to a pixel, so 1500 and 3000 must come back as a top of 100 and
  // a left of 200 pixels.
  shell_.settings["ChatTop"] = "1500";
  shell_.settings["ChatLeft"] = "3000";
  Host("Ann");
  frmChat& f = ChatForm();
  EXPECT_FALSE(shell_.netMenu);
  EXPECT_GT(f.ListeningPort(), 0);
  EXPECT_TRUE(f.cmdChat->isEnabled());
  EXPECT_EQ(f.geometry().top(), 100);
  EXPECT_EQ(f.geometry().left(), 200);
  ASSERT_EQ(f.lstNodes->count(), 1);
  EXPECT_EQ(f.lstNodes->item(0)->text().toStdString(), "Ann (host/you)");
  EXPECT_TRUE(f.lstNodes->item(0)->isSelected());
  EXPECT_EQ(f.lblPlayerName[0]->text().toStdString(), "Ann(host/you)");
  EXPECT_EQ(History().rfind("Hosting as 'Ann' on IP=", 0), 0u);
  // The greeting shows port 0 although the window listens on a real one; the port in use has to be
  // taken from ListeningPort().
  EXPECT_NE(History().find(", Port=0 ...\r\n\r\n"), std::string::npos);
}

TEST_F(HostTest, AStoredSizeBeyondTheScreensIsCutToTheirSpan) {
  // 15000000 twips are a million pixels, and the height is the largest 32-bit signed value, so the
  // conversion and the cut must both cope with extreme settings.
  shell_.settings["ChatWidth"] = "15000000";
  shell_.settings["ChatHeight"] = "2147483647";
  Host("Ann");
  QRect span;
  // The limit is the rectangle around all screens together, not the primary screen, so a window
  // stretched over two monitors would still keep its size.
  for (const QScreen* s : QGuiApplication::screens()) span |= s->geometry();
  EXPECT_LE(ChatForm().width(), span.width());
  EXPECT_LE(ChatForm().height(), span.height());
}

TEST_F(HostTest, AStoredPlaceOnNoScreenGivesTheDesignPlace) {
  shell_.settings["ChatTop"] = "1500";
  // 300000 twips put the left edge at pixel 20000. The stored width of 6000 would be a valid 400
  // pixels, yet the width expected below is 390: an unusable place discards the stored size as
  // well.
  shell_.settings["ChatLeft"] = "300000";
  shell_.settings["ChatWidth"] = "6000";
  Host("Ann");
  const QRect g = ChatForm().geometry();
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(g)) << g.x() << "," << g.y();
  EXPECT_EQ(g.size(), QSize(390, 363));  // the design size, 5850 x 5445 twips
}

// A join yields four messages in a fixed order: the node's number, the announcement, the node list
// and the seat table. The number in front of the list is the highest node, not how many names
// follow: 1 comes with two names, since the host is node 0.
TEST_F(HostTest, AJoinIsAnnouncedListedAndSeated) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto m = bob->WaitMessages(4);
  const std::vector<std::string> expected = {
      "GYNI}1", "GMSG}     *** Bob has joined.", "GCNL}1" + S + "Ann" + S + "Bob",
      "GCNC}0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0"};
  EXPECT_EQ(m, expected);  // no game runs: no game is sent
  EXPECT_NE(History().find("\r\n     *** Bob has joined.\r\n\r\n"), std::string::npos);
  ASSERT_EQ(ChatForm().lstNodes->count(), 2);
  EXPECT_EQ(ChatForm().lstNodes->item(1)->text().toStdString(), "Bob");
}

TEST_F(HostTest, GameMessagesWaitWithTheirSenderAndAreRelayedInOrderWhenApplied) {
  StartGame();
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto cyd = Join(port, "Cyd", 2);
  auto dan = Join(port, "Dan", 3);
  // Without this seat the host would refuse all five messages, because it takes game messages only
  // from the node that holds the seat to move.
  SeatNode(0) = 1;  // Bob plays White, to move
  const std::size_t b0 = bob->Messages().size(), c0 = cyd->Messages().size(), d0 = dan->Messages().size();
  // A person's whole move: the piece, its target, the confirmation.
  const std::vector<std::string> move = {"GUPM}8" + S + "13" + S + "0" + S + "0", "GUGS}2",
                                         "GUPM}8" + S + "13" + S + "8" + S + "12", "GUGS}3",
                                         "GAMV}0" + S + "0" + S + "0"};
  // All five messages leave in one write, so the host has to cut the byte stream back into single
  // messages; the queue count of 5 shows that it did.
  std::string bytes;
  for (const auto& m : move) bytes += Z(m);
  bob->Send(bytes);
  WaitFor([] { return GameQCount == 5; });
  // Nothing is applied or passed on inside the socket event.
  EXPECT_EQ(GameState, StatePickPiece);
  EXPECT_TRUE(Flushed(*cyd, c0).empty());
  // The sender's node is kept beside each queued message. It is needed later, both to check the
  // seat and to leave the sender out of the relay.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(GameQNode(i), 1);
  // One call applies one message and passes it on. The checks between the calls follow the move
  // step by step: squares, piece selected, target squares, move to confirm, move made.
  ProcessGameQ();
  EXPECT_EQ(MoveFromY, 13);
  ProcessGameQ();
  EXPECT_EQ(GameState, StatePickTarget);
  ProcessGameQ();
  ProcessGameQ();
  EXPECT_EQ(GameState, StateConfirmMove);
  ProcessGameQ();
  EXPECT_EQ(Board(8, 12).Piece, PiecePawn);
  EXPECT_EQ(CurrentTeam, TeamBlue);
  EXPECT_EQ(Flushed(*cyd, c0), move);
  EXPECT_EQ(Flushed(*dan, d0), move);
  EXPECT_TRUE(Flushed(*bob, b0).empty());  // never back to the sender
  EXPECT_EQ(NetLog(), "");
}

// A client's game message is judged by the seats as they stand when the host takes it from
// the queue: it counts only while its sender holds the seat of the team to move. A refused
// one goes to nobody, and its sender is given the host's game again.
struct SeatCheckCase {
  const char* name;
  // Seats count from 0 and teams from 1, so seat 0 belongs to the first team. With -1 no seat is
  // given to Bob and all four stay with the host, node 0.
  int bobSeat;  // the seat Bob holds when his message arrives, -1 none
  int team;     // the team to move
  std::function<void()> whileWaiting;
  // True when the message must be applied and relayed; false when it must be dropped and Bob
  // caught up again.
  bool accepted;
};

// Each case queues one message from Bob, may change the seats while it waits, and only then lets
// the host process it. Two cases turn on that gap: a seat lost in between refuses a message that
// was valid on arrival, and a seat gained in between admits one that was not.
TEST_F(HostTest, OnlyTheHolderOfTheSeatToMoveIsHeard) {
  const std::vector<SeatCheckCase> cases = {
      {"the holder of the seat to move", 0, TeamWhite, {}, true},
      {"holds the seat to move, Red", 3, TeamRed, {}, true},
      {"a spectator", -1, TeamWhite, {}, false},
      {"holds another seat", 1, TeamWhite, {}, false},
      {"seat handed to the computer while waiting", 0, TeamWhite, [] { ChatForm().cmdAgr_Click(0); }, false},
      {"seat given to another client while waiting", 2, TeamBlack, [] { SeatNode(2) = 2; }, false},
      {"seat given to him while waiting", -1, TeamBlue, [] { SeatNode(1) = 1; }, true},
      {"seat played by the computer, his node left on it", 0, TeamWhite, [] { PlayerType(0) = PlayerBalanced; },
       false},
  };
  StartGame();
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto cyd = Join(port, "Cyd", 2);
  const std::string gupm = "GUPM}5" + S + "6" + S + "7" + S + "8";
  // The log is not cleared between cases, so the expected number of entries is a running total.
  int drops = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerType.Fill(PlayerHuman);
    SeatNode.Fill(0);
    if (c.bobSeat >= 0) SeatNode(c.bobSeat) = 1;
    CurrentTeam = c.team;
    GameState = StatePickPiece;
    // Zeroed squares make the outcome readable: MoveFromX becomes 5 only if this case's message
    // was applied.
    MoveFromX = MoveFromY = MoveToX = MoveToY = 0;
    const std::size_t b0 = bob->Messages().size(), c0 = cyd->Messages().size();
    bob->Send(Z(gupm));
    WaitFor([] { return GameQCount == 1; });
    if (c.whileWaiting) c.whileWaiting();
    ProcessGameQ();
    EXPECT_EQ(GameQCount, 0);
    EXPECT_EQ(MoveFromX, c.accepted ? 5 : 0);
    const auto toCyd = Flushed(*cyd, c0);
    // The message is counted rather than the whole traffic compared, because a case may cause
    // other messages: cmdAgr_Click also sends the seat table and an announcement.
    EXPECT_EQ(std::count(toCyd.begin(), toCyd.end(), gupm), c.accepted ? 1 : 0);
    const auto toBob = Flushed(*bob, b0);
    EXPECT_EQ(std::count(toBob.begin(), toBob.end(), gupm), 0);
    // Refused: Bob is caught up again, with the game as the host has it.
    const bool caughtUp = std::any_of(toBob.begin(), toBob.end(), [](const std::string& m) {
      return m.rfind("GLGF}", 0) == 0 || m.rfind("GCNC}", 0) == 0;
    });
    EXPECT_EQ(caughtUp, !c.accepted);
    if (!c.accepted) ++drops;
    EXPECT_EQ(nettest::CountOf(NetLog(), "Sub = ProcessGameQ\r\nErrNum = 5\r\n"), static_cast<std::size_t>(drops));
  }
  EXPECT_NE(NetLog().find("ErrDesc = Game message from a node that does not hold the seat to move ("),
            std::string::npos);
  // The notice of the run, once.
  const std::string notice = "A NetPlay error has been detected.";
  // Equal first and last positions mean a single notice despite several drops. They would also be
  // equal if the notice were absent, which the next check rules out.
  EXPECT_EQ(History().find(notice), History().rfind(notice));
  EXPECT_NE(History().find(notice), std::string::npos);
}

// A line break would let a peer write a line of its own: one under another speaker's name, or
// one that reads as the host's.
TEST_F(HostTest, APeersNameAndChatLineStayOnOneLine) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  Peer eve;
  eve.Connect(port);
  eve.WaitMessages(1);
  eve.Send(Z("GMNI}Eve\r\n     *** Bob has left."));
  // The run of CR and LF turns into one space. With the five spaces already in front of the stars,
  // the stored name has six after "Eve".
  WaitFor([&] { return NodeName.UBound() >= 2 && NodeName(2) == "Eve      *** Bob has left."; });
  ASSERT_EQ(NodeName(2), "Eve      *** Bob has left.");
  const std::size_t b0 = bob->Messages().size();
  eve.Send(Z("GCHT}hi\r\n\r\nAnn: I resign\n"));
  // Each run of line breaks shrinks to one space: the four characters after "hi" give one, and the
  // final line feed gives the trailing one.
  EXPECT_TRUE(nettest::WaitToGet(*bob, b0, "GCHT}2" + S + "hi Ann: I resign "));
  EXPECT_EQ(History().find("\r\nAnn: I resign"), std::string::npos);
  EXPECT_EQ(History().find("\r\n     *** Bob has left."), std::string::npos);
  EXPECT_NE(History().find("\r\n     *** Eve      *** Bob has left. has joined.\r\n"), std::string::npos);
  // What the host's person pastes goes as one line too.
  ChatForm().txtChat->setText("one\ntwo");
  ChatForm().cmdChat->click();
  EXPECT_TRUE(nettest::WaitToGet(*bob, b0, "GCHT}0" + S + "one two"));
}

TEST_F(HostTest, ChatIsShownAndSentBackToAllUnderTheSendersOwnNode) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto cyd = Join(port, "Cyd", 2);
  const std::size_t b0 = bob->Messages().size(), c0 = cyd->Messages().size();
  // A client names only its text: it cannot speak for another node.
  cyd->Send(Z("GCHT}1" + S + "a}b"));
  WaitFor([&] { return bob->Messages().size() > b0 && cyd->Messages().size() > c0; });
  EXPECT_EQ(After(*bob, b0), (std::vector<std::string>{"GCHT}2" + S + "1" + S + "a}b"}));
  // The sender gets its own line back from the host as well, unlike a game message, which skips
  // its sender.
  EXPECT_EQ(After(*cyd, c0), After(*bob, b0));
  // Held by reference, so the checks after the host's own line see the runs added since. A chat
  // line ends in two runs, the speaker's name and then the text.
  const auto& runs = ChatForm().HistoryRuns();
  EXPECT_EQ(runs[runs.size() - 2].text, "Cyd: ");
  EXPECT_EQ(runs.back().text, "1" + S + "a}b\r\n");
  EXPECT_EQ(runs.back().color, Rgb(0, 127, 0));  // Cyd plays no seat
  // The host's own line: shown at once, in italics, and sent as node 0.
  ChatForm().txtChat->setText(" Hi ");
  ChatForm().cmdChat->click();
  EXPECT_EQ(bob->WaitMessages(b0 + 2).back(), "GCHT}0" + S + "Hi");
  // The literal is split because a hex escape takes in every hex digit that follows it, and the A
  // of Ann is one.
  EXPECT_EQ(runs[runs.size() - 2].text, " \xBB" "Ann: ");
  EXPECT_TRUE(runs.back().italic);
  EXPECT_EQ(runs.back().color, Rgb(255, 255, 255));  // Ann plays White
}

TEST_F(HostTest, ALeavingNodeFreesItsSlotAndItsSeats) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto cyd = Join(port, "Cyd", 2);
  auto dan = Join(port, "Dan", 3);
  // A seat held by the leaving node makes the host send the seat table between the announcement
  // and the node list. The seat falls back to node 0, the host.
  SeatNode(2) = 2;  // Cyd plays Black
  const std::size_t b0 = bob->Messages().size();
  cyd->Close();
  WaitFor([] { return NodeActive(2) == VFalse && !ChatForm().HistoryText().empty(); });
  const auto m = bob->WaitMessages(b0 + 3);
  // The freed slot stays in the list as a \xFF entry, so Dan keeps node number 3. Closing the gap
  // would shift the numbers that seats and chat lines refer to.
  EXPECT_EQ(After(*bob, b0), (std::vector<std::string>{
                                 "GMSG}     *** Cyd has disconnected",
                                 "GCNC}0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0" + S + "0",
                                 "GCNL}3" + S + "Ann" + S + "Bob" + S + "\xFF" + S + "Dan"}));
  EXPECT_EQ(SeatNode(2), 0);
  EXPECT_EQ(NodeName(2), "");
  EXPECT_NE(History().find("\r\n     *** Cyd has disconnected\r\n\r\n"), std::string::npos);
  // The next client takes the free slot; the count stays.
  auto eve = Join(port, "Eve", 2);
  EXPECT_EQ(NodeCount, 3);
  // A client that plays no seat only changes the node list.
  const std::size_t b1 = bob->Messages().size();
  dan->Close();
  bob->WaitMessages(b1 + 2);
  // The list still says 3 although the last slot is now free: the count does not shrink when a
  // node leaves. No seat table is sent, since Dan held no seat.
  EXPECT_EQ(Flushed(*bob, b1), (std::vector<std::string>{"GMSG}     *** Dan has disconnected",
                                                      "GCNL}3" + S + "Ann" + S + "Bob" + S + "Eve" + S + "\xFF"}));
}

TEST_F(HostTest, AClientLeavingBeforeItsNameIsAnnouncedWithoutOne) {
  const int port = Host("Ann");
  Peer p;
  p.Connect(port);
  // Waiting for the first message makes sure that the host has accepted the link and given it a
  // slot; otherwise the close could come before there is a node to announce.
  p.WaitMessages(1);
  p.Close();
  WaitFor([] { return ChatForm().HistoryText().find("has disconnected") != std::string::npos; });
  EXPECT_NE(History().find("     *** " + std::string() + " has disconnected"), std::string::npos);
}

// One press of a computer button on a seat that Bob holds, and what must follow from it.
struct SeatCase {
  const char* name;
  // A pointer to the handler lets one loop drive all three buttons.
  void (frmChat::*button)(int);
  // The seat counts from 0 and the team from 1: seat 3 and team 4 are both Red.
  int seat, currentTeam, state;
  // The player type expected after the press: 1 aggressive, 2 balanced, 3 defensive.
  int type;
  std::string line;
  // True only if the press takes over a running turn, which needs both the seat to move and a
  // selection under way. Seat 1 with team 1 fails the first condition; seat 0 with team 1 in state
  // 9 fails the second.
  bool toComputer;
};

TEST_F(HostTest, SeatButtonsSendTheTableTheLineAndAComputerTurn) {
  const std::vector<SeatCase> cases = {
      {"Def on Red to move, target shown", &frmChat::cmdDef_Click, 3, 4, 2, 3,
       "     *** Red is now controlled by the Computer (Defensive)", true},
      {"Agr on a seat not to move", &frmChat::cmdAgr_Click, 1, 1, 1, 1,
       "     *** Blue is now controlled by the Computer (Aggressive)", false},
      {"Bal while no turn runs", &frmChat::cmdBal_Click, 0, 1, 9, 2,
       "     *** White is now controlled by the Computer (Balanced)", false},
  };
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerType.Fill(0);
    SeatNode.Fill(0);
    SeatNode(c.seat) = 1;
    CurrentTeam = c.currentTeam;
    GameState = c.state;
    const std::size_t b0 = bob->Messages().size();
    (ChatForm().*c.button)(c.seat);
    // Built after the press, so the text describes the new seat table that Bob must receive. The
    // change of state comes last, once he knows that a computer holds the seat.
    std::vector<std::string> want = {"GCNC}" + net::SeatTableText(), "GMSG}" + c.line};
    if (c.toComputer) want.push_back("GUGS}8");
    EXPECT_EQ(Flushed(*bob, b0), want);
    EXPECT_EQ(PlayerType(c.seat), c.type);
    EXPECT_EQ(SeatNode(c.seat), 0);
    EXPECT_EQ(GameState, c.toComputer ? 8 : c.state);
  }
}

TEST_F(HostTest, AssignGivesTheSeatToTheSelectedNode) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  frmChat& f = ChatForm();
  f.lstNodes->clearSelection();
  // The window opens with the host's own entry selected, so the selection and the current row both
  // have to be cleared to reach the case of no node chosen.
  f.lstNodes->setCurrentItem(nullptr);
  const std::size_t b0 = bob->Messages().size();
  f.cmdAssign[1]->click();  // nothing selected: nothing happens
  EXPECT_TRUE(Flushed(*bob, b0).empty());
  f.lstNodes->setCurrentRow(1);
  // Starting from a computer player shows that assigning a seat also makes it a person's again,
  // not merely that it changes the node.
  PlayerType(1) = 2;
  f.cmdAssign[1]->click();
  EXPECT_EQ(Flushed(*bob, b0), (std::vector<std::string>{"GCNC}" + net::SeatTableText(),
                                                      "GMSG}     *** Blue is now controlled by Bob"}));
  EXPECT_EQ(PlayerType(1), 0);
  EXPECT_EQ(SeatNode(1), 1);
  EXPECT_EQ(f.lblPlayerName[1]->text().toStdString(), "Bob");
}

TEST_F(HostTest, BootAsksForAReasonAndSendsItAsTyped) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  frmChat& f = ChatForm();
  std::vector<std::string> prompts;
  std::vector<std::string> answers = {"   ", " too slow "};
  // The handler stands in for the modal input box and hands out the prepared answers in order, one
  // per prompt.
  SetInputBoxHandler([&](const std::string& prompt, const std::string& title, const std::string&) {
    EXPECT_EQ(title, "Boot User");
    prompts.push_back(prompt);
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  const std::size_t b0 = bob->Messages().size();
  f.lstNodes->setCurrentRow(0);  // the host itself: nothing
  f.cmdBoot->click();
  f.lstNodes->setCurrentRow(1);
  f.cmdBoot->click();  // blank answer: nothing
  EXPECT_TRUE(Flushed(*bob, b0).empty());
  f.lstNodes->setCurrentRow(1);
  f.cmdBoot->click();
  EXPECT_TRUE(nettest::WaitToGet(*bob, b0, "GBOO}1" + S + " too slow "));
  // Three clicks but two prompts: the one on the host's own row never got as far as asking.
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Reason for booting 'Bob' ...\r\n  (leave blank to cancel)");
}

// The real input box: a peer's name in its prompt is text, never markup.
TEST_F(HostTest, TheBootPromptShowsThePeersNameAsText) {
  const int port = Host("Ann");
  auto eve = Join(port, "<b>Eve</b>", 1);
  ChatForm().lstNodes->setCurrentRow(1);
  QString shown;
  // Starts as something other than the expected value, so the test fails if no matching label is
  // found.
  Qt::TextFormat format = Qt::AutoText;
  // The click on Boot does not return while the box is open. The timer must therefore be set
  // beforehand; it fires inside the box's own event loop, reads the label and closes the box.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    for (QLabel* l : box->findChildren<QLabel*>())
      if (l->text().contains("Reason")) shown = l->text(), format = l->textFormat();
    static_cast<QDialog*>(box)->reject();
  });
  ChatForm().cmdBoot->click();
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_TRUE(shown.startsWith("Reason for booting '<b>Eve</b>' ..."));
}

TEST_F(HostTest, AFloodingClientIsCutOffAndAnnouncedAsGone) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto cyd = Join(port, "Cyd", 2);
  const std::size_t c0 = cyd->Messages().size();
  // The bytes carry no end of message, so the host sees one unfinished message growing past the
  // limit. It has to act on the length alone, without waiting for an end.
  bob->Send(std::string(netlimit::kMaxMessageBytes + 10, 'A'));
  WaitFor([] { return NodeActive(1) == VFalse; });
  WaitFor([&] { return !bob->Connected(); });
  EXPECT_NE(NetLog().find("ErrDesc = A message longer than 65536 bytes: link closed\r\n"), std::string::npos);
  EXPECT_EQ(cyd->WaitMessages(c0 + 1)[c0], "GMSG}     *** Bob has disconnected");
  // The slot can go to another client, whose first message must not be glued to leftover bytes.
  EXPECT_TRUE(RecvBuffer(1).empty());
}

TEST_F(HostTest, ALateJoinerGetsTheSeatsTheGameTheSquaresAndTheState) {
  OpenPack();
  LoadNewGameData();
  GameName = "Late";
  GameType = 2;
  KingCaptureRule = 3;
  RoundNumber = 4;
  CurrentTeam = TeamWhite;
  PlayerType(3) = 2;
  GameState = StatePickTarget;
  // A piece is chosen but no target yet, which matches the state set above. The joiner needs both,
  // since the squares and the state arrive as messages of their own after the game.
  MoveFromX = 8, MoveFromY = 13, MoveToX = 0, MoveToY = 0;
  ovtest::WriteFile(AppPath + "nptemp.dat", "old");
  const auto folder = nettest::ListFolder(AppPath);
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  auto m = bob->WaitMessages(7);
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[3], "GCNC}" + net::SeatTableText());
  ASSERT_EQ(m[4].rfind("GLGF}", 0), 0u);
  // Must come before the save below, which itself adds a file to this folder.
  EXPECT_EQ(nettest::ListFolder(AppPath), folder);
  ASSERT_TRUE(SaveGame(AppPath + "own.ovc"));
  CDataPacker().UnpackFile(PackerTag, AppPath + "own.ovc", AppPath + "own.txt");
  // Skips the five characters of the "GLGF}" tag. The rest must equal what a normal save holds
  // once unpacked, so the network and the save file share one format.
  EXPECT_EQ(m[4].substr(5), ovtest::ReadFile(AppPath + "own.txt"));
  EXPECT_EQ(m[5], "GUPM}8" + S + "13" + S + "0" + S + "0");
  EXPECT_EQ(m[6], "GUGS}2");
  // Made in memory: no file of the program folder is written or touched.
  EXPECT_EQ(ovtest::ReadFile(AppPath + "nptemp.dat"), "old");
}

// A message still waiting when a node joins is not in the game the joiner is sent: it
// reaches the joiner after its catch-up, when the host applies it.
TEST_F(HostTest, AMessageWaitingWhileANodeJoinsReachesItAfterItsCatchUp) {
  OpenPack();
  LoadNewGameData();
  GameName = "Waiting";
  GameType = 1;
  KingCaptureRule = 2;
  RoundNumber = 1;
  CurrentTeam = TeamWhite;
  GameState = StatePickPiece;
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  // Bob needs the seat to move, or his message would be dropped on processing and never reach Cyd.
  SeatNode(0) = 1;
  const std::string gupm = "GUPM}8" + S + "13" + S + "8" + S + "12";
  bob->Send(Z(gupm));
  WaitFor([] { return GameQCount == 1; });
  auto cyd = Join(port, "Cyd", 2);
  auto m = cyd->WaitMessages(7);
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[4].rfind("GLGF}", 0), 0u);
  EXPECT_EQ(m[5], "GUPM}0" + S + "0" + S + "0" + S + "0");  // the squares as the host has them
  EXPECT_EQ(m[6], "GUGS}1");
  // Only now do the squares change on the host, and the relay brings Cyd the same change as her
  // eighth message.
  ProcessGameQ();
  EXPECT_EQ(cyd->WaitMessages(8).back(), gupm);
  EXPECT_EQ(MoveFromY, 13);
  EXPECT_EQ(NetLog(), "");
}

// Game messages go only to links that have the game: not to one that has given no name, nor
// to one that joined while the computer's move is shown, until that move is made.
TEST_F(HostTest, GameMessagesGoOnlyToLinksThatHaveTheGame) {
  StartGame();
  GameState = StateComputerShow;
  MoveFromX = 8, MoveFromY = 13, MoveToX = 8, MoveToY = 12;
  const int port = Host("Ann");
  Peer quiet;
  quiet.Connect(port);
  // Fixes the numbering: the silent client has node 1 before Bob connects, so Bob is node 2 in the
  // checks below.
  quiet.WaitMessages(1);
  auto bob = std::make_unique<Peer>();
  bob->Connect(port);
  bob->WaitMessages(1);
  bob->Send(Z("GMNI}Bob"));
  WaitFor([] { return NodeName.UBound() >= 2 && NodeName(2) == "Bob"; });
  EXPECT_FALSE(NodeLink(2).caughtUp);
  EXPECT_TRUE(NodeLink(2).catchUpDue);
  const std::string gupm = "GUPM}1" + S + "2" + S + "3" + S + "4";
  ChatForm().SendToAll(gupm, 0);
  // Marks the end of the wait. A link delivers in order, so once this plain message has arrived, a
  // game message sent before it would have arrived too, and its absence is certain.
  ChatForm().SendToAll("GMSG}to all", 0);
  for (Peer* p : {&quiet, bob.get()})
    WaitFor([&] {
      const auto m = p->Messages();
      return !m.empty() && m.back() == "GMSG}to all";
    });
  for (Peer* p : {&quiet, bob.get()}) {
    const auto m = p->Messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), gupm), 0);
    EXPECT_EQ(m.back(), "GMSG}to all");
    EXPECT_FALSE(std::any_of(m.begin(), m.end(), [](const std::string& x) { return x.rfind("GLGF}", 0) == 0; }));
  }
  // The move is made: Bob is caught up with the game as it now stands.
  GameState = StatePickPiece;
  // Taken before the wait, so that what Bob receives is compared with the game as it stood when
  // the state changed.
  const std::string game = CurrentGameText();
  EXPECT_TRUE(nettest::WaitToGet(*bob, 0, "GLGF}" + game));
  WaitForCatchUp(*bob, 0);
  EXPECT_TRUE(NodeLink(2).caughtUp);
  const std::size_t b0 = bob->Messages().size(), q0 = quiet.Messages().size();
  ChatForm().SendToAll(gupm, 0);
  EXPECT_EQ(bob->WaitMessages(b0 + 1).back(), gupm);
  // The nameless link is still left out after Bob has been caught up: having the game is tracked
  // for each link separately.
  EXPECT_TRUE(Flushed(quiet, q0).empty());
}

TEST_F(HostTest, ExitAsksClosesEveryLinkAndSavesThePlace) {
  const int port = Host("Ann");
  auto bob = Join(port, "Bob", 1);
  ovtest::Boxes::Answer(vbNo);
  ChatForm().cmdExit->click();
  // Answering No must leave the window and the hosting mode as they were.
  ASSERT_TRUE(ChatFormExists());
  EXPECT_EQ(NetMode, 2);
  ovtest::Boxes::Answer(vbYes);
  ChatForm().cmdExit->click();
  EXPECT_TRUE(WaitFor([] { return !ChatFormExists(); }));
  EXPECT_EQ(NetMode, 0);
  EXPECT_TRUE(shell_.netMenu);
  WaitFor([&] { return !bob->Connected(); });
  EXPECT_EQ(shell_.settings["ChatWindow"], "0");
  EXPECT_FALSE(shell_.settings["ChatWidth"].empty());
  // Opening it again starts from node 1.
  const int again = Host("Ann");
  auto cyd = Join(again, "Cyd", 1);
}

// The connect dialog: what enables Connect and what it stores.
TEST(ConnectDialog, EnablesConnectAndStoresTrimmedValues) {
  ResetSharedState();
  ResetNetState();
  struct Case {
    int mode;
    const char* name;
    const char* ip;
    const char* port;
    // Whether Connect must be enabled with these entries. Hosting needs a name and a port,
    // connecting also an address; "12ab" is enough for a port, while a name made only of \xFF
    // counts as empty.
    bool enabled;
  };
  const std::vector<Case> cases = {
      {1, "", "", "5337", false},     {1, "Ann", "", "5337", true},  {1, "   ", "", "5337", false},
      {1, "Ann", "", " ", false},     {3, "Ann", "", "5337", false}, {3, "Ann", "host", "5337", true},
      {3, "Ann", " h ", "12ab", true}, {1, "\xFF", "", "5337", false}, {1, " \xFF" "A", "", "5337", true},
  };
  for (const auto& c : cases) {
    // Set again for each case, because closing the dialog without Connect resets the mode to 0.
    NetMode = c.mode;
    frmConnect::SetScript([&](frmConnect& d) {
      EXPECT_EQ(d.txtIP->isVisibleTo(&d), c.mode != 1);
      EXPECT_EQ(d.lblConnectType->text().toStdString(), c.mode == 1 ? "Hosting ..." : "Connecting ...");
      // Checked before anything is typed: the button starts disabled in both modes.
      EXPECT_FALSE(d.cmdConnect->isEnabled());
      d.txtName->setText(QString::fromLatin1(c.name));
      d.txtIP->setText(c.ip);
      d.txtPort->setText(c.port);
      EXPECT_EQ(d.cmdConnect->isEnabled(), c.enabled) << c.name << "/" << c.ip << "/" << c.port;
    });
    frmConnect::ShowModal(nullptr);
    EXPECT_EQ(NetMode, 0);  // closed without Connect
  }
  HostAddress = "kept";
  NetMode = 1;
  frmConnect::SetScript([](frmConnect& d) {
    d.txtName->setText("  Ann ");
    d.txtPort->setText(" 1 2x");
    d.cmdConnect->click();
  });
  frmConnect::ShowModal(nullptr);
  EXPECT_EQ(NetMode, 1);
  EXPECT_EQ(MyName, "Ann");
  // The number is read past spaces up to the first character that is no digit, so " 1 2x" gives
  // 12.
  EXPECT_EQ(NetPort, 12);
  // Hosting leaves the stored address alone, so it is still there for a later connection.
  EXPECT_EQ(HostAddress, "kept");
  NetMode = 3;
  frmConnect::SetScript([](frmConnect& d) {
    d.txtName->setText("Bob\r\nSmith");  // pasted: one line
    d.txtIP->setText(" 10.0.0.1 ");
    d.txtPort->setText("99999999999");
    d.cmdConnect->click();
  });
  frmConnect::ShowModal(nullptr);
  EXPECT_EQ(NetMode, 3);
  EXPECT_EQ(MyName, "Bob Smith");
  EXPECT_EQ(HostAddress, "10.0.0.1");
  EXPECT_EQ(NetPort, 0);  // beyond 32 bits: stored as 0
  frmConnect::SetScript([](frmConnect& d) {
    // Both control characters are dropped without leaving a space. The literal is split before the
    // e, which would otherwise be read as part of the hex escape.
    d.txtName->setText(QString::fromLatin1("Zo\xFF\x01" "e"));  // the node list's markers are no part of it
    d.cmdConnect->click();
  });
  frmConnect::ShowModal(nullptr);
  EXPECT_EQ(MyName, "Zoe");
  // The script outlives the call, so it is cleared here; otherwise the next dialog shown would run
  // it too.
  frmConnect::SetScript({});
}
}  // namespace

namespace {
TEST(ConnectDialog, EnterDoesNothingWhileConnectIsDisabledAndEscCancels) {
  ResetSharedState();
  NetMode = 3;
  bool stillOpen = false;
  frmConnect::SetScript([&](frmConnect& d) {
    d.show();
    // With no address Connect stays disabled, which is the condition that the Enter key is tested
    // under.
    d.txtIP->setText("");
    QTest::keyClick(&d, Qt::Key_Return);
    // Read between the two keys, since Esc closes the dialog and the answer would be lost
    // afterwards.
    stillOpen = d.isVisible();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  frmConnect::ShowModal(nullptr);
  frmConnect::SetScript({});
  EXPECT_TRUE(stillOpen);
  // Esc counts as closing without Connect, so the mode that was set before the dialog opened is
  // dropped.
  EXPECT_EQ(NetMode, 0);
}
}  // namespace
