#include "tests/app/shell_fixture.h"

#include "platform/qtext.h"

namespace {
struct TurnCase {
  int round, team, player;
  const char* line;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << "round_" << c.round << "_team_" << c.team; }

class TurnLineTest : public ShellTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnLineTest, NamesRoundTeamAndSeat) {
  const TurnCase& c = GetParam();
  RoundNumber = c.round;
  CurrentTeam = c.team;
  PlayerType(c.team - 1) = c.player;
  MainForm().UpdateCurrentPlayer();
  EXPECT_EQ(plat::FromQ(MainForm().lblTurn->text()), c.line);
}

INSTANTIATE_TEST_SUITE_P(Rounds, TurnLineTest,
                         ::testing::Values(TurnCase{1, 1, 0, "1st Round, White Player (Human)"},
                                           TurnCase{2, 2, 1, "2nd Round, Blue Player (Aggressive)"},
                                           TurnCase{3, 3, 2, "3rd Round, Black Player (Balanced)"},
                                           TurnCase{4, 4, 3, "4th Round, Red Player (Defensive)"},
                                           TurnCase{11, 1, 0, "11th Round, White Player (Human)"},
                                           TurnCase{12, 2, 9, "12th Round, Blue Player (~~error~~)"},
                                           TurnCase{13, 1, 0, "13th Round, White Player (Human)"},
                                           TurnCase{21, 1, 0, "21st Round, White Player (Human)"},
                                           TurnCase{22, 4, 3, "22nd Round, Red Player (Defensive)"},
                                           TurnCase{111, 1, 0, "111th Round, White Player (Human)"},
                                           TurnCase{112, 1, 0, "112th Round, White Player (Human)"},
                                           TurnCase{113, 1, 0, "113th Round, White Player (Human)"}));
}  // namespace
