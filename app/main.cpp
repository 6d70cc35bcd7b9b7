#include <QApplication>
#include <QStringList>

#include "app/appstate.h"
#include "app/shellservices.h"
#include "app/states.h"
#include "platform/qtext.h"
#include "platform/toolkit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  plat::InstallToolkit();
  InstallShellServices();
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  CommandLine = plat::FromQ(args.join(' '));
  Main();
  return 0;
}
