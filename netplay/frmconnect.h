#pragma once
// The connect dialog: the player's name, the port and, when joining, the host's address.
// Its only results are MyName, NetPort, HostAddress and NetMode (0 when it was not Connect).
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmConnect : public QDialog {
 public:
  explicit frmConnect(QWidget* owner);

  QLabel* lblConnectType = nullptr;
  QLabel* lblName = nullptr;
  QLineEdit* txtName = nullptr;
  QLabel* lblIP = nullptr;
  QLineEdit* txtIP = nullptr;
  QLabel* lblPort = nullptr;
  QLineEdit* txtPort = nullptr;
  QPushButton* cmdConnect = nullptr;
  QPushButton* cmdCancel = nullptr;

  void Form_Load();
  void txtName_Change();
  void cmdConnect_Click();
  void cmdCancel_Click();

  // Shows a fresh dialog modally and returns when it has closed.
  static void ShowModal(QWidget* owner);
  // Tests: runs instead of the modal loop, with the loaded dialog; a dialog that the script
  // leaves open is closed afterwards as by the window's close command.
  using Script = std::function<void(frmConnect&)>;
  static void SetScript(Script script);

 protected:
  void done(int r) override;

 private:
  bool connected_ = false;
  bool closed_ = false;
};
