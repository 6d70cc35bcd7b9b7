#include "netplay/frmchat.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

#include "netplay/gameq.h"
#include "netplay/inputbox.h"
#include "netplay/netstate.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "rules/board.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"

namespace {
frmChat* g_form = nullptr;

const char* const kNotice =
    "A NetPlay error has been detected.  Details are being written to a log file: 'error_netplay.log'";
// Winsock's error for a send on a link that is not connected.
constexpr int kErrNotConnected = 40006;

void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void ShowNotice() {
  if (g_form) g_form->AddMessage(kNotice, NoticeColor);
}

// Layout positions are in twips, 15 to a pixel.
int Px(int twips) { return twips / 15; }
void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}
QFont Arial(double points, bool bold) {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}
QColor ToColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QLabel* MakeLabel(QWidget* parent, const char* caption, int l, int t, int w, int h, bool bold = false) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setTextFormat(Qt::PlainText);  // names from peers are shown as they are
  label->setFont(Arial(bold ? 9.75 : 8.25, bold));
  Place(label, l, t, w, h);
  // A substituted font can be wider than the design's: a caption is never cut short.
  if (label->sizeHint().width() > label->width()) label->resize(label->sizeHint().width(), label->height());
  return label;
}
QPushButton* MakeButton(QWidget* parent, const char* caption, int l, int t, int w, int h) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setFont(Arial(8.25, false));
  Place(b, l, t, w, h);
  return b;
}

// Socket errors as Winsock numbers them.
int WinsockNumber(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10053;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 40000 + static_cast<int>(e);
  }
}

std::string LocalIP() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString().toStdString();
  return "127.0.0.1";
}

std::uint16_t CheckedPort(std::int32_t port) {
  if (port < 0 || port > 65535) Raise(ErrInvalidCall, "Invalid port number");
  return static_cast<std::uint16_t>(port);
}

void SystemLine(frmChat& f, const std::string& text) { f.AddMessage(text, SystemColor); }

// The numeric value of a stored window edge, in twips, as pixels.
int SettingPixels(const std::string& v) {
  const double px = std::nearbyint(net::Number(v) / 15.0);
  return static_cast<int>(px);
}
}  // namespace

bool ChatFormExists() { return g_form != nullptr; }
frmChat& ChatForm() {
  if (!g_form) Raise(ErrInvalidCall, "The NetPlay window is not open");
  return *g_form;
}
void ShowChatForm() {
  if (g_form) return;
  g_form = new frmChat();
  g_form->Form_Load();
  g_form->show();
}
void DestroyChatForm() {
  frmChat* f = g_form;
  g_form = nullptr;
  delete f;
}
void UpdatePlayerNamesIfOpen() {
  if (g_form) g_form->UpdatePlayerNames();
}

