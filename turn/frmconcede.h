#pragma once
// The dialog in which a person resigning under Kingdom Gained picks the team that receives the
// kingdom, or withdraws the resignation.
#include <QDialog>

#include "turn/formkit.h"

class QLabel;
class QPushButton;

class frmConcede : public formkit::ClassicDialog {
 public:
  explicit frmConcede(QWidget* parent = nullptr);

  void cmdConcedeTeam_Click(int Index);
  void cmdWithdraw_Click();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QPushButton* cmdConcedeTeam[3];
  QPushButton* cmdWithdraw;

 private:
  void Form_Load();
};

// Shows the dialog modally for CurrentTeam and returns once it has closed.
void ShowConcede();
