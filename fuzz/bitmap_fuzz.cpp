// Any file handed to the plain bitmap reader: it reads a whole picture or declines, and never
// reads or writes beyond what the file and the picture hold.
#include <unistd.h>

#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gdi/bitmapfile.h"

namespace {
const std::string& Path() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/ostrevale_fuzz_bitmap_" + std::to_string(::getpid());
    std::atexit([] { std::remove(Path().c_str()); });
    return p;
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(Path().c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  QImage picture;
  if (ReadPlainBitmap(Path(), picture)) {
    // A picture read is whole: its size is the header's, its pixels opaque.
    if (picture.isNull() || picture.format() != QImage::Format_RGB32 || size < 54) std::abort();
    auto le32 = [&](int at) {
      return static_cast<std::int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                       static_cast<std::uint32_t>(data[at + 3]) << 24);
    };
    if (picture.width() != le32(18) || picture.height() != std::abs(le32(22))) std::abort();
    const QRgb last = picture.pixel(picture.width() - 1, picture.height() - 1);
    if (qAlpha(last) != 255) std::abort();
  }
  return 0;
}
