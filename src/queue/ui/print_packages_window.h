#pragma once

// "Print Packages": the user's named sets of print sizes, each size with a
// count, edited and saved to the packages file of the settings folder. The
// window edits a copy; Save writes the file whole, Cancel leaves it as it
// was. A damaged file shows what could be read of it and says which lines
// were passed over.

#include <QDialog>
#include <filesystem>
#include <vector>

#include "queue/layout_options.h"
#include "queue/print_packages.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lumora::queue::ui {

class PrintPackagesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PrintPackagesWindow(QWidget* parent = nullptr);

  // Shows the packages of `file` with lengths in `unit` and waits; true
  // when the user saved them.
  bool edit(const std::filesystem::path& file, Unit unit);
  // What the window shows now.
  [[nodiscard]] const std::vector<PrintPackage>& packages() const { return m_packages; }

 private:
  void showPackages(int current);
  void showPackage();
  void newPackage();
  void deletePackage();
  void addSize();
  void removeSize();
  void sizeEdited(int row, int column);
  void save();
  [[nodiscard]] PrintPackage* current();

  std::filesystem::path m_file;
  Unit m_unit = Unit::English;
  std::vector<PrintPackage> m_packages;
  bool m_filling = false;  // the controls are being filled, not edited

  QLabel* m_problems;
  QListWidget* m_list;
  QPushButton* m_new;
  QPushButton* m_delete;
  QLineEdit* m_name;
  QLabel* m_sizesLabel;
  QTableWidget* m_sizes;
  QPushButton* m_addSize;
  QPushButton* m_removeSize;
  QLabel* m_summary;
};

}  // namespace lumora::queue::ui
