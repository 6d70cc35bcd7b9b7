#pragma once
// The toolkit's side of the file dialog seam: how a request becomes a QFileDialog.
#include "platform/desktop.h"

class QFileDialog;

namespace plat {
// Title, mode, name filters ("*.*" becomes "*"), overwrite prompt, default suffix and the
// initial file of the request, applied to dlg without showing it.
void ConfigureFileDialog(QFileDialog& dlg, const FileDialogRequest& request);
}  // namespace plat

namespace plat {
// The notices of a missing audio device or document handler are said once a run; tests
// forget that they were.
void ForgetDesktopNotices();
}  // namespace plat
