#include "engine/gdi/bitmapfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"

namespace {
// Larger pictures and files than these are left to the toolkit's reader and its own limits.
constexpr std::int64_t kMostPixels = 64LL * 1024 * 1024;
constexpr std::uint64_t kMostBytes = 4 * kMostPixels + (1 << 20);

std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}
}  // namespace

bool ReadPlainBitmap(const std::string& path, QImage& picture) {
  std::string file;
  try {
    file = plat::ReadWholeFile(path, kMostBytes);
  } catch (const RuntimeError&) {
    return false;  // missing, not a plain file, unreadable or too large
  }
  if (file.size() < 54) return false;
  const auto* head = reinterpret_cast<const unsigned char*>(file.data());
  const std::uint32_t offset = Le(head + 10, 4), bits = Le(head + 28, 2);
  const auto width = static_cast<std::int32_t>(Le(head + 18, 4));
  const auto height = static_cast<std::int32_t>(Le(head + 22, 4));
  if (head[0] != 'B' || head[1] != 'M' || Le(head + 14, 4) != 40 || Le(head + 26, 2) != 1 ||
      (bits != 24 && bits != 32) || Le(head + 30, 4) != 0 || offset < 54 || width <= 0 || height == 0 ||
      height == INT32_MIN)
    return false;
  const std::int64_t rows = std::llabs(height);
  // Each stored row takes whole 4-byte words.
  const std::int64_t rowBytes = ((static_cast<std::int64_t>(bits / 8) * width + 3) / 4) * 4;
  if (width * rows > kMostPixels || static_cast<std::int64_t>(offset) + rowBytes * rows >
                                        static_cast<std::int64_t>(file.size()))
    return false;
  QImage read(width, static_cast<int>(rows), QImage::Format_RGB32);
  if (read.isNull()) return false;
  for (std::int64_t r = 0; r < rows; ++r) {
    // Rows go bottom first unless the height is negative.
    const std::int64_t y = height > 0 ? rows - 1 - r : r;
    const unsigned char* from = head + offset + r * rowBytes;
    auto* to = reinterpret_cast<std::uint32_t*>(read.scanLine(static_cast<int>(y)));
    if (bits == 32) {
      std::memcpy(to, from, 4 * static_cast<std::size_t>(width));  // the rows need not be aligned
      for (std::int32_t x = 0; x < width; ++x) to[x] |= 0xFF000000u;
    } else {
      for (std::int32_t x = 0; x < width; ++x, from += 3)
        to[x] = 0xFF000000u | (std::uint32_t{from[2]} << 16) | (std::uint32_t{from[1]} << 8) | from[0];
    }
  }
  picture = read;
  return true;
}