frmChat::frmChat() : QWidget(nullptr) {
  setWindowTitle(QStringLiteral("Ostrevale NetPlay"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(pal);
  resize(Px(5850), Px(5445));
  Label1 = MakeLabel(this, "Who's Here:", 120, 120, 1335, 255);
  lstNodes = new QListWidget(this);
  lstNodes->setFont(Arial(8.25, false));
  Place(lstNodes, 120, 360, 1695, 1530);
  lblAssign = MakeLabel(this, "Assign", 1920, 240, 615, 255);
  lblCompOpp = MakeLabel(this, "Computer Opponent", 4320, 240, 1455, 255);
  static const char* const seats[4] = {"White:", "Blue:", "Black:", "Red:"};
  static const QColor colours[4] = {QColor(255, 255, 255), QColor(0, 0, 192), QColor(0, 0, 0), QColor(192, 0, 0)};
  for (int i = 0; i < 4; ++i) {
    const int top = 480 + 360 * i;
    cmdAssign[i] = MakeButton(this, "\xBB\xBB", 1920, top, 375, 255);
    lblSeat[i] = MakeLabel(this, seats[i], 2400, top, 615, 255, true);
    lblPlayerName[i] = MakeLabel(this, "PlayerName", 3120, top, 2655, 255);
    for (QLabel* l : {lblSeat[i], lblPlayerName[i]}) {
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, colours[i]);
      l->setPalette(p);
    }
    cmdAgr[i] = MakeButton(this, "Agr", 4320, top, 495, 255);
    cmdBal[i] = MakeButton(this, "Bal", 4800, top, 495, 255);
    cmdDef[i] = MakeButton(this, "Def", 5280, top, 495, 255);
    connect(cmdAssign[i], &QPushButton::clicked, this, [this, i] { cmdAssign_Click(i); });
    connect(cmdAgr[i], &QPushButton::clicked, this, [this, i] { cmdAgr_Click(i); });
    connect(cmdBal[i], &QPushButton::clicked, this, [this, i] { cmdBal_Click(i); });
    connect(cmdDef[i], &QPushButton::clicked, this, [this, i] { cmdDef_Click(i); });
  }
  cmdBoot = MakeButton(this, "&Boot", 2400, 0, 615, 255);
  cmdExit = MakeButton(this, "E&xit NetPlay", 3240, 0, 1095, 255);
  cmdChat = MakeButton(this, "&Chat", 120, 2040, 615, 255);
  cmdChat->setFont(Arial(9.75, false));
  cmdChat->setEnabled(false);
  cmdChat->setDefault(true);
  txtChat = new QLineEdit(this);
  txtChat->setFont(Arial(8.25, false));
  Place(txtChat, 840, 2040, 4935, 285);
  txtHistory = new QTextEdit(this);
  txtHistory->setReadOnly(true);
  txtHistory->setAcceptRichText(false);
  txtHistory->setFont(Arial(8.25, false));
  // The window's grey, so that the White speaker's white and the yellow notice can be read.
  QPalette historyPalette = txtHistory->palette();
  historyPalette.setColor(QPalette::Base, QColor(192, 192, 192));
  txtHistory->setPalette(historyPalette);
  Place(txtHistory, 120, 2400, 5655, 2895);
  connect(cmdBoot, &QPushButton::clicked, this, [this] { cmdBoot_Click(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
  connect(cmdChat, &QPushButton::clicked, this, [this] { cmdChat_Click(); });
  SetNetErrorNotice(ShowNotice);
}

frmChat::~frmChat() {
  for (QTcpSocket* s : comm_) Forget(s);
  if (listener_) listener_->disconnect(this);
  if (g_form == this) g_form = nullptr;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void frmChat::Form_Load() {
  NetErrorHandler h("Form.Load");
  h.Step([] { Shell().SetNetPlayMenuEnabled(false); });
  auto edge = [&](const char* key, int which) {
    h.Step([&] {
      const std::string v = Shell().ReadSetting(key);
      if (v.empty()) return;
      const int px = SettingPixels(v);
      QRect g = geometry();
      if (which == 0) g.moveTop(px);
      if (which == 1) g.moveLeft(px);
      if (which == 2) g.setHeight(px);
      if (which == 3) g.setWidth(px);
      setGeometry(g);
    });
  };
  edge("ChatTop", 0);
  edge("ChatLeft", 1);
  edge("ChatHeight", 2);
  edge("ChatWidth", 3);
  h.Step([&] {
    const std::string v = Shell().ReadSetting("ChatWindow");
    if (v.empty()) return;
    const int n = net::Number(v);
    if (n == 1) setWindowState(Qt::WindowMinimized);
    else if (n == 2) setWindowState(Qt::WindowMaximized);
    else if (n == 0) setWindowState(Qt::WindowNoState);
    else Raise(380, "Invalid property value");
  });
  if (NetMode == 1) {
    h.Step([] {
      NodeCount = 0;
      NodeName.Reset();
      NodeActive.Reset();
      NodeName(0) = MyName;
      NodeActive(0) = VTrue;
      MyNode = 0;
      RecvBuffer.Reset();
      // Messages left from an earlier time as a client are not applied to the host's game.
      ClearGameQ();
    });
    h.Step([&] {
      auto* item = new QListWidgetItem(plat::ToQ(MyName + " (host/you)"), lstNodes);
      item->setData(Qt::UserRole, 0);
      lstNodes->setCurrentItem(item);
    });
    h.Step([&] { UpdatePlayerNames(); });
    h.Step([&] {
      listener_ = new QTcpServer(this);
      connect(listener_, &QTcpServer::newConnection, this, [this] { AcceptPending(); });
      const std::uint16_t port = CheckedPort(NetPort);
      if (!listener_->listen(QHostAddress::Any, port))
        Raise(WinsockNumber(listener_->serverError()), plat::FromQ(listener_->errorString()));
    });
    h.Step([&] { cmdChat->setEnabled(true); });
    NetMode = 2;
    h.Step([&] {
      SystemLine(*this, "Hosting as '" + MyName + "' on IP=" + LocalIP() + ", Port=" + std::to_string(NetPort) + " ...");
    });
    h.Step([&] { SystemLine(*this, ""); });
  } else {
    h.Step([] { Shell().SetGameFileCommandsEnabled(false); });
    h.Step([] { Shell().SetPauseVisible(false); });
    h.Step([&] {
      for (QWidget* w : {static_cast<QWidget*>(cmdBoot), static_cast<QWidget*>(lblAssign),
                         static_cast<QWidget*>(lblCompOpp)})
        w->setVisible(false);
      for (int i = 0; i < 4; ++i)
        for (QPushButton* b : {cmdAssign[i], cmdAgr[i], cmdBal[i], cmdDef[i]}) b->setVisible(false);
    });
    h.Step([] {
      RecvBuffer.Reset();
      ClearGameQ();
    });
    h.Step([&] {
      auto* s = new QTcpSocket(this);
      comm_.assign(1, s);
      Watch(s, 0);
      s->connectToHost(plat::ToQ(HostAddress), CheckedPort(NetPort));
    });
    h.Step([&] {
      SystemLine(*this, "Connecting as '" + MyName + "' on IP=" + HostAddress + ", Port=" + std::to_string(NetPort) +
                            " ...");
    });
  }
}

void frmChat::Form_Resize() {
  NetErrorHandler h("form.Resize");
  if (isMinimized()) return;
  h.Step([&] {
    const int minWidth = lstNodes->x() + 2 * lstNodes->width();
    const int minHeight = txtHistory->y() + 4 * txtChat->height();
    if (!isMaximized() && (width() < minWidth || height() < minHeight))
      resize(std::max(width(), minWidth), std::max(height(), minHeight));
  });
  const int margin = cmdAssign[0]->width() / 2;
  h.Step([&] { txtChat->resize(std::max(0, width() - (txtChat->x() + margin)), txtChat->height()); });
  h.Step([&] { txtHistory->resize(std::max(0, width() - (txtHistory->x() + margin)), txtHistory->height()); });
  h.Step([&] { txtHistory->resize(txtHistory->width(), std::max(0, height() - (txtHistory->y() + cmdChat->height()))); });
}

void frmChat::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

bool frmChat::Form_QueryUnload(bool ask) {
  if (!ask) return true;
  return MsgBox("Are you sure you wish to exit from NetPlay?", vbYesNo, "Exit NetPlay?") != vbNo;
}

void frmChat::Form_Unload() {
  NetErrorHandler h("Form.Unload", /*notice=*/false);
  if (unloaded_) return;
  unloaded_ = true;
  h.Step([&] {
    if (isMinimized()) setWindowState(Qt::WindowNoState);
    const bool maximized = isMaximized();
    Shell().WriteSetting("ChatWindow", maximized ? "2" : "0");
    const QRect g = maximized ? normalGeometry() : geometry();
    Shell().WriteSetting("ChatTop", std::to_string(g.top() * 15));
    Shell().WriteSetting("ChatLeft", std::to_string(g.left() * 15));
    Shell().WriteSetting("ChatHeight", std::to_string(g.height() * 15));
    Shell().WriteSetting("ChatWidth", std::to_string(g.width() * 15));
  });
  if (NetMode == 2) {
    // Every client sees its link close; our own closes raise no close event here.
    for (int node = static_cast<int>(comm_.size()) - 1; node >= 1; --node) {
      h.Step([&] {
        QTcpSocket* s = comm_[static_cast<std::size_t>(node)];
        if (!s) return;
        Forget(s);
        s->disconnectFromHost();
        s->deleteLater();
        comm_[static_cast<std::size_t>(node)] = nullptr;
      });
    }
    h.Step([&] {
      if (listener_) listener_->close();
    });
  } else {
    // A client's link ends with the window.
    h.Step([&] {
      for (QTcpSocket*& s : comm_) {
        if (!s) continue;
        Forget(s);
        s->disconnectFromHost();
        s->deleteLater();
        s = nullptr;
      }
    });
  }
  NetMode = 0;
  h.Step([] { Shell().SetGameFileCommandsEnabled(true); });
  h.Step([] { Shell().SetNetPlayMenuEnabled(true); });
}

void frmChat::closeEvent(QCloseEvent* event) {
  try {
    if (!unloaded_ && !Form_QueryUnload(true)) {
      event->ignore();
      return;
    }
    Form_Unload();
  } catch (...) {
  }
  event->accept();
  if (g_form == this) g_form = nullptr;
  deleteLater();
}

void frmChat::cmdExit_Click() { close(); }

// Enter presses the focused button, or else the default button "&Chat".
void frmChat::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled())
    b->click();
  else if (cmdChat->isEnabled())
    cmdChat->click();
  event->accept();
}

int frmChat::ListeningPort() const { return listener_ && listener_->isListening() ? listener_->serverPort() : 0; }

// ---------------------------------------------------------------------------------------
// Sockets

QTcpSocket* frmChat::Socket(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= comm_.size()) return nullptr;
  return comm_[static_cast<std::size_t>(Index)];
}

void frmChat::Watch(QTcpSocket* s, int Index) {
  // While a handler of this socket runs, what arrives waits in the socket: bounded there too.
  s->setReadBufferSize(static_cast<qint64>(kMaxRecvBuffer));
  connect(s, &QTcpSocket::connected, this, [this, Index] { comm_Connect(Index); });
  connect(s, &QTcpSocket::readyRead, this, [this, Index] { comm_DataArrival(Index); });
  connect(s, &QTcpSocket::disconnected, this, [this, Index] { comm_Close(Index); });
  connect(s, &QTcpSocket::errorOccurred, this, [this, Index, s](QAbstractSocket::SocketError e) {
    // A link closed by the other end is its close event, not an error.
    if (e == QAbstractSocket::RemoteHostClosedError) return;
    comm_Error(Index, WinsockNumber(e), plat::FromQ(s->errorString()));
  });
}

void frmChat::Forget(QTcpSocket* s) {
  if (s) s->disconnect(this);
}

void frmChat::AcceptPending() {
  while (listener_ && listener_->hasPendingConnections()) comm_ConnectionRequest(0);
}

void frmChat::comm_ConnectionRequest(int Index) {
  NetErrorHandler h("comm.ConnectionRequest");
  if (Index != 0 || !listener_) return;
  int n = 0;
  if (!h.Step([&] { n = GetNextNode(); })) {
    // No slot can take it: the request is turned away.
    if (QTcpSocket* s = listener_->nextPendingConnection()) s->abort(), s->deleteLater();
    return;
  }
  h.Step([&] {
    QTcpSocket* old = Socket(n);
    if (old) {
      Forget(old);
      old->abort();
      old->deleteLater();
    }
    QTcpSocket* s = listener_->nextPendingConnection();
    if (!s) Raise(kErrNotConnected, "Wrong protocol or connection state for the requested transaction or request");
    s->setParent(this);
    comm_[static_cast<std::size_t>(n)] = s;
    Watch(s, n);
  });
  h.Step([&] { NodeActive(n) = VTrue; });
  h.Step([&] { SendToClient(n, "GYNI}" + std::to_string(n)); });
}

int frmChat::GetNextNode() {
  NetErrorHandler h("GetNextNode");
  int found = 0;
  const bool ok = h.Step([&] {
    for (int i = 1; i <= NodeCount; ++i)
      if (!NodeActive(i)) {
        found = i;
        return;
      }
    // Socket indices are 16-bit.
    if (NodeCount >= kMaxNode) Raise(ErrSubscript);
    ++NodeCount;
    NodeName.ReDimPreserve(NodeCount);
    NodeActive.ReDimPreserve(NodeCount);
    RecvBuffer.ReDimPreserve(NodeCount);
    comm_.resize(static_cast<std::size_t>(NodeCount) + 1, nullptr);
    found = NodeCount;
  });
  if (!ok) Raise(ErrSubscript);
  return found;
}

void frmChat::comm_Connect(int Index) {
  NetErrorHandler h("comm.Connect");
  if (Index != 0) return;
  h.Step([&] { SystemLine(*this, "... host has answered."); });
  h.Step([&] { SystemLine(*this, ""); });
  NetMode = 4;
}

void frmChat::comm_Close(int Index) {
  NetErrorHandler h("comm.Close");
  if (Index >= 1 && NetMode == 2) {
    std::string name;
    h.Step([&] { name = NodeName(Index); });
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SystemLine(*this, "     *** " + name + " has disconnected"); });
    h.Step([&] { SystemLine(*this, ""); });
    // Inactive first: the broadcasts below must skip the node that has gone.
    h.Step([&] { NodeActive(Index) = VFalse; });
    h.Step([&] { SendToAll("GMSG}     *** " + name + " has disconnected", 0); });
    h.Step([&] { NodeName(Index).clear(); });
    h.Step([&] { RecvBuffer(Index).clear(); });
    h.Step([&] {
      if (QTcpSocket* s = Socket(Index)) {
        Forget(s);
        s->abort();
        // Events still on their way from the old link are not this slot's any more.
        Watch(s, Index);
      }
    });
    bool changed = false;
    for (int i = 0; i <= 3; ++i)
      h.Step([&] {
        if (SeatNode(i) == Index) {
          SeatNode(i) = 0;
          changed = true;
        }
      });
    if (changed) {
      h.Step([&] { SendToAll("GCNC}" + net::SeatTableText(), 0); });
      h.Step([&] { UpdatePlayerNames(); });
    }
    h.Step([&] { SendNodeList(); });
    return;
  }
  if (Index != 0) return;
  if (NetMode == 2) {
    const std::string line = "*** You're hosting port has closed.";
    h.Step([&] { SystemLine(*this, line); });
    h.Step([&] { SystemLine(*this, std::string(line.size(), '=')); });
    h.Step([&] {
      cmdChat->setEnabled(false);
      cmdBoot->setEnabled(false);
      for (int i = 0; i < 4; ++i)
        for (QPushButton* b : {cmdAssign[i], cmdAgr[i], cmdBal[i], cmdDef[i]}) b->setEnabled(false);
    });
  } else {
    const std::string line = "*** You have been disconnected from the host.";
    h.Step([&] { SystemLine(*this, line); });
    h.Step([&] { SystemLine(*this, std::string(line.size(), '=')); });
    h.Step([&] { cmdChat->setEnabled(false); });
  }
  h.Step([] {
    SeatNode.Fill(0);
    MyNode = 0;
    NodeCount = 0;
    RecvBuffer.Reset();
    NodeActive.Reset();
    NodeName.Reset();
  });
}

