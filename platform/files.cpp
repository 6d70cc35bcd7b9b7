#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/apppath.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

// The replacing write is done by hand with POSIX calls: this layer stays free of Qt (the rules
// and the fuzz targets link it alone), so QSaveFile is not at hand. It does what QSaveFile
// does (mode kept, links followed, data synced before the rename) and syncs the folder too.
namespace plat {
namespace {
constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP

std::string PartSuffix(long pid) { return ".part" + std::to_string(pid); }

// The file a path finally names, following symbolic links; a relative link is read from the
// link's own folder. The last target need not exist yet.
fs::path FinalTarget(const fs::path& path, int error) {
  fs::path p = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    fs::path to = fs::read_symlink(p, ec);
    if (ec) Raise(error);
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  Raise(error, "Too many symbolic links: " + path.string());
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is done; a folder that cannot be synced (some file systems refuse) still holds it.
  (void)::fsync(fd);
  ::close(fd);
}

std::string NotePath(long pid) { return AppPath + "temp/parts" + std::to_string(pid) + ".txt"; }

// Names the temporary in the program folder's "temp" while it exists. A note that cannot be
// written does not stop the save; the program folder's own temporaries are found without it.
class PartNote {
 public:
  explicit PartNote(const std::string& part) {
    if (AppPath.empty()) return;
    std::error_code ec;
    fs::create_directories(AppPath + "temp", ec);
    note_ = NotePath(::getpid());
    std::FILE* f = std::fopen(note_.c_str(), "wb");
    if (!f) return;
    const std::string line = part + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  ~PartNote() {
    if (!note_.empty()) ::unlink(note_.c_str());
  }
  PartNote(const PartNote&) = delete;
  PartNote& operator=(const PartNote&) = delete;

 private:
  std::string note_;
};

// The process id that `digits` spell, or 0 when they spell none.
long PidIn(const std::string& digits) {
  if (digits.empty() || digits.size() > 9) return 0;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool Running(long pid) {
  if (pid == ::getpid()) return false;  // this process has written nothing yet
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool IsPlainFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

// Temporaries "<name>.part<pid>" of processes gone, in one folder.
void RemoveGoneParts(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const std::size_t at = name.rfind(".part");
    if (at == std::string::npos || at == 0) continue;
    const long pid = PidIn(name.substr(at + 5));
    if (pid > 0 && !Running(pid) && IsPlainFile(e.path())) fs::remove(e.path(), ec);
  }
}
}  // namespace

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

void WriteFileAtomic(const std::string& path, const std::string& bytes, int error, Sync sync) {
  const fs::path target = FinalTarget(path, error);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  const std::string part = target.string() + PartSuffix(::getpid());
  PartNote note(part);
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) Raise(error);
  bool ok = !replacing || ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes) && (sync == Sync::None || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(part.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(part.c_str());
    Raise(error);
  }
  if (sync == Sync::ContentsAndFolder) SyncFolder(target.parent_path());
}

void RemoveLeftoverParts() {
  if (AppPath.empty()) return;
  std::error_code ec;
  const fs::path temp = AppPath + "temp";
  for (const auto& e : fs::directory_iterator(temp, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() <= 9 || name.compare(0, 5, "parts") != 0 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
    const long pid = PidIn(name.substr(5, name.size() - 9));
    if (pid <= 0 || Running(pid) || !IsPlainFile(e.path())) continue;
    // A note is one short line; anything longer was never written by a save.
    std::string text;
    try {
      text = ReadWholeFile(e.path().string(), 64 * 1024);
    } catch (const RuntimeError&) {
      continue;
    }
    const std::string suffix = PartSuffix(pid);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string part = text.substr(at, end - at);
      at = end + 1;
      // Only the temporary of the note's own process, never a file of another name.
      if (part.size() > suffix.size() && part.compare(part.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          IsPlainFile(part))
        fs::remove(part, ec);
    }
    fs::remove(e.path(), ec);
  }
  RemoveGoneParts(AppPath);
  RemoveGoneParts(temp);
}
}  // namespace plat
