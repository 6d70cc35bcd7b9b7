/*
 * Checks the state arrays straight after a reset: coordinate 16 is still accepted, while 17 and -1
 * throw.
 */
#include <gtest/gtest.h>

#include "rules/state.h"

TEST(GameState, BoardAccessIsChecked) {
  ResetGameState();
  EXPECT_EQ(Board(16, 16).Piece, 0);
  EXPECT_THROW(Board(17, 0), RuntimeError);
  EXPECT_THROW(Board(0, -1), RuntimeError);
  EXPECT_THROW(PlayerType(4), RuntimeError);
  EXPECT_THROW(Dungeons(0), RuntimeError);
  EXPECT_EQ(Dungeons(1).Pieces.UBound(), 0);
}
