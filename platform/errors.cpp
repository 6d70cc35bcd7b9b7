/*
 * Gives errors a number and a text on the way out and on the way back in. Raise throws a
 * RuntimeError, and ToRuntimeError turns a caught standard exception into one; both draw default
 * wording from ErrorText.
 */
#include "platform/errors.h"

#include <new>

// The base is initialised first and copies desc, so the move afterwards leaves what() and
// description with the same text.
RuntimeError::RuntimeError(int num, std::string desc)
    : std::runtime_error(desc), number(num), description(std::move(desc)) {}

std::string ErrorText(int number) {
  switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 62: return "Input past end of file";
    case 75: return "Path/File access error";
    case 481: return "Invalid picture";
    case 1001: return "Resource pack cannot be opened";
    case 1002: return "Resource pack is not open";
    case 1003: return "Invalid resource entry name";
    case 1004: return "Resource entry not found";
    case 1005: return "Resource entry too large";
    case 1006: return "Resource entry cannot be extracted";
    case 1011: return "Game file source cannot be read";
    case 1012: return "Not an Ostrevale game file";
    case 1013: return "Game file is damaged";
    case 1014: return "Game file cannot be written";
    case 1015: return "Game file too large";
    default: return {};
  }
}

void Raise(int number, const std::string& description) {
  throw RuntimeError(number, description.empty() ? ErrorText(number) : description);
}

RuntimeError ToRuntimeError(const std::exception& e) {
  // This test comes first so that a raised error keeps its own number: a 53 returns as 53, where
  // the fallback below would make it 5.
  if (auto* r = dynamic_cast<const RuntimeError*>(&e)) return *r;
  if (dynamic_cast<const std::bad_alloc*>(&e)) return {ErrOutOfMemory, ErrorText(ErrOutOfMemory)};
  if (dynamic_cast<const std::out_of_range*>(&e)) return {ErrSubscript, ErrorText(ErrSubscript)};
  if (dynamic_cast<const std::overflow_error*>(&e)) return {ErrOverflow, ErrorText(ErrOverflow)};
  // Other exceptions become number 5 but keep their message, so a std::runtime_error("x") is
  // reported as 5 with "x".
  std::string what = e.what();
  return {ErrInvalidCall, what.empty() ? ErrorText(ErrInvalidCall) : what};
}
