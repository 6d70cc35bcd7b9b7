/*
 * Tests the atomic file write and the removal of temporaries that ended processes left behind.
 * Most checks look at the result on disk: contents, mode bits, links and the full list of names in
 * a folder, so a stray file fails a test too. The order of system calls is checked by replacing
 * fsync and rename for the whole program with versions that note the call and then pass it on to
 * the C library. The clean-up test builds its file names from the ids of one running and two ended
 * processes.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/apppath.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/testenv.h"

namespace fs = std::filesystem;

// The file system calls that order a save, recorded while `g_recording` is set.
namespace {
// Set only around the call under test, so file calls made while preparing a test stay out of
// g_calls.
bool g_recording = false;
std::vector<std::string> g_calls;

// The kernel shows each open descriptor as a link to its file, so this works only while fd is
// open. The error_code form gives an empty path on failure instead of throwing out of a C
// function.
std::string PathOfFd(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}
}  // namespace

// A definition in the program itself is found before the one in the C library, so library calls
// end up here as well. RTLD_NEXT then looks up the real function behind it, once, on the first
// call. The call is noted before it runs, so failed calls are listed too.
extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (g_recording) g_calls.push_back("fsync " + PathOfFd(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (g_recording) g_calls.push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace {
int ModeOf(const std::string& path) {
  // A failed stat gives -1, which no real mode can equal.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
  return static_cast<int>(st.st_mode & 07777);
}

int ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.number;
  }
  return 0;
}

// Every name in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  // Folder iteration has no fixed order, so the names are sorted before they are compared with a
  // list.
  std::sort(out.begin(), out.end());
  return out;
}

// A process id that no process holds: a child that has come and gone.
pid_t GonePid() {
  // Waiting for the child frees its id. The system may hand the id out again later, so the tests
  // rely on that not happening while they run.
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and the buffered output that the child inherited from the test
  // program.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(WriteFileAtomic, KeepsTheModeOfTheFileItReplaces) {
  // Mode 0400 forbids writing to the file itself, but replacing it by a rename needs write
  // permission on the folder only.
  for (int mode : {0600, 0640, 0604, 0755, 0400}) {
    const std::string file = AppPath + "game.ovc";
    ovtest::WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(mode)), 0);
    plat::WriteFileAtomic(file, "new");
    EXPECT_EQ(ovtest::ReadFile(file), "new");
    EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
    fs::remove(file);
  }
  // The mask can be read only by setting it, so it is set and put straight back. With a mask of
  // 022 a new file gets 0666 & ~022 = 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  plat::WriteFileAtomic(AppPath + "fresh.ovc", "new");
  EXPECT_EQ(ModeOf(AppPath + "fresh.ovc"), 0666 & ~static_cast<int>(mask));
}

TEST(WriteFileAtomic, WritesTheTargetOfASymbolicLinkAndKeepsTheLink) {
  const std::string games = AppPath + "games/", elsewhere = AppPath + "elsewhere/";
  fs::create_directories(games);
  fs::create_directories(elsewhere);
  ovtest::WriteFile(games + "real.ovc", "old");
  ::chmod((games + "real.ovc").c_str(), 0600);
  ovtest::WriteFile(elsewhere + "far.ovc", "old");
  fs::create_symlink("real.ovc", games + "near.ovc");              // relative, same folder
  fs::create_symlink(elsewhere + "far.ovc", games + "far.ovc");     // absolute, another folder
  fs::create_symlink("near.ovc", games + "chain.ovc");             // a link to a link
  // A relative link is resolved from the folder that holds it, so this one leads from games/ to
  // elsewhere/new.ovc.
  fs::create_symlink("../elsewhere/new.ovc", games + "dangling.ovc");  // target not there yet
  struct Case {
    const char* link;
    std::string target;
  };
  for (const Case& c : {Case{"near.ovc", games + "real.ovc"}, Case{"far.ovc", elsewhere + "far.ovc"},
                        Case{"chain.ovc", games + "real.ovc"}, Case{"dangling.ovc", elsewhere + "new.ovc"}}) {
    const std::string link = games + c.link;
    const fs::path before = fs::read_symlink(link);
    plat::WriteFileAtomic(link, std::string("through ") + c.link);
    EXPECT_TRUE(fs::is_symlink(link)) << c.link;
    EXPECT_EQ(fs::read_symlink(link), before) << c.link;
    EXPECT_EQ(ovtest::ReadFile(c.target), std::string("through ") + c.link);
  }
  EXPECT_EQ(ModeOf(games + "real.ovc"), 0600);
  // Both folders are listed in full: no temporary may remain beside the link or beside its target.
  EXPECT_EQ(Names(games), (std::vector<std::string>{"chain.ovc", "dangling.ovc", "far.ovc", "near.ovc", "real.ovc"}));
  EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"far.ovc", "new.ovc"}));
}

TEST(WriteFileAtomic, ALoopOfLinksIsRefusedAndNothingIsWritten) {
  fs::create_symlink("b.ovc", AppPath + "a.ovc");
  fs::create_symlink("a.ovc", AppPath + "b.ovc");
  // The third argument is the number to raise on failure, so the caller chooses which error is
  // reported.
  EXPECT_EQ(ErrorOf([] { plat::WriteFileAtomic(AppPath + "a.ovc", "new", 1014); }), 1014);
  EXPECT_TRUE(fs::is_symlink(AppPath + "a.ovc"));
  EXPECT_TRUE(fs::is_symlink(AppPath + "b.ovc"));
  // There is not even a "temp" folder, which a failed write further down does leave, so the loop
  // is refused before anything is noted there.
  EXPECT_EQ(Names(AppPath), (std::vector<std::string>{"a.ovc", "b.ovc"}));
}

TEST(WriteFileAtomic, SyncsTheDataBeforeTheRenameAndTheFolderAfterAsAsked) {
  // The kernel reports descriptor paths with links resolved. Without canonical, a linked test
  // folder would make the recorded names differ from the expected ones.
  const std::string folder = fs::canonical(AppPath).string();
  const std::string file = folder + "/game.ovc", part = file + ".part" + std::to_string(::getpid());
  ovtest::WriteFile(file, "old");
  g_calls.clear();
  g_recording = true;
  plat::WriteFileAtomic(file, "new");
  g_recording = false;
  // Data first, so that after a crash the name cannot lead to half-written contents; the folder
  // last, so that the rename itself lasts.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync " + part, "rename " + part + " " + file, "fsync " + folder}));
  // A file whose old version may come back leaves the folder unsynced.
  g_calls.clear();
  g_recording = true;
  plat::WriteFileAtomic(file, "settings", 75, plat::Sync::Contents);
  g_recording = false;
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fsync " + part, "rename " + part + " " + file}));
  // A scratch copy is only renamed into place.
  g_calls.clear();
  g_recording = true;
  plat::WriteFileAtomic(file, "scratch", 75, plat::Sync::None);
  g_recording = false;
  EXPECT_EQ(g_calls, (std::vector<std::string>{"rename " + part + " " + file}));
  EXPECT_EQ(ovtest::ReadFile(file), "scratch");
}

TEST(WriteFileAtomic, AFailedWriteLeavesNeitherThePartNorItsNote) {
  fs::create_directories(AppPath + "game.ovc");  // a folder cannot be replaced by a file
  EXPECT_EQ(ErrorOf([] { plat::WriteFileAtomic(AppPath + "game.ovc", "new", 1014); }), 1014);
  EXPECT_EQ(Names(AppPath), (std::vector<std::string>{"game.ovc", "temp"}));
  // The note in "temp" that names the temporary is gone, though the folder stays. The successful
  // write below must clear its own note as well.
  EXPECT_TRUE(Names(AppPath + "temp").empty());
  plat::WriteFileAtomic(AppPath + "other.ovc", "new");
  EXPECT_TRUE(Names(AppPath + "temp").empty());
}

TEST(RemoveLeftoverParts, RemovesWhatGoneProcessesLeftAndNothingElse) {
  const std::string games = AppPath + "games/";
  fs::create_directories(games);
  fs::create_directories(AppPath + "temp");
  // The parent of the test program stands in as the running process.
  const std::string gone = std::to_string(GonePid()), alive = std::to_string(::getppid());
  // A gone process's note names its temporary beside a game; so does a running one's.
  ovtest::WriteFile(games + "a.ovc.part" + gone, "partial");
  // A note is called parts<id>.txt and holds one full path per line.
  ovtest::WriteFile(AppPath + "temp/parts" + gone + ".txt", games + "a.ovc.part" + gone + "\n");
  ovtest::WriteFile(games + "b.ovc.part" + alive, "being written");
  ovtest::WriteFile(AppPath + "temp/parts" + alive + ".txt", games + "b.ovc.part" + alive + "\n");
  // A note naming a file that is no temporary of its process leaves that file.
  const std::string other = std::to_string(GonePid());
  ovtest::WriteFile(games + "mine.ovc", "the user's");
  // This note belongs to the second ended process, but neither path ends in that process's id, so
  // both files must survive.
  ovtest::WriteFile(AppPath + "temp/parts" + other + ".txt", games + "mine.ovc\n" + games + "c.part" + gone + "\n");
  ovtest::WriteFile(games + "c.part" + gone, "not the note's");
  // Temporaries in the program folder and its "temp", noted or not.
  ovtest::WriteFile(AppPath + "temp.sav.part" + gone, "partial");
  ovtest::WriteFile(AppPath + "temp.sav.part" + alive, "being written");
  ovtest::WriteFile(AppPath + "temp/board.ctd.part" + gone, "partial");
  ovtest::WriteFile(AppPath + "notes.part", "no process named");
  ovtest::WriteFile(AppPath + "temp.sav", "kept");

  plat::RemoveLeftoverParts();

  // c.part stays although its process has ended: in this folder only notes lead to files, and the
  // note naming it is another process's.
  EXPECT_EQ(Names(games), (std::vector<std::string>{"b.ovc.part" + alive, "c.part" + gone, "mine.ovc"}));
  // Notes of ended processes are removed, even the one whose files were left alone.
  EXPECT_EQ(Names(AppPath + "temp"), (std::vector<std::string>{"parts" + alive + ".txt"}));
  EXPECT_EQ(Names(AppPath), (std::vector<std::string>{"games", "notes.part", "temp", "temp.sav", "temp.sav.part" + alive}));
}
}  // namespace
