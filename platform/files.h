#pragma once
// Small file helpers shared by the components and the program.
#include <cstdint>
#include <string>

namespace plat {
bool FileExists(const std::string& path);
// Deletes a file when present; a missing file is not an error.
void DeleteFileIfExists(const std::string& path);
// Reads the whole file; raises 53 when it is missing, 75 when it cannot be read, `capError`
// (when not 0) when it is larger than `cap` bytes.
std::string ReadWholeFile(const std::string& path, std::uint64_t cap = 0, int capError = 0);
// Writes through a temporary name in the same folder and renames it over `path` only when
// complete, so an old file survives a failed write. Raises `error` (75 by default) on failure.
void WriteFileAtomic(const std::string& path, const std::string& bytes, int error = 75);
}  // namespace plat
