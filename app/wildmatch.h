#pragma once
// Name patterns of the command line: * stands for any run of characters, ? for any one. Plain
// C++ so the matcher can be tried on its own.
#include <string>
#include <string_view>

// Upper-cases the Latin-1 letters, so names compare without regard to case.
std::string UpperText(std::string s);

// True when `name` matches `pattern`, both already upper-cased. The work is bounded by the
// name's length times the pattern's, whatever the pattern: no backtracking beyond the last *.
bool WildMatch(std::string_view pattern, std::string_view name);
