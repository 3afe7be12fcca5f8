#pragma once

#include <QMainWindow>

namespace lumora::app {

// The main window: file panel, print queue and page preview.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace lumora::app
