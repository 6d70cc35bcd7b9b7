#include <QApplication>

#include "app/appstate.h"
#include "app/states.h"
#include "platform/memory.h"
#include "platform/toolkit.h"

int main(int argc, char** argv) {
  plat::PrepareMemory();
  plat::PrepareToolkit();
  QApplication app(argc, argv);
  plat::InstallToolkit();
  // The command line after the program's own name, as one text of file-system bytes (the
  // toolkit has taken its own options out of argv).
  for (int i = 1; i < argc; ++i) CommandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  Main();
  return 0;
}
