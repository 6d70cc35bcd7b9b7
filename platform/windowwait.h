#pragma once
// The frame loop's sleeps hand out window events as they come (a close, a click) and go on to
// their end, so a pass is as long as before but a closed window need not wait for the sleep.
namespace plat {
// Installs that sleep where the toolkit's event loop is GLib's (as on the desktop); else the
// plain sleep stays. Call after the QApplication exists.
void InstallWindowWait();
}
