#pragma once
// The main window: three status lines, the board view with its Pause button and frame-rate
// label, and the menu bar. Its handlers only set program-wide loop state; the frame loop acts
// on it. One instance, created on first use.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <string>
#include <vector>

#include "engine/gdi/picturebox.h"

class QFrame;

// The board view: records a click for the frame loop when a button comes up.
class BoardView : public PictureBox {
 public:
  explicit BoardView(QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class frmMain : public QMainWindow {
 public:
  frmMain();

  // Status lines and controls.
  QLabel* lblGameDescription = nullptr;
  QLabel* lblTurn = nullptr;
  QLabel* lblPiece = nullptr;
  QFrame* fraViewPort = nullptr;   // the 2-pixel sunken border around the board view
  BoardView* picViewPort = nullptr;
  QPushButton* cmdPause = nullptr;
  QLabel* lblFPS = nullptr;

  // Menus and their entries (separators are plain separator actions).
  QMenu* mnuGame = nullptr;
  QAction* mnuGameNew = nullptr;
  QAction* mnuGameLoad = nullptr;
  QAction* mnuGameSave = nullptr;
  QAction* mnuGameExit = nullptr;
  QMenu* mnuNetPlay = nullptr;
  QAction* mnuNetPlayHost = nullptr;
  QAction* mnuNetPlayConnect = nullptr;
  QMenu* mnuOptions = nullptr;
  QAction* mnuOptionsSfx = nullptr;
  QAction* mnuOptionIndicator = nullptr;
  QAction* mnuOptionsShowComp = nullptr;
  QAction* mnuOptionsHints = nullptr;
  QAction* mnuHistory0 = nullptr;
  QAction* mnuHistory1 = nullptr;
  QAction* mnuHistory3 = nullptr;
  QMenu* mnuResign = nullptr;
  QAction* mnuResignResign = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction* mnuHelpHelp = nullptr;
  QAction* mnuHelpReadMe = nullptr;
  QAction* mnuHelpWebsite = nullptr;
  QAction* mnuHelpMsgBrd = nullptr;
  QAction* mnuHelpLunnet = nullptr;
  QAction* mnuHelpAbout = nullptr;

  // Enables or disables a top-level menu together with the shortcuts of its entries (a
  // disabled menu must not run its entries from the keyboard either). Setting the menu's
  // own enabled state directly has the same effect.
  static void SetMenuEnabled(QMenu* menu, bool on);

  // Handlers, as the events name them.
  void Form_Load();
  void Form_Resize();
  void Form_Unload(bool& Cancel);
  void cmdPause_Click();
  void picViewPort_MouseUp(int Button, int Shift, float X, float Y);
  void UpdateCurrentPlayer();

  void mnuGameExit_Click();
  void mnuNetPlayHost_Click();
  void mnuNetPlayConnect_Click();
  void mnuOptionsSfx_Click();
  void mnuOptionIndicator_Click();
  void mnuOptionsShowComp_Click();
  void mnuOptionsHints_Click();
  void mnuHistory0_Click();
  void mnuHistory1_Click();
  void mnuHistory3_Click();
  void mnuResignResign_Click();
  void mnuHelpHelp_Click();
  void mnuHelpReadMe_Click();
  void mnuHelpWebsite_Click();
  void mnuHelpMsgBrd_Click();
  void mnuHelpLunnet_Click();
  void mnuHelpAbout_Click();

  // The window's outer frame (edges and outer size) in pixels; the normal one is what the
  // window returns to from maximised or minimised.
  QRect OuterGeometry() const;
  QRect NormalOuterGeometry() const;
  void SetOuterGeometry(int left, int top, int width, int height);
  // The placement of a first start on the primary screen (620 x 700 at top 10, centred).
  static QRect FirstRunPlacement();
  // Once the window shows: waits (briefly) for the window manager's frame and makes the outer
  // frame what was asked for before it was known.
  void SettleOuterGeometry();

  // The client area (below the menu bar) in pixels.
  int ClientWidth() const;
  int ClientHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* client_ = nullptr;
  QRect pendingOuter_;  // outer geometry asked for before the frame was known
  bool settled_ = false;  // the window has shown in its frame with the geometry asked for
  void ApplyPendingOuterGeometry();
  QMargins KnownFrameMargins() const;
  void KeepOuterMinimum();
  QAction* AddEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut,
                    void (frmMain::*handler)(), bool checkable = false);
};

// The one main window, created on first use.
frmMain& MainForm();
// Whether the window exists yet (tests and shut-down use it without creating it).
bool MainFormExists();
// Destroys the window so the next MainForm() starts from its design state (tests).
void DestroyMainForm();

// The three web pages of the Help menu.
extern const char* const WebsiteAddress;
extern const char* const MessageBoardAddress;
extern const char* const FindOpponentsAddress;
