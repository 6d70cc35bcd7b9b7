/*
 * Answers questions about moves by really running the move generator or the move itself on the
 * shared game state and then undoing the effects. A SavedRules object copies that state before the
 * run and writes it back when the function returns, so a result must be worked out while the
 * object is alive and must not refer into the shared lists. ConcedeChoices only reads state and
 * needs no such copy.
 */
#include "turn/legality.h"

#include <algorithm>

#include "rules/moves.h"
#include "rules/shared.h"
#include "rules/state.h"
#include "turn/turn.h"

namespace {
// Everything the generator and the move application may write.
class SavedRules {
 public:
  // A shared variable that FindMoves, ProbeMove or ListPawnOptions comes to write needs a member,
  // a copy here and a line in the destructor; otherwise a mere question would change the game.
  SavedRules()
      : board_(Board), indicators_(IndicatorSquares), indicatorCount_(IndicatorSquareCount),
        moveable_(MoveablePieces), moveableCount_(MoveablePieceCount), moves_(MoveList), moveCount_(MoveCount),
        history_(MoveHistory), dungeons_(Dungeons), players_(PlayerType), castle_(CastleRight), out_(TeamOut),
        current_(CurrentTeam), round_(RoundNumber), state_(GameState), winner_(Winner), coWinner_(CoWinner),
        fromX_(MoveFromX), fromY_(MoveFromY), toX_(MoveToX), toY_(MoveToY), redraw_(RedrawBoard),
        saved_(GameSaved) {}
  // Runs on every way out of the asking function, early returns included.
  ~SavedRules() {
    Board = board_;
    IndicatorSquares = std::move(indicators_);
    IndicatorSquareCount = indicatorCount_;
    MoveablePieces = std::move(moveable_);
    MoveablePieceCount = moveableCount_;
    MoveList = std::move(moves_);
    MoveCount = moveCount_;
    MoveHistory = history_;
    Dungeons = std::move(dungeons_);
    PlayerType = players_;
    CastleRight = castle_;
    TeamOut = out_;
    CurrentTeam = current_;
    RoundNumber = round_;
    GameState = state_;
    Winner = winner_;
    CoWinner = coWinner_;
    MoveFromX = fromX_, MoveFromY = fromY_, MoveToX = toX_, MoveToY = toY_;
    RedrawBoard = redraw_;
    GameSaved = saved_;
  }
  // A second copy would write the old state back once more when it died, perhaps over newer
  // changes.
  SavedRules(const SavedRules&) = delete;
  SavedRules& operator=(const SavedRules&) = delete;

 private:
  BoardGrid board_;
  GrowList<SquareRef> indicators_;
  std::int32_t indicatorCount_;
  GrowList<SquareRef> moveable_;
  std::int32_t moveableCount_;
  GrowList<MoveRecord> moves_;
  std::int32_t moveCount_;
  CheckedArray<HistoricMove, 0, 2> history_;
  CheckedArray<DungeonRecord, 1, 4> dungeons_;
  CheckedArray<std::int32_t, 0, 3> players_;
  CheckedArray<VBool, 1, 4> castle_, out_;
  std::int32_t current_, round_, state_, winner_, coWinner_;
  std::int32_t fromX_, fromY_, toX_, toY_;
  bool redraw_, saved_;
};

// The range test comes first so that Board is not read with coordinates off the grid.
bool OwnPiece(int team, int x, int y) {
  return BoardGrid::InRange(x, y) && team >= TeamWhite && team <= TeamRed && Board(x, y).Team == team &&
         Board(x, y).Piece > PieceNone;
}
}  // namespace

bool IsMoveablePieceOf(int team, int x, int y) {
  if (!OwnPiece(team, x, y)) return false;
  SavedRules keep;
  return FindMoves(x, y, false, false) > 0;
}

bool IsLegalMoveOf(int team, int fx, int fy, int tx, int ty) {
  if (!OwnPiece(team, fx, fy) || !BoardGrid::InRange(tx, ty)) return false;
  SavedRules keep;
  // The search looks only at entries added by this call: with 12 moves listed before and 5 found,
  // it checks entries 13 to 17.
  const std::int32_t before = MoveCount;
  FindMoves(fx, fy, false, true);
  for (std::int32_t i = before + 1; i <= MoveCount; ++i) {
    const MoveRecord& m = MoveList(i);
    if (m.FromX == fx && m.FromY == fy && m.ToX == tx && m.ToY == ty) return true;
  }
  return false;
}

std::vector<PawnOptionRec> PawnOptionsAfterMove(int fx, int fy, int tx, int ty, bool& due) {
  due = false;
  std::vector<PawnOptionRec> options;
  if (!BoardGrid::InRange(fx, fy) || !BoardGrid::InRange(tx, ty)) return options;
  SavedRules keep;
  MoveFromX = fx, MoveFromY = fy, MoveToX = tx, MoveToY = ty;
  ProbeMove();
  // Asked after the probe, when the moved piece stands on the target square. It can be true with
  // an empty list; the dialog would then take the pawn off the board.
  due = PawnOnKeep() || CastlePawnOnEnemyKeep();
  if (!due) return options;
  std::vector<PawnOptionLine> lines;
  ListPawnOptions(lines);
  for (const PawnOptionLine& l : lines) options.push_back(l.option);
  return options;
}

std::vector<int> ConcedeChoices(int team) {
  std::vector<int> order;
  // Under type 1, team 1 may concede to 3 or 4; if 3 is already out, only 4 is returned. An
  // unknown type gives an empty list.
  switch (GameType) {
    case 1:
      if (team == 1 || team == 2) order = {3, 4};
      if (team == 3 || team == 4) order = {1, 2};
      break;
    case 2:
      if (team == 1 || team == 3) order = {2, 4};
      if (team == 2 || team == 4) order = {1, 3};
      break;
    case 3:
      for (int t = 1; t <= 4; ++t)
        if (t != team) order.push_back(t);
      break;
    default:
      break;
  }
  std::vector<int> open;
  for (int t : order)
    if (!TeamOut(t)) open.push_back(t);
  return open;
}
