// The NetPlay window's chat history, speaker colours, seat labels and layout.
#include <QTextBlock>
#include <QTextDocument>

#include "tests/netplay/netfixture.h"

namespace {
// Each test here starts with the window already hosting as Ann, so the history is never empty: it
// holds the opening lines that hosting writes. Sizes are therefore built up from the current
// length, not from zero.
class WindowTest : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    Host("Ann");
  }
  // A history of `lines` lines of 100 characters each (CR LF included) and then `extra`.
  static void Fill(int lines, const std::string& extra) {
    // Each message takes two more characters than its text, for its CR LF. With 230 characters
    // already there, the pad is 100 - 30 - 2 = 68 long, the history becomes 300 and written is 3.
    // From then on line i starts at character 100 * i, which lets the tests work out where a cut
    // falls.
    const std::size_t start = ChatForm().HistoryText().size();
    int written = 0;
    // The opening lines count too: pad them up to a whole number of 100-character lines.
    std::string pad(100 - start % 100 - 2, 'p');
    ChatForm().AddMessage(pad, SystemColor);
    written = static_cast<int>((start + pad.size() + 2) / 100);
    for (int i = written; i < lines; ++i) {
      std::string line = "L" + std::to_string(i);
      line.resize(98, '.');
      ChatForm().AddMessage(line, SystemColor);
    }
    if (!extra.empty()) ChatForm().AddMessage(extra, SystemColor);
  }
};

// 149 lines and 88 + 2 more characters make 14990. The 20 new ones would pass 15000, so the
// history is first cut towards 12000, which allows 2990 characters to go. The last line break in
// that range ends at 2900, and the new line then adds 22.
TEST_F(WindowTest, HistoryIsCutBackToALineStartNearTwelveThousand) {
  Fill(149, std::string(88, 'x'));
  ASSERT_EQ(History().size(), 14990u);
  ChatForm().AddMessage(std::string(20, 'n'), SystemColor);
  // Cut up to and including the last line break within the first 2990 characters.
  EXPECT_EQ(History().size(), 14990u - 2900u + 22u);
  EXPECT_EQ(History().rfind("L29.", 0), 0u);
  // What is shown is what the history holds.
  QString shown = ChatForm().txtHistory->toPlainText();
  std::string expect = History();
  // The window gives its line breaks as a bare LF while the history holds CR LF, so one has to be
  // turned into the other before comparing.
  for (std::size_t at; (at = expect.find("\r\n")) != std::string::npos;) expect.replace(at, 2, "\n");
  EXPECT_EQ(shown.toStdString(), expect);
}

// Each character the window shows, with its colour, weight and slant; a line break as "\n".
std::vector<std::string> ShownCharacters() {
  std::vector<std::string> out;
  const QTextDocument* d = ChatForm().txtHistory->document();
  for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
    // A block's text does not contain its line break, so the break is put in between blocks. The
    // last CR LF leaves an empty block at the end, which still yields its "\n".
    if (b != d->begin()) out.push_back("\n");
    // A fragment is a stretch of text in one format. Listing single characters makes the
    // comparison independent of where the window splits its fragments and the history its runs.
    for (auto f = b.begin(); !f.atEnd(); ++f) {
      const QTextCharFormat fmt = f.fragment().charFormat();
      const QColor c = fmt.foreground().color();
      for (QChar ch : f.fragment().text())
        out.push_back(std::string(1, static_cast<char>(ch.toLatin1())) + " " + std::to_string(c.red()) + "," +
                      std::to_string(c.green()) + "," + std::to_string(c.blue()) +
                      (fmt.fontWeight() == QFont::Bold ? " bold" : "") + (fmt.fontItalic() ? " italic" : ""));
    }
  }
  return out;
}
// The same, as the history's runs hold it.
std::vector<std::string> HeldCharacters() {
  std::vector<std::string> out;
  for (const frmChat::Run& r : ChatForm().HistoryRuns())
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      // A line break carries no colour or face, as in the window's list. Both its characters must
      // lie in the same run; split over two, they would be listed as ordinary characters and the
      // lists would differ.
      if (r.text[i] == '\r' && i + 1 < r.text.size() && r.text[i + 1] == '\n') {
        out.push_back("\n");
        ++i;
        continue;
      }
      // Red is the lowest byte of a colour, then green, then blue: 0x7F0000 reads as "0,0,127".
      out.push_back(std::string(1, r.text[i]) + " " + std::to_string(r.color & 0xFF) + "," +
                    std::to_string((r.color >> 8) & 0xFF) + "," + std::to_string((r.color >> 16) & 0xFF) +
                    (r.bold ? " bold" : "") + (r.italic ? " italic" : ""));
    }
  return out;
}

