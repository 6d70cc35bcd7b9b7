#include "app/wildmatch.h"

#include <algorithm>

namespace {
char UpperLatin1(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  return c;
}
}  // namespace

std::string UpperText(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), UpperLatin1);
  return s;
}

bool WildMatch(std::string_view pattern, std::string_view name) {
  // Greedy with one resumption point: when a later piece fails, only the most recent * takes
  // one more character. An earlier * never needs to: whatever it could have taken, the latest
  // * can take as well, so each name position is retried at most once per pattern position.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
