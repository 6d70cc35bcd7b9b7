#include "engine/gdi/bitmapfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Larger pictures than this are left to the toolkit's reader and its own limits.
constexpr std::int64_t kMostPixels = 64LL * 1024 * 1024;

std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// Reads exactly `size` bytes from the file's start.
bool ReadAll(int fd, unsigned char* to, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, to + got, size - got, static_cast<off_t>(got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

bool ReadPlainBitmap(const std::string& path, QImage& picture) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  unsigned char head[54];
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 54 && ReadAll(fd, head, sizeof head);
  const std::uint32_t offset = ok ? Le(head + 10, 4) : 0;
  const std::int32_t width = ok ? static_cast<std::int32_t>(Le(head + 18, 4)) : 0;
  const std::int32_t height = ok ? static_cast<std::int32_t>(Le(head + 22, 4)) : 0;
  const std::uint32_t bits = ok ? Le(head + 28, 2) : 0;
  ok = ok && head[0] == 'B' && head[1] == 'M' && Le(head + 14, 4) == 40 && Le(head + 26, 2) == 1 &&
       (bits == 24 || bits == 32) && Le(head + 30, 4) == 0 && offset >= 54 && width > 0 && height != 0 &&
       height != INT32_MIN;
  const std::int64_t rows = ok ? std::llabs(height) : 0;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * rows;
  // Each stored row takes whole 4-byte words.
  const std::int64_t rowBytes = ((static_cast<std::int64_t>(bits / 8) * width + 3) / 4) * 4;
  ok = ok && pixels <= kMostPixels && static_cast<std::int64_t>(offset) + rowBytes * rows <= st.st_size;
  QImage read;
  if (ok) read = QImage(width, static_cast<int>(rows), QImage::Format_RGB32);
  ok = ok && !read.isNull();
  if (ok) {
    std::vector<unsigned char> file(static_cast<std::size_t>(offset + rowBytes * rows));
    ok = ReadAll(fd, file.data(), file.size());
    for (std::int64_t r = 0; ok && r < rows; ++r) {
      // Rows go bottom first unless the height is negative.
      const std::int64_t y = height > 0 ? rows - 1 - r : r;
      const unsigned char* from = file.data() + offset + r * rowBytes;
      auto* to = reinterpret_cast<std::uint32_t*>(read.scanLine(static_cast<int>(y)));
      if (bits == 32) {
        std::memcpy(to, from, 4 * static_cast<std::size_t>(width));  // the rows need not be aligned
        for (std::int32_t x = 0; x < width; ++x) to[x] |= 0xFF000000u;
      } else {
        for (std::int32_t x = 0; x < width; ++x, from += 3)
          to[x] = 0xFF000000u | (std::uint32_t{from[2]} << 16) | (std::uint32_t{from[1]} << 8) | from[0];
      }
    }
  }
  ::close(fd);
  if (ok) picture = read;
  return ok;
}
