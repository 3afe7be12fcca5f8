#pragma once

// The help pages: "Quick Start Info" (page 1, leading to page 2), "How to
// efficiently create an image document" (page 3), and the help file
// "lumora.html" of the start-up folder (page 0) when it is there.

#include <QDialog>

#include <filesystem>

namespace lumora::app {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  HelpWindow(int page, const std::filesystem::path& startupFolder, QWidget* parent = nullptr);
};

}  // namespace lumora::app
