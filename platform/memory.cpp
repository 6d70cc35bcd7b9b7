#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace plat {
namespace {
constexpr std::size_t kReserve = std::size_t{24} << 20;  // the pictures and a window or two
}  // namespace

bool PrepareMemory() {
  // Blocks up to 32 MB (the most the allocator allows) come from the heap rather than a mapping each, and
  // the heap's free top stays with the process (the dynamic defaults would move both as
  // pictures come and go).
  if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 128 << 20) != 1) return false;
  // The heap grows by the reserve now; its pages are touched only as they are handed out.
  void* block = std::malloc(kReserve);
  if (!block) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  // From the page the reserve starts on: only whole aligned 2 MB stretches become huge pages.
  const std::uintptr_t first = at & ~std::uintptr_t{4095}, end = at + kReserve;
  return ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) == 0;
}
}  // namespace plat
