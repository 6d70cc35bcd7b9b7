/*
 * Builds the NetPlay window, starts it as host or client, and takes it down again. ShowChatForm
 * creates the window and stores it in g_form, which the free functions test before they forward a
 * call. Form_Load then restores the saved place and branches on NetMode: 1 sets up a listener and
 * a link timer and becomes 2, anything else connects one socket to the host. Closing runs
 * closeEvent, which asks, calls Form_Unload to save the place and drop the links, and leaves the
 * deletion to the event loop.
 */
#include "netplay/frmchat.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "netplay/chatparts.h"
#include "netplay/gameq.h"
#include "netplay/limits.h"
#include "netplay/netstate.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "platform/screen.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"

using chat::SystemLine;
using chat::WinsockNumber;

namespace {
// Null means no window. It is cleared as soon as a close goes ahead, while the object itself lives
// on until its deferred deletion.
frmChat* g_form = nullptr;

const char* const kNotice =
    "A NetPlay error has been detected.  Details are being written to a log file: 'error_netplay.log'";
// The constructor registers this with SetNetErrorNotice and the destructor does not withdraw it,
// so it can be called with no window open and must test g_form.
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
// The parent owns the label. A widened label keeps its left edge, so it grows to the right,
// towards whatever stands beside it.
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

// Takes the first IPv4 address listed that is not loopback, which on a machine with several
// adapters need not be the one clients can reach. It serves the "Hosting as" line; the listener
// itself binds to any address.
std::string LocalIP() {
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString().toStdString();
  return "127.0.0.1";
}

// Without the range check the cast would wrap: 65537 would become port 1. Port 0 passes, and a
// listener given 0 gets a free port from the system.
std::uint16_t CheckedPort(std::int32_t port) {
  if (port < 0 || port > 65535) Raise(ErrInvalidCall, "Invalid port number");
  return static_cast<std::uint16_t>(port);
}

// The numeric value of a stored window edge, in twips, as pixels.
int SettingPixels(const std::string& v) {
  // Dividing by 15.0 keeps the fraction for rounding: 100 twips are 6.67 and give 7 pixels, where
  // Px would cut to 6. Multiples of 15, as Form_Unload writes them, come back exactly.
  const double px = std::nearbyint(net::Number(v) / 15.0);
  return static_cast<int>(px);
}
}  // namespace

