#include "platform/apppath.h"

#include <cstdlib>
#include <filesystem>

std::string AppPath;

namespace plat {
std::string ProgramFolder() {
  std::string dir;
  if (const char* home = std::getenv("OSTREVALE_HOME"); home && *home) {
    // Made absolute once, so every path built on it names the same file from any folder.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(home, ec);
    dir = ec ? std::string(home) : full.string();
  } else {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    dir = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}
}  // namespace plat
