#include "app/ui/main_window.h"

namespace lumora::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Lumora"));
  setMinimumSize(800, 600);
}

}  // namespace lumora::app
