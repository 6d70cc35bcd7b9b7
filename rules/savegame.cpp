#include "rules/savegame.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "rules/board.h"
#include "rules/outcomes.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"
#include "rules/turnstart.h"

namespace {
constexpr const char* kTempName = "temp.sav";
constexpr const char* kCrLf = "\r\n";
// No game can hold more pieces than the board has squares, so no dungeon can either.
constexpr std::int32_t kMaxPrisoners = 17 * 17;

std::string TempPath() { return AppPath + kTempName; }

// Control characters would break the one-line record (and NetPlay's separators).
std::string PlainName(std::string_view name) {
  std::string out;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

const char* Bool(VBool b) { return b ? "#TRUE#" : "#FALSE#"; }

template <class... T>
void Line(std::string& text, const T&... items) {
  bool first = true;
  auto put = [&](const auto& item) {
    if (!first) text += ',';
    first = false;
    if constexpr (std::is_convertible_v<decltype(item), const char*>) text += item;
    else text += std::to_string(item);
  };
  (put(items), ...);
  text += kCrLf;
}

std::string SavedGameText() {
  std::string t;
  t += '"' + PlainName(GameName) + '"' + kCrLf;
  Line(t, GameType, KingCaptureRule);
  Line(t, RoundNumber, CurrentTeam);
  for (int team = 1; team <= 4; ++team) Line(t, PlayerType(team - 1), Bool(CastleRight(team)), Bool(TeamOut(team)));
  for (int i = 0; i <= 2; ++i) {
    const HistoricMove& m = MoveHistory(i);
    Line(t, m.Team, m.FromX, m.FromY, m.ToX, m.ToY, Bool(m.Captured));
  }
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      const BoardSquare& s = Board(x, y);
      Line(t, s.Team, s.Piece, s.Mark, s.Region, s.Owner);
    }
  for (int h = 1; h <= 4; ++h) {
    const DungeonRecord& d = Dungeons(h);
    Line(t, d.Count);
    for (int i = 1; i <= d.Count; ++i) Line(t, d.Pieces(i).Team, d.Pieces(i).Piece);
  }
  return t;
}

// The whole game as read from a file, before it replaces the live one.
struct SavedGame {
  std::string name;
  std::int32_t gameType = 0, rule = 0, round = 0, current = 0;
  std::array<std::int32_t, 4> playerType{};
  std::array<VBool, 4> castleRight{}, teamOut{};
  std::array<HistoricMove, 3> history{};
  BoardGrid board;
  std::array<DungeonRecord, 4> dungeons{};
};

// Reads the text line by line; the first item that is missing or wrong raises, naming the line.
class SavedGameReader {
 public:
  // The name, the type and rule, the round and team, four seats, three moves, the board, and
  // four dungeons each with its count and at most one prisoner a square.
  static constexpr std::size_t kMaxLines = 1 + 1 + 1 + 4 + 3 + 17 * 17 + 4 * (1 + kMaxPrisoners);

