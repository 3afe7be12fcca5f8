/*
 * Fills the "Add as Package" menu from the packages file each time it is about to show. Every item
 * is rebuilt, numbered and given a summary as its hint, and each item emits packageChosen with its
 * own package. Lines the read passed over are reported through problemsFound once the menu is
 * filled.
 */
#include "queue/ui/package_menu.h"

#include "document/ui/text.h"

namespace lumora::queue::ui {

using document::ui::qs;

PackageMenu::PackageMenu(std::filesystem::path file, std::function<Unit()> unit, QAction* editCommand, QWidget* parent)
    : QMenu(QStringLiteral("Add as Pac&kage"), parent),
      m_file(std::move(file)),
      m_unit(std::move(unit)),
      m_editCommand(editCommand) {
  setObjectName(QStringLiteral("packageMenu"));
  // Each opening reads the file again, so the items match what was last saved.
  connect(this, &QMenu::aboutToShow, this, &PackageMenu::reload);
}

void PackageMenu::reload() {
  clear();
  const PackagesRead read = readPrintPackages(m_file);
  int number = 0;
  for (const PrintPackage& package : read.packages) {
    // Numbered as recent files are: the first nine by their digit.
    QString caption = qs(package.name).replace(QLatin1Char('&'), QStringLiteral("&&"));
    ++number;
    caption = number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(caption) : caption;
    QAction* item = addAction(caption);
    // With no unit function, the summaries use English units.
    const QString summary = qs(packageSummary(package, m_unit ? m_unit() : Unit::English));
    item->setToolTip(summary);
    item->setStatusTip(summary);
    // The package is captured by value, so the item still emits it after this read's list is gone.
    connect(item, &QAction::triggered, this, [this, package] { emit packageChosen(package); });
  }
  // A disabled placeholder shows that the file has no packages and keeps the menu from opening
  // empty.
  if (read.packages.empty()) addAction(QStringLiteral("No packages yet"))->setEnabled(false);
  if (m_editCommand != nullptr) {
    addSeparator();
    addAction(m_editCommand);
  }
  if (!read.problems.empty()) {
    QStringList problems;
    for (const std::string& problem : read.problems) problems << qs(problem);
    emit problemsFound(problems);
  }
}

}  // namespace lumora::queue::ui
