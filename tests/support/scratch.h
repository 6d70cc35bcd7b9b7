#pragma once
// Helpers of the tests of saves and scratch files: the name of a write's temporary, and
// waiting for a child process with a wall-time limit.
#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/wait.h"

namespace ovtest {

// The temporary that a write names at random beside `file` (the fallback's for the whole
// write, an unnamed file's just before its rename): ".<file>.<16 hex digits>.tmp".
inline bool IsTemporaryOf(const std::string& name, const std::string& file) {
  const std::string head = "." + file + ".";
  if (name.size() != head.size() + 16 + 4 || name.compare(0, head.size(), head) != 0) return false;
  for (std::size_t i = head.size(); i < head.size() + 16; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Waits for a child process, at most `limit` of wall time; a child still running then is
// killed and counts as failed (-1). Returns its exit status (-1 when it did not exit).
inline int WaitForChild(pid_t child, std::chrono::seconds limit = std::chrono::seconds(60)) {
  int status = 0;
  if (!WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) != 0; },
                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, limit)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ovtest
