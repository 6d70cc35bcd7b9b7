#pragma once
// The dialog in which the person here chooses what a pawn that reached a keep does.
#include <QDialog>

#include "platform/checked.h"
#include "turn/formkit.h"
#include "turn/pawnoptions.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

class frmPawnOptions : public formkit::ClassicDialog {
 public:
  explicit frmPawnOptions(QWidget* parent = nullptr);

  // Builds the option list once the dialog is on screen (Timer1, 50 ms after loading).
  void Timer1_Timer();
  void cmdSelect_Click();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QListWidget* lstPawnOptions;
  QPushButton* cmdSelect;
  QTimer* Timer1;

  GrowList<PawnOptionRec> PawnOptionList;
  std::int32_t PawnOptionCount = 0;
};

// Shows the dialog modally for the pawn on (MoveToX, MoveToY) and returns once it has closed.
void ShowPawnOptions();