void frmChat::comm_Error(int Index, int Number, const std::string& Description) {
  (void)Index;
  LogNetError("comm.Error", RuntimeError(Number, Description));
}

void frmChat::SendToClient(int Node, const std::string& Msg) {
  NetErrorHandler h("SendToClient");
  h.Step([&] {
    if (Node < -32768 || Node > 32767) Raise(ErrOverflow);
    QTcpSocket* s = Socket(Node);
    if (!s) Raise(ErrSubscript);
    if (s->state() != QAbstractSocket::ConnectedState)
      Raise(kErrNotConnected, "Wrong protocol or connection state for the requested transaction or request");
    std::string bytes = Msg + NulSep;
    s->write(bytes.data(), static_cast<qint64>(bytes.size()));
  });
  h.Step([] { Yield(); });
}

void frmChat::SendToAll(const std::string& Msg, int ExceptNode) {
  NetErrorHandler h("SendToAll");
  const int last = NodeCount;
  for (int n = 1; n <= last; ++n) {
    if (h.Test([&] { return n <= NodeActive.UBound() && NodeActive(n) && n != ExceptNode; }))
      h.Step([&] { SendToClient(n, Msg); });
  }
}

// Reads what has arrived and works through the complete messages. A socket does not signal
// again while its own handler runs, so the reading goes on until nothing is left.
void frmChat::comm_DataArrival(int Index) {
  NetErrorHandler h("comm.DataArrival");
  for (;;) {
    QTcpSocket* s = Socket(Index);
    if (!s) return;
    bool over = false;
    h.Step([&] {
      const QByteArray bytes = s->readAll();
      std::string& buffer = RecvBuffer(NetMode == 2 ? Index : 0);
      buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      if (buffer.size() > kMaxRecvBuffer && buffer.find(NulSep) == std::string::npos) {
        over = true;
        buffer.clear();
        Raise(ErrOutOfMemory, "NetPlay message longer than " + std::to_string(kMaxRecvBuffer) + " bytes");
      }
    });
    if (over) {
      CutOff(Index);
      return;
    }
    if (NetMode == 2)
      HostScan();
    else
      ClientScan();
    s = Socket(Index);
    if (!s || s->bytesAvailable() == 0) return;
  }
}

