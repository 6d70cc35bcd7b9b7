// A piece that takes a King from the fallen team's moat: the captured-king rule sweeps enemy
// Pawns out of that moat, yet the capturing piece lands on the King's square, under each of
// the three appliers, and the game saves and loads as it stands.
#include <gtest/gtest.h>

#include <sstream>

#include "rules/savegame.h"
#include "tests/turn/turn_fixture.h"
#include "turn/frmpawnoptions.h"

namespace {
using namespace turntest;

enum Applier { Person, Received, Computer };
const char* const kApplierName[] = {"AcceptMove", "NetAcceptMove", "CarryOutAImove"};

struct CaptorCase {
  const char* name;
  int rule;             // 2 Kingdom Lost, 3 Kingdom Frozen
  int piece;            // the Blue piece in Black's moat that takes the King
  bool lastEnemy;       // White and Red are out already: the capture wins
};

void PrintTo(const CaptorCase& k, std::ostream* os) { *os << k.name; }

const CaptorCase kCases[] = {
    {"PawnUnderKingdomFrozen", 3, PiecePawn, false},
    {"PawnUnderKingdomLost", 2, PiecePawn, false},
    {"PawnUnderKingdomFrozenWins", 3, PiecePawn, true},
    {"PawnUnderKingdomLostWins", 2, PiecePawn, true},
    {"KnightUnderKingdomFrozen", 3, PieceKnight, false},  // the rule leaves a Knight alone
};

// Anarchy. A Blue piece on (6, 3) in Black's moat takes the Black King on (7, 2) in Black's
// keep; a Black Pawn and a Red Pawn share that moat, a Black Queen stands in the keep.
void CaptorPosition(const CaptorCase& k) {
  GameType = 3;
  KingCaptureRule = k.rule;
  Put(8, 15, TeamWhite, PieceKing), Put(1, 8, TeamBlue, PieceKing), Put(15, 8, TeamRed, PieceKing);
  Put(7, 2, TeamBlack, PieceKing), Put(9, 1, TeamBlack, PieceQueen), Put(9, 3, TeamBlack, PiecePawn);
  Put(10, 3, TeamRed, PiecePawn);
  Put(6, 3, TeamBlue, k.piece);
  if (k.lastEnemy) {
    Put(8, 15, 0, 0), Put(15, 8, 0, 0), Put(10, 3, 0, 0);
    TeamOut(TeamWhite) = TeamOut(TeamRed) = VTrue;
  }
  CurrentTeam = TeamBlue;
  SetMove(6, 3, 7, 2);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) v.push_back(line.substr(0, line.find('\r')));
  return v;
}
// The saved-game line of square (x, y): rows of 17 after the ten lines of settings, seats
// and history.
std::string SquareLine(const std::vector<std::string>& lines, int x, int y) { return lines.at(10 + y * 17 + x); }

class CaptorTest : public TurnTest {
 protected:
  // Runs the applier; a person's Pawn on the keep gets its dialog, which has nothing to offer
  // in a keep whose kingdom fell on this move. `atDialog` is the board when it opened.
  void Apply(Applier who, BoardGrid* atDialog) {
    switch (who) {
      case Person:
        ExpectDialog([atDialog](QDialog& d) {
          if (atDialog) *atDialog = Board;
          AsActive<frmPawnOptions>(d, "pawn-options").Timer1_Timer();
        });
        GameState = StateConfirmMove;
        AcceptMove();
        break;
      case Received:
        NetMode = 4;
        NetMoveKind = NetMoveArg1 = NetMoveArg2 = 0;
        NetAcceptMove();
        NetMode = 0;
        break;
      case Computer:
        GameState = StateComputerShow;
        PlayerType(TeamBlue - 1) = PlayerBalanced;
        CarryOutAImove();
        break;
    }
  }
};

class KingCaptor : public CaptorTest, public ::testing::WithParamInterface<std::tuple<CaptorCase, int>> {};
class CaptorTwins : public CaptorTest, public ::testing::WithParamInterface<CaptorCase> {};

