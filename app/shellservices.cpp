// The shell's side of the up-calls that the lower layers make: the status lines, menus and
// the Pause button of the main window.
#include <QCoreApplication>

#include "app/appstate.h"
#include "app/frmmain.h"
#include "app/shellservices.h"
#include "app/states.h"
#include "netplay/frmchat.h"
#include "platform/qtext.h"
#include "rules/shell.h"
#include "rules/shared.h"

namespace {
// Holds no data of its own: the widgets and shared globals keep the state, and calls pass straight
// on to them.
class MainShell : public ShellServices {
 public:
  void UpdateCurrentPlayer() override { MainForm().UpdateCurrentPlayer(); }
  // The leading :: picks the free function; without it this method would call itself without end.
  void ShowPiece(int x, int y, int x2, int y2) override { ::ShowPiece(x, y, x2, y2); }
  std::string TurnLineCaption() override { return plat::FromQ(MainForm().lblTurn->text()); }
  std::string PieceLineCaption() override { return plat::FromQ(MainForm().lblPiece->text()); }
  void SetPieceLineCaption(const std::string& text) override {
    QLabel* label = MainForm().lblPiece;
    label->setText(plat::ToQ(text));
    // Painted at once, so the text shows even if the caller runs on without returning to the event
    // loop.
    label->repaint();
  }
  void SetGameDescription(const std::string& text) override {
    MainForm().lblGameDescription->setText(plat::ToQ(text));
  }
  bool SoundEffectsChecked() override { return MainForm().mnuOptionsSfx->isChecked(); }
  bool PreviewComputerMovesChecked() override { return MainForm().mnuOptionsShowComp->isChecked(); }
  void SetResignEnabled(bool on) override { frmMain::SetMenuEnabled(MainForm().mnuResign, on); }
  bool ResignEnabled() override { return MainForm().mnuResign->isEnabled(); }
  void SetMenusEnabled(bool on) override {
    frmMain& f = MainForm();
    // Resign is in this list, so switching the menus on also undoes an earlier
    // SetResignEnabled(false); the NetPlay menu is left as it is.
    for (QMenu* m : {f.mnuGame, f.mnuOptions, f.mnuResign, f.mnuHelp}) frmMain::SetMenuEnabled(m, on);
  }
  void SetPauseVisible(bool on) override { MainForm().cmdPause->setVisible(on); }
  // Resets flag and caption together; whether the button shows is left to SetPauseVisible.
  void ClearPause() override {
    GamePaused = false;
    MainForm().cmdPause->setText("&Pause");
  }
  bool MainWindowGeometry(int& left, int& top, int& width, int& height) override {
    // On false the four outputs keep the caller's values.
    if (!MainFormExists()) return false;
    const QRect g = MainForm().OuterGeometry();
    left = g.left();
    top = g.top();
    width = g.width();
    height = g.height();
    return true;
  }
  void ShutDown() override { ::ShutDown(); }
  // NetPlay: the sends go through the NetPlay window while it is open.
  void SendToAll(const std::string& msg, int exceptNode) override {
    // Without an open NetPlay window the message is dropped and the caller is not told.
    if (ChatFormExists()) ChatForm().SendToAll(msg, exceptNode);
  }
  void SendToClient(int node, const std::string& msg) override {
    if (ChatFormExists()) ChatForm().SendToClient(node, msg);
  }
  void SetNetPlayMenuEnabled(bool on) override { frmMain::SetMenuEnabled(MainForm().mnuNetPlay, on); }
  void SetGameFileCommandsEnabled(bool on) override {
    frmMain& f = MainForm();
    for (QAction* a : {f.mnuGameNew, f.mnuGameLoad, f.mnuGameSave}) a->setEnabled(on);
  }
  std::string ReadSetting(const std::string& key) override { return ::GetSetting(key); }
  void WriteSetting(const std::string& key, const std::string& value) override { ::SaveSetting(key, value); }
  // User input is handled too, so click and menu handlers may run inside this call; callers must
  // expect shared state to have changed on return.
  void DoEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
};

// Static storage keeps the pointer given to SetShell valid until the program exits.
MainShell g_shell;
}  // namespace

void InstallShellServices() { SetShell(&g_shell); }
