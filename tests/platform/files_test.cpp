/*
 * Checks how files are saved and how runs of the program share a scratch folder, on real files,
 * links, pipes and processes. Saves go through plat::WriteFileAtomic, and the tests look at
 * contents, mode, owner, links and leftover names afterwards. Replacements for fsync and rename in
 * this program record the order of those calls while a flag is set. Forked children play another
 * user or another run, reporting through exit statuses and pipes. The switch for named temporaries
 * is shared by the whole process, so whoever sets it must set it back.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/scratch.h"
#include "tests/support/testenv.h"
#include "tests/support/workfolder.h"

namespace fs = std::filesystem;

// The file system calls that order a save, recorded while `g_recording` is set.
namespace {
// Set only around the save under test, so that the files a test prepares or reads do not add calls
// to the list.
bool g_recording = false;
std::vector<std::string> g_calls;

// Must be asked while the descriptor is open. A failure gives an empty path instead of an
// exception, which must not leave a C function such as fsync.
std::string PathOfFd(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}
}  // namespace

// Defined in the program itself, this takes the place of the C library's function for callers that
// the dynamic linker binds to it. RTLD_NEXT finds the real one, which is looked up once and still
// does the work, so saves behave as usual while being watched.
extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (g_recording) g_calls.push_back("fsync " + PathOfFd(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  // The two paths are joined by one space and split at it again later, so the recorded paths must
  // not contain spaces.
  if (g_recording) g_calls.push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace {
// Follows symbolic links and gives -1 when there is nothing to look at, which no real mode equals.
// The mask keeps the set-id and sticky bits as well as the permissions.
int ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// Turns an outcome into a number, with 0 for success. Other kinds of exception pass through and
// fail the test.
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
  std::sort(out.begin(), out.end());
  return out;
}

// The new contents arrive in a different file, so the old mode has to be carried over to it. 0200
// shows that the old file need not be readable, and 0755 that bits a new file would not get are
// kept too.
TEST(WriteFileAtomic, KeepsTheModeOfTheFileItReplaces) {
  for (int mode : {0600, 0640, 0604, 0755, 0200}) {
    const std::string file = AppPath + "game.ovc";
    ovtest::WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(mode)), 0);
    plat::WriteFileAtomic(file, "new");
    EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
    ::chmod(file.c_str(), 0600);  // a 0200 file is unreadable to its owner unless that is root
    EXPECT_EQ(ovtest::ReadFile(file), "new");
    fs::remove(file);
  }
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a fresh
  // file should get 0666 less 022, which is 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  plat::WriteFileAtomic(AppPath + "fresh.ovc", "new");
  EXPECT_EQ(ModeOf(AppPath + "fresh.ovc"), 0666 & ~static_cast<int>(mask));
}

// The links cover the ways a target can be named. A relative one counts from the folder of the
// link, not from the current folder, so a save that resolved it otherwise would write elsewhere or
// fail.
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
  fs::create_symlink("../elsewhere/new.ovc", games + "dangling.ovc");  // target not there yet
  struct Case {
    const char* link;
    std::string target;
  };
  for (const Case& c : {Case{"near.ovc", games + "real.ovc"}, Case{"far.ovc", elsewhere + "far.ovc"},
                        Case{"chain.ovc", games + "real.ovc"}, Case{"dangling.ovc", elsewhere + "new.ovc"}}) {
    const std::string link = games + c.link;
    // The link's own text is compared too: a link replaced by another one to the same file would
    // pass the other checks.
    const fs::path before = fs::read_symlink(link);
    plat::WriteFileAtomic(link, std::string("through ") + c.link);
    EXPECT_TRUE(fs::is_symlink(link)) << c.link;
    EXPECT_EQ(fs::read_symlink(link), before) << c.link;
    EXPECT_EQ(ovtest::ReadFile(c.target), std::string("through ") + c.link);
  }
  // real.ovc has been written twice by now, through near.ovc and through chain.ovc, and still has
  // its private mode.
  EXPECT_EQ(ModeOf(games + "real.ovc"), 0600);
  EXPECT_EQ(Names(games), (std::vector<std::string>{"chain.ovc", "dangling.ovc", "far.ovc", "near.ovc", "real.ovc"}));
  // The dangling link had its target created where it points, and no temporary stayed in either
  // folder.
  EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"far.ovc", "new.ovc"}));
}

TEST(WriteFileAtomic, ALoopOfLinksIsRefusedAndNothingIsWritten) {
  fs::create_symlink("b.ovc", AppPath + "a.ovc");
  fs::create_symlink("a.ovc", AppPath + "b.ovc");
  // The number passed in is the one the failure must be raised with, so callers can tell which
  // error to expect.
  EXPECT_EQ(ErrorOf([] { plat::WriteFileAtomic(AppPath + "a.ovc", "new", 1014); }), 1014);
  EXPECT_TRUE(fs::is_symlink(AppPath + "a.ovc"));
  EXPECT_TRUE(fs::is_symlink(AppPath + "b.ovc"));
  EXPECT_EQ(Names(AppPath), (std::vector<std::string>{"a.ovc", "b.ovc"}));
}


using ovtest::IsTemporaryOf;
using ovtest::WaitForChild;

struct Owner {
  uid_t uid;
  gid_t gid;
  bool operator==(const Owner&) const = default;
};
// This and the two helpers below look at the name itself without following a link, so a link put
// in place of the file would be noticed.
Owner OwnerOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return {st.st_uid, st.st_gid};
}
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_ino;
}
nlink_t LinksOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_nlink;
}

// Used as the group number as well as the user number.
constexpr uid_t kNobody = 65534;

// Runs `fn` in a child process as the unprivileged user "nobody" and gives its result; -2 when
// this process cannot become another user.
int AsNobody(const std::function<int()>& fn) {
  // Only the superuser may change to another user. -2 can't be mistaken for a child's exit status,
  // which is never negative.
  if (::geteuid() != 0) return -2;
  const pid_t child = ::fork();
  if (child == 0) {
    // The order matters: groups and group go first, because once the user is changed the process
    // no longer has the right to change them. Status 99 marks a child that could not give up its
    // rights. The child leaves by _exit, so it never returns into the test run or runs the
    // parent's exit handlers.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
    ::_exit(fn());
  }
  return WaitForChild(child);
}

// Both ways of writing the new file: unnamed, and (file systems without that) named at random.
class ReplacingWrite : public ::testing::TestWithParam<bool> {
 protected:
  // The choice affects every later save in the process, so it is undone after each test.
  void SetUp() override { plat::UseNamedTemporariesOnly(GetParam()); }
  void TearDown() override { plat::UseNamedTemporariesOnly(false); }
};
INSTANTIATE_TEST_SUITE_P(Files, ReplacingWrite, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedAtRandom" : "Unnamed"; });

TEST_P(ReplacingWrite, SyncsTheDataBeforeTheRenameAndTheFolderAfterAsAsked) {
  // The paths read from /proc have their links resolved, so the folder must be in that form too or
  // no comparison would match.
  const std::string folder = fs::canonical(AppPath).string();
  const std::string file = folder + "/game.ovc";
  ovtest::WriteFile(file, "old");
  // The calls with the temporary's own name (whatever it is) written "new".
  auto calls = [&](const std::string& bytes, plat::Sync sync) {
    g_calls.clear();
    g_recording = true;
    plat::WriteFileAtomic(file, bytes, 75, sync);
    g_recording = false;
    std::vector<std::string> out;
    for (const std::string& c : g_calls) {
      const std::string what = c.substr(0, c.find(' ')), rest = c.substr(c.find(' ') + 1);
      // Only what is recognised is renamed: the folder itself, or something below it, which is the
      // new file whether it has a name yet or not. Anything unexpected stays as recorded and shows
      // in the failed comparison.
      if (what == "fsync") out.push_back(rest == folder ? "fsync folder" : rest.rfind(folder + "/", 0) == 0 ? "fsync new" : c);
      else if (rest.rfind(folder + "/.game.ovc.", 0) == 0 && rest.substr(rest.find(' ') + 1) == file &&
               IsTemporaryOf(fs::path(rest.substr(0, rest.find(' '))).filename().string(), "game.ovc"))
        out.push_back("rename new over the file");
      else out.push_back(c);
    }
    return out;
  };
  using V = std::vector<std::string>;
  // Syncing first means the name can't come to stand for contents that were not yet on disk.
  // Syncing the folder afterwards makes the rename itself last.
  EXPECT_EQ(calls("new", plat::Sync::ContentsAndFolder), (V{"fsync new", "rename new over the file", "fsync folder"}));
  // A file whose old version may come back leaves the folder unsynced.
  EXPECT_EQ(calls("settings", plat::Sync::Contents), (V{"fsync new", "rename new over the file"}));
  // A scratch copy is only renamed into place.
  EXPECT_EQ(calls("scratch", plat::Sync::None), (V{"rename new over the file"}));
  EXPECT_EQ(ovtest::ReadFile(file), "scratch");
  EXPECT_EQ(Names(folder), (V{"game.ovc"}));
}

TEST_P(ReplacingWrite, AFailedWriteLeavesNothingBehind) {
  // Here the new file can be written and only putting it in place fails, so it must be removed
  // again. In the second case there is no folder to write in at all.
  fs::create_directories(AppPath + "game.ovc");  // a folder cannot be replaced by a file
  EXPECT_EQ(ErrorOf([] { plat::WriteFileAtomic(AppPath + "game.ovc", "new", 1014); }), 1014);
  EXPECT_EQ(ErrorOf([] { plat::WriteFileAtomic(AppPath + "no folder/game.ovc", "new", 1014); }), 1014);
  EXPECT_EQ(Names(AppPath), (std::vector<std::string>{"game.ovc"}));
  EXPECT_TRUE(Names(AppPath + "game.ovc").empty());
}

// Hostile and unlucky things at and around the name being saved, on real files. Each row
// plants them in a fresh folder that any user may enter, saves "new" to "game.ovc" (as this
// process, or as the unprivileged user "nobody"), and checks what must stay as it was.
struct Hostile {
  // One row: what to plant, who saves and with which syncing, the error expected, and the checks
  // to run afterwards. The checks run in the parent, even when a child did the saving.
  const char* name;
  // The last two need the superuser, one to become another user and one because the row is about
  // the superuser's own rights. Without it those rows are skipped.
  enum Who { Me, Nobody, MeAsSuperuser } who;
  plat::Sync sync;
  std::function<void(const std::string& dir)> plant;
  int error;  // 0: the save succeeds
  std::function<void(const std::string& dir)> unchanged;
};

// Each row runs twice, once for each way of making the temporary.
class HostileFolder : public ::testing::TestWithParam<std::tuple<Hostile, bool>> {
 protected:
  void SetUp() override { plat::UseNamedTemporariesOnly(std::get<1>(GetParam())); }
  void TearDown() override { plat::UseNamedTemporariesOnly(false); }
};

TEST_P(HostileFolder, SavesNothingButTheFileNamed) {
  const Hostile& row = std::get<0>(GetParam());
  if ((row.who != Hostile::Me) && ::geteuid() != 0) GTEST_SKIP() << "needs the superuser to play another user";
  ovtest::WorkFolder work("ostrevale_hostile");
  // The outer folder must let others pass through, or "nobody" would fail before reaching the file
  // and the refusal would prove nothing.
  ASSERT_EQ(::chmod(work.path.c_str(), 0755), 0);
  const std::string dir = work.path + "games/";
  fs::create_directories(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // "nobody" may make files here too
  row.plant(dir);
  // Taken after planting, so that what was planted counts as belonging there.
  std::vector<std::string> before = Names(dir);
  const std::string file = dir + "game.ovc";
  auto save = [&] { return ErrorOf([&] { plat::WriteFileAtomic(file, "new", 1014, row.sync); }); };
  // An exit status holds the error number's low byte.
  const int error = row.who == Hostile::Nobody ? AsNobody(save) : save() % 256;
  // Both sides are cut to a byte because a child can report no more: 1014 % 256 is 246. The status
  // 99 of a failed change of user matches neither 246 nor 0.
  EXPECT_EQ(error, row.error % 256);
  row.unchanged(dir);
  // Some rows plant no game.ovc, and there a successful save adds exactly that name.
  if (row.error == 0 && std::find(before.begin(), before.end(), "game.ovc") == before.end()) before.push_back("game.ovc");
  std::sort(before.begin(), before.end());
  EXPECT_EQ(Names(dir), before) << "no temporary is left and no other name goes";
}

// The mode is set after writing, as a file without write permission could not be filled by an
// ordinary user. Setting it explicitly also keeps the umask out of it.
void Plant(const std::string& path, const std::string& bytes, int mode) {
  ovtest::WriteFile(path, bytes);
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

// Read in the parent. The rows that use it save in this same process, so the names carry the
// saver's own number.
const std::string kPid = std::to_string(::getpid());

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFolder,
    ::testing::Combine(
        ::testing::Values(
            Hostile{"OwnFileWithoutWritePermission", Hostile::Nobody, plat::Sync::ContentsAndFolder,
                    [](const std::string& d) {
                      // The folder lets "nobody" replace the file, so a rename alone would
                      // succeed. The refusal has to come from the file's own missing write
                      // permission.
                      Plant(d + "game.ovc", "old", 0444);
                      ::chown((d + "game.ovc").c_str(), kNobody, kNobody);
                    },
                    1014,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "old");
                      EXPECT_EQ(ModeOf(d + "game.ovc"), 0444);
                    }},
            Hostile{"FileThatGrantsWritingToNobodyAsTheSuperuser", Hostile::MeAsSuperuser,
                    plat::Sync::ContentsAndFolder, [](const std::string& d) { Plant(d + "game.ovc", "old", 0444); },
                    1014,
                    [](const std::string& d) {
                      // The superuser can write whatever the mode says, so trying to open the file
                      // would not refuse it. The mode itself has to be looked at.
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "old");
                      EXPECT_EQ(ModeOf(d + "game.ovc"), 0444);
                    }},
            Hostile{"AnotherUsersFileInAFolderTheUserMayWrite", Hostile::Nobody, plat::Sync::ContentsAndFolder,
                    [](const std::string& d) { Plant(d + "game.ovc", "old", 0644); }, 1014,
                    [](const std::string& d) {
                      // "nobody" may only read this file but may replace names in the folder. The
                      // file has to keep its contents and its owner all the same.
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "old");
                      EXPECT_EQ(OwnerOf(d + "game.ovc"), (Owner{0, 0}));
                    }},
            Hostile{"AUsersGameSavedByTheSuperuserKeepsItsOwnerAndGroup", Hostile::MeAsSuperuser,
                    plat::Sync::ContentsAndFolder,
                    [](const std::string& d) {
                      // A file made by the superuser belongs to the superuser. Without handing it
                      // over, the user would lose access to their own game after such a save, as
                      // 0640 grants others nothing.
                      Plant(d + "game.ovc", "old", 0640);
                      ::chown((d + "game.ovc").c_str(), kNobody, kNobody);
                    },
                    0,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "new");
                      EXPECT_EQ(OwnerOf(d + "game.ovc"), (Owner{kNobody, kNobody}));
                      EXPECT_EQ(ModeOf(d + "game.ovc"), 0640);
                    }},
            Hostile{"HardLinkAtTheOldPredictableTemporaryName", Hostile::Me, plat::Sync::ContentsAndFolder,
                    [](const std::string& d) {
                      Plant(d + "game.ovc", "old", 0600);
                      Plant(d + "victim.odt", "the thesis", 0644);
                      // Opening this name for writing would reach the victim's data, since a hard
                      // link is the file itself.
                      fs::create_hard_link(d + "victim.odt", d + "game.ovc.part" + kPid);
                    },
                    0,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "victim.odt"), "the thesis");
                      // Still two: neither the victim's name nor the planted one was removed. The
                      // differing inodes below show that the planted file was not moved into place
                      // as the game.
                      EXPECT_EQ(LinksOf(d + "victim.odt"), 2u);
                      EXPECT_NE(InodeOf(d + "game.ovc"), InodeOf(d + "victim.odt"));
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "new");
                      EXPECT_EQ(ModeOf(d + "game.ovc"), 0600);
                    }},
            Hostile{"SymbolicLinksAtTheOldTemporaryAndNoteNames", Hostile::Me, plat::Sync::ContentsAndFolder,
                    [](const std::string& d) {
                      // No game.ovc is planted here, so this row also covers a first save with
                      // other things lying around.
                      Plant(d + "victim.odt", "the thesis", 0644);
                      fs::create_symlink(d + "victim.odt", d + "game.ovc.part" + kPid);
                      fs::create_directories(d + "temp");
                      fs::create_symlink(d + "victim.odt", d + "temp/parts" + kPid + ".txt");
                    },
                    0,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "victim.odt"), "the thesis");
                      EXPECT_TRUE(fs::is_symlink(d + "game.ovc.part" + kPid));
                      EXPECT_TRUE(fs::is_symlink(d + "temp/parts" + kPid + ".txt"));
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "new");
                    }},
            Hostile{"TheGameIsOneOfTwoHardLinks", Hostile::Me, plat::Sync::ContentsAndFolder,
                    [](const std::string& d) {
                      // A save puts a new file under the name and does not write into the old one,
                      // so the second name goes on showing the old contents.
                      Plant(d + "game.ovc", "old", 0644);
                      fs::create_hard_link(d + "game.ovc", d + "copy.ovc");
                    },
                    0,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "copy.ovc"), "old");
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "new");
                    }},
            Hostile{"UserFilesNamedLikeTemporaries", Hostile::Me, plat::Sync::ContentsAndFolder,
                    [](const std::string& d) {
                      Plant(d + "notes.part30012", "notes", 0644);
                      // Begins as the save's own temporaries do. A clean-up that went by the look
                      // of a name would delete it.
                      Plant(d + ".game.ovc.0123456789abcdef.tmp", "mine", 0644);
                    },
                    0,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "notes.part30012"), "notes");
                      EXPECT_EQ(ovtest::ReadFile(d + ".game.ovc.0123456789abcdef.tmp"), "mine");
                    }},
            Hostile{"ScratchCopyOverASymbolicLinkReplacesTheLinkOnly", Hostile::Me, plat::Sync::None,
                    [](const std::string& d) {
                      // Without syncing, the rename lands on the link itself. This differs from
                      // the saves through links tested above, where the link stays and its target
                      // is written.
                      Plant(d + "victim.odt", "the thesis", 0644);
                      fs::create_symlink(d + "victim.odt", d + "game.ovc");
                    },
                    0,
                    [](const std::string& d) {
                      EXPECT_EQ(ovtest::ReadFile(d + "victim.odt"), "the thesis");
                      EXPECT_FALSE(fs::is_symlink(d + "game.ovc"));
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "new");
                    }},
            Hostile{"ScratchCopyOverADanglingLinkMakesNothingElsewhere", Hostile::Me, plat::Sync::None,
                    [](const std::string& d) { fs::create_symlink(d + "outside.odt", d + "game.ovc"); }, 0,
                    [](const std::string& d) {
                      // fs::exists follows links, so this asks whether the target was created.
                      EXPECT_FALSE(fs::exists(d + "outside.odt"));
                      EXPECT_EQ(ovtest::ReadFile(d + "game.ovc"), "new");
                    }}),
        ::testing::Values(false, true)),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the two parts are joined by
      // an underscore.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_NamedAtRandom" : "_Unnamed");
    });

// ---- the scratch lock -----------------------------------------------------------------

// One end of a pipe read with a deadline: true when a byte came in time.
bool ReadByte(int fd, std::chrono::seconds limit = std::chrono::seconds(30)) {
  // A pipe whose other end has closed also wakes poll, but read then returns 0, so a child that
  // died counts as no byte and is noticed without waiting out the limit.
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  return ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) == 1 && ::read(fd, &c, 1) == 1;
}

// A child process that holds `take` (the scratch lock, or a claim of a folder) until told to
// let go by a byte on its pipe; it says so with a byte when it holds it.
struct Holder {
  // Call Holds once, as it uses up the child's byte, and then LetGo, which also collects the
  // child. The destructor only closes the pipes.
  pid_t pid = -1;
  int toChild = -1, fromChild = -1;
  explicit Holder(const std::function<void()>& take) {
    int down[2], up[2];
    // Both pipes must exist before the fork, so that parent and child share them.
    if (::pipe(down) != 0 || ::pipe(up) != 0) return;
    pid = ::fork();
    // The child stays in this branch and ends by _exit: 0 when told to let go, 2 when it could not
    // report, 3 when no word came within the limit. What it took is held until the process ends.
    if (pid == 0) {
      take();
      const char c = 'h';
      if (::write(up[1], &c, 1) != 1) ::_exit(2);
      ::_exit(ReadByte(down[0]) ? 0 : 3);
    }
    ::close(down[0]);
    ::close(up[1]);
    // The parent has closed its copy of the child's writing end, without which the death of the
    // child would not show as the end of the pipe.
    toChild = down[1];
    fromChild = up[0];
  }
  bool Holds() { return ReadByte(fromChild); }
  int LetGo() {
    const char c = 'g';
    (void)!::write(toChild, &c, 1);
    return WaitForChild(pid);
  }
  ~Holder() {
    ::close(toChild);
    ::close(fromChild);
  }
};

TEST(ScratchLock, RunsSharingTheProgramFolderTakeTurns) {
  Holder other([] {
    // Static, so the lock outlives this function and stays held while the child waits on its pipe.
    static std::optional<plat::ScratchLock> held;
    held.emplace();
  });
  ASSERT_TRUE(other.Holds());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([] { plat::ScratchLock mine(std::chrono::milliseconds(200)); }), ErrPathAccess);
  // Checks that the lock kept trying for the time given and did not give up at the first refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "it waited its time";
  EXPECT_EQ(other.LetGo(), 0);
  // The child has ended, so the lock is free and the long limit is only a margin for a slow
  // machine.
  EXPECT_EQ(ErrorOf([] { plat::ScratchLock mine(std::chrono::seconds(30)); }), 0);
  // The lock file stays after the lock is released. The check does not follow links, so it must be
  // a plain file itself.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(AppPath + "temp.lock")));
}

TEST(ScratchLock, NestedInOneThreadIsOneLockAndOtherThreadsWait) {
  {
    plat::ScratchLock outer;
    // With a limit of zero this succeeds only if the thread's own lock is recognised and not
    // waited for.
    EXPECT_EQ(ErrorOf([] { plat::ScratchLock inner(std::chrono::milliseconds(0)); }), 0);
    // The inner lock has ended by now. That the thread still can't get the lock shows the inner
    // one's end did not release the outer.
    int other = -1;
    std::thread([&] { other = ErrorOf([] { plat::ScratchLock mine(std::chrono::milliseconds(100)); }); }).join();
    EXPECT_EQ(other, ErrPathAccess);
  }
  // Let go whole: another run takes it at once.
  Holder other([] {
    static std::optional<plat::ScratchLock> held;
    held.emplace(std::chrono::seconds(30));
  });
  // The lock must be gone once the outer one has ended, even though it was taken twice.
  EXPECT_TRUE(other.Holds());
  EXPECT_EQ(other.LetGo(), 0);
}

TEST(ScratchLock, ALinkAtTheLockFilesNameIsNotFollowed) {
  ovtest::WriteFile(AppPath + "victim.odt", "the thesis");
  fs::create_symlink(AppPath + "victim.odt", AppPath + "temp.lock");
  // Opening through the link would lock, and perhaps change, someone else's file. The link has to
  // be refused and left in place.
  EXPECT_EQ(ErrorOf([] { plat::ScratchLock mine(std::chrono::milliseconds(50)); }), ErrPathAccess);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "victim.odt"), "the thesis");
  EXPECT_TRUE(fs::is_symlink(AppPath + "temp.lock"));
}

TEST(ScratchLock, APipeAtTheLockFilesNameIsRefusedAtOnce) {
  const std::string lock = AppPath + "temp.lock";
  ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
  // An ordinary open of a pipe waits until the other end is opened, which the lock's own time
  // limit could not interrupt. The attempt therefore runs in a thread and its result is waited for
  // with a limit.
  std::promise<int> done;
  std::future<int> result = done.get_future();
  std::thread taker([&] { done.set_value(ErrorOf([] { plat::ScratchLock mine(std::chrono::milliseconds(50)); })); });
  const bool returned = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!returned) {
    // A writer lets a blocked open go, so the thread can be joined.
    const int w = ::open(lock.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (w >= 0) ::close(w);
  }
  // Joined before the assertion, since an assertion that fails returns at once and destroying a
  // thread not yet joined ends the whole program.
  taker.join();
  ASSERT_TRUE(returned) << "the lock waited for a writer on the pipe";
  EXPECT_EQ(result.get(), ErrPathAccess);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(lock)));
}

// ---- the scratch folder at start --------------------------------------------------------

TEST(ClaimScratchFolder, DeletesOnlyItsOwnPlainFilesAndOnlyWhenNoOtherRunUsesThem) {
  const std::string temp = AppPath + "temp/", outside = AppPath + "outside/";
  fs::create_directories(temp);
  fs::create_directories(outside);
  ovtest::WriteFile(outside + "thesis.odt", "the thesis");
  ovtest::WriteFile(outside + "kept.ctd", "outside");
  // Called again after files have gone, so what may still be there is checked first: making a link
  // over an existing name throws. The symbolic link is checked without following it, since the
  // question is whether the name itself is taken.
  auto plantAll = [&] {
    ovtest::WriteFile(temp + "gameboard.ctd", "ours");
    ovtest::WriteFile(temp + "chapter.part30003", "the user's");
    ovtest::WriteFile(temp + "parts30011.txt", outside + "thesis.odt\n");
    if (!fs::exists(fs::symlink_status(temp + "link.ctd"))) fs::create_symlink(outside + "thesis.odt", temp + "link.ctd");
    fs::create_directories(temp + "folder.ctd");
    if (!fs::exists(temp + "hard.ctd")) fs::create_hard_link(outside + "kept.ctd", temp + "hard.ctd");
  };
  const auto ours = [](const std::string& n) { return CDataArchive::IsExtractedName(n); };
  // In sorted order, as Names gives them.
  const std::vector<std::string> all = {"chapter.part30003", "folder.ctd", "gameboard.ctd", "hard.ctd", "link.ctd",
                                        "parts30011.txt"};
  auto outsideUnchanged = [&] {
    EXPECT_EQ(ovtest::ReadFile(outside + "thesis.odt"), "the thesis");
    EXPECT_EQ(ovtest::ReadFile(outside + "kept.ctd"), "outside");
    EXPECT_EQ(Names(outside), (std::vector<std::string>{"kept.ctd", "thesis.odt"}));
  };

  // Another run uses the folder: nothing goes.
  plantAll();
  {
    // This child claims the folder with a test that matches no name, so it deletes nothing itself
    // and only holds the claim.
    Holder other([&] { plat::ClaimScratchFolder(temp, [](const std::string&) { return false; }); });
    ASSERT_TRUE(other.Holds());
    EXPECT_FALSE(plat::ClaimScratchFolder(temp, ours));
    EXPECT_EQ(Names(temp), all);
    EXPECT_EQ(other.LetGo(), 0);
  }
  // Alone: the plain files of its own names, and nothing else.
  EXPECT_TRUE(plat::ClaimScratchFolder(temp, ours));
  // Two names have gone. gameboard.ctd was the program's own, and hard.ctd lost only its name
  // here: the file is still there as kept.ctd outside. The symbolic link and the folder stay
  // although their names match, because they are not plain files.
  EXPECT_EQ(Names(temp), (std::vector<std::string>{"chapter.part30003", "folder.ctd", "link.ctd", "parts30011.txt"}));
  outsideUnchanged();
  // This run now holds it: a second run starting leaves it alone.
  plantAll();
  {
    // This child exits inside the constructor's call with the answer as its status, 0 meaning the
    // claim was refused. It never reports or waits, so its status is collected directly and not
    // through LetGo.
    Holder second([&] { ::_exit(plat::ClaimScratchFolder(temp, ours) ? 1 : 0); });
    EXPECT_EQ(WaitForChild(second.pid), 0);
  }
  EXPECT_EQ(Names(temp), all);
  // A folder that is a symbolic link is never emptied, whatever it points to.
  fs::remove_all(temp);
  fs::create_symlink(outside, AppPath + "temp");
  // Given without a trailing slash, since a path ending in one would name the folder behind the
  // link and not the link.
  EXPECT_FALSE(plat::ClaimScratchFolder(AppPath + "temp", ours));
  outsideUnchanged();
}

TEST(ClaimScratchFolder, ItsOwnNamesAreExactlyThoseOfExtractedEntries) {
  for (const char* name : {"gameboard.ctd", "sfx_click.ctd", "a.ctd", "newgamedata.ctd"})
    EXPECT_TRUE(CDataArchive::IsExtractedName(name)) << name;
  // Refused are an empty stem, capitals, a space, a path, and anything after the ending. The rule
  // decides what may be deleted, so names that merely resemble an extracted entry must fail it.
  for (const char* name : {".ctd", "Gameboard.ctd", "gameboard.ctd.part30003", "chapter.part30003", "parts30011.txt",
                           "game board.ctd", "gameboard.CTD", "gameboard.ctdx", "../gameboard.ctd"})
    EXPECT_FALSE(CDataArchive::IsExtractedName(name)) << name;
}
}  // namespace

namespace {
TEST(ProgramFolder, ARelativeFolderIsMadeAbsoluteOnceForEveryPathBuiltOnIt) {
  // The variable must be set already, because a string can't be made from a null pointer. It is
  // put back before the check so that later tests find their own folder.
  const std::string before = std::getenv("OSTREVALE_HOME");
  ::setenv("OSTREVALE_HOME", "some/where", 1);
  const std::string folder = plat::ProgramFolder();
  ::setenv("OSTREVALE_HOME", before.c_str(), 1);
  // The folder does not have to exist. Started in /x, the result is /x/some/where/ with the
  // closing slash that lets file names be added directly.
  EXPECT_EQ(folder, (fs::current_path() / "some/where").string() + "/");
}

TEST(WriteFileAtomic, AVeryLongNameStillGetsATemporaryBesideIt) {
  // Common Linux file systems allow 255 bytes in a name. 250 fits, but the same name with a random
  // part and an ending would not, so the temporary's name has to be shortened. Both ways of making
  // it are tried.
  const std::string file = AppPath + std::string(250, 'g');
  plat::WriteFileAtomic(file, "new");
  plat::UseNamedTemporariesOnly(true);
  plat::WriteFileAtomic(file, "newer");
  plat::UseNamedTemporariesOnly(false);
  EXPECT_EQ(ovtest::ReadFile(file), "newer");
  EXPECT_EQ(Names(AppPath), (std::vector<std::string>{std::string(250, 'g')}));
}
}  // namespace
