// ./run.sh as a person runs it from another folder, with the build and the program stubbed
// out: the arguments the program gets, and the folder it starts in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testenv.h"

namespace fs = std::filesystem;

namespace {
void WriteScript(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  ovtest::WriteFile(p.string(), text);
  ::chmod(p.c_str(), 0755);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

TEST(RunScript, RelativeArgumentsNameTheCallersFilesAndSwitchesPassAsTheyAre) {
  const fs::path root = fs::path(ovtest::ProgramFolder()) / "checkout";
  const fs::path caller = fs::path(ovtest::ProgramFolder()) / "games";
  fs::create_directories(caller);
  fs::create_directories(root);
  fs::copy_file(fs::path(OV_SOURCE_DIR) / "run.sh", root / "run.sh", fs::copy_options::overwrite_existing);
  ::chmod((root / "run.sh").c_str(), 0755);
  WriteScript(root / "scripts/deps.sh", "#!/bin/sh\nexit 0\n");
  WriteScript(root / "scripts/build.sh", "#!/bin/sh\nexit 0\n");
  // The stub program writes the folder it runs in and then each argument, one a line.
  const fs::path out = fs::path(ovtest::ProgramFolder()) / "args.txt";
  WriteScript(root / "build/bin/ostrevale",
              "#!/bin/sh\npwd > '" + out.string() + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                  out.string() + "'\n");
  const std::string c = caller.string();
  struct Case {
    std::string args;                // as typed after ./run.sh
    std::vector<std::string> given;  // what the program gets
  };
  const Case cases[] = {
      {"game.ovc", {c + "/game.ovc"}},
      {"sub/game.ovc /fps", {c + "/sub/game.ovc", "/fps"}},
      {"../up.ovc", {c + "/../up.ovc"}},
      // A name with a blank, in two words: only its start is anchored, and the program joins them.
      {"/log3 My Game.ovc", {"/log3", c + "/My", "Game.ovc"}},
      {"'My Game.ovc'", {c + "/My Game.ovc"}},
      {"/fps /tmp/saved.ovc", {"/fps", "/tmp/saved.ovc"}},
      {"/log2", {"/log2"}},
      {"", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("run.sh " + k.args);
    fs::remove(out);
    const std::string cmd = "cd '" + c + "' && '" + (root / "run.sh").string() + "' " + k.args;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> want = {fs::canonical(root).string()};
    want.insert(want.end(), k.given.begin(), k.given.end());
    EXPECT_EQ(Lines(ovtest::ReadFile(out.string())), want);
  }
}
}  // namespace
