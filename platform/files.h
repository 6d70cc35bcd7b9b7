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
// How far a write waits for the disk: scratch copies that the program remakes skip the syncs;
// a file whose old version may come back after a crash (the settings) syncs only its contents;
// anything else its contents and, after the rename, the folder.
enum class Sync { None, Contents, ContentsAndFolder };
void WriteFileAtomic(const std::string& path, const std::string& bytes, int error = 75,
                     Sync sync = Sync::ContentsAndFolder);
// Removes the temporaries that processes no longer running left: those their notes name, and
// any "*.part<pid>" in the program folder and its "temp". Run once at start.
void RemoveLeftoverParts();
}  // namespace plat
