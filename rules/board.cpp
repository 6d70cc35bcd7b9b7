#include "rules/board.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/errorlog.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "rules/state.h"

namespace {

// The starting position is a few hundred bytes; anything this large is not one.
constexpr std::uint64_t MaxNewGameBytes = 1u << 20;

int TeamOfLetter(char c) {
  switch (c) {
    case 'W': return TeamWhite;
    case 'B': return TeamBlue;
    case 'K': return TeamBlack;
    case 'R': return TeamRed;
    default: return TeamNone;
  }
}

int PieceOfLetter(char c) {
  switch (c) {
    case 'P': return PiecePawn;
    case 'C': return PieceCastlePawn;
    case 'B': return PieceBishop;
    case 'R': return PieceRook;
    case 'N': return PieceKnight;
    case 'Q': return PieceQueen;
    case 'K': return PieceKing;
    default: return PieceNone;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits one line of delimited input into its fields: comma separated, a field may be
// enclosed in double quotes (which are not part of its value and protect commas), blanks
// around a field are dropped.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t i = 0, n = line.size();
  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    std::string value;
    if (i < n && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) close = n;
      value = line.substr(i + 1, close - i - 1);
      i = close < n ? close + 1 : n;
      // Whatever follows the closing quote up to the next comma is not part of the field.
      while (i < n && line[i] != ',') ++i;
    } else {
      std::size_t comma = line.find(',', i);
      std::size_t end = comma == std::string::npos ? n : comma;
      std::size_t last = end;
      while (last > i && IsBlank(line[last - 1])) --last;
      value = line.substr(i, last - i);
      i = end;
    }
    fields.push_back(value);
    if (i >= n) break;
    ++i;  // past the comma
  }
  return fields;
}

// A decimal 32-bit number; anything else is a type mismatch, a number too large an overflow.
std::int32_t ParseCoordinate(const std::string& text) {
  if (text.empty()) Raise(ErrTypeMismatch);
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) Raise(ErrTypeMismatch);
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') Raise(ErrTypeMismatch);
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max())
    Raise(ErrOverflow);
  return static_cast<std::int32_t>(v);
}

struct NewGameRecord {
  std::string Code;
  std::int32_t X = 0, Y = 0;
};

// The record made of fields[at], [at + 1], [at + 2]; a non-numeric X or Y raises.
NewGameRecord ParseRecord(const std::vector<std::string>& fields, std::size_t at) {
  NewGameRecord r;
  r.Code = fields[at];
  r.X = ParseCoordinate(fields[at + 1]);
  r.Y = ParseCoordinate(fields[at + 2]);
  return r;
}

// The lines of the entry, each without its line end (CRLF, LF or CR); blank lines dropped.
std::vector<std::string> RecordLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t i = 0, n = text.size();
  while (i < n) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = n;
    std::string line = text.substr(i, end - i);
    bool blank = true;
    for (char c : line)
      if (!IsBlank(c)) blank = false;
    if (!blank) lines.push_back(line);
    i = end;
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
  }
  return lines;
}

int OwnerOf(int x, int y) {
  if (std::abs(8 - x) + std::abs(8 - y) >= 9) return TeamNone;
  if (y >= 13) return TeamWhite;
  if (x <= 3) return TeamBlue;
  if (y <= 3) return TeamBlack;
  if (x >= 13) return TeamRed;
  return TeamNone;
}

}  // namespace

int RegionOf(int x, int y) {
  if (std::abs(8 - x) + std::abs(8 - y) >= 9) return RegionOff;
  if (y == 13 || y == 3 || x == 3 || x == 13) return RegionMoat;
  if (y > 13 || y < 3 || x < 3 || x > 13) return RegionKeep;
  return RegionBattlefield;
}

void LoadNewGameData() {
  ErrorHandler h("modOSV", "LoadNewGameData");

  h.Step([] { Board.Fill(BoardSquare{}); });

  std::string path;
  bool extracted = h.Step([&] {
    if (!DataArchive) Raise(ErrPackNotOpen);
    path = DataArchive->ExtractEntry(ArchiveHandle, "newgamedata");
  });
  std::string text;
  bool opened = extracted && h.Step([&] { text = plat::ReadWholeFile(path, MaxNewGameBytes, ErrPathAccess); });

  // Reading stops at the end of the data, or at once when the entry could not be had.
  if (opened) {
    auto place = [&](const std::vector<std::string>& fields) {
      for (std::size_t at = 0; at + 3 <= fields.size(); at += 3) {
        NewGameRecord r;
        if (!h.Step([&] { r = ParseRecord(fields, at); })) continue;
        int team = r.Code.empty() ? TeamNone : TeamOfLetter(r.Code.front());
        int piece = r.Code.empty() ? PieceNone : PieceOfLetter(r.Code.back());
        h.Step([&] { Board(r.X, r.Y).Team = team; });
        h.Step([&] { Board(r.X, r.Y).Piece = piece; });
      }
    };
    // Fields are separated by commas or line ends, so a record may run over several lines
    // and a line may hold several records; but records end at a line end. Fields left from
    // earlier lines that cannot end a record with the next line are one bad record, reported,
    // and that line is then read on its own, so one bad record never shifts the later ones.
    std::vector<std::string> fields;
    for (const std::string& line : RecordLines(text)) {
      std::vector<std::string> more = SplitFields(line);
      const std::size_t total = fields.size() + more.size();
      if (!fields.empty() && total > 3 && total % 3 != 0) {
        h.Step([] { Raise(ErrTypeMismatch); });
        fields.clear();
      }
      fields.insert(fields.end(), more.begin(), more.end());
      if (fields.size() % 3 == 0) {
        place(fields);
        fields.clear();
      } else if (fields.size() > 3) {
        h.Step([] { Raise(ErrTypeMismatch); });
        fields.clear();
      }
    }
    if (!fields.empty()) h.Step([] { Raise(ErrInputPastEnd); });
  }

  h.Step([] {
    for (int y = 0; y <= 16; ++y) {
      for (int x = 0; x <= 16; ++x) {
        if (RegionOf(x, y) == RegionOff) continue;
        Board(x, y).Region = RegionOf(x, y);
        Board(x, y).Owner = OwnerOf(x, y);
      }
    }
  });
}

void ClearSquareMarks() {
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) Board(x, y).Mark = MarkNone;
}

std::string GetTeamName(int team) {
  switch (team) {
    case TeamWhite: return "White";
    case TeamBlue: return "Blue";
    case TeamBlack: return "Black";
    case TeamRed: return "Red";
    default: return "~~error~~";
  }
}

std::string GetPieceName(int piece) {
  switch (piece) {
    case PiecePawn: return "Pawn";
    case PieceCastlePawn: return "Castle Pawn";
    case PieceBishop: return "Bishop";
    case PieceRook: return "Rook";
    case PieceKnight: return "Knight";
    case PieceQueen: return "Queen";
    case PieceKing: return "King";
    default: return "~~error~~";
  }
}
