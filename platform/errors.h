#pragma once
// Run-time errors: one exception type with stable numbers, in the classic BASIC style,
// so that every error handler can log a number and a readable description.
#include <stdexcept>
#include <string>

enum ErrNo : int {
  ErrInvalidCall = 5,      // "Invalid procedure call or argument"
  ErrOverflow = 6,
  ErrOutOfMemory = 7,
  ErrSubscript = 9,        // "Subscript out of range"
  ErrDivisionByZero = 11,
  ErrTypeMismatch = 13,
  ErrBadFileName = 52,
  ErrFileNotFound = 53,
  ErrInputPastEnd = 62,
  ErrPathAccess = 75,
  ErrInvalidPicture = 481,
  // Resource pack and game-file packer.
  ErrPackOpen = 1001,
  ErrPackNotOpen = 1002,
  ErrPackEntryName = 1003,
  ErrPackNoEntry = 1004,
  ErrPackEntryTooBig = 1005,
  ErrPackExtract = 1006,
  ErrPackerSource = 1011,
  ErrPackerForeign = 1012,
  ErrPackerDamaged = 1013,
  ErrPackerWrite = 1014,
  ErrPackerTooBig = 1015,
};

struct RuntimeError : std::runtime_error {
  int number;
  std::string description;
  RuntimeError(int num, std::string desc);
};

// The standard text of an error number ("" for numbers without one).
std::string ErrorText(int number);

// Raises error `number`; an empty description takes the standard text.
[[noreturn]] void Raise(int number, const std::string& description = {});

// Maps any exception that escaped a step onto a RuntimeError (bad_alloc -> 7, out_of_range -> 9, ...).
RuntimeError ToRuntimeError(const std::exception& e);