bool ChatFormExists() { return g_form != nullptr; }
frmChat& ChatForm() {
  if (!g_form) Raise(ErrInvalidCall, "The NetPlay window is not open");
  return *g_form;
}
// g_form is set before Form_Load so that a notice raised while loading has a window to go to.
// Showing comes last, when the saved place is already applied.
void ShowChatForm() {
  if (g_form) return;
  g_form = new frmChat();
  g_form->Form_Load();
  g_form->show();
}
// g_form is cleared before the delete, so nothing that runs during destruction can reach the
// window through it. Form_Unload is bypassed: no settings are saved and NetMode keeps its value.
void DestroyChatForm() {
  frmChat* f = g_form;
  g_form = nullptr;
  delete f;
}
void UpdatePlayerNamesIfOpen() {
  if (g_form) g_form->UpdatePlayerNames();
}
void CatchUpAgainIfOpen(int Node) {
  if (g_form && NetMode == 2) g_form->RequestCatchUp(Node);
}
// False covers two cases, no hosting window and a link that stays open, so a caller cannot tell
// them apart.
bool CountRefusalIfOpen(int Node) { return g_form && NetMode == 2 && g_form->CountRefusal(Node); }
void CatchUpWaitingIfOpen() {
  if (g_form && NetMode == 2) g_form->TryCatchUps();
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
    // Seat rows are 360 twips apart: 480, 840, 1200 and 1560, or 32, 56, 80 and 104 pixels.
    const int top = 480 + 360 * i;
    cmdAssign[i] = MakeButton(this, "\xBB\xBB", 1920, top, 375, 255);
    lblSeat[i] = MakeLabel(this, seats[i], 2400, top, 615, 255, true);
    lblPlayerName[i] = MakeLabel(this, "PlayerName", 3120, top, 2655, 255);
    for (QLabel* l : {lblSeat[i], lblPlayerName[i]}) {
      QPalette p = l->palette();
      p.setColor(QPalette::WindowText, colours[i]);
      l->setPalette(p);
    }
    // These three buttons overlap the name label, which runs from 3120 to 5775 twips. Being
    // created later they lie on top of it; a client hides them and so gets the full width for
    // names.
    cmdAgr[i] = MakeButton(this, "Agr", 4320, top, 495, 255);
    cmdBal[i] = MakeButton(this, "Bal", 4800, top, 495, 255);
    cmdDef[i] = MakeButton(this, "Def", 5280, top, 495, 255);
    // The index is captured by value because the loop variable is gone by the time a click
    // arrives.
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
  // Qt acts on a default button in dialogs, not in a plain widget like this one; keyPressEvent
  // supplies the Enter key.
  cmdChat->setDefault(true);
  txtChat = new QLineEdit(this);
  txtChat->setFont(Arial(8.25, false));
  // The same limit that RouteOnHost and RouteOnClient put on a received chat text.
  txtChat->setMaxLength(static_cast<int>(netlimit::kMaxChatChars));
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
  // The listener is a child, deleted by the base destructor after this class's members are gone.
  // Cutting its signals here keeps AcceptPending from running on them.
  if (listener_) listener_->disconnect(this);
  // After a normal close g_form is already null, or points to a newer window opened before this
  // one's deferred deletion. The comparison keeps the old window from clearing the new one.
  if (g_form == this) g_form = nullptr;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void frmChat::Form_Load() {
  NetErrorHandler h("Form.Load");
  h.Step([] { Shell().SetNetPlayMenuEnabled(false); });
  // `which` picks the edge: 0 top, 1 left, 2 height, 3 width. Geometry is read afresh in each
  // call, so the four calls add up, and a missing setting leaves its edge as it was. A stored
  // "1500" becomes 100 pixels.
  auto edge = [&](const char* key, int which) {
    h.Step([&] {
      const std::string v = Shell().ReadSetting(key);
      if (v.empty()) return;
      const int px = SettingPixels(v);
      QRect g = geometry();
      if (which == 0) g.moveTop(px);
      if (which == 1) g.moveLeft(px);
      const QSize largest = plat::LargestWindowSize();
      if (which == 2) g.setHeight(std::min(px, largest.height()));
      if (which == 3) g.setWidth(std::min(px, largest.width()));
      setGeometry(g);
    });
  };
  // Both are noted before the first edge is applied, because setGeometry marks the window as moved
  // and the window manager would then no longer choose its place.
  const QRect design = geometry();
  const bool designPlaced = testAttribute(Qt::WA_Moved);
  edge("ChatTop", 0);
  edge("ChatLeft", 1);
  edge("ChatHeight", 2);
  edge("ChatWidth", 3);
  h.Step([&] {
    // A place on a screen that is no longer there: the window manager places it as at first.
    if (!plat::OnAnyScreen(geometry())) {
      setGeometry(design);
      // Must follow setGeometry, which has just set this attribute again.
      setAttribute(Qt::WA_Moved, designPlaced);
      return;
    }
    // Partly off the screen: moved on, and sized down where larger; a place the window
    // manager chooses stays its choice.
    const QRect fit = plat::FitInnerOnScreen(*this, geometry());
    if (testAttribute(Qt::WA_Moved)) {
      if (fit != geometry()) setGeometry(fit);
    } else if (fit.size() != size()) {
      resize(fit.size());
    }
  });
  h.Step([&] {
    const std::string v = Shell().ReadSetting("ChatWindow");
    if (v.empty()) return;
    const int n = net::Number(v);
    // A minimized state is accepted here, although Form_Unload writes just "0" or "2".
    if (n == 1) setWindowState(Qt::WindowMinimized);
    else if (n == 2) setWindowState(Qt::WindowMaximized);
    else if (n == 0) setWindowState(Qt::WindowNoState);
    else Raise(380, "Invalid property value");
  });
  if (NetMode == 1) {
    h.Step([] {
      // Node 0 is the host itself. NodeLink must start empty because RouteOnHost goes by its
      // `named` and `closeAt`: an entry left from an earlier session would have a new client's
      // name refused or its messages ignored.
      NodeCount = 0;
      NodeName.Reset();
      NodeActive.Reset();
      NodeName(0) = MyName;
      NodeActive(0) = VTrue;
      MyNode = 0;
      RecvBuffer.Reset();
      NodeLink.Reset();
      // Messages left from an earlier time as a client are not applied to the host's game.
      ClearGameQ();
    });
    h.Step([&] {
      auto* item = new QListWidgetItem(plat::ToQ(MyName + " (host/you)"), lstNodes);
      // The row carries its node number as data, since its text has a suffix and is no key to the
      // node.
      item->setData(Qt::UserRole, 0);
      lstNodes->setCurrentItem(item);
    });
    h.Step([&] { UpdatePlayerNames(); });
    h.Step([&] {
      // The listener is stored before the port is checked; if either the check or listen fails it
      // stays idle and ListeningPort reports 0. A port already in use is raised as 10048.
      listener_ = new QTcpServer(this);
      connect(listener_, &QTcpServer::newConnection, this, [this] { AcceptPending(); });
      const std::uint16_t port = CheckedPort(NetPort);
      if (!listener_->listen(QHostAddress::Any, port))
        Raise(WinsockNumber(listener_->serverError()), plat::FromQ(listener_->errorString()));
    });
    h.Step([&] {
      watch_ = new QTimer(this);
      connect(watch_, &QTimer::timeout, this, [this] {
        // An exception must not pass from a slot into Qt's event loop. A failed pass is dropped,
        // and the next tick, a tenth of a second later, tries again.
        try {
          CheckLinks();
        } catch (...) {
        }
      });
      watch_->start(100);
    });
    h.Step([&] { cmdChat->setEnabled(true); });
    // Until this point NetMode is 1 and the hosting helpers above do nothing. Form_Unload also
    // needs the 2 to close the client links and the listener.
    NetMode = 2;
    h.Step([&] {
      SystemLine(*this, "Hosting as '" + MyName + "' on IP=" + LocalIP() + ", Port=" + std::to_string(NetPort) + " ...");
    });
    h.Step([&] { SystemLine(*this, ""); });
  } else {
    h.Step([] { Shell().SetGameFileCommandsEnabled(false); });
    h.Step([] { Shell().SetPauseVisible(false); });
    // A paused loop would never apply what the host sends, and its button is hidden now.
    h.Step([] { Shell().ClearPause(); });
    h.Step([&] {
      // The casts give the list a single element type, which the loop needs to deduce it.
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
      // The socket is stored and watched before connecting, so no signal of the attempt is missed.
      // connectToHost returns before the link is up.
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
    // At the design size this gives 8 + 2 * 113 = 234 by 160 + 4 * 19 = 236 pixels. The resize
    // below re-enters this method through resizeEvent, and ends there because the minimum is then
    // met.
    const int minWidth = lstNodes->x() + 2 * lstNodes->width();
    const int minHeight = txtHistory->y() + 4 * txtChat->height();
    if (!isMaximized() && (width() < minWidth || height() < minHeight))
      resize(std::max(width(), minWidth), std::max(height(), minHeight));
  });
  const int margin = cmdAssign[0]->width() / 2;
  // With the design width of 390 pixels, a left edge of 56 and a margin of 12, the chat line gets
  // 322. The floor of 0 guards against a negative size in a very narrow window.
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

// Runs once per window. The links are closed while NetMode still tells host from client; resetting
// it earlier would take the wrong branch.
void frmChat::Form_Unload() {
  NetErrorHandler h("Form.Unload", /*notice=*/false);
  if (unloaded_) return;
  unloaded_ = true;
  h.Step([&] {
    // Restored first, so that the edges saved below are not those of a minimized window.
    if (isMinimized()) setWindowState(Qt::WindowNoState);
    const bool maximized = isMaximized();
    Shell().WriteSetting("ChatWindow", maximized ? "2" : "0");
    // For a maximized window the edges it would return to are saved, not those of the full screen.
    const QRect g = maximized ? normalGeometry() : geometry();
    Shell().WriteSetting("ChatTop", std::to_string(g.top() * 15));
    Shell().WriteSetting("ChatLeft", std::to_string(g.left() * 15));
    Shell().WriteSetting("ChatHeight", std::to_string(g.height() * 15));
    Shell().WriteSetting("ChatWidth", std::to_string(g.width() * 15));
  });
  if (NetMode == 2) {
    // Every client sees its link close; our own closes raise no close event here.
    for (int node = static_cast<int>(comm_.size()) - 1; node >= 1; --node) {
      // Slot 0 is left out because it holds a link on a client alone. The signed count matters: an
      // empty comm_ starts at -1 and skips the loop.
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
      // Taken by reference, so that setting it to null clears the slot in comm_ and not a copy.
      for (QTcpSocket*& s : comm_) {
        if (!s) continue;
        Forget(s);
        s->disconnectFromHost();
        s->deleteLater();
        s = nullptr;
      }
    });
  }
  // Has to be read before NetMode is reset below.
  const bool wasClient = NetMode == 3 || NetMode == 4;
  // The window outlives this call until its deferred deletion, and CheckLinks should not run in
  // between.
  if (watch_) watch_->stop();
  NetMode = 0;
  if (wasClient) {
    // The pause button comes back as a new or loaded game would show it: the game here goes
    // on and its computers must be able to be paused again.
    h.Step([] {
      // One seat not held by a person is enough. GamePaused counts too, or a paused game without
      // computers would have no button to resume it.
      bool computer = false;
      for (int i = 0; i <= 3; ++i) computer = computer || PlayerType(i) != PlayerHuman;
      Shell().SetPauseVisible(computer || GamePaused);
    });
  }
  h.Step([] { Shell().SetGameFileCommandsEnabled(true); });
  h.Step([] { Shell().SetNetPlayMenuEnabled(true); });
}

void frmChat::closeEvent(QCloseEvent* event) {
  try {
    // Answering no leaves the window, its links and NetMode untouched. Once unloaded, a further
    // close event does not ask again.
    if (!unloaded_ && !Form_QueryUnload(true)) {
      event->ignore();
      return;
    }
    Form_Unload();
  } catch (...) {
  }
  event->accept();
  // From here the free functions see no window, and ShowChatForm can open a new one. Accepting the
  // event merely hides this one, hence the deleteLater.
  if (g_form == this) g_form = nullptr;
  deleteLater();
}

// Goes through closeEvent, so the button and the window's own close command ask the same question.
void frmChat::cmdExit_Click() { close(); }

// Enter presses the focused button, or else the default button "&Chat".
void frmChat::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A focused button that is disabled falls through to Chat. Clicking Exit here may close the
  // window, but its deletion is deferred, so the event can still be accepted afterwards.
  if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled())
    b->click();
  else if (cmdChat->isEnabled())
    cmdChat->click();
  event->accept();
}

// Reports the port actually bound, which differs from NetPort when that is 0.
int frmChat::ListeningPort() const { return listener_ && listener_->isListening() ? listener_->serverPort() : 0; }
