// The generator's own checks of its pictures: sizes, strictly black-and-white masks,
// pictures pure black wherever their mask lets the background through, and the board's
// squares on the grid the board view clicks and draws on.
#include <cmath>

#include "art.h"
#include "geometry.h"

namespace packgen {
namespace {

struct Expect {
  const char* entry;
  int w, h;
};
const Expect kSizes[] = {
    {"titlescreen", 600, 600}, {"gameboard", kBoardSize, kBoardSize},
    {"gamepieces", kPieceKinds * kPieceCell, kPieceTeams * kPieceCell}, {"piecemask", kPieceCell, kPieceCell},
    {"squarebase", kSquare, kSquare}, {"squaremask", kSquare, kSquare}, {"victory", 600, 600},
    {"flags", kFlagFrames * kFlagCellW, kFlagRows * kFlagCellH}, {"newvicword", kWordW, 5 * kWordH},
    {"history", kHistoryColumns * kSquare, kHistoryRows * kSquare}, {"hintpiece", kHint, kHint},
    {"hintmove", kHint, kHint}, {"hintconfirm", kHint, kHint},
};

bool IsBlack(QRgb c) { return (c & 0xFFFFFF) == 0; }
bool IsWhite(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// A mask cell must be black and white only, and hold some of each.
void CheckMask(std::vector<std::string>& bad, const std::string& what, const QImage& img, int x0, int y0, int w,
               int h) {
  int black = 0, white = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      QRgb c = img.pixel(x, y);
      if (IsBlack(c)) ++black;
      else if (IsWhite(c)) ++white;
      else {
        bad.push_back(what + ": mask pixel neither black nor white at " + std::to_string(x) + "," +
                      std::to_string(y));
        return;
      }
    }
  if (black == 0 || white == 0) bad.push_back(what + ": mask is all one colour");
}

// Where the mask is white the picture must be black, or the OR copy would tint the background.
void CheckCut(std::vector<std::string>& bad, const std::string& what, const QImage& pic, int px, int py,
              const QImage& mask, int mx, int my, int w, int h) {
  int ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool outside = IsWhite(mask.pixel(mx + x, my + y));
      QRgb c = pic.pixel(px + x, py + y);
      if (outside && !IsBlack(c)) {
        bad.push_back(what + ": picture not black outside its mask at " + std::to_string(px + x) + "," +
                      std::to_string(py + y));
        return;
      }
      if (!outside && !IsBlack(c)) ++ink;
    }
  if (ink == 0) bad.push_back(what + ": picture cell is empty");
}

double Luma(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

int RegionAt(int x, int y) {
  if (std::abs(x - 8) + std::abs(y - 8) > 8) return 0;
  if (x > 3 && x < 13 && y > 3 && y < 13) return 1;
  return (y == 13 || y == 3 || x == 3 || x == 13) ? 2 : 3;
}
int OwnerAt(int x, int y) {
  if (RegionAt(x, y) < 2) return 0;
  return y >= 13 ? 1 : x <= 3 ? 2 : y <= 3 ? 3 : 4;
}

}  // namespace

std::vector<std::string> CheckPictures(const Members& m) {
  std::vector<std::string> bad;
  std::map<std::string, QImage> img;
  for (const auto& e : kSizes) {
    QImage i = DecodePicture(m, e.entry);
    if (i.isNull()) {
      bad.push_back(std::string(e.entry) + ": missing or not a bitmap");
      continue;
    }
    if (i.width() != e.w || i.height() != e.h)
      bad.push_back(std::string(e.entry) + ": " + std::to_string(i.width()) + "x" + std::to_string(i.height()) +
                    " instead of " + std::to_string(e.w) + "x" + std::to_string(e.h));
    else
      img[e.entry] = i;
  }
  if (!bad.empty()) return bad;

  // Pieces: one shared mask.
  CheckMask(bad, "piecemask", img["piecemask"], 0, 0, kPieceCell, kPieceCell);
  for (int t = 0; t < kPieceTeams; ++t)
    for (int k = 0; k < kPieceKinds; ++k)
      CheckCut(bad, "gamepieces cell " + std::to_string(k + 1) + "/" + std::to_string(t + 1), img["gamepieces"],
               k * kPieceCell, t * kPieceCell, img["piecemask"], 0, 0, kPieceCell, kPieceCell);
  // Indicator square.
  CheckMask(bad, "squaremask", img["squaremask"], 0, 0, kSquare, kSquare);
  CheckCut(bad, "squarebase", img["squarebase"], 0, 0, img["squaremask"], 0, 0, kSquare, kSquare);
  // It is tinted by a bitwise AND with the strobe colour: only black and white give a steady tint.
  CheckMask(bad, "squarebase (black and white only)", img["squarebase"], 0, 0, kSquare, kSquare);
  // Marker tiles: row 0 masks, rows 1..5 tiles.
  for (int c = 0; c < kHistoryColumns; ++c) {
    CheckMask(bad, "history mask column " + std::to_string(c * kSquare), img["history"], c * kSquare, 0, kSquare,
              kSquare);
    for (int r = 1; r < kHistoryRows; ++r)
      CheckCut(bad, "history tile " + std::to_string(c * kSquare) + "/" + std::to_string(r), img["history"],
               c * kSquare, r * kSquare, img["history"], c * kSquare, 0, kSquare, kSquare);
  }
  // Flags: row 0 masks, rows 1..4 teams.
  for (int f = 0; f < kFlagFrames; ++f) {
    CheckMask(bad, "flags mask frame " + std::to_string(f), img["flags"], f * kFlagCellW, 0, kFlagCellW, kFlagCellH);
    for (int t = 1; t < kFlagRows; ++t)
      CheckCut(bad, "flag " + std::to_string(t) + " frame " + std::to_string(f), img["flags"], f * kFlagCellW,
               t * kFlagCellH, img["flags"], f * kFlagCellW, 0, kFlagCellW, kFlagCellH);
  }
  // Winners' words: cell 0 the mask.
  CheckMask(bad, "newvicword mask", img["newvicword"], 0, 0, kWordW, kWordH);
  for (int t = 1; t <= 4; ++t)
    CheckCut(bad, "newvicword " + std::to_string(t), img["newvicword"], 0, t * kWordH, img["newvicword"], 0, 0,
             kWordW, kWordH);
  // Victory: the flags' background is restored from five rows lower, so it must not change downward there.
  const QImage& v = img["victory"];
  for (int y = 20; y < 150 && bad.empty(); ++y)
    for (int x = 195; x < 350; ++x)
      if (v.pixel(x, y) != v.pixel(x, y + 5)) {
        bad.push_back("victory: background under the flags changes downward at " + std::to_string(x) + "," +
                      std::to_string(y));
        break;
      }
  // Hints: laid over the board with OR, so their surroundings must be black.
  for (const char* h : {"hintpiece", "hintmove", "hintconfirm"}) {
    const QImage& i = img[h];
    if (!IsBlack(i.pixel(0, 0)) || !IsBlack(i.pixel(kHint - 1, kHint - 1)) || !IsBlack(i.pixel(kHint / 2, kHint / 2 + 62)))
      bad.push_back(std::string(h) + ": background not black");
  }
  // Board: every square of the diamond on the 35-pixel grid, dark squares (X + Y even)
  // darker than the light squares of the same region and owner.
  const QImage& b = img["gameboard"];
  std::map<int, std::pair<double, double>> groups;  // region*8+owner -> (max dark, min light)
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 17; ++X) {
      if (!RegionAt(X, Y)) continue;
      double sum = 0;
      int n = 0;
      for (int y = 4; y < 31; ++y)
        for (int x = 4; x < 31; ++x, ++n) sum += Luma(b.pixel(X * kSquare + kBoardX0 + x, Y * kSquare + kBoardY0 + y));
      double mean = sum / n;
      auto& g = groups.try_emplace(RegionAt(X, Y) * 8 + OwnerAt(X, Y), -1.0, 1e9).first->second;
      if ((X + Y) % 2 == 0) g.first = std::max(g.first, mean);
      else g.second = std::min(g.second, mean);
    }
  for (auto& [key, g] : groups)
    if (!(g.first + 8 < g.second))
      bad.push_back("gameboard: dark and light squares too alike in region " + std::to_string(key / 8) +
                    " of team " + std::to_string(key % 8));
  return bad;
}

}  // namespace packgen
