#pragma once
// Hooks the platform seams (message boxes, ...) to the real Qt toolkit. Called once by the
// application after its QApplication exists; tests install scripted seams instead.
namespace plat {
void InstallToolkit();
}
