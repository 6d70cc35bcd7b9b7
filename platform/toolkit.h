#pragma once
// Hooks the platform seams (message boxes, ...) to the real Qt toolkit. Called once by the
// application after its QApplication exists; tests install scripted seams instead.
namespace plat {
// Choices the window system reads as it starts: call before the QApplication exists.
void PrepareToolkit();
void InstallToolkit();
// The desktop seams alone (file dialogs, documents, sound); part of InstallToolkit.
void InstallDesktop();
}