// A peer that floods its link without ending a message is dropped.
void frmChat::CutOff(int Index) {
  QTcpSocket* s = Socket(Index);
  if (!s) return;
  Forget(s);
  s->abort();
  Watch(s, Index);
  comm_Close(Index);
}

void frmChat::HostScan() {
  NetErrorHandler h("comm.DataArrival");
  const int last = NodeCount;
  for (int i = 1; i <= last; ++i) {
    // The tables may have been emptied by a close that ran during a yield.
    if (i > NodeCount || i > RecvBuffer.UBound() || i > NodeActive.UBound()) break;
    if (NodeActive(i)) {
      std::string msg;
      while (i <= RecvBuffer.UBound() && i <= NodeActive.UBound() && NodeActive(i) &&
             net::CutMessage(RecvBuffer(i), msg)) {
        h.Step([&] { HostDispatch(i, msg); });
        Yield();
      }
    } else {
      RecvBuffer(i).clear();
      Yield();
    }
  }
}

void frmChat::ClientScan() {
  NetErrorHandler h("comm.DataArrival");
  std::string msg;
  while (RecvBuffer.UBound() >= 0 && net::CutMessage(RecvBuffer(0), msg)) {
    h.Step([&] { ClientDispatch(msg); });
    Yield();
  }
}

