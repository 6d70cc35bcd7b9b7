#pragma once
// Small file helpers shared by the components and the program.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {
bool FileExists(const std::string& path);
// Deletes a file when present; a missing file is not an error.
void DeleteFileIfExists(const std::string& path);
// Reads the whole file; raises 53 when it is missing, 75 when it cannot be read, `capError`
// (when not 0) when it is larger than `cap` bytes.
std::string ReadWholeFile(const std::string& path, std::uint64_t cap = 0, int capError = 0);
// Writes a new file beside the old one and renames it over the old only when complete, so an
// old file survives a failed write or a crash. The new file has no name while it is written
// (or, where the file system cannot do that, a random one that nobody can plant beforehand,
// readable by this user alone), so a killed write leaves nothing to clean up. Raises `error`
// (75 by default).
// A user's file (Sync::Contents and Sync::ContentsAndFolder) is replaced as a desktop
// program's save does: a file this user may not write is refused and stays as it was; the
// file replaced keeps its mode, and its owner and group where the process may give them; a
// symbolic link stays a link and its target is what is written.
// A scratch copy that the program remakes (Sync::None) is the program's own: whatever stands
// at its name, a link included, is replaced by a plain file.
// How far a write waits for the disk: scratch copies skip the syncs; a file whose old
// version may come back after a crash (the settings) syncs only its contents; anything else
// its contents and, after the rename, the folder.
enum class Sync { None, Contents, ContentsAndFolder };
void WriteFileAtomic(const std::string& path, const std::string& bytes, int error = 75,
                     Sync sync = Sync::ContentsAndFolder);

// Runs of the program that share a program folder take turns on its scratch files
// ("temp.sav", the pictures of "temp"): a ScratchLock holds an exclusive lock on the folder's
// "temp.lock" while it lives. Nested locks of one thread are one. Waits at most `wait` for
// another run to let go, then raises 75.
class ScratchLock {
 public:
  explicit ScratchLock(std::chrono::milliseconds wait = std::chrono::seconds(10));
  ~ScratchLock();
  ScratchLock(const ScratchLock&) = delete;
  ScratchLock& operator=(const ScratchLock&) = delete;
};

// Marks the scratch folder `folder` as used by this run until the process ends or claims
// another. When no other run uses it, what lies in it was left by runs that have ended: the
// plain files directly in it whose names `ours` accepts are deleted first, and true is
// returned. Never follows a symbolic link, the folder itself included (a linked folder is
// left alone).
bool ClaimScratchFolder(const std::string& folder, const std::function<bool(const std::string&)>& ours);

// For tests of file systems without unnamed files: every write takes a random name instead.
void UseNamedTemporariesOnly(bool on);
}  // namespace plat
