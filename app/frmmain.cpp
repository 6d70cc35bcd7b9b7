/*
 * Builds the main window and turns Qt events into changes of the program-wide state. Mouse and
 * menu handlers mostly set shared variables such as MouseClicked, RedrawBoard and GameState, or
 * hand over to functions outside the window, and run inside an ErrorHandler named after the event.
 * Window geometry is handled as the outer frame: a requested rectangle waits in pendingOuter_
 * until the window has shown in its frame, and is then applied exactly. Resizes and window-state
 * changes end in Form_Resize, which lays out the labels and the square board view. Closing passes
 * through Form_Unload, which can keep the window open.
 */
#include "app/frmmain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/gamecommands.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "netplay/frmchat.h"
#include "netplay/frmconnect.h"
#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "turn/turn.h"

const char* const WebsiteAddress = "https://ostrevale.example.org/";
const char* const MessageBoardAddress = "https://ostrevale.example.org/forum/";
const char* const FindOpponentsAddress = "https://ostrevale.example.org/opponents/";

namespace {
// The one main window, owned here. MainForm() builds it on first use, so a call after
// DestroyMainForm() builds a new one.
std::unique_ptr<frmMain> g_form;

const char* const kDescriptionAtLoad = "A Chess Variant for up to 4 Players";
// Form_Load puts this text into the turn label, where UpdateCurrentPlayer later overwrites it.
const char* const kCreditLine = "Ostrevale, made by the Ostrevale team";

// Places a control; a negative size is refused like the window system refuses it.
void SetBounds(QWidget* w, int left, int top, int width, int height) {
  // The error leaves before setGeometry, so a refused control keeps its old bounds.
  if (width < 0 || height < 0) Raise(380, "Invalid property value");
  w->setGeometry(left, top, width, height);
}

// Rounds half to even, as the classic numeric conversions do.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Runs one menu or control event as an entry point: nothing escapes into Qt.
template <class F>
void AsEvent(const char* sub, F&& fn) {
  ErrorHandler h("frmMain", sub);
  h.Step(std::forward<F>(fn));
}
}  // namespace

frmMain& MainForm() {
  if (!g_form) g_form = std::make_unique<frmMain>();
  return *g_form;
}
// Asks without creating the window, which a call of MainForm() would do.
bool MainFormExists() { return g_form != nullptr; }
// The child controls go with the window through Qt's parent ownership, so no pointer to one of
// them may be used afterwards.
void DestroyMainForm() { g_form.reset(); }

BoardView::BoardView(QWidget* parent) : PictureBox(parent) { setObjectName("picViewPort"); }

void BoardView::mouseReleaseEvent(QMouseEvent* event) {
  // Buttons are coded as bits: 1 left, 2 right, 4 middle. Another button stays 0 and is still
  // passed on as a click.
  int button = 0;
  switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
  }
  int shift = 0;
  if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (event->modifiers() & Qt::ControlModifier) shift |= 2;
  if (event->modifiers() & Qt::AltModifier) shift |= 4;
  // The position is relative to the view itself, so it can be divided into board cells without an
  // offset.
  const QPointF p = event->position();
  AsEvent("picViewPort.MouseUp", [&] {
    MainForm().picViewPort_MouseUp(button, shift, static_cast<float>(p.x()), static_cast<float>(p.y()));
  });
  event->accept();
}

