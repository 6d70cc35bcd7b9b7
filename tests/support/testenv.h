#pragma once
// What every test process gets: a scripted message box, a fixed clock and its own program
// folder. All of it is reset before each test by the shared test main.
#include <deque>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace ovtest {

struct BoxCall {
  std::string prompt;
  int style;
  std::string title;
};

// Message boxes: each box takes the next scripted answer; a box with no answer left fails
// the test (and answers OK / No).
struct Boxes {
  static void Answer(int answer);  // queue one answer
  static const std::vector<BoxCall>& Calls();
  static void Reset();
};

// File dialogs: each Open / Save As dialog takes the next scripted answer (a full path, or ""
// for Cancel); a dialog with no answer left fails the test (and answers ""). Calls()
// records every request.
struct Dialogs {
  static void Answer(const std::string& path);
  static const std::vector<plat::FileDialogRequest>& Calls();
  static void Reset();
};

// Documents and web pages handed to the desktop, and sound files started, in call order.
struct Desktop {
  static const std::vector<std::string>& Opened();
  static const std::vector<std::string>& Played();
  static void Reset();
};

// The fixed clock: wall time starts at 2003-Jan-19 14:05:09, engine seconds at 1000.0.
// Sleeping advances the engine seconds by the time slept.
struct Clock {
  static void SetWall(int y, int mo, int d, int h, int mi, int s);
  static void SetSeconds(double s);
  static void Advance(double s);
  static double Seconds();
  static void Reset();
};

// The current test's program folder (with a trailing "/"), fresh for every test; AppPath
// and OSTREVALE_HOME point at it.
std::string ProgramFolder();
// Path of the built program folder (executable, r.cpd, help/).
std::string BuiltProgramFolder();
// Reads a file whole ("" when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace ovtest