  explicit SavedGameReader(std::string_view text) {
    lines_.reserve(kMaxLines);
    while (!text.empty()) {
      // A text longer than any game is refused at the first line too many, before it is kept.
      if (lines_.size() == kMaxLines) {
        next_ = kMaxLines + 1;
        Fail(ErrTypeMismatch);
      }
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
  }

  // The name line is taken whole, so a quote or comma inside the name cannot shift the items.
  std::string Name() {
    std::string_view line = Next();
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') Fail(ErrTypeMismatch);
    return PlainName(line.substr(1, line.size() - 2));
  }

  // Splits the next line into exactly `n` items.
  void Items(std::size_t n) {
    std::string_view line = Next();
    items_.clear();
    item_ = 0;
    for (;;) {
      std::size_t comma = line.find(',');
      items_.push_back(line.substr(0, comma));
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
    if (items_.size() != n) Fail(ErrTypeMismatch);
  }

  std::int32_t Number(std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                      std::int64_t hi = std::numeric_limits<std::int32_t>::max()) {
    std::string_view s = items_.at(item_++);
    std::size_t digits = s.size() - (!s.empty() && s.front() == '-');
    if (digits == 0) Fail(ErrTypeMismatch);
    for (std::size_t i = s.size() - digits; i < s.size(); ++i)
      if (s[i] < '0' || s[i] > '9') Fail(ErrTypeMismatch);
    std::int64_t v = 0;
    if (digits > 11 || std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc{} ||
        v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
      Fail(ErrOverflow);
    if (v < lo || v > hi) Fail(ErrSubscript);
    return static_cast<std::int32_t>(v);
  }

  VBool Boolean() {
    std::string_view s = items_.at(item_++);
    if (s == "#TRUE#") return VTrue;
    if (s == "#FALSE#") return VFalse;
    Fail(ErrTypeMismatch);
  }

  // A value that no game can hold, in the line just read or in line `line`.
  [[noreturn]] void Refuse(int number) const { FailAt(next_, number); }
  [[noreturn]] void RefuseLine(std::size_t line, int number) const { FailAt(line, number); }

  void End() {
    if (next_ < lines_.size()) {
      ++next_;
      Fail(ErrTypeMismatch);
    }
  }

 private:
  std::string_view Next() {
    if (next_ >= lines_.size()) {
      ++next_;
      Fail(ErrInputPastEnd);
    }
    return lines_[next_++];
  }
  [[noreturn]] void Fail(int number) const { FailAt(next_, number); }
  [[noreturn]] static void FailAt(std::size_t line, int number) {
    Raise(number, ErrorText(number) + " in line " + std::to_string(line) + " of the saved game");
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  std::vector<std::string_view> items_;
  std::size_t item_ = 0;
};

// The line of team t's seat: after the name, the type and rule, and the round and team.
constexpr std::size_t SeatLine(int t) { return 3 + static_cast<std::size_t>(t); }

// Only a position the rules can reach is taken: each value in its range, and the board,
// dungeons and turn as the board's layout and the rules of play leave them.
SavedGame ReadSavedGame(std::string_view text) {
  SavedGameReader r(text);
  SavedGame g;
  g.name = r.Name();
  r.Items(2);
  g.gameType = r.Number(1, 3);
  g.rule = r.Number(1, 3);
  r.Items(2);
  g.round = r.Number(1, MaxRoundNumber);
  g.current = r.Number(1, 4);
  for (int i = 0; i < 4; ++i) {
    r.Items(3);
    g.playerType[i] = r.Number(PlayerHuman, PlayerDefensive);
    g.castleRight[i] = r.Boolean();
    g.teamOut[i] = r.Boolean();
  }
  // The turn never passes to a team that is out; only a resignation that ends the game
  // leaves the team to move out.
  CheckedArray<VBool, 1, 4> out;
  for (int t = 1; t <= 4; ++t) out(t) = g.teamOut[t - 1];
  int coWinner = 0;
  if (out(g.current) && WinnerWhenOut(g.gameType, out, coWinner) == 0)
    r.RefuseLine(SeatLine(g.current), ErrInvalidCall);
  for (HistoricMove& m : g.history) {
    r.Items(6);
    m.Team = r.Number(0, 4);
    m.FromX = r.Number(0, 16);
    m.FromY = r.Number(0, 16);
    m.ToX = r.Number(0, 16);
    m.ToY = r.Number(0, 16);
    m.Captured = r.Boolean();
  }
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      BoardSquare& s = g.board(x, y);
      r.Items(5);
      s.Team = r.Number(TeamNone, TeamRed);
      s.Piece = r.Number(-PieceKing, PieceKing);
      s.Mark = r.Number(MarkNone, MarkTarget);
      s.Region = r.Number(RegionOff, RegionKeep);
      s.Owner = r.Number(TeamNone, TeamRed);
      // A piece always has its team, and only the squares of the board hold one.
      if ((s.Team == TeamNone) != (s.Piece == PieceNone)) r.Refuse(ErrInvalidCall);
      if (RegionOf(x, y) == RegionOff && s.Piece != PieceNone) r.Refuse(ErrInvalidCall);
    }
  for (DungeonRecord& d : g.dungeons) {
    r.Items(1);
    d.Count = r.Number(0, kMaxPrisoners);
    d.Pieces.ReDim(d.Count);
    for (int i = 1; i <= d.Count; ++i) {
      r.Items(2);
      // A prisoner is a piece that stood on the board, of one of the four teams.
      d.Pieces(i).Team = r.Number(TeamWhite, TeamRed);
      d.Pieces(i).Piece = r.Number(-PieceKing, PieceKing);
      if (d.Pieces(i).Piece == PieceNone) r.Refuse(ErrSubscript);
    }
  }
  r.End();
  return g;
}

void UseSavedGame(SavedGame& g) {
  GameName = std::move(g.name);
  GameType = g.gameType;
  KingCaptureRule = g.rule;
  RoundNumber = g.round;
  CurrentTeam = g.current;
  for (int t = 1; t <= 4; ++t) {
    PlayerType(t - 1) = g.playerType[t - 1];
    CastleRight(t) = g.castleRight[t - 1];
    TeamOut(t) = g.teamOut[t - 1];
  }
  for (int i = 0; i <= 2; ++i) MoveHistory(i) = g.history[i];
  Board = g.board;
  for (int h = 1; h <= 4; ++h) Dungeons(h) = std::move(g.dungeons[h - 1]);
}

}  // namespace

void CheckSavedGameText(std::string_view text) { ReadSavedGame(text); }

std::string GameDescription() {
  static const char* const types[] = {"Allied Neighbors", "Crossroad Allies", "Anarchy"};
  static const char* const rules[] = {"/Kingdom Gained", "/Kingdom Lost", "/Kingdom Frozen"};
  const bool typeKnown = GameType >= 1 && GameType <= 3, ruleKnown = KingCaptureRule >= 1 && KingCaptureRule <= 3;
  return GameName + " (" + (typeKnown ? types[GameType - 1] : "~~error~~") +
         (ruleKnown ? rules[KingCaptureRule - 1] : "/~~error~~") + ")";
}

bool SaveGame(const std::string& FileName) {
  ErrorHandler h("modOSV", "SaveGame");
  // Another run in the same program folder uses the same "temp.sav": one at a time.
  std::optional<plat::ScratchLock> scratch;
  if (!h.Step([&] { scratch.emplace(); })) return false;
  h.Step([] { plat::DeleteFileIfExists(TempPath()); });
  // The user's old file is not deleted first: the packer replaces it only once the new one
  // is complete, and nothing is packed unless the text was written whole.
  bool saved = h.Step([] { plat::WriteFileAtomic(TempPath(), SavedGameText(), ErrPathAccess, plat::Sync::None); }) &&
               h.Step([&] { CDataPacker().PackFile(PackerTag, TempPath(), FileName); });
  h.Step([] { plat::DeleteFileIfExists(TempPath()); });
  return saved;
}

namespace {
// What a loaded game starts with, after its text has replaced the current game.
void StartLoadedGame(ErrorHandler& h) {
  h.Step([] { Shell().SetGameDescription(GameDescription()); });
  h.Step([] { Shell().UpdateCurrentPlayer(); });
  h.Step([] { Shell().ShowPiece(0, 0, 0, 0); });
  h.Step([] { Shell().SetResignEnabled(true); });
  StartCurrentTeamTurn(h);
  h.Step([] {
    bool computerSeat = false;
    for (int i = 0; i <= 3; ++i) computerSeat = computerSeat || PlayerType(i) > PlayerHuman;
    Shell().SetPauseVisible(computerSeat && NetMode != 4);
  });
  h.Step([] { Shell().ClearPause(); });
  RedrawBoard = true;
}
}  // namespace

bool LoadGame(const std::string& FileName) {
  ErrorHandler h("modOSV", "LoadGame");
  std::optional<plat::ScratchLock> scratch;
  if (!h.Step([&] { scratch.emplace(); })) return false;
  h.Step([] { plat::DeleteFileIfExists(TempPath()); });
  // The file is read whole and checked before anything of the current game changes; a bad
  // one is reported once and leaves the current game as it was.
  SavedGame g;
  bool loaded = h.Step([&] { CDataPacker().UnpackFile(PackerTag, FileName, TempPath()); }) &&
                h.Step([&] {
                  g = ReadSavedGame(plat::ReadWholeFile(TempPath(), CDataPacker::MaxPlainBytes, ErrPackerTooBig));
                  UseSavedGame(g);
                });
  if (!loaded) {
    h.Step([] { plat::DeleteFileIfExists(TempPath()); });
    return false;
  }
  h.Step([] { plat::DeleteFileIfExists(TempPath()); });
  scratch.reset();
  StartLoadedGame(h);
  return true;
}

std::string CurrentGameText() { return SavedGameText(); }

bool LoadGameText(const std::string& text) {
  ErrorHandler h("modOSV", "LoadGame");
  SavedGame g;
  if (!h.Step([&] {
        g = ReadSavedGame(text);
        UseSavedGame(g);
      }))
    return false;
  StartLoadedGame(h);
  return true;
}
