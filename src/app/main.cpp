#include <QApplication>

#include "app/ui/main_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumora"));
  lumora::app::MainWindow window;
  window.show();
  return QApplication::exec();
}
