#pragma once
// Shared ground of the turn-flow tests: hand-built boards with real moats and keeps, a shell
// that records every up-call, a small resource pack with the game's sounds, and one ordered
// trail of what the player would see and hear (sounds, message boxes, messages sent).
#include <gtest/gtest.h>
#include <zip.h>

#include <QDialog>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/desktop.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"
#include "tests/support/wait.h"
#include "turn/modal.h"
#include "turn/turn.h"

namespace turntest {

inline std::vector<std::string>& Trail() {
  static std::vector<std::string> t;
  return t;
}
inline std::size_t& BoxesSeen() {
  static std::size_t n = 0;
  return n;
}
// Brings the message boxes shown since the last entry into the trail, in their place.
inline void SyncBoxes() {
  const auto& calls = ovtest::Boxes::Calls();
  for (; BoxesSeen() < calls.size(); ++BoxesSeen()) Trail().push_back("box " + calls[BoxesSeen()].title);
}
inline void Note(const std::string& e) {
  SyncBoxes();
  Trail().push_back(e);
}
inline std::vector<std::string> Seen() {
  SyncBoxes();
  return Trail();
}
// FieldSep shown as "|" so messages read plainly.
inline std::string Printable(std::string s) {
  for (char& c : s)
    if (c == '\x01') c = '|';
  return s;
}

class RecordingShell : public ShellServices {
 public:
  bool sound = true;
  bool resignEnabled = true;
  int doEvents = 0;
  std::vector<std::string> sent;  // raw messages, in order
  std::function<void()> onDoEvents;

  void UpdateCurrentPlayer() override { Note("turn line"); }
  void ShowPiece(int x, int y, int x2, int y2) override {
    Note("piece line " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x2) + " " +
         std::to_string(y2));
  }
  bool SoundEffectsChecked() override { return sound; }
  void SetResignEnabled(bool on) override {
    resignEnabled = on;
    Note(on ? "resign on" : "resign off");
  }
  bool ResignEnabled() override { return resignEnabled; }
  void DoEvents() override {
    ++doEvents;
    if (onDoEvents) onDoEvents();
  }
  void SendToAll(const std::string& msg, int exceptNode) override {
    sent.push_back(msg);
    Note("all " + Printable(msg) + " except " + std::to_string(exceptNode));
  }
  void SendToClient(int node, const std::string& msg) override {
    sent.push_back(msg);
    Note("node " + std::to_string(node) + " " + Printable(msg));
  }
  bool MainWindowGeometry(int& l, int& t, int& w, int& h) override {
    l = 100, t = 50, w = 800, h = 700;
    return true;
  }
  void ShutDown() override { Note("shutdown"); }
};

using ovtest::LayOutRegions;
using ovtest::Put;

// The dialog shown, as the `Form` it must be, with its window active as the user meets it so
// its shortcuts and focus work; `what` names the form when another dialog came instead.
template <class Form>
Form& AsActive(QDialog& d, const char* what) {
  auto* f = dynamic_cast<Form*>(&d);
  if (!f) throw std::runtime_error(std::string("not the ") + what + " dialog");
  f->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(f, static_cast<int>(ovtest::kWaitLimit.count())));
  return *f;
}
inline BoardSquare At(int x, int y) { return Board(x, y); }
inline void SetMove(int fx, int fy, int tx, int ty) {
  MoveFromX = fx, MoveFromY = fy, MoveToX = tx, MoveToY = ty;
}
inline void Imprison(int holder, int team, int piece) {
  DungeonRecord& d = Dungeons(holder);
  ++d.Count;
  d.Pieces.ReDimPreserve(d.Count);
  d.Pieces(d.Count) = Prisoner{team, piece};
}
inline std::vector<Prisoner> Held(int holder) {
  std::vector<Prisoner> v;
  for (int i = 1; i <= Dungeons(holder).Count; ++i) v.push_back(Dungeons(holder).Pieces(i));
  return v;
}

inline int ErrorBlocks(const std::string& module, const std::string& sub) {
  std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  std::string key = "Module = " + module + "\r\nSub = " + sub + "\r\n";
  int n = 0;
  for (std::size_t at = 0; (at = log.find(key, at)) != std::string::npos; ++at) ++n;
  return n;
}

