#pragma once
// Message boxes with the classic style bits and answers. The toolkit's box is installed by
// the application at start; tests install a scripted one.
#include <functional>
#include <string>

// Buttons (low bits) and icons of the style argument.
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
};
// Answers.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

namespace plat {
using MsgBoxFn = std::function<int(const std::string& prompt, int style, const std::string& title)>;
// Installs the function that shows boxes; empty restores the default, which answers OK / Yes
// without showing anything (only for code running with no toolkit at all).
void SetMsgBoxHandler(MsgBoxFn fn);
}  // namespace plat

// Shows a modal box; texts are Latin-1 bytes. Returns the answer.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = "Ostrevale");
