// New Game, Load Game and Save Game of the Game menu.
#include "app/gamecommands.h"

#include <optional>
#include <string>

#include "app/frmmain.h"
#include "app/frmnewgame.h"
#include "engine/games/games.h"
#include "netplay/frmchat.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/desktop.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "rules/turnstart.h"
#include "turn/sound.h"

namespace {
const char* const kGameFilter = "Game Files (*.ovc)|*.ovc|All Files (*.*)|*.*";

// "The current game is not saved ..." with its Yes and No lines; true when the answer is Yes.
bool ConfirmDiscard(const std::string& title, const std::string& doing, const std::string& yesLine) {
  const std::string prompt = "The current game is not saved ... are you sure you wish to " + doing +
                             " without saving the current one?\r\n\r\n          \xBB Click 'Yes' to " + yesLine +
                             "\r\n          \xBB Click 'No' to continue with the current game.";
  return MsgBox(prompt, vbYesNo, title) != vbNo;
}

// The host sends a new or loaded game to every client: a chat announcement, then the plain
// saved-game text. `loadedFile` is empty for a new game.
void SendGameToClients(ErrorHandler& h, const std::string& loadedFile) {
  const std::string description = GameDescription();
  h.Step([&] {
    Shell().SendToAll("GMSG}*** " + MyName +
                          (loadedFile.empty() ? " (host) has started a new game: '" : " (host) has loaded a game: '") +
                          description,
                      0);
  });
  // Made in memory: no file of the program folder is shared with another instance.
  std::string text;
  const bool produced = h.Step([&] {
    text = loadedFile.empty()
               ? CurrentGameText()
               : CDataPacker::Unpack(PackerTag, plat::ReadWholeFile(loadedFile, CDataPacker::MaxPlainBytes, ErrPathAccess));
  });
  // A game that could not be produced is not sent: the clients keep the game they have.
  if (produced) h.Step([&] { Shell().SendToAll("GLGF}" + text, 0); });
  // The NetPlay window's seat labels show the new seat owners.
  h.Step([] { UpdatePlayerNamesIfOpen(); });
}
}  // namespace

void mnuGameNew_Click() {
  ErrorHandler h("frmMain", "mnuGameNew.Click");
  if (!GameSaved) {
    bool yes = true;
    h.Step([&] { yes = ConfirmDiscard("Start New Game?", "start a new game", "create a new game."); });
    if (!yes) return;
  }
  NewGameOK = false;
  h.Step([] { frmNewGame::ShowModal(&MainForm()); });
  if (!NewGameOK) return;

  // The new game is half made until every client has been sent it.
  HalfMadeStep halfMade;
  SaveFileName.clear();
  GameSaved = true;
  h.Step([] { Shell().SetResignEnabled(true); });
  GameName = NewGameName;
  GameType = NewGameType;
  KingCaptureRule = NewKingCaptureRule;
  h.Step([] { Shell().SetGameDescription(GameDescription()); });
  RoundNumber = 1;
  CurrentTeam = 1;
  for (int i = 0; i <= 3; ++i) {
    h.Step([&] {
      PlayerType(i) = NewPlayerType(i);
      // A person's seat in NetPlay stays with the node it was given.
      if (PlayerType(i) != PlayerHuman || NetMode == 0) SeatNode(i) = 0;
      CastleRight(i + 1) = VTrue;
      TeamOut(i + 1) = VFalse;
      Dungeons(i + 1).Count = 0;
      Dungeons(i + 1).Pieces.Reset();
      if (i <= 2) {
        MoveHistory(i).FromX = 0;
        MoveHistory(i).FromY = 0;
      }
    });
  }
  h.Step([] { Shell().UpdateCurrentPlayer(); });
  h.Step([] { LoadNewGameData(); });
  StartCurrentTeamTurn(h);
  RedrawBoard = true;
  h.Step([] {
    bool computer = false;
    for (int i = 0; i <= 3; ++i) computer = computer || PlayerType(i) != PlayerHuman;
    Shell().SetPauseVisible(computer && NetMode != 4);
  });
  h.Step([] { Shell().ClearPause(); });
  h.Step([] { PlaySound("sfx_newgame"); });
  if (NetMode == 2) SendGameToClients(h, "");
}

void mnuGameLoad_Click() {
  ErrorHandler h("frmMain", "mnuGameLoad.Click");
  if (!GameSaved) {
    bool yes = true;
    h.Step([&] {
      yes = ConfirmDiscard("Load Different Game?", "load a different game", "load a different game.");
    });
    if (!yes) return;
  }
  std::string path;
  h.Step([&] {
    path = ShowOpenDialog(&MainForm(), "Load Game ...", kGameFilter, "",
                          plat::kOfnFileMustExist | plat::kOfnPathMustExist | plat::kOfnHideReadOnly | plat::kOfnLongNames);
  });
  if (path.empty()) return;
  // The loaded game is half made until every client has been sent it.
  std::optional<HalfMadeStep> halfMade(std::in_place);
  // A file that does not load leaves the game as it was, without a file of its own changed.
  if (!LoadGame(path)) {
    halfMade.reset();
    MsgBox("The game file could not be loaded:\r\n" + path + "\r\n\r\nThe current game goes on unchanged.",
           vbExclamation, "Load Game");
    return;
  }
  SaveFileName = path;
  GameSaved = true;
  if (NetMode == 2) SendGameToClients(h, path);
}

void mnuGameSave_Click() {
  ErrorHandler h("frmMain", "mnuGameSave.Click");
  auto save = [](const std::string& path) {
    if (SaveGame(path)) return true;
    MsgBox("The game could not be saved to:\r\n" + path + "\r\n\r\nThe game is not saved.", vbExclamation,
           "Save Game");
    return false;
  };
  if (!SaveFileName.empty()) {
    if (save(SaveFileName)) GameSaved = true;
    return;
  }
  std::string name;
  for (char c : GameName) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') name += c;
  }
  std::string path;
  h.Step([&] {
    path = ShowSaveDialog(&MainForm(), "Save Game ...", kGameFilter, AppPath + name + ".ovc", ".ovc",
                          plat::kOfnPathMustExist | plat::kOfnOverwritePrompt | plat::kOfnHideReadOnly |
                              plat::kOfnLongNames);
  });
  if (path.empty()) return;
  if (save(path)) {
    SaveFileName = path;
    GameSaved = true;
  }
}
