#pragma once
// Shared fixture of the computer-opponent tests: an empty diamond with its regions and owners,
// a scripted random source, a recording shell, and "ai.log" read back without time stamps.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "engine/games/games.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "rules/board.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "tests/support/gameboard.h"
#include "tests/support/testenv.h"
#include "turn/turn.h"

namespace aitest {

using ovtest::LayOutRegions;
using ovtest::Put;

// Random draws in the order given; running out fails the test.
struct ScriptedRandom {
  std::deque<double> values;
  double fallback = -1;  // when 0 or above, drawn once the script is used up
  int draws = 0;
  void Install() {
    SetRandomSource([this] {
      ++draws;
      if (values.empty() && fallback >= 0) return fallback;
      if (values.empty()) {
        ADD_FAILURE() << "unexpected random draw";
        return 0.0;
      }
      double v = values.front();
      values.pop_front();
      return v;
    });
  }
  ~ScriptedRandom() { SetRandomSource({}); }
};

// A shell that keeps the two captions and counts the up-calls.
struct RecordingShell : ShellServices {
  std::string turn = "Round 1: White (Aggressive)";
  std::string piece;
  std::vector<std::string> progress;
  int doEvents = 0, showPiece = 0;
  void ShowPiece(int x, int y, int x2, int y2) override {
    ++showPiece;
    // Names the mover and what stands on the target, as the piece line does.
    piece.clear();
    if (Board(x, y).Piece == 0) return;
    piece = GetTeamName(Board(x, y).Team) + "'s " + GetPieceName(Board(x, y).Piece);
    if (Board(x2, y2).Piece != 0)
      piece += " \xBB\xBB " + GetTeamName(Board(x2, y2).Team) + "'s " + GetPieceName(Board(x2, y2).Piece);
  }
  std::string TurnLineCaption() override { return turn; }
  std::string PieceLineCaption() override { return piece; }
  void SetPieceLineCaption(const std::string& text) override {
    piece = text;
    progress.push_back(text);
  }
  void DoEvents() override { ++doEvents; }
};

// The lines of "ai.log" (CRLF or LF), each with its time stamp and " ... " cut off.
inline std::vector<std::string> LogLines() {
  std::string text = ovtest::ReadFile(AppPath + "ai.log");
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      const std::string stamp = "19-Jan-2003, 14:05:09 ... ";
      if (cur.rfind(stamp, 0) == 0) cur = cur.substr(stamp.size());
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

class AiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSharedState();
    LogLevel = 0;
    AIlogID = 0;
    InitAI();
    LayOutRegions(Board);
    LayOutRegions(AIboard);
    SetShell(&shell);
  }
  void TearDown() override {
    SetShell(nullptr);
    LogLevel = 0;
  }
  // Starts "ai.log" at level 3, as GetAImove would.
  void OpenAiLog() {
    LogLevel = 3;
    AIlogID = OpenLog(AppPath + "ai.log", true);
  }
  RecordingShell shell;
};

// Whole games from the real starting position: the turn flow's state reset and the built pack open.
class PackedGameTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    ResetTurnState();
    DataArchive = std::make_unique<CDataArchive>();
    ArchiveHandle = DataArchive->OpenArchive(ovtest::BuiltProgramFolder() + "r.cpd", AppPath + "temp", ArchiveTag,
                                             PackerTag);
  }
  void TearDown() override {
    DataArchive->CloseArchive(ArchiveHandle);
    DataArchive.reset();
    SetRandomSource({});
    AiTest::TearDown();
  }
};

}  // namespace aitest