// Everything a move can change, to compare two machines.
struct GameSnapshot {
  BoardGrid board;
  CheckedArray<DungeonRecord, 1, 4> dungeons;
  CheckedArray<HistoricMove, 0, 2> history;
  CheckedArray<VBool, 1, 4> castle, out;
  int team, round, state, winner, coWinner;
  static GameSnapshot Take() {
    GameSnapshot s{Board, {}, MoveHistory, CastleRight, TeamOut, CurrentTeam, RoundNumber, GameState,
                   Winner, CoWinner};
    // Dungeons compared by their live entries only (storage may keep a stale element).
    for (int h = 1; h <= 4; ++h) {
      s.dungeons(h).Count = Dungeons(h).Count;
      s.dungeons(h).Pieces.ReDim(Dungeons(h).Count);
      for (int i = 1; i <= Dungeons(h).Count; ++i) s.dungeons(h).Pieces(i) = Dungeons(h).Pieces(i);
    }
    return s;
  }
  void Restore() const {
    Board = board;
    Dungeons = dungeons;
    MoveHistory = history;
    CastleRight = castle;
    TeamOut = out;
    CurrentTeam = team;
    RoundNumber = round;
    GameState = state;
    Winner = winner;
    CoWinner = coWinner;
  }
  bool operator==(const GameSnapshot&) const = default;
};

// The three fields of a "GAMV" message into NetMoveKind/Arg1/Arg2, as the game queue does.
inline void ReceiveMoveMessage(const std::string& msg) {
  ASSERT_EQ(msg.rfind("GAMV}", 0), 0u) << msg;
  std::vector<std::string> f;
  std::string rest = msg.substr(5);
  for (std::size_t at; (at = rest.find('\x01')) != std::string::npos; rest.erase(0, at + 1))
    f.push_back(rest.substr(0, at));
  f.push_back(rest);
  ASSERT_EQ(f.size(), 3u);
  NetMoveKind = std::stoi(f[0]);
  NetMoveArg1 = std::stoi(f[1]);
  NetMoveArg2 = std::stoi(f[2]);
}

class TurnTest : public ::testing::Test {
 protected:
  RecordingShell shell;

  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    ResetTurnState();
    Trail().clear();
    BoxesSeen() = ovtest::Boxes::Calls().size();
    LayOutRegions();
    GameState = StateConfirmMove;
    SetShell(&shell);
    plat::SetSoundPlayer([](const std::string& path) {
      std::string name = path.substr(path.find_last_of('/') + 1);
      Note("sound " + name.substr(0, name.rfind('.')));
    });
    // A dialog that a test did not expect fails the test and is closed, never waited on.
    SetModalHook([](QDialog& d) {
      ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
      d.reject();
    });
    OpenSoundPack();
  }
  void TearDown() override {
    SetModalHook({});
    plat::SetSoundPlayer({});
    SetShell(nullptr);
    if (DataArchive) DataArchive->CloseArchive(ArchiveHandle);
    DataArchive.reset();
  }

  // The next dialog is driven by `drive` once it shows; it must be closed by then.
  static void ExpectDialog(std::function<void(QDialog&)> drive) {
    SetModalHook([drive](QDialog& d) {
      SetModalHook([](QDialog& other) {
        ADD_FAILURE() << "unexpected dialog " << other.windowTitle().toStdString();
        other.reject();
      });
      drive(d);
      if (d.isVisible()) {
        ADD_FAILURE() << "dialog left open";
        d.reject();
      }
    });
  }

  static void OpenSoundPack() {
    std::string path = ovtest::ProgramFolder() + "sounds.cpd";
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    static const char* const names[] = {"sfx_click", "sfx_capture", "sfx_capturequeen", "sfx_captureking",
                                        "sfx_newgame"};
    static const std::string bytes = "RIFF....WAVE";
    for (const char* n : names) {
      zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
      zip_file_add(z, (std::string(n) + ".wav").c_str(), src, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    DataArchive = std::make_unique<CDataArchive>();
    ArchiveHandle = DataArchive->OpenArchive(path, ovtest::ProgramFolder() + "temp", ArchiveTag, PackerTag);
  }
};

}  // namespace turntest