void frmChat::HostDispatch(int i, const std::string& msg) {
  std::string tag, payload;
  if (!net::SplitMessage(msg, tag, payload)) return;
  NetErrorHandler h("comm.DataArrival");
  if (tag == "GMNI") {
    // The name goes into the node list, whose fields it must not split.
    const std::string name = net::Sendable(payload);
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SystemLine(*this, "     *** " + name + " has joined."); });
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SendToAll("GMSG}     *** " + name + " has joined.", 0); });
    h.Step([&] { NodeName(i) = name; });
    h.Step([&] { SendNodeList(); });
    h.Step([&] { CatchUpClient(i); });
  } else if (tag == "GCHT") {
    // The speaker is the node the line came from, whatever the line says.
    std::uint32_t color = 0;
    h.Step([&] { color = PlayerColor(i); });
    h.Step([&] { AddChat(NodeName(i), payload, color); });
    h.Step([&] { SendToAll("GCHT}" + std::to_string(i) + FieldSep + payload, 0); });
  } else if (tag == "GUPM" || tag == "GUGS" || tag == "GAMV" || tag == "GRES") {
    // Judged and relayed when the frame loop takes it: only then is it known whether the
    // sender still holds the seat to move.
    h.Step([&] { AddToGameQ(msg, i); });
  }
}

