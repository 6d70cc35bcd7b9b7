#pragma once
// The enemies of a team under a type of game: allies and the team itself are none.
#include <array>

// Up to three team codes, 0 where there is no third enemy; all 0 for a team outside 1..4 or
// a type of game outside 1..3.
std::array<int, 3> EnemiesOf(int team, int gameType);
// Whether `team` is one of `enemies` (0 never is).
inline bool IsEnemy(const std::array<int, 3>& enemies, int team) {
  return team != 0 && (enemies[0] == team || enemies[1] == team || enemies[2] == team);
}
