#include <QApplication>
#include <QMainWindow>

#include "platform/toolkit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  plat::InstallToolkit();
  QMainWindow window;
  window.setWindowTitle("Ostrevale");
  window.resize(800, 700);
  window.show();
  return app.exec();
}