void frmChat::ClientDispatch(const std::string& msg) {
  std::string tag, payload;
  if (!net::SplitMessage(msg, tag, payload)) return;
  NetErrorHandler h("comm.DataArrival");
  if (tag == "GYNI") {
    // Node 0 is the host's own: a client is never given it.
    std::int32_t node = 0;
    if (!h.Step([&] { node = net::NumberIn(payload, 1, kMaxNode); })) return;
    MyNode = node;
    h.Step([&] { SystemLine(*this, "You are connected as Node #" + std::to_string(MyNode)); });
    h.Step([&] { SendToClient(0, "GMNI}" + net::Sendable(MyName)); });
    h.Step([&] { cmdChat->setEnabled(true); });
  } else if (tag == "GCNL") {
    h.Step([&] { BreakDownNodeList(payload); });
  } else if (tag == "GCNC") {
    h.Step([&] { BreakDownNodeControl(payload); });
  } else if (tag == "GLGF" || tag == "GUPM" || tag == "GUGS" || tag == "GAMV" || tag == "GRES") {
    h.Step([&] { AddToGameQ(msg); });
  } else if (tag == "GCHT") {
    std::string text = payload;
    std::int32_t node = 0;
    if (!h.Step([&] { node = net::Number(net::CutField(text)); })) return;
    std::uint32_t color = 0;
    h.Step([&] { color = PlayerColor(node); });
    if (node == MyNode)
      h.Step([&] { AddChat(" \xBB" + MyName, text, color); });
    else
      h.Step([&] { AddChat(NodeName(node), text, color); });
  } else if (tag == "GMSG") {
    h.Step([&] { SystemLine(*this, ""); });
    h.Step([&] { SystemLine(*this, payload); });
    h.Step([&] { SystemLine(*this, ""); });
  } else if (tag == "GBOO") {
    std::string reason = payload;
    std::int32_t node = 0;
    if (!h.Step([&] { node = net::Number(net::CutField(reason)); })) return;
    if (node == MyNode) {
      h.Step([&] { SystemLine(*this, "***** You are being booted by the host!"); });
      h.Step([&] { SystemLine(*this, "REASON: '" + reason + "'"); });
      h.Step([&] { SystemLine(*this, ""); });
      // A link closed here raises no close event of its own.
      h.Step([&] {
        if (QTcpSocket* s = Socket(0)) {
          Forget(s);
          s->disconnectFromHost();
        }
      });
    } else {
      std::string name;
      if (!h.Step([&] { name = NodeName(node); })) return;
      h.Step([&] { SystemLine(*this, "   *** " + name + " is being booted by the host."); });
      h.Step([&] { SystemLine(*this, "   REASON: '" + reason + "'"); });
      h.Step([&] { SystemLine(*this, ""); });
    }
  }
}

// ---------------------------------------------------------------------------------------
// Seats and the node list

void frmChat::GiveSeatToComputer(int i, int type, const char* ending) {
  PlayerType(i) = type;
  SeatNode(i) = 0;
  UpdatePlayerNames();
  SendToAll("GCNC}" + net::SeatTableText(), 0);
  SendToAll("GMSG}     *** " + GetTeamName(i + 1) + ending, 0);
  if (CurrentTeam - 1 == i && GameState >= StatePickPiece && GameState <= StateConfirmMove) {
    GameState = StateComputerThink;
    SendToAll("GUGS}" + std::to_string(GameState), 0);
  }
}

void frmChat::cmdAgr_Click(int Index) {
  NetErrorHandler h("cmdAgr.Click");
  h.Step([&] { GiveSeatToComputer(Index, PlayerAggressive, " is now controlled by the Computer (Aggressive)"); });
}
void frmChat::cmdBal_Click(int Index) {
  NetErrorHandler h("cmdBal.Click");
  h.Step([&] { GiveSeatToComputer(Index, PlayerBalanced, " is now controlled by the Computer (Balanced)"); });
}
void frmChat::cmdDef_Click(int Index) {
  NetErrorHandler h("cmdDef.Click");
  h.Step([&] { GiveSeatToComputer(Index, PlayerDefensive, " is now controlled by the Computer (Defensive)"); });
}

void frmChat::cmdAssign_Click(int Index) {
  NetErrorHandler h("cmdAssign.Click");
  QListWidgetItem* item = lstNodes->currentItem();
  if (!item || !item->isSelected()) return;
  const int node = item->data(Qt::UserRole).toInt();
  h.Step([&] {
    PlayerType(Index) = PlayerHuman;
    SeatNode(Index) = node;
  });
  h.Step([&] { UpdatePlayerNames(); });
  h.Step([&] { SendToAll("GCNC}" + net::SeatTableText(), 0); });
  h.Step([&] {
    SendToAll("GMSG}     *** " + GetTeamName(Index + 1) + " is now controlled by " + NodeName(SeatNode(Index)), 0);
  });
}

