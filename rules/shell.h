#pragma once
// The few services of the application shell that lower layers call up into (the turn line,
// the piece line, menus, the game description, yielding, NetPlay sends). The shell installs
// its implementation at start-up; tests install their own. The default does nothing.
#include <string>

class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // frmMain.UpdateCurrentPlayer and ShowPiece.
  virtual void UpdateCurrentPlayer() {}
  virtual void ShowPiece(int /*x*/, int /*y*/, int /*x2*/, int /*y2*/) {}
  // Captions of lblTurn and lblPiece, read back by the computer for its log; the setter
  // repaints lblPiece at once (progress while the computer chooses).
  virtual std::string TurnLineCaption() { return {}; }
  virtual std::string PieceLineCaption() { return {}; }
  virtual void SetPieceLineCaption(const std::string& /*text*/) {}
  // lblGameDescription's caption.
  virtual void SetGameDescription(const std::string& /*text*/) {}
  // Check mark of Options > Sound Effects, read at the moment a sound would play.
  virtual bool SoundEffectsChecked() { return false; }
  // Check mark of Options > Preview Computer Moves.
  virtual bool PreviewComputerMovesChecked() { return false; }
  // mnuResign.Enabled.
  virtual void SetResignEnabled(bool /*on*/) {}
  virtual bool ResignEnabled() { return true; }
  // The Game, Options, Resign and Help menus together (locked while the computer chooses).
  virtual void SetMenusEnabled(bool /*on*/) {}
  // cmdPause.Visible.
  virtual void SetPauseVisible(bool /*on*/) {}
  // Clears GamePaused and gives the Pause button its caption "&Pause" back, so that the
  // button says what pressing it does.
  virtual void ClearPause();
  // Lets pending window and socket events run (DoEvents).
  virtual void DoEvents() {}
  // frmChat.SendToAll / SendToClient.
  virtual void SendToAll(const std::string& /*msg*/, int /*exceptNode*/) {}
  virtual void SendToClient(int /*node*/, const std::string& /*msg*/) {}
  // frmMain's position and size in pixels, for centring dialogs over it; false when unknown.
  virtual bool MainWindowGeometry(int& /*left*/, int& /*top*/, int& /*width*/, int& /*height*/) {
    return false;
  }
  // The NetPlay window's up-calls: the whole NetPlay menu; Game > New, Load and Save together;
  // the settings store (keys match without regard to letter case; "" when never written).
  virtual void SetNetPlayMenuEnabled(bool /*on*/) {}
  virtual void SetGameFileCommandsEnabled(bool /*on*/) {}
  virtual std::string ReadSetting(const std::string& /*key*/) { return {}; }
  virtual void WriteSetting(const std::string& /*key*/, const std::string& /*value*/) {}
  // ShutDown: closes the pack, stops the engines, saves the settings and ends the program.
  virtual void ShutDown() {}
};

ShellServices& Shell();
// Installs the shell's services (nullptr restores the do-nothing default). Not owned.
void SetShell(ShellServices* shell);
