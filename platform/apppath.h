#pragma once
#include <string>

// The program folder with a trailing "/", set by StartGamesEngine ("" before it runs).
// Lives at the bottom layer because the error log needs it.
extern std::string AppPath;

namespace plat {
// The folder of the running executable with a trailing "/"; OSTREVALE_HOME overrides it.
std::string ProgramFolder();
}