frmMain::frmMain() {
  setObjectName("frmMain");
  setWindowTitle("Ostrevale");
  client_ = new QWidget(this);
  setCentralWidget(client_);
  // The window is not visible yet and its known margins are zero, so this first minimum is 20 x
  // 100 for the inner size. ApplyPendingOuterGeometry computes it again when the real frame is
  // known.
  KeepOuterMinimum();

  auto makeLabel = [this](const char* name) {
    auto* l = new QLabel(client_);
    l->setObjectName(name);
    // Plain text keeps Qt from guessing that a caption with angle brackets is rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lblGameDescription = makeLabel("lblGameDescription");
  lblTurn = makeLabel("lblTurn");
  lblPiece = makeLabel("lblPiece");
  // Form_Resize reads this label's bottom edge before it places the label, so the first layout
  // starts from these numbers: 24 + 17 + 2 = 43 pixels above the board.
  lblPiece->setGeometry(0, 24, 0, 17);

  fraViewPort = new QFrame(client_);
  fraViewPort->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The border is 2 pixels wide, hence the view's offset of 2 and the frame's 604 for a view of
  // 600. Form_Resize keeps the same difference of 4.
  fraViewPort->setLineWidth(2);
  picViewPort = new BoardView(fraViewPort);
  picViewPort->setGeometry(2, 2, 600, 600);
  fraViewPort->setGeometry(2, 45, 604, 604);

  // The button is a child of the view, so it lies over the board and its coordinates count from
  // the board's corner.
  cmdPause = new QPushButton("&Pause", picViewPort);
  cmdPause->setObjectName("cmdPause");
  cmdPause->setGeometry(0, 0, 65, 25);
  // Without focus, a click on the button does not take the keyboard away from the window.
  cmdPause->setFocusPolicy(Qt::NoFocus);
  cmdPause->hide();
  connect(cmdPause, &QPushButton::clicked, this, [this] { AsEvent("cmdPause.Click", [this] { cmdPause_Click(); }); });

  lblFPS = new QLabel(picViewPort);
  lblFPS->setObjectName("lblFPS");
  lblFPS->setTextFormat(Qt::PlainText);
  lblFPS->setGeometry(5, 32, 65, 25);
  // The board stays visible behind the text.
  lblFPS->setAttribute(Qt::WA_TranslucentBackground);
  lblFPS->setStyleSheet("QLabel { color: white; background: transparent; font-weight: bold; }");
  lblFPS->hide();

  QMenuBar* bar = menuBar();
  mnuGame = bar->addMenu("&Game");
  // New, Load and Save are free functions, while AddEntry accepts only member functions of this
  // class. They pass a null handler and are connected by hand.
  mnuGameNew = AddEntry(mnuGame, "mnuGameNew", "&New Game", QKeySequence("Ctrl+N"), nullptr);
  connect(mnuGameNew, &QAction::triggered, this, [] { AsEvent("mnuGameNew.Click", [] { mnuGameNew_Click(); }); });
  mnuGame->addSeparator();
  mnuGameLoad = AddEntry(mnuGame, "mnuGameLoad", "&Load Game", QKeySequence("Ctrl+L"), nullptr);
  connect(mnuGameLoad, &QAction::triggered, this, [] { AsEvent("mnuGameLoad.Click", [] { mnuGameLoad_Click(); }); });
  mnuGameSave = AddEntry(mnuGame, "mnuGameSave", "&Save Game", QKeySequence("Ctrl+S"), nullptr);
  connect(mnuGameSave, &QAction::triggered, this, [] { AsEvent("mnuGameSave.Click", [] { mnuGameSave_Click(); }); });
  mnuGame->addSeparator();
  mnuGameExit = AddEntry(mnuGame, "mnuGameExit", "E&xit", QKeySequence(), &frmMain::mnuGameExit_Click);

  mnuNetPlay = bar->addMenu("&NetPlay");
  mnuNetPlayHost = AddEntry(mnuNetPlay, "mnuNetPlayHost", "&Host", QKeySequence("Ctrl+H"), &frmMain::mnuNetPlayHost_Click);
  mnuNetPlayConnect = AddEntry(mnuNetPlay, "mnuNetPlayConnect", "&Connect", QKeySequence("Ctrl+C"), &frmMain::mnuNetPlayConnect_Click);

  mnuOptions = bar->addMenu("&Options");
  mnuOptionsSfx = AddEntry(mnuOptions, "mnuOptionsSfx", "Sound E&ffects", QKeySequence("Ctrl+F"), &frmMain::mnuOptionsSfx_Click, true);
  mnuOptionIndicator = AddEntry(mnuOptions, "mnuOptionIndicator", "Selection &Indicator", QKeySequence("Ctrl+I"), &frmMain::mnuOptionIndicator_Click, true);
  mnuOptionsShowComp = AddEntry(mnuOptions, "mnuOptionsShowComp", "&Preview Computer Moves", QKeySequence("Ctrl+P"),
                                &frmMain::mnuOptionsShowComp_Click, true);
  mnuOptionsHints = AddEntry(mnuOptions, "mnuOptionsHints", "&User Interface Hints", QKeySequence("Ctrl+U"), &frmMain::mnuOptionsHints_Click, true);
  mnuOptions->addSeparator();
  mnuHistory0 = AddEntry(mnuOptions, "mnuHistory0", "Show N&o Move History", QKeySequence(Qt::Key_F2), &frmMain::mnuHistory0_Click, true);
  mnuHistory1 = AddEntry(mnuOptions, "mnuHistory1", "Show &1 Move History", QKeySequence(Qt::Key_F3), &frmMain::mnuHistory1_Click, true);
  mnuHistory3 = AddEntry(mnuOptions, "mnuHistory3", "Show &3 Moves History", QKeySequence(Qt::Key_F4), &frmMain::mnuHistory3_Click, true);
  // setChecked does not emit triggered, so these starting marks run no handler.
  mnuOptionsSfx->setChecked(true);
  mnuOptionIndicator->setChecked(true);
  mnuOptionsShowComp->setChecked(true);
  mnuOptionsHints->setChecked(true);
  mnuHistory0->setChecked(true);

  mnuResign = bar->addMenu("&Resign");
  mnuResignResign = AddEntry(mnuResign, "mnuResignResign", "&Resign from Game", QKeySequence("Ctrl+R"), &frmMain::mnuResignResign_Click);

  mnuHelp = bar->addMenu("&Help");
  mnuHelpHelp = AddEntry(mnuHelp, "mnuHelpHelp", "Ostrevale Help", QKeySequence(Qt::Key_F1), &frmMain::mnuHelpHelp_Click);
  mnuHelp->addSeparator();
  mnuHelpReadMe = AddEntry(mnuHelp, "mnuHelpReadMe", "View &ReadMe.txt File", QKeySequence(), &frmMain::mnuHelpReadMe_Click);
  mnuHelp->addSeparator();
  mnuHelpWebsite = AddEntry(mnuHelp, "mnuHelpWebsite", "Ostrevale &Webpage", QKeySequence(), &frmMain::mnuHelpWebsite_Click);
  mnuHelpMsgBrd = AddEntry(mnuHelp, "mnuHelpMsgBrd", "&Message Board", QKeySequence(), &frmMain::mnuHelpMsgBrd_Click);
  mnuHelp->addSeparator();
  mnuHelpLunnet = AddEntry(mnuHelp, "mnuHelpLunnet", "Find &Opponents", QKeySequence(), &frmMain::mnuHelpLunnet_Click);
  mnuHelp->addSeparator();
  mnuHelpAbout = AddEntry(mnuHelp, "mnuHelpAbout", "&About Ostrevale", QKeySequence("Ctrl+A"), &frmMain::mnuHelpAbout_Click);

  mnuGame->setObjectName("mnuGame");
  mnuNetPlay->setObjectName("mnuNetPlay");
  mnuOptions->setObjectName("mnuOptions");
  mnuResign->setObjectName("mnuResign");
  mnuHelp->setObjectName("mnuHelp");
  // The filter has to be in place before the Resign menu is disabled below, or that change would
  // pass unseen and Ctrl+R would keep its shortcut.
  for (QMenu* m : {mnuGame, mnuNetPlay, mnuOptions, mnuResign, mnuHelp}) m->installEventFilter(this);
  SetMenuEnabled(mnuResign, false);

  // The design size of the client area.
  resize(612, 647 + menuBar()->sizeHint().height());
}

// Creates a menu entry owned by its menu. With a handler given, the entry is connected so that
// errors are logged under its object name; with null the caller makes the connection.
QAction* frmMain::AddEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut,
                           void (frmMain::*handler)(), bool checkable) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setObjectName(name);
  a->setShortcut(shortcut);
  // A second copy of the shortcut, because eventFilter clears the live one while the menu is
  // disabled and restores it from here.
  a->setProperty("designShortcut", shortcut);
  a->setShortcutContext(Qt::WindowShortcut);
  a->setCheckable(checkable);
  if (handler) {
    // The control.event name the error log uses, e.g. "mnuOptionsSfx.Click".
    connect(a, &QAction::triggered, this, [this, a, handler] {
      // A checkable entry has toggled itself already; the handler decides the mark.
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      // The text is declared before the handler that receives its pointer, so it outlives it.
      const std::string sub = a->objectName().toStdString() + ".Click";
      ErrorHandler h("frmMain", sub.c_str());
      h.Step([&] { (this->*handler)(); });
    });
  }
  return a;
}

