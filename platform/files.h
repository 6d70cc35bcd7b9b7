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
// Writes through a temporary "<file>.part<pid>" in the same folder and renames it over the
// file only when complete and on disk, so an old file survives a failed write or a crash. The
// file replaced keeps its mode, and a symbolic link stays a link: its target is what is
// written. While the temporary exists, the program folder's "temp" notes it, so that
// RemoveLeftoverParts can find it should the process die. Raises `error` (75 by default).
// Scratch copies that the program remakes (`sync` false) skip the syncs.
void WriteFileAtomic(const std::string& path, const std::string& bytes, int error = 75, bool sync = true);
// Removes the temporaries that processes no longer running left: those their notes name, and
// any "*.part<pid>" in the program folder and its "temp". Run once at start.
void RemoveLeftoverParts();
}  // namespace plat
