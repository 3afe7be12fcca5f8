#pragma once

// The print packages as a menu ("Add as Package" in the file area's pop-up
// menu): an item for each package of the packages file, read again each
// time the menu opens so it always shows what the Print Packages window
// saved, and `editCommand` (the Print Packages command) at the end.

#include <QMenu>
#include <filesystem>
#include <functional>

#include "queue/layout_options.h"
#include "queue/print_packages.h"

namespace lumora::queue::ui {

class PackageMenu : public QMenu {
  Q_OBJECT

 public:
  // `unit` gives the unit the sizes are shown in.
  PackageMenu(std::filesystem::path file, std::function<Unit()> unit, QAction* editCommand, QWidget* parent = nullptr);

  // Fills the menu from the file now (opening it does this too).
  void reload();

 signals:
  void packageChosen(const lumora::queue::PrintPackage& package);
  // Lines of a damaged packages file that were passed over.
  void problemsFound(const QStringList& problems);

 private:
  std::filesystem::path m_file;
  std::function<Unit()> m_unit;
  QAction* m_editCommand;
};

}  // namespace lumora::queue::ui