void frmChat::cmdBoot_Click() {
  NetErrorHandler h("cmdBoot.Click");
  QListWidgetItem* item = lstNodes->currentItem();
  if (!item || !item->isSelected()) return;
  const int n = item->data(Qt::UserRole).toInt();
  if (n == 0) return;
  std::string answer;
  h.Step([&] {
    answer = InputBox(this, "Reason for booting '" + NodeName(n) + "' ...\r\n  (leave blank to cancel)", "Boot User", "");
  });
  if (net::Trim(answer).empty()) return;
  h.Step([&] { SendToAll("GBOO}" + std::to_string(n) + FieldSep + net::Sendable(answer), 0); });
  h.Step([] { Yield(); });
}

void frmChat::UpdatePlayerNames() {
  NetErrorHandler h("UpdatePlayerNames");
  for (int i = 0; i <= 3; ++i) {
    h.Step([&] {
      std::string caption;
      switch (PlayerType(i)) {
        case PlayerHuman: {
          const int node = SeatNode(i);
          caption = NodeName(node);
          if (node == MyNode && MyNode == 0) caption += "(host/you)";
          else if (node == MyNode) caption += "(you)";
          else if (node == 0) caption += "(host)";
          break;
        }
        case PlayerAggressive: caption = "Comp (Agr)"; break;
        case PlayerBalanced: caption = "Comp (Bal)"; break;
        case PlayerDefensive: caption = "Comp (Def)"; break;
        default: caption = "** error **"; break;
      }
      lblPlayerName[i]->setText(plat::ToQ(caption));
    });
  }
}

std::string frmChat::ListEntry(int n) const {
  std::string entry = NodeName(n);
  if (n == 0 && n == MyNode) entry += " (host/you)";
  else if (n == 0) entry += " (host)";
  else if (n == MyNode) entry += " (you)";
  return entry;
}

void frmChat::SendNodeList() {
  NetErrorHandler h("SendNodeList");
  h.Step([&] { lstNodes->clear(); });
  std::string text = std::to_string(NodeCount);
  for (int n = 0; n <= NodeCount; ++n) {
    h.Step([&] {
      if (NodeActive(n)) {
        text += FieldSep + NodeName(n);
        auto* item = new QListWidgetItem(plat::ToQ(ListEntry(n)), lstNodes);
        item->setData(Qt::UserRole, n);
      } else {
        text += FieldSep + "\xFF";
      }
    });
  }
  h.Step([&] { SendToAll("GCNL}" + text, 0); });
}

void frmChat::BreakDownNodeList(const std::string& Data) {
  NetErrorHandler h("BreakDownNodeList");
  // The whole list is read and checked before the tables change.
  std::int32_t count = 0;
  GrowList<std::string> names;
  GrowList<VBool> active;
  const bool ok = h.Step([&] {
    std::string rest = Data + FieldSep;
    count = net::NumberIn(net::CutField(rest), 0, kMaxNode);
    names.ReDim(count);
    active.ReDim(count);
    for (int n = 0; n <= count; ++n) {
      std::string field = net::CutField(rest);
      if (field == "\xFF") {
        active(n) = VFalse;
      } else {
        names(n) = std::move(field);
        active(n) = VTrue;
      }
    }
  });
  if (!ok) return;
  h.Step([&] { lstNodes->clear(); });
  NodeCount = count;
  NodeName = std::move(names);
  NodeActive = std::move(active);
  for (int n = 0; n <= NodeCount; ++n) {
    h.Step([&] {
      if (!NodeActive(n)) return;
      auto* item = new QListWidgetItem(plat::ToQ(ListEntry(n)), lstNodes);
      item->setData(Qt::UserRole, n);
    });
  }
}

void frmChat::BreakDownNodeControl(const std::string& Data) {
  NetErrorHandler h("BreakDownNodeControl");
  // Every seat is checked before any is taken: a seat names a known node and a seat type.
  std::int32_t types[4] = {}, nodes[4] = {};
  const bool ok = h.Step([&] {
    std::string rest = Data + FieldSep;
    for (int i = 0; i <= 3; ++i) {
      types[i] = net::NumberIn(net::CutField(rest), PlayerHuman, PlayerDefensive);
      nodes[i] = net::NumberIn(net::CutField(rest), 0, NodeCount);
    }
  });
  if (!ok) return;
  for (int i = 0; i <= 3; ++i) {
    PlayerType(i) = types[i];
    SeatNode(i) = nodes[i];
  }
  h.Step([&] { UpdatePlayerNames(); });
}

// ---------------------------------------------------------------------------------------
// Catching up a late joiner

