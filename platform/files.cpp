#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/apppath.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

// The replacing write is done by hand with POSIX calls: this layer stays free of Qt (the rules
// and the fuzz targets link it alone), so QSaveFile is not at hand. It does what QSaveFile
// does (an unwritable file refused, mode kept, links followed, data synced before the rename)
// and syncs the folder too.
namespace plat {
namespace {
constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP
constexpr int kNameTries = 100;   // fresh random names before giving up
std::atomic<bool> g_namedOnly{false};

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

// Sixteen hex digits from the kernel's random source.
std::string RandomToken() {
  unsigned char b[8];
  std::size_t got = 0;
  while (got < sizeof b) {
    const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof b) {
    std::random_device rd;
    for (unsigned char& c : b) c = static_cast<unsigned char>(rd());
  }
  static const char hex[] = "0123456789abcdef";
  std::string t;
  for (unsigned char c : b) t += hex[c >> 4], t += hex[c & 15];
  return t;
}

// A hidden name beside `target` that nobody can know before it is made.
fs::path FreshName(const fs::path& target) {
  // Kept short of the longest name a folder takes, whatever the file's own length.
  return target.parent_path() / ("." + target.filename().string().substr(0, 200) + "." + RandomToken() + ".tmp");
}

// The process's file creation mask, read without changing it.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "Umask:") == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The new file in `target`'s folder while it is written: unnamed where the file system allows
// (`named` empty), else under a fresh random name. Private (0600) until its final mode is set.
struct NewFile {
  int fd = -1;
  fs::path named;
};

NewFile CreateBeside(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // An unnamed file is named later through /proc; without it, only a named one will do.
  if (!g_namedOnly && ::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return {fd, {}};
  }
  for (int i = 0; i < kNameTries; ++i) {
    NewFile f{-1, FreshName(target)};
    f.fd = ::open(f.named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f.fd >= 0) return f;
    if (errno != EEXIST) break;
  }
  return {};
}

// Gives the written file the name `target`: an unnamed one is linked under a fresh name first.
bool PutInPlace(NewFile& f, const fs::path& target) {
  if (f.named.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(f.fd);
    for (int i = 0; i < kNameTries && f.named.empty(); ++i) {
      const fs::path name = FreshName(target);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) f.named = name;
      else if (errno != EEXIST) return false;
    }
    if (f.named.empty()) return false;
  }
  return ::rename(f.named.c_str(), target.c_str()) == 0;
}

// The owner, group and mode that the replaced file had; a fresh file gets the user's default.
bool TakeOver(int fd, const struct stat* old) {
  if (!old) return ::fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid != old->st_uid || now.st_gid != old->st_gid) {
    // Only a privileged process may give a file away; the group alone is kept where it can be.
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  return ::fchmod(fd, old->st_mode & 07777) == 0;
}

// Whether this user may write the existing file `path`. The superuser may write anything, but
// a file that grants writing to nobody is refused to it as to its owner.
bool MayWrite(const fs::path& path, const struct stat& st) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return ::geteuid() != 0 || (st.st_mode & 0222) != 0;
}

// The lock of the program folder's scratch files, held by one thread of this process at a time.
std::recursive_timed_mutex g_scratchMutex;
int g_scratchFd = -1;
int g_scratchDepth = 0;
pid_t g_scratchOwner = 0;

// This run's hold on its scratch folder.
int g_claimFd = -1;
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
  const bool scratch = sync == Sync::None;
  const fs::path target = scratch ? fs::path(path) : FinalTarget(path, error);
  struct stat old {};
  const bool replacing = !scratch && ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) Raise(error, "Not a file: " + target.string());
  if (replacing && !MayWrite(target, old)) Raise(error, "Existing file " + target.string() + " is not writable");
  NewFile f = CreateBeside(target);
  if (f.fd < 0) Raise(error);
  bool ok = WriteAll(f.fd, bytes) && TakeOver(f.fd, replacing ? &old : nullptr);
  ok = ok && (scratch || ::fsync(f.fd) == 0);
  ok = ok && PutInPlace(f, target);
  ok = (::close(f.fd) == 0) && ok;
  if (!ok) {
    if (!f.named.empty()) ::unlink(f.named.c_str());
    Raise(error);
  }
  if (sync == Sync::ContentsAndFolder) SyncFolder(target.parent_path());
}

ScratchLock::ScratchLock(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  if (!g_scratchMutex.try_lock_until(deadline)) Raise(ErrPathAccess, "The scratch files are in use");
  // A child process has its own turn; its parent's lock is not its own.
  if (g_scratchOwner != ::getpid()) {
    if (g_scratchFd >= 0) ::close(g_scratchFd);
    g_scratchFd = -1;
    g_scratchDepth = 0;
    g_scratchOwner = ::getpid();
  }
  if (g_scratchDepth > 0) {
    ++g_scratchDepth;
    return;
  }
  const std::string file = AppPath + "temp.lock";
  // Read access is all a lock needs, so a lock file another user made serves as well. Only a
  // plain file will do: a pipe planted at the name would hold the open until a writer came.
  int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (struct stat st {}; fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Another run holds it for one save or one start: a few milliseconds as a rule.
  for (auto pause = std::chrono::microseconds(100); fd >= 0 && !locked;) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
    locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  if (!locked) {
    const bool opened = fd >= 0;
    if (opened) ::close(fd);
    g_scratchMutex.unlock();
    Raise(ErrPathAccess, (!opened ? "The scratch files cannot be locked: " : "The scratch files are in use: ") + file);
  }
  g_scratchFd = fd;
  g_scratchDepth = 1;
}

ScratchLock::~ScratchLock() {
  if (--g_scratchDepth == 0) {
    ::close(g_scratchFd);  // lets go of the lock
    g_scratchFd = -1;
  }
  g_scratchMutex.unlock();
}

bool ClaimScratchFolder(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
  // An earlier hold of this run, or a child's copy of its parent's (closing that one leaves
  // the parent's hold as it is).
  if (g_claimFd >= 0) ::close(g_claimFd);
  g_claimFd = -1;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  const bool alone = ::flock(dir, LOCK_EX | LOCK_NB) == 0;
  if (alone) {
    // Read and removed through the folder opened above, so nothing reached by a link is touched.
    const int listing = ::dup(dir);
    if (DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr) {
      while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (ours(name) && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
          ::unlinkat(dir, name.c_str(), 0);
      }
      ::closedir(d);
    } else if (listing >= 0) {
      ::close(listing);
    }
  }
  // Shared from here on: other runs use the folder too but none of them empties it.
  (void)::flock(dir, LOCK_SH | LOCK_NB);
  g_claimFd = dir;
  return alone;
}

void UseNamedTemporariesOnly(bool on) { g_namedOnly = on; }
}  // namespace plat