// Trimming takes only the oldest lines out of the window: what stays keeps its colours and
// faces, trim after trim.
TEST_F(WindowTest, TrimmingLeavesTheWindowShowingWhatTheHistoryHolds) {
  for (int i = 0; i < 1200; ++i) {
    const std::string n = std::to_string(i);
    // The three kinds of message alternate, so neighbouring lines differ in colour and face and a
    // cut that shifted formats would show. The literal before "Ann" is split because A is a
    // hexadecimal digit and would be read as part of the escape.
    if (i % 3 == 0) ChatForm().AddMessage("line " + n, Rgb(127, 127, 0));
    else ChatForm().AddChat(i % 3 == 1 ? "Bob" : " \xBB" "Ann", "said " + n + std::string(i % 40, '.'), Rgb(0, 0, 127));
    if (i % 300 == 299) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ShownCharacters(), HeldCharacters());
    }
  }
  EXPECT_LT(History().size(), 15000u);
  // 1199 % 40 is 39, hence 39 dots. The newest line must survive whole, whatever was cut before
  // it.
  const std::string last = "said 1199" + std::string(39, '.') + "\r\n";
  EXPECT_EQ(History().substr(History().size() - last.size()), last);
}

// 14900 and 85 make 14985. The chat line adds 24 characters in all, but only its 10 of text are
// counted, giving 14995, so nothing is cut and the history ends at 15009. The next chat, with a
// single character of text, then does cause a cut.
TEST_F(WindowTest, OnlyTheChatTextCountsTowardTheLimit) {
  Fill(149, std::string(83, 'x'));
  ASSERT_EQ(History().size(), 14985u);
  ChatForm().AddChat(std::string(10, 'b'), std::string(10, 't'), 0);
  EXPECT_EQ(History().size(), 14985u + 12u + 12u);
  ChatForm().AddChat("", "t", 0);
  EXPECT_LT(History().size(), 12500u);
}

TEST_F(WindowTest, PeersTextIsShownAsTextNeverAsMarkup) {
  ChatForm().AddChat("<b>Eve</b>", "<i>hi</i> &amp;", Rgb(1, 2, 3));
  const QString shown = ChatForm().txtHistory->toPlainText();
  EXPECT_TRUE(shown.endsWith("<b>Eve</b>: <i>hi</i> &amp;\n"));
}

// A seat of type 0 is a person's, and belongs to the node in the second array. The lowest such
// seat gives the colour: node 1 in seats 1 and 3 gets seat 1's. Computer seats do not count, so
// types 1, 1, 1, 0 give node 0 the colour of seat 3. A node without a person's seat gets green.
TEST_F(WindowTest, SpeakerColourIsTheirFirstPersonsSeat) {
  struct Case {
    int types[4];
    int nodes[4];
    int node;
    std::uint32_t color;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, Rgb(255, 255, 255)},
      {{0, 0, 0, 0}, {0, 1, 0, 1}, 1, Rgb(0, 0, 127)},
      {{0, 0, 0, 0}, {0, 0, 2, 2}, 2, Rgb(0, 0, 0)},
      {{1, 1, 1, 0}, {0, 0, 0, 0}, 0, Rgb(127, 0, 0)},
      {{1, 2, 3, 1}, {0, 0, 0, 0}, 0, Rgb(0, 127, 0)},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 3, Rgb(0, 127, 0)},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) {
      PlayerType(i) = c.types[i];
      SeatNode(i) = c.nodes[i];
    }
    EXPECT_EQ(ChatForm().PlayerColor(c.node), c.color);
  }
}

TEST_F(WindowTest, SeatLabelsNameWhoPlaysEachSeat) {
  // Growing the list keeps node 0, the host's own name, which the first label needs.
  NodeName.ReDimPreserve(1);
  NodeName(1) = "Bob";
  SeatNode(1) = 1;
  PlayerType(2) = 1;
  PlayerType(3) = 3;
  ChatForm().UpdatePlayerNames();
  std::vector<std::string> labels;
  for (auto* l : ChatForm().lblPlayerName) labels.push_back(l->text().toStdString());
  EXPECT_EQ(labels, (std::vector<std::string>{"Ann(host/you)", "Bob", "Comp (Agr)", "Comp (Def)"}));
  // A type with no label of its own has to show as an error, not as a person or a computer.
  PlayerType(0) = 7;
  ChatForm().UpdatePlayerNames();
  EXPECT_EQ(ChatForm().lblPlayerName[0]->text().toStdString(), "** error **");
}

