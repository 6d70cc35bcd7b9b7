#pragma once
// The NetPlay window: while it is open this machine hosts or is joined to a host. It owns
// the sockets (comm(0) listens on the host or links a client to its host; comm(n) is the
// host's link to client node n), the node list, the seat panel and the chat history. Its
// members are defined by subject: frmchat.cpp (window, life cycle), link.cpp (sockets),
// protocol.cpp (receive path), seats.cpp, catchup.cpp and history.cpp.
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTcpServer;
class QTcpSocket;
class QTextEdit;
class QTimer;

// Colours of the history: red in the lowest byte, then green, then blue.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}
constexpr std::uint32_t SystemColor = Rgb(127, 127, 0);
constexpr std::uint32_t NoticeColor = Rgb(255, 255, 0);

class frmChat : public QWidget {
 public:
  frmChat();
  ~frmChat() override;

  QLabel* Label1 = nullptr;
  QListWidget* lstNodes = nullptr;
  QLabel* lblAssign = nullptr;
  std::array<QPushButton*, 4> cmdAssign{};
  std::array<QLabel*, 4> lblSeat{};  // Label2 to Label5: "White:" .. "Red:"
  std::array<QLabel*, 4> lblPlayerName{};
  QLabel* lblCompOpp = nullptr;
  std::array<QPushButton*, 4> cmdAgr{}, cmdBal{}, cmdDef{};
  QPushButton* cmdBoot = nullptr;
  QPushButton* cmdExit = nullptr;
  QPushButton* cmdChat = nullptr;
  QLineEdit* txtChat = nullptr;
  QTextEdit* txtHistory = nullptr;

  // Life cycle.
  void Form_Load();
  void Form_Resize();
  // True when the close may go ahead (asks the person unless `asked` is false).
  bool Form_QueryUnload(bool ask);
  void Form_Unload();
  void cmdExit_Click();

  // Sockets.
  void comm_ConnectionRequest(int Index);
  void comm_Connect(int Index);
  void comm_Close(int Index);
  void comm_Error(int Index, int Number, const std::string& Description);
  void comm_DataArrival(int Index);
  int GetNextNode();
  void SendToClient(int Node, const std::string& Msg);
  void SendToAll(const std::string& Msg, int ExceptNode);

  // Seats and the node list.
  void cmdAgr_Click(int Index);
  void cmdBal_Click(int Index);
  void cmdDef_Click(int Index);
  void cmdAssign_Click(int Index);
  void cmdBoot_Click();
  void UpdatePlayerNames();
  void SendNodeList();
  void BreakDownNodeList(const std::string& Data);
  void BreakDownNodeControl(const std::string& Data);

  // A late joiner gets the seats and, during a game, the game, the move squares and the state.
  void CatchUpClient(int Node);
  // Marks the node as not having the game and catches it up as soon as the host's game allows
  // (at once, or when the computer's move being shown or a half-made step has ended).
  void RequestCatchUp(int Node);
  // Catches up every node whose catch-up is due, if the game allows it now.
  void TryCatchUps();
  // Closes a client's link now and runs its departure; `why` (when not empty) is logged.
  void CloseLink(int Node, const std::string& why);
  // Counts a refused game message of client `Node`; true when that closed its link (too many
  // refused within the bound of netlimit).
  bool CountRefusal(int Node);
  // Housekeeping of the host's links, run every few tenths of a second: links without a
  // name in time and booted links are closed, due catch-ups are made.
  void CheckLinks();

  // The chat history.
  void AddMessage(const std::string& Text, std::uint32_t Color);
  void AddChat(const std::string& Label, const std::string& Text, std::uint32_t Color);
  std::uint32_t PlayerColor(int Node);
  void cmdChat_Click();

  // The history as the person sees it: its text (lines end in CR LF) and its runs.
  struct Run {
    std::string text;
    std::uint32_t color = 0;
    bool bold = false, italic = false;
  };
  const std::string& HistoryText() const { return history_; }
  const std::vector<Run>& HistoryRuns() const { return runs_; }
  // The port the host listens on (0 when it does not).
  int ListeningPort() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTcpServer* listener_ = nullptr;
  QTimer* watch_ = nullptr;
  bool checking_ = false;
  bool accepting_ = false;         // the pending connections are being taken
  std::vector<bool> leaving_;      // by node: its departure is running
  std::array<std::string, 4> seatsShown_;  // what the seat labels show, seat by seat
  bool scanning_ = false;  // the host, or a client, is working through what its links sent
  double resumeAt_ = 0;    // after a go whose time ran out, the next one waits as long
  bool resumePending_ = false;  // a client's next go is due by its timer
  std::vector<QTcpSocket*> comm_;  // by node; comm_[0] is a client's link to its host
  std::vector<Run> runs_;
  std::string history_;
  bool unloaded_ = false;

  QTcpSocket* Socket(int Index) const;
  void Watch(QTcpSocket* s, int Index);
  void Forget(QTcpSocket* s);
  void AcceptPending();
  bool Leaving(int Node) const;
  // Runs the departure of every link whose peer has closed it.
  void ReapClosedLinks();
  void ReadArrived(int Index);
  // False when the time of this go (`until`) ran out with messages left.
  bool HostScan(double until);
  // False when the time of this go (`until`) ran out with messages left.
  bool ClientScan(double until);
  void ClientGo(int Index);
  // Runs the client's next go at monotonic time `at` (one at a time).
  void ResumeClientAt(double at);
  void HostDispatch(int i, const std::string& msg);
  void ClientDispatch(const std::string& msg);
  bool SendsTo(int node, const std::string& msg);
  void GiveSeatToComputer(int i, int type, const char* ending);
  std::string ListEntry(int n) const;
  void Append(const Run& run);
  void TrimFront(std::size_t newLength);
  void RenderHistory();
};

// The one NetPlay window, while it is open.
bool ChatFormExists();
frmChat& ChatForm();
// Opens the window (after the connect dialog left NetMode at 1 or 3): it starts hosting or
// connects to the host.
void ShowChatForm();
// The window closes itself when Exit NetPlay or its close command is confirmed; tests and
// the end of the program destroy it directly, without its close handlers.
void DestroyChatForm();
// frmChat.UpdatePlayerNames when the window is open.
void UpdatePlayerNamesIfOpen();
// frmChat.RequestCatchUp when the window is open and hosting.
void CatchUpAgainIfOpen(int Node);
// frmChat.CountRefusal when the window is open and hosting (false otherwise).
bool CountRefusalIfOpen(int Node);
// frmChat.TryCatchUps when the window is open and hosting.
void CatchUpWaitingIfOpen();
