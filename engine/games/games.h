#pragma once
// The general engine: program folder, engine clock, numbered text logs, the one random
// source of the program, the file dialogs and opening documents. Plain C++ (the dialogs
// and the desktop go through the platform seams), so the rules and the computer player can
// use it without Qt.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/apppath.h"  // AppPath

class QWidget;

// Log level given to StartGamesEngine: nothing is logged at 0 or below, banners and errors
// above 0, detail lines above 1; the computer player writes "ai.log" above 2.
extern int LogLevel;
// Log number of "engine.log"; 0 when the level is 0 or below.
extern int EngineLog;
// The log table: LogFiles(n) is the path of log n, "" once closed; element 0 stays empty.
// Numbers run 1..LogCount and are never reused.
extern int LogCount;
extern std::vector<std::string> LogFiles;

// Seeds the random source, sets AppPath, starts the engine clock and, above level 0, starts
// "engine.log" anew with its banner. Called once, first thing.
void StartGamesEngine(int Level);
// Writes the shutdown banner, closes "engine.log" and forgets every log. Called last.
void StopGamesEngine();
// Seconds since StartGamesEngine.
double GetEngineTime();

// Registers and opens a log (Append false empties the file); returns its number, or 0 for an
// empty Path. A file that cannot be written raises run-time error 75.
int OpenLog(const std::string& Path, bool Append);
// Appends one line (with the time stamp when Stamp). Bad or closed numbers are ignored.
void WriteLog(int LogNum, const std::string& Text, bool Stamp);
// Writes the closing banner and retires the number. Bad or closed numbers are ignored.
void CloseLog(int LogNum);

// The one random source: uniform in [0, 1). Seeded by StartGamesEngine from the clock.
double Rnd();
// Reseeds the built-in generator.
void Randomize(std::uint64_t seed);
// Test seam: every Rnd() draws from fn until it is cleared (empty fn).
void SetRandomSource(std::function<double()> fn);

// Open / Save As dialogs. Filter is "desc|pattern|desc|pattern"; Flags are the classic option
// bits (overwrite prompt 0x2, file must exist 0x1000, ...). Result: the chosen full path, or ""
// when cancelled.
std::string ShowOpenDialog(QWidget* Owner, const std::string& Title, const std::string& Filter,
                           const std::string& InitialFile, std::uint32_t Flags);
std::string ShowSaveDialog(QWidget* Owner, const std::string& Title, const std::string& Filter,
                           const std::string& InitialFile, const std::string& DefaultExt,
                           std::uint32_t Flags);
// Opens a file or web address with the desktop's handler; failures are not reported.
void OpenDocument(QWidget* OwnerForm, const std::string& Target);