TEST_F(WindowTest, AWindowTooSmallSnapsBackAndTheHistoryFillsIt) {
  frmChat& f = ChatForm();
  f.resize(100, 100);
  // The size is corrected while events run, so it can't be checked straight after the resize.
  EXPECT_TRUE(nettest::WaitFor([&] { return f.width() != 100 && f.height() != 100; }));
  EXPECT_EQ(f.width(), 8 + 2 * 113);
  EXPECT_EQ(f.height(), 160 + 4 * 19);
  f.resize(500, 400);
  EXPECT_TRUE(nettest::WaitFor([&] { return f.txtHistory->width() == 500 - (8 + 12); }));
  EXPECT_EQ(f.txtHistory->height(), 400 - (160 + 17));
  EXPECT_EQ(f.txtChat->width(), 500 - (56 + 12));
}

TEST_F(WindowTest, ClosingSavesItsPlaceAndAMaximisedStateAsTwo) {
  frmChat& f = ChatForm();
  f.setGeometry(40, 60, 400, 380);
  f.showMaximized();
  EXPECT_TRUE(nettest::WaitFor([&] { return f.isMaximized(); }));
  // Closing asks for confirmation, so the answer has to be ready before the call.
  ovtest::Boxes::Answer(vbYes);
  f.close();
  EXPECT_EQ(shell_.settings["ChatWindow"], "2");
  // Places are stored at 15 units to the pixel: 40 becomes 600 and 400 becomes 6000. They are
  // those from before the window was maximised.
  EXPECT_EQ(shell_.settings["ChatLeft"], "600");
  EXPECT_EQ(shell_.settings["ChatTop"], "900");
  EXPECT_EQ(shell_.settings["ChatWidth"], "6000");
  EXPECT_EQ(shell_.settings["ChatHeight"], "5700");
}
}  // namespace

namespace {
// The unload handler writes the error block only: the window and its history are going.
TEST_F(WindowTest, AnUnloadErrorIsLoggedWithoutTheNotice) {
  struct FailingShell : nettest::RecordingShell {
    void WriteSetting(const std::string&, const std::string&) override {
      Raise(ErrPathAccess, "Settings store not writable");
    }
  } failing;
  // Starts off so that the last check proves the unload turned the menu on again in spite of the
  // error.
  failing.netMenu = false;
  SetShell(&failing);
  const std::string before = History();
  ChatForm().Form_Unload();
  // The ordinary shell goes back before the local one is destroyed, as the clean-up still runs
  // with a shell set.
  SetShell(&shell_);
  EXPECT_NE(NetLog().find("Sub = Form.Unload\r\nErrNum = 75\r\n"), std::string::npos);
  EXPECT_EQ(History(), before);
  EXPECT_FALSE(NetErrorShown);
  EXPECT_EQ(NetMode, 0);
  EXPECT_TRUE(failing.netMenu);
}

TEST_F(WindowTest, EnterInTheChatLineSendsItOnce) {
  ChatForm().txtChat->setText("once");
  const std::size_t runs = ChatForm().HistoryRuns().size();
  QTest::keyClick(ChatForm().txtChat, Qt::Key_Return);
  // One chat message makes two runs, so a line sent twice would add more.
  EXPECT_EQ(ChatForm().HistoryRuns().size(), runs + 2);
  EXPECT_EQ(ChatForm().txtChat->text().toStdString(), "");
}

// Not built on WindowTest, whose set-up already opens the window on a free port; here the port
// must be taken first.
class ListenTest : public nettest::NetTest {};

TEST_F(ListenTest, APortInUseIsLoggedAndTheHostingLineStillShows) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  NetMode = 1;
  MyName = "Ann";
  NetPort = taken.serverPort();
  ShowChatForm();
  EXPECT_EQ(NetMode, 2);
  // 10048 is the Winsock number for an address in use. The error does not end the loading: the
  // mode still becomes hosting and both lines reach the history.
  EXPECT_NE(NetLog().find("Sub = Form.Load\r\nErrNum = 10048\r\n"), std::string::npos);
  EXPECT_NE(History().find("Hosting as 'Ann' on IP="), std::string::npos);
  EXPECT_NE(History().find("A NetPlay error has been detected."), std::string::npos);
}
}  // namespace
