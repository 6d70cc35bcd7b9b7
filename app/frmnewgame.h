#pragma once
// The New Game dialog: the game's name, type of game, captured-king rule and the four seats.
// It changes no game state: Start fills the pending settings below and closes; the New Game
// command copies them into the game.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/checked.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Pending new-game settings, written only by the dialog's Start button.
extern bool NewGameOK;
extern std::string NewGameName;
extern std::int32_t NewGameType;         // 1..3
extern std::int32_t NewKingCaptureRule;  // 1..3
extern CheckedArray<std::int32_t, 0, 3> NewPlayerType;  // by team - 1

// Start values of the pending settings (tests).
void ResetNewGameSettings();

class frmNewGame : public QDialog {
 public:
  explicit frmNewGame(QWidget* owner);

  // Loads the dialog afresh over `owner` and runs it modally; returns when it has closed.
  // With a script installed the script plays the person instead of the event loop.
  static void ShowModal(QWidget* owner);
  using Script = std::function<void(frmNewGame&)>;
  static void SetScript(Script script);

  // A random two-word name whose words never share their first four characters.
  static std::string MakeRandomGameName();

  // Event handlers (also driven by scripts and tests).
  void Form_Load();
  void txtGameName_Change();
  void cmdStart_Click();
  void cmdCancel_Click();

  QLabel* lblGameName;
  QLineEdit* txtGameName;
  QGroupBox* fraAlliance;
  QRadioButton* optGameType[3];
  QGroupBox* fraKingCapture;
  QRadioButton* optKingCapture[3];
  QGroupBox* fraPlayers;
  QLabel* lblPlayer[4];
  QComboBox* cmbPlayer[4];
  QPushButton* cmdStart;
  QPushButton* cmdCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* owner_;
};