void frmChat::CatchUpClient(int Node) {
  NetErrorHandler h("CatchUpClient");
  h.Step([&] { SendToClient(Node, "GCNC}" + net::SeatTableText()); });
  if (GameState != StatePickPiece && GameState != StatePickTarget && GameState != StateConfirmMove &&
      GameState != StateComputerThink)
    return;
  const std::string stored = AppPath + "nptemp.dat", plain = AppPath + "nptemp2.dat";
  h.Step([&] { plat::DeleteFileIfExists(stored); });
  h.Step([&] { plat::DeleteFileIfExists(plain); });
  h.Step([&] {
    if (!SaveGame(stored)) Raise(ErrPathAccess, "The game could not be written for the new player");
  });
  h.Step([&] { CDataPacker().UnpackFile(PackerTag, stored, plain); });
  std::string text;
  h.Step([&] { text = plat::ReadWholeFile(plain, CDataPacker::MaxPlainBytes, ErrPathAccess); });
  h.Step([&] { plat::DeleteFileIfExists(stored); });
  h.Step([&] { plat::DeleteFileIfExists(plain); });
  h.Step([&] { SendToClient(Node, "GLGF}" + text); });
  h.Step([&] {
    SendToClient(Node, "GUPM}" + std::to_string(MoveFromX) + FieldSep + std::to_string(MoveFromY) + FieldSep +
                           std::to_string(MoveToX) + FieldSep + std::to_string(MoveToY));
  });
  h.Step([&] { SendToClient(Node, "GUGS}" + std::to_string(GameState)); });
}

// ---------------------------------------------------------------------------------------
// The chat history

void frmChat::TrimFront(std::size_t newLength) {
  if (history_.size() + newLength <= 15000) return;
  // Back to a line start, about the last 12000 characters; a history shorter than that
  // keeps all it has.
  if (history_.size() <= 12000) return;
  const std::size_t start = history_.size() - 12000;  // counted from 1
  const std::size_t at = history_.substr(0, start).rfind("\r\n");
  const std::size_t p = at == std::string::npos ? 0 : at + 1;
  std::size_t cut = std::min(p + 1, history_.size());
  history_.erase(0, cut);
  while (cut > 0 && !runs_.empty()) {
    Run& r = runs_.front();
    if (r.text.size() <= cut) {
      cut -= r.text.size();
      runs_.erase(runs_.begin());
    } else {
      r.text.erase(0, cut);
      cut = 0;
    }
  }
  RenderHistory();
}

void frmChat::RenderHistory() {
  txtHistory->clear();
  QTextCursor c(txtHistory->document());
  for (const Run& r : runs_) {
    QTextCharFormat fmt;
    fmt.setForeground(ToColor(r.color));
    fmt.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(r.italic);
    c.movePosition(QTextCursor::End);
    c.insertText(plat::ToQ(r.text), fmt);
  }
}

void frmChat::Append(const Run& run) {
  history_ += run.text;
  runs_.push_back(run);
  QTextCursor c(txtHistory->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat fmt;
  fmt.setForeground(ToColor(run.color));
  fmt.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
  fmt.setFontItalic(run.italic);
  // Inserted as text: whatever a peer sends is never read as markup.
  c.insertText(plat::ToQ(run.text), fmt);
  txtHistory->setTextCursor(c);
}

void frmChat::AddMessage(const std::string& Text, std::uint32_t Color) {
  NetErrorHandler h("AddMessage");
  h.Step([&] { TrimFront(Text.size()); });
  h.Step([&] { Append({Text + "\r\n", Color, false, false}); });
}

void frmChat::AddChat(const std::string& Label, const std::string& Text, std::uint32_t Color) {
  NetErrorHandler h("AddChat");
  h.Step([&] { TrimFront(Text.size()); });
  const bool italic = net::Trim(Label).rfind("\xBB", 0) == 0;
  h.Step([&] { Append({Label + ": ", Color, true, italic}); });
  h.Step([&] { Append({Text + "\r\n", Color, false, italic}); });
}

std::uint32_t frmChat::PlayerColor(int Node) {
  NetErrorHandler h("PlayerColor");
  static const std::uint32_t seatColours[4] = {Rgb(255, 255, 255), Rgb(0, 0, 127), Rgb(0, 0, 0), Rgb(127, 0, 0)};
  std::uint32_t color = Rgb(0, 127, 0);
  h.Step([&] {
    for (int i = 0; i <= 3; ++i)
      if (PlayerType(i) == PlayerHuman && SeatNode(i) == Node) {
        color = seatColours[i];
        return;
      }
  });
  return color;
}

void frmChat::cmdChat_Click() {
  NetErrorHandler h("cmdChat.Click");
  // The frame cannot carry the characters of code 0 and 1: they are left out.
  const std::string text = net::Sendable(net::Trim(plat::FromQ(txtChat->text())));
  if (text.empty()) return;
  if (NetMode == 2) {
    h.Step([&] { AddChat(" \xBB" + MyName, text, PlayerColor(MyNode)); });
    h.Step([&] { SendToAll("GCHT}0" + FieldSep + text, 0); });
  } else {
    h.Step([&] { SendToClient(0, "GCHT}" + text); });
  }
  h.Step([&] { txtChat->clear(); });
}
