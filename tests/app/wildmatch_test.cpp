/*
 * Checks WildMatch, which matches names against patterns of * and ?, and UpperText, which has to
 * be applied to both sides when letter case should not count. A fixed table holds the edge cases,
 * among them patterns that make simple backtracking explode. A random run then compares WildMatch
 * with the small recursive Reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/wildmatch.h"

namespace {
// The plain recursive reading of * and ?, fine for the short names it is given here.
bool Reference(const char* p, const char* n) {
  if (*p == '\0') return *n == '\0';
  // A star either stands for nothing, or takes one character of the name and stays in place. This
  // case must come before the end-of-name check, or "*" would fail on an empty name.
  if (*p == '*') return Reference(p + 1, n) || (*n != '\0' && Reference(p, n + 1));
  if (*n == '\0') return false;
  return (*p == '?' || *p == *n) && Reference(p + 1, n + 1);
}

struct Case {
  std::string pattern, name;
  bool match;
};

TEST(WildMatchTest, TableOfPatternsAndNames) {
  const std::string a64(64, 'A');
  const std::string stars7(7, '*'), stars16(16, '*');
  std::string alternating;
  // Needs at least 32 A's. With 33 more appended the pattern needs 65, one more than a64 has, so
  // that row must fail.
  for (int i = 0; i < 32; ++i) alternating += "*A";
  const Case cases[] = {
      {"", "", true},
      {"", "A", false},
      {"*", "", true},
      {"*", "MY GAME.OVC", true},
      {"?", "", false},
      {"?", "X", true},
      {"??", "X", false},
      {"MY GAME.OVC", "MY GAME.OVC", true},
      {"MY GAME.OVC", "MY GAME.OV", false},
      {"MY GAME.OV", "MY GAME.OVC", false},
      {"*.OVC", "MY GAME.OVC", true},
      {"*.OVC", "MY GAME.OVCX", false},
      {"MY*", "MY GAME.OVC", true},
      {"*GAME*", "MY GAME.OVC", true},
      {"M?*.O?C", "MY GAME.OVC", true},
      {"*A*B*C", "XAXBXC", true},
      {"*A*B*C", "XAXCXB", false},
      {"*AB", "AAB", true},
      {"*AAB", "AAAB", true},
      {"**.OVC", ".OVC", true},
      {"A*", "B", false},
      {"*?", "", false},
      {"?*?", "AB", true},
      {"*\xC9T\xC9*", "L'\xC9T\xC9.OVC", true},
      // Hostile: many stars and a last character that never comes.
      {stars7 + "B", a64, false},
      {stars7 + "A", a64, true},
      {stars16 + "B", a64, false},
      {stars16 + "A" + stars16 + "B", a64, false},
      {alternating + "B", a64, false},
      {alternating, a64, true},
      {alternating + "A", a64, true},
      {alternating + std::string(33, 'A'), a64, false},
      {std::string(200, '*') + "?", a64 + a64 + a64, true},
      {std::string(65, '?'), a64, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildMatch(c.pattern, c.name), c.match) << '"' << c.pattern << "\" on \"" << c.name << '"';
  }
}

TEST(WildMatchTest, ComparesWithoutRegardToLetterCaseOnceUpperCased) {
  // \xF7 and \xFF must stay: subtracting 0x20, as for \xE9, would give the unrelated \xD7 and
  // \xDF.
  EXPECT_EQ(UpperText("my \xE9t\xE9 game.ovc \xF7\xFF"), "MY \xC9T\xC9 GAME.OVC \xF7\xFF");
  EXPECT_TRUE(WildMatch(UpperText("*\xE9t\xe9*.ov?"), UpperText("L'\xC9T\xC9.OVC")));
  // Only the pattern is upper-cased here, so .OVC does not match .ovc: WildMatch itself compares
  // exactly.
  EXPECT_FALSE(WildMatch(UpperText("*.ovc"), "MY GAME.ovc"));
}

TEST(WildMatchTest, AgreesWithThePlainReadingOnRandomPairs) {
  std::mt19937 rng(20261219);
  const char alphabet[] = {'A', 'B', '*', '?'};
  for (int i = 0; i < 20000; ++i) {
    std::string p, n;
    for (int k = std::uniform_int_distribution<int>(0, 9)(rng); k > 0; --k) p += alphabet[rng() % 4];
    // The remainder of 3 leaves out '?' but keeps '*', so names also hold stars that must count as
    // ordinary characters.
    for (int k = std::uniform_int_distribution<int>(0, 12)(rng); k > 0; --k) n += alphabet[rng() % 3];
    ASSERT_EQ(WildMatch(p, n), Reference(p.c_str(), n.c_str())) << '"' << p << "\" on \"" << n << '"';
  }
}
}  // namespace
