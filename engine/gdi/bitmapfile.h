#pragma once
// The plain bitmap files this program writes itself (its pack's pictures and temp.bmp): 24 or
// 32 bits a pixel, uncompressed, one header. They are read in one go, where the toolkit's reader
// takes each pixel on its own and costs most of the start.
#include <QImage>
#include <string>

// Reads `path` into `picture` (RGB32) if it is such a file, rows stored bottom first or top first.
// False for anything else, with `picture` untouched: the caller's own reader takes it then.
bool ReadPlainBitmap(const std::string& path, QImage& picture);
