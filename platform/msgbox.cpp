/*
 * Sends message boxes to the installed handler, or without one answers at once: vbYes for yes/no
 * styles, otherwise vbOK.
 */
#include "platform/msgbox.h"

namespace plat {
namespace {
MsgBoxFn g_handler;
}
void SetMsgBoxHandler(MsgBoxFn fn) { g_handler = std::move(fn); }
}  // namespace plat

int MsgBox(const std::string& prompt, int style, const std::string& title) {
  if (plat::g_handler) return plat::g_handler(prompt, style, title);
  int buttons = style & 7;
  return (buttons == vbYesNo || buttons == vbYesNoCancel) ? vbYes : vbOK;
}