// The entry in the menu bar is set directly as well, since eventFilter acts only when the menu's
// own enabled state really changes.
void frmMain::SetMenuEnabled(QMenu* menu, bool on) {
  menu->setEnabled(on);
  menu->menuAction()->setEnabled(on);
}

// Keeps the menu bar entry and the shortcuts in step with a menu, whichever code enables or
// disables it. An empty sequence makes a key such as Ctrl+N do nothing while its menu is disabled.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      const bool on = menu->isEnabled();
      menu->menuAction()->setEnabled(on);
      for (QAction* a : menu->actions()) {
        // Separators do not come from AddEntry and carry no designShortcut.
        if (a->isSeparator()) continue;
        a->setShortcut(on ? a->property("designShortcut").value<QKeySequence>() : QKeySequence());
      }
    }
  }
  // The event is only watched: the base class decides, and the menu still receives it.
  return QMainWindow::eventFilter(watched, event);
}

// Taken from the window itself: the central widget is laid out only once the window shows.
int frmMain::ClientWidth() const { return width(); }
int frmMain::ClientHeight() const {
  QMenuBar* bar = menuBar();
  int barHeight = 0;
  // A native menu bar lies outside the window and takes nothing from its height.
  if (bar && !bar->isNativeMenuBar()) {
    barHeight = bar->heightForWidth(width());
    // A negative answer means that the height does not depend on the width, so the preferred
    // height serves.
    if (barHeight < 0) barHeight = bar->sizeHint().height();
  }
  return height() - barHeight;
}

