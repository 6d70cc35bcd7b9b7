#pragma once
// A started program (the real pack, pictures and main window) driven the way a person does:
// clicks on frmMain's board view, menu entries, scripted dialogs, one RunPass at a time.
#include <QTest>
#include <filesystem>

#include "app/appstate.h"
#include "app/drawing.h"
#include "app/frmmain.h"
#include "app/frmnewgame.h"
#include "app/states.h"
#include "app/victory.h"
#include "platform/desktop.h"
#include "tests/app/shell_fixture.h"
#include "turn/turn.h"

class PlayTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetTurnState();
    ResetNewGameSettings();
    ResetVictoryState();
    LastDraw = 0;
    SetRandomSource({});
    std::filesystem::copy_file(ovtest::BuiltProgramFolder() + "r.cpd", ovtest::ProgramFolder() + "r.cpd");
    StartUp();
    MainForm().resize(620, 700);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    frmNewGame::SetScript({});
    plat::SetFileDialogHandler({});
    SetRandomSource({});
    ShellTest::TearDown();
  }

  // A click with the given buttons (1 left, 2 right) released over square (x, y).
  static void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    BoardView* view = MainForm().picViewPort;
    const int cell = static_cast<int>(view->width() / 17.0 + 0.5);
    QTest::mouseClick(view, button, {}, QPoint(x * cell + cell / 2, y * cell + cell / 2));
  }
  // The three clicks of a move, each followed by one pass of the loop.
  static void PlayMove(int fx, int fy, int tx, int ty) {
    Click(fx, fy);
    RunPass();
    Click(tx, ty);
    RunPass();
    Click(tx, ty, Qt::RightButton);
    RunPass();
  }
  // The next New Game dialog is filled in as a person would and started: `type` and `rule`
  // from 1, a player type per seat.
  static void FillNewGameDialog(const char* name, int type, int rule, const int seats[4]) {
    frmNewGame::SetScript([=](frmNewGame& d) {
      d.txtGameName->setText(name);
      d.optGameType[type - 1]->setChecked(true);
      d.optKingCapture[rule - 1]->setChecked(true);
      for (int i = 0; i < 4; ++i) d.cmbPlayer[i]->setCurrentIndex(seats[i]);
      d.cmdStart->click();
    });
  }
  // Starts a game from state 0 through the dialog, as a person fills it in.
  static void NewGameFromDialog(const char* name, int type, int rule, const int seats[4]) {
    FillNewGameDialog(name, type, rule, seats);
    GameState = StateNoGame;
    ShowNewGameDialog = true;
    RunPass();
  }
  // The file dialogs answer `path` ("" cancels) and record what they were asked.
  void AnswerFileDialogs(const std::string& path) {
    plat::SetFileDialogHandler([this, path](const plat::FileDialogRequest& r) {
      dialogs_.push_back(r);
      return path;
    });
  }
  static frmMain& f() { return MainForm(); }
  std::vector<plat::FileDialogRequest> dialogs_;
};
