// The command-line name matcher on any pattern and name (split at the first line end),
// checked against a plain table-filling matcher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/wildmatch.h"

namespace {
// can[i][j]: the first i pattern characters match the first j name characters.
bool TableMatch(std::string_view p, std::string_view n) {
  std::vector<std::vector<char>> can(p.size() + 1, std::vector<char>(n.size() + 1, 0));
  can[0][0] = 1;
  for (std::size_t i = 1; i <= p.size(); ++i)
    for (std::size_t j = 0; j <= n.size(); ++j) {
      if (p[i - 1] == '*') can[i][j] = can[i - 1][j] || (j > 0 && can[i][j - 1]);
      else can[i][j] = j > 0 && can[i - 1][j - 1] && (p[i - 1] == '?' || p[i - 1] == n[j - 1]);
    }
  return can[p.size()][n.size()];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\n');
  if (cut == std::string_view::npos) return 0;
  const std::string pattern = UpperText(std::string(in.substr(0, cut)));
  const std::string name = UpperText(std::string(in.substr(cut + 1)));
  if (WildMatch(pattern, name) != TableMatch(pattern, name)) std::abort();
  return 0;
}