QMargins frmMain::KnownFrameMargins() const {
  // The window manager's frame exists only while the window shows.
  if (!isVisible()) return QMargins();
  // The margins are the distances between the two rectangles. A frame from x = 100 to 719 around
  // an inner area from 108 to 711 gives 8 on the left and 8 on the right.
  const QRect frame = frameGeometry(), inner = geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

// Until the request has been applied it is reported in place of the real frame, so callers read
// back what they asked for.
QRect frmMain::OuterGeometry() const { return pendingOuter_.isValid() ? pendingOuter_ : frameGeometry(); }

QRect frmMain::NormalOuterGeometry() const {
  // Not yet shown as a normal window: the frame is still the one asked for.
  if (pendingOuter_.isValid()) return pendingOuter_;
  // For a maximised or full-screen window the rectangle it would return to is taken, if Qt knows
  // one. Both candidates describe the inner area, so the frame margins are added at the end.
  const QRect inner = geometry();
  const QMargins m = KnownFrameMargins();
  const bool away = (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
  const QRect normal = away && normalGeometry().isValid() ? normalGeometry() : inner;
  return normal.marginsAdded(m);
}

void frmMain::SetOuterGeometry(int left, int top, int width, int height) {
  // Qt places the inner area, so the margins are taken off. With margins of 8 left, right and
  // bottom and 30 on top, an outer 620 x 700 becomes an inner 604 x 662. While the window is
  // hidden the margins are zero and the inner area gets the full size for now.
  const QMargins m = KnownFrameMargins();
  setGeometry(left + m.left(), top + m.top(), std::max(1, width - m.left() - m.right()),
              std::max(1, height - m.top() - m.bottom()));
  // Until the window has shown in its frame, the frame's size is not known: the rectangle
  // asked for is kept and made exact once it is.
  pendingOuter_ = settled_ ? QRect() : QRect(left, top, width, height);
}

// Gives 620 x 700, cut to the screen, centred across and 10 pixels from the top. On 1024 x 768
// that is left 512 - 310 = 202 and top 10. A height that fills the screen starts at 0 instead.
QRect frmMain::FirstRunPlacement() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
  int height = 700;
  if (screen.height() < 700) height = screen.height();
  int width = 620;
  if (screen.width() < 620) width = screen.width();
  const int left = screen.width() / 2 - width / 2;
  const int top = height == screen.height() ? 0 : 10;
  // The screen's own corner is added because a primary screen need not start at (0, 0).
  return QRect(screen.left() + left, screen.top() + top, width, height);
}

void frmMain::SettleOuterGeometry() {
  // A window that starts minimised is not exposed: it gets its frame when it turns normal.
  if (!pendingOuter_.isValid() || !isVisible() || isMinimized()) return;
  // The offscreen platform has no window manager to wait for, so there the request is applied
  // straight away.
  QWindow* w = windowHandle();
  // A window manager puts the window into its frame before the window is first exposed.
  // Only window-system events run meanwhile, never input, and for two seconds at most.
  if (w && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    // The expose itself ends the wait; the timer only wakes it to look at the deadline.
    QDeadlineTimer deadline(2000);
    QTimer tick;
    tick.start(10);
    while (!w->isExposed() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    tick.stop();
    // One last round of at most 10 ms takes in events that arrived along with the expose.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
  // This also runs when the deadline passed without an expose, with whatever margins are known by
  // then.
  ApplyPendingOuterGeometry();
}

// The layout keeps the outer frame at least 20 wide and 100 high; a drag of the frame's
// corner through the window manager is held to the same bounds.
void frmMain::KeepOuterMinimum() {
  const QMargins m = KnownFrameMargins();
  // Margins of 8 left, right and bottom and 30 on top leave an inner minimum of 4 x 62. The floor
  // of 1 holds when the frame alone exceeds the bounds.
  setMinimumSize(std::max(1, 20 - m.left() - m.right()), std::max(1, 100 - m.top() - m.bottom()));
}

void frmMain::ApplyPendingOuterGeometry() {
  // Comes before the early returns, so the minimum follows the current frame even when no
  // rectangle is waiting.
  KeepOuterMinimum();
  if (!pendingOuter_.isValid() || !isVisible()) return;
  // The request stays pending here; changeEvent calls again when the window turns normal.
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QRect r = pendingOuter_;
  // Must be set before the call below: otherwise SetOuterGeometry would store the rectangle as
  // pending again instead of clearing it.
  settled_ = true;
  SetOuterGeometry(r.left(), r.top(), r.width(), r.height());
}

void frmMain::Form_Load() {
  const QRect r = FirstRunPlacement();
  // Before the window has settled this also leaves the rectangle pending, to be made exact later.
  SetOuterGeometry(r.left(), r.top(), r.width(), r.height());
  lblGameDescription->setText(kDescriptionAtLoad);
  lblTurn->setText(kCreditLine);
  lblPiece->setText("");
}

// Lays out from top to bottom: description, then turn and piece labels side by side, then the
// board. Each step reads the position of the control placed before it, so their order matters.
void frmMain::Form_Resize() {
  ErrorHandler h("frmMain", "Form.Resize");
  if (h.Test([&] { return ClientHeight() == 0 || ClientWidth() == 0; })) return;
  if (h.Test([&] { return isMinimized(); })) return;
  if (h.Test([&] { return ClientHeight() < 100; })) {
    // Only the height changes, and the layout is left alone in this pass.
    h.Step([&] { SetOuterGeometry(frameGeometry().left(), frameGeometry().top(), frameGeometry().width(), 100); });
    return;
  }
  if (h.Test([&] { return ClientWidth() < 20; })) {
    h.Step([&] { SetOuterGeometry(frameGeometry().left(), frameGeometry().top(), 20, frameGeometry().height()); });
    return;
  }
  // Stays in force if the step that computes the side fails.
  int side = 604;
  h.Step([&] {
    // The board is the largest square that fits, up to 604, with 2 pixels on either side. A client
    // area of 612 x 647 with the starting label position gives 608 by width and 647 - 43 = 604 by
    // height, so 604.
    const int byWidth = ClientWidth() - 4;
    const int byHeight = ClientHeight() - (lblPiece->y() + lblPiece->height() + 2);
    side = std::min({byWidth, byHeight, 604});
  });
  const int textHeight = fontMetrics().height() + 4;
  h.Step([&] { SetBounds(lblGameDescription, 2, 2, side, textHeight); });
  h.Step([&] {
    SetBounds(lblTurn, 2, lblGameDescription->y() + lblGameDescription->height() + 2, side / 2 - 1, textHeight);
  });
  h.Step([&] {
    // Both labels share the width side / 2 - 1. For a side of 604 that is 301: the turn label
    // starts at 2, this one at 604 - 301 + 2 = 305, which leaves a gap of 2.
    const int width = lblTurn->width();
    SetBounds(lblPiece, side - width + 2, lblTurn->y(), width, lblTurn->height());
  });
  h.Step([&] {
    SetBounds(fraViewPort, 2, lblPiece->y() + lblPiece->height() + 2, side, side);
    SetBounds(picViewPort, 2, 2, side - 4, side - 4);
  });
}

// Cancel is written only when the user chooses to stay; otherwise the caller's value stands.
void frmMain::Form_Unload(bool& Cancel) {
  ErrorHandler h("frmMain", "Form.Unload");
  // A return inside the step leaves only the step, so the answer is carried out in this variable.
  bool stay = false;
  h.Step([&] {
    if (GameSaved) return;
    const std::string prompt =
        "The current game is not saved ... are you sure you wish to quit without saving the current one?\r\n"
        "\r\n"
        "          \xBB Click 'Yes' to quit without saving.\r\n"
        "          \xBB Click 'No' to continue with the current game.";
    if (MsgBox(prompt, vbYesNo, "Exit without Saving?") == vbNo) stay = true;
  });
  if (stay) {
    Cancel = true;
    return;
  }
  h.Step([&] {
    // Set first, so that it already holds during everything ShutDown runs. ShutDown ends the
    // process as its last step and comes back here only under a test hook.
    QuitGame = true;
    ShutDown();
  });
}

// The caption names what the next click does, not the present state.
void frmMain::cmdPause_Click() {
  if (GamePaused) {
    cmdPause->setText("&Pause");
    GamePaused = false;
  } else {
    cmdPause->setText("R&esume");
    GamePaused = true;
  }
}

// Only records the click in shared variables; no move is made here. A middle click counts as a
// click with neither ClickLeft nor ClickRight set.
void frmMain::picViewPort_MouseUp(int Button, int /*Shift*/, float X, float Y) {
  ClickLeft = (Button & 1) != 0;
  ClickRight = (Button & 2) != 0;
  MouseClicked = true;
  // A view too small for a whole pixel per cell gives no square at all.
  const int cellWidth = RoundEven(picViewPort->width() / 17.0);
  ClickX = cellWidth > 0 ? RoundEven(X) / cellWidth : -1;
  const int cellHeight = RoundEven(picViewPort->height() / 17.0);
  ClickY = cellHeight > 0 ? RoundEven(Y) / cellHeight : -1;
}

void frmMain::UpdateCurrentPlayer() {
  ErrorHandler h("frmMain", "UpdateCurrentPlayer");
  std::string round;
  h.Step([&] {
    // The wider type lets the lowest 32-bit round number be negated without overflow.
    const long long n = RoundNumber;
    const long long lastTwo = (n < 0 ? -n : n) % 100;
    const char* suffix = "th";
    // Numbers ending in 11, 12 or 13 take "th" whatever their last digit: 111 gives "111th", while
    // 121 gives "121st".
    if (lastTwo < 11 || lastTwo > 13) {
      switch (lastTwo % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
      }
    }
    round = std::to_string(n) + suffix + " Round";
  });
  std::string team;
  h.Step([&] {
    switch (CurrentTeam) {
      case 1: team = "White Player"; break;
      case 2: team = "Blue Player"; break;
      case 3: team = "Black Player"; break;
      case 4: team = "Red Player"; break;
      default: team = "~~error~~"; break;
    }
  });
  h.Step([&] {
    // Teams count from 1 and PlayerType from 0, hence the minus one.
    switch (PlayerType(CurrentTeam - 1)) {
      case 0: team += " (Human)"; break;
      case 1: team += " (Aggressive)"; break;
      case 2: team += " (Balanced)"; break;
      case 3: team += " (Defensive)"; break;
      default: team += " (~~error~~)"; break;
    }
  });
  h.Step([&] {
    // The label reads, for example, "3rd Round, Blue Player (Human)".
    lblTurn->setText(plat::ToQ(round + ", " + team));
    // Paints at once instead of waiting for the next pass of the event loop.
    lblTurn->repaint();
  });
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Other changes, such as fonts or activation, need no new layout here.
  if (event->type() != QEvent::WindowStateChange) return;
  // A window first shown maximised or minimised gets its asked-for frame when it turns normal.
  ApplyPendingOuterGeometry();
  Form_Resize();
}

void frmMain::closeEvent(QCloseEvent* event) {
  bool cancel = false;
  Form_Unload(cancel);
  if (cancel)
    event->ignore();
  else
    event->accept();
}

// Goes through closeEvent, so the menu asks about an unsaved game just as the window's close
// button does.
void frmMain::mnuGameExit_Click() { close(); }

// The connect dialog first; the NetPlay window opens unless it was cancelled.
void frmMain::mnuNetPlayHost_Click() {
  // Set before the dialog opens, so a zero afterwards shows that the mode was reset meanwhile.
  NetMode = 1;
  frmConnect::ShowModal(this);
  if (NetMode != 0) ShowChatForm();
}
void frmMain::mnuNetPlayConnect_Click() {
  // From this moment ComputingMachine() is false, so this machine chooses no computer moves while
  // the dialog is open.
  NetMode = 3;
  frmConnect::ShowModal(this);
  if (NetMode != 0) ShowChatForm();
}

// AddEntry has already undone Qt's own toggle, so this flip is the one that counts: a marked entry
// is unmarked by Qt, marked again by AddEntry and unmarked here.
void frmMain::mnuOptionsSfx_Click() { mnuOptionsSfx->setChecked(!mnuOptionsSfx->isChecked()); }
void frmMain::mnuOptionIndicator_Click() {
  mnuOptionIndicator->setChecked(!mnuOptionIndicator->isChecked());
  // The board is drawn only while this flag is set, so without it the view would not follow the
  // new mark at once.
  RedrawBoard = true;
}
void frmMain::mnuOptionsShowComp_Click() { mnuOptionsShowComp->setChecked(!mnuOptionsShowComp->isChecked()); }
void frmMain::mnuOptionsHints_Click() { mnuOptionsHints->setChecked(!mnuOptionsHints->isChecked()); }

// The three history entries exclude one another by hand. Each handler sets its own mark instead of
// flipping it, so choosing the marked entry again leaves it marked.
void frmMain::mnuHistory0_Click() {
  mnuHistory1->setChecked(false);
  mnuHistory3->setChecked(false);
  mnuHistory0->setChecked(true);
  RedrawBoard = true;
}
void frmMain::mnuHistory1_Click() {
  mnuHistory0->setChecked(false);
  mnuHistory3->setChecked(false);
  mnuHistory1->setChecked(true);
  RedrawBoard = true;
}
void frmMain::mnuHistory3_Click() {
  mnuHistory0->setChecked(false);
  mnuHistory1->setChecked(false);
  mnuHistory3->setChecked(true);
  RedrawBoard = true;
}

void frmMain::mnuResignResign_Click() { DoResign(-1); }

// AppPath is joined without a separator, so it has to end with one.
void frmMain::mnuHelpHelp_Click() { OpenDocument(this, AppPath + "help/help.htm"); }
void frmMain::mnuHelpReadMe_Click() { OpenDocument(this, AppPath + "ReadMe.txt"); }
void frmMain::mnuHelpWebsite_Click() { OpenDocument(this, WebsiteAddress); }
void frmMain::mnuHelpMsgBrd_Click() { OpenDocument(this, MessageBoardAddress); }
void frmMain::mnuHelpLunnet_Click() { OpenDocument(this, FindOpponentsAddress); }

void frmMain::mnuHelpAbout_Click() {
  // About while the title already shows keeps the state to return to; storing the title
  // itself would leave no way back to the game.
  if (GameState != StateTitle) ReturnState = GameState;
  // Only the state changes here; the handler itself draws nothing.
  GameState = StateTitle;
}