TEST_P(KingCaptor, LandsOnTheKingsSquare) {
  const CaptorCase& k = std::get<0>(GetParam());
  const Applier who = static_cast<Applier>(std::get<1>(GetParam()));
  CaptorPosition(k);
  const bool dialog = who == Person && k.piece == PiecePawn;
  BoardGrid atDialog{};
  if (!dialog)
    SetModalHook([](QDialog& d) {
      ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
      d.reject();
    });
  Apply(who, &atDialog);

  // The captor stood on the King's square when the pawn options came; a person's Pawn is used
  // up there with nothing to capture or free, while the computer's Pawn stays.
  if (dialog) {
    EXPECT_EQ(atDialog(7, 2).Team, TeamBlue);
    EXPECT_EQ(atDialog(7, 2).Piece, PiecePawn);
    EXPECT_EQ(atDialog(6, 3).Piece, 0);
    EXPECT_EQ(atDialog(6, 3).Team, 0);
  }
  const bool usedUp = k.piece == PiecePawn && who != Computer;
  EXPECT_EQ(At(7, 2).Team, usedUp ? 0 : TeamBlue);
  EXPECT_EQ(At(7, 2).Piece, usedUp ? 0 : k.piece);
  EXPECT_EQ(At(7, 2).Region, RegionKeep);
  EXPECT_EQ(At(7, 2).Owner, TeamNone);
  EXPECT_EQ(At(6, 3).Team, 0);
  EXPECT_EQ(At(6, 3).Piece, 0);
  EXPECT_EQ(At(6, 3).Owner, TeamNone);
  // The rule itself ran as before: Black's moat Pawn frozen or gone, the Red Pawn gone.
  EXPECT_EQ(At(9, 3).Piece, k.rule == 3 ? -PiecePawn : 0);
  EXPECT_EQ(At(9, 1).Piece, k.rule == 3 ? -PieceQueen : 0);
  EXPECT_EQ(At(10, 3).Piece, 0);
  EXPECT_EQ(Held(TeamBlue), (std::vector<Prisoner>{{TeamBlack, PieceKing}}));
  EXPECT_TRUE(TeamOut(TeamBlack));
  EXPECT_EQ(MoveHistory(0), (HistoricMove{6, 3, 7, 2, TeamBlue, VTrue}));
  if (k.lastEnemy) {
    EXPECT_EQ(GameState, StateVictory);
    EXPECT_EQ(Winner, TeamBlue);
    EXPECT_EQ(CoWinner, 0);
    EXPECT_EQ(CurrentTeam, TeamBlue);
  } else {
    EXPECT_NE(GameState, StateVictory);
    EXPECT_EQ(Winner, 0);
    EXPECT_EQ(CurrentTeam, TeamRed);  // Black is out
  }
  EXPECT_EQ(ErrorBlocks("frmMain", kApplierName[who]) + ErrorBlocks("modOSV", kApplierName[who]), 0);

  // The saved game holds the same, and reads back to the same pieces, dungeons and history
  // (loading marks the movable pieces of the team to move anew).
  const std::string text = CurrentGameText();
  const std::vector<std::string> lines = Lines(text);
  EXPECT_EQ(lines.at(7), "2,6,3,7,2,#TRUE#");
  EXPECT_EQ(SquareLine(lines, 7, 2), usedUp ? "0,0,0,3,0" : "2," + std::to_string(k.piece) + ",0,3,0");
  EXPECT_EQ(SquareLine(lines, 6, 3), "0,0,0,2,0");
  const GameSnapshot played = GameSnapshot::Take();
  ResetGameState();
  ASSERT_TRUE(LoadGameText(text));
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      const BoardSquare& s = Board(x, y);
      const BoardSquare& p = played.board(x, y);
      EXPECT_TRUE(s.Team == p.Team && s.Piece == p.Piece && s.Region == p.Region && s.Owner == p.Owner)
          << x << "," << y;
    }
  EXPECT_TRUE(GameSnapshot::Take().dungeons == played.dungeons);
  EXPECT_TRUE(MoveHistory == played.history);
}

INSTANTIATE_TEST_SUITE_P(Appliers, KingCaptor,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Person, Received, Computer)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "By" +
                                  kApplierName[std::get<1>(info.param)];
                         });

// The person's move, sent, and applied on a copy of the game as received: both end alike.
TEST_P(CaptorTwins, TheMoversAndTheReceiversGameAreTheSame) {
  CaptorPosition(GetParam());
  const GameSnapshot before = GameSnapshot::Take();
  NetMode = 2;
  Apply(Person, nullptr);
  ASSERT_EQ(shell.sent.size(), 1u);
  const GameSnapshot mover = GameSnapshot::Take();

  before.Restore();
  ReceiveMoveMessage(shell.sent[0]);
  Apply(Received, nullptr);
  EXPECT_TRUE(GameSnapshot::Take() == mover);
}

INSTANTIATE_TEST_SUITE_P(KingCaptor, CaptorTwins, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
