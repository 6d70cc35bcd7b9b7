#include "platform/files.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "platform/errors.h"

namespace fs = std::filesystem;

namespace plat {
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void DeleteFileIfExists(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && !fs::remove(path, ec)) Raise(ErrPathAccess);
}

std::string ReadWholeFile(const std::string& path, std::uint64_t cap, int capError) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Raise(ErrFileNotFound, "File not found: " + path);
  std::uint64_t size = fs::file_size(path, ec);
  if (ec) Raise(ErrPathAccess);
  if (cap && size > cap) Raise(capError ? capError : ErrPathAccess);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) Raise(ErrPathAccess);
  std::string data(static_cast<std::size_t>(size), '\0');
  std::size_t got = size ? std::fread(data.data(), 1, data.size(), f) : 0;
  std::fclose(f);
  if (got != data.size()) Raise(ErrPathAccess);
  return data;
}

void WriteFileAtomic(const std::string& path, const std::string& bytes, int error) {
  std::string tmp = path + ".part" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) Raise(error);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (ok) {
    fs::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    Raise(error);
  }
}
}  // namespace plat
