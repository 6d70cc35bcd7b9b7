#pragma once
// The toolkit's side of the file dialog seam: how a request becomes a QFileDialog.
#include "platform/desktop.h"

class QFileDialog;

namespace plat {
// Title, mode, name filters ("*.*" becomes "*"), overwrite prompt, default suffix and the
// initial file of the request, applied to dlg without showing it.
void ConfigureFileDialog(QFileDialog& dlg, const FileDialogRequest& request);
}  // namespace plat
