/*
 * Formats an error as a text block, appends it to a log file and, for the main log, may then show
 * a message box. The global ErrorShown is shared by all callers, so one shown box silences the
 * later ones while logging goes on.
 */
#include "platform/errorlog.h"

#include <cstdio>

#include "platform/apppath.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

bool ErrorShown = false;
int ErrFileNum = 0;

namespace plat {
void AppendErrorBlock(const std::string& fileName, const char* module, const char* sub, int number,
                      const std::string& description) {
  std::string block;
  block += "\r\n";
  block += "--------------------\r\n";
  block += "Error Generated at: " + FormatErrorStamp(LocalNow()) + " ...\r\n";
  if (module) block += std::string("Module = ") + module + "\r\n";
  block += std::string("Sub = ") + sub + "\r\n";
  block += "ErrNum = " + std::to_string(number) + "\r\n";
  block += "ErrDesc = " + description + "\r\n";
  block += "====================\r\n";
  // AppPath is still empty before the engine starts: the file then lands in the current folder.
  std::FILE* f = std::fopen((AppPath + fileName).c_str(), "ab");
  if (!f) return;  // an unwritable log never stops the program
  // The number stays set after fclose, when it no longer names this open file; a failed fopen
  // leaves the earlier value.
  ErrFileNum = fileno(f);
  std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
}
}  // namespace plat

void LogMainError(const char* module, const char* sub, const RuntimeError& err, bool showBox) {
  plat::AppendErrorBlock("error_main.log", module, sub, err.number, err.description);
  // A call with showBox false leaves ErrorShown alone, so a later error can still bring up the
  // box.
  if (showBox && !ErrorShown) {
    MsgBox("An error has been detected with the game application.\r\n"
           "Details are being written to a log file: 'error_main.log'",
           vbOKOnly | vbInformation, "Ostrevale Error");
    ErrorShown = true;
  }
}
