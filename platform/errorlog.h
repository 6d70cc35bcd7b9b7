#pragma once
// The program's one error handler: a failed step appends a block to "error_main.log",
// shows the error box once per run, and the procedure goes on with its next step.
#include <exception>
#include <string>
#include <utility>

#include "platform/errors.h"

extern bool ErrorShown;  // the error box has been shown this run
extern int ErrFileNum;   // file number taken for the block being written

namespace plat {
// Appends the eight-line block (CRLF) to `fileName` in the program folder; `module` may be
// null for logs that carry no Module line. A log that cannot be written is skipped.
void AppendErrorBlock(const std::string& fileName, const char* module, const char* sub, int number,
                      const std::string& description);
}

// Writes the block for `err` under module/sub and shows the box once per run unless showBox
// is false (ShutDown's variant).
void LogMainError(const char* module, const char* sub, const RuntimeError& err, bool showBox = true);

// The handler carried by one procedure: each Step runs one statement; a failure inside it
// is logged under this procedure's names and the procedure carries on.
class ErrorHandler {
 public:
  ErrorHandler(const char* module, const char* sub, bool showBox = true)
      : module_(module), sub_(sub), showBox_(showBox) {}
  virtual ~ErrorHandler() = default;

  // Runs `fn`; returns false when it failed (and was logged).
  template <class F>
  bool Step(F&& fn) {
    try {
      std::forward<F>(fn)();
      return true;
    } catch (const std::exception& e) {
      Report(ToRuntimeError(e));
      return false;
    }
  }

  // Evaluates a condition; a condition that fails counts as false.
  template <class F>
  bool Test(F&& cond) {
    try {
      return static_cast<bool>(std::forward<F>(cond)());
    } catch (const std::exception& e) {
      Report(ToRuntimeError(e));
      return false;
    }
  }

  void Report(const RuntimeError& err) {
    ++failures_;
    Log(err);
  }
  int Failures() const { return failures_; }
  const char* Module() const { return module_; }
  const char* Sub() const { return sub_; }

 protected:
  // Where a failure goes; a window with a log of its own overrides it.
  virtual void Log(const RuntimeError& err) { LogMainError(module_, sub_, err, showBox_); }

 private:
  const char* module_;
  const char* sub_;
  bool showBox_;
  int failures_ = 0;
};
