#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory.h"

namespace {
// The VmFlags of the mapping that holds `p`, from the kernel's own account.
std::string FlagsOf(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> lo >> dash >> hi && dash == '-') {
      inside = lo <= at && at < hi;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  return true;
#endif
#endif
  return false;
}
}  // namespace

// The pictures and the window's image are blocks of 1 to 2 MB: each must land in the part of
// the heap the kernel may give huge pages, and not in a small-page mapping of its own.
TEST(PrepareMemory, PictureSizedBlocksLandInTheHugePageReserve) {
  if (Sanitized()) GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no huge pages in this kernel";
  ASSERT_TRUE(plat::PrepareMemory());
  std::vector<std::unique_ptr<char[]>> blocks;
  for (const std::size_t bytes : {std::size_t{600} * 600 * 4, std::size_t{620} * 680 * 4, std::size_t{256} << 10}) {
    blocks.emplace_back(new char[bytes]);
    blocks.back()[0] = 1;
    EXPECT_NE(FlagsOf(blocks.back().get()).find(" hg"), std::string::npos)
        << bytes << " bytes: " << FlagsOf(blocks.back().get());
  }
}
