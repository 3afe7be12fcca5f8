/*
 * Runs the modal editor for print packages: edit() reads the packages file into m_packages, the
 * list, name field and size table show and change that in-memory copy, and Save checks it and
 * writes it back whole. Data flows from the copy to the widgets through showPackages, which
 * rebuilds the list, and showPackage, which rebuilds the name, table, summary and button states
 * for the current row. User edits flow back through the name field's textEdited handler and
 * sizeEdited. m_filling is set while widgets are filled, so the signals those fills raise are not
 * taken as edits. Lengths are kept in inches and converted to the display unit only on the way
 * into and out of the table.
 */
#include "queue/ui/print_packages_window.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "document/ui/text.h"
#include "queue/units.h"

namespace lumora::queue::ui {

using document::ui::qs;

namespace {

// The values match the order of the table's header labels, so a cell's column number says which
// field of a PackageSize it edits.
enum Column { CountColumn = 0, WidthColumn = 1, HeightColumn = 2 };

// The table's editors keep a value within what a package may hold: a count
// of 1 to 999, a length in the display unit.
class SizeDelegate : public QStyledItemDelegate {
 public:
  SizeDelegate(Unit unit, QObject* parent) : QStyledItemDelegate(parent), m_unit(unit) {}
  void setUnit(Unit unit) { m_unit = unit; }

  // Each editor takes its limits from the column: counts get an integer spin box and both lengths
  // get a decimal one in the current unit.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& index) const override {
    if (index.column() == CountColumn) {
      auto* count = new QSpinBox(parent);
      count->setRange(1, kMaxPackageCount);
      count->setAccessibleName(QStringLiteral("Count"));
      return count;
    }
    auto* length = new QDoubleSpinBox(parent);
    const bool metric = m_unit == Unit::Metric;
    const double scale = metric ? kMmPerInch : 1.0;
    length->setDecimals(metric ? 0 : 2);
    // The lower limit is rounded up to the shown precision so the smallest value the editor offers
    // is never below the minimum. For example, a minimum of 1 inch would show as 26 mm, not 25,
    // because 25.4 rounds up. The upper limit is only scaled.
    length->setRange(std::ceil(kMinPackageInches * scale * (metric ? 1 : 100)) / (metric ? 1 : 100),
                     kMaxPackageInches * scale);
    length->setAccessibleName(index.column() == WidthColumn ? QStringLiteral("Width") : QStringLiteral("Height"));
    return length;
  }

 private:
  Unit m_unit;
};

QString unitText(Unit unit) {
  return unit == Unit::Metric ? QStringLiteral("mm") : QStringLiteral("inches");
}

}  // namespace

PrintPackagesWindow::PrintPackagesWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("printPackagesWindow"));
  setWindowTitle(QStringLiteral("Print Packages"));
  auto* layout = new QVBoxLayout(this);
  m_problems = new QLabel(this);
  m_problems->setObjectName(QStringLiteral("packageProblems"));
  m_problems->setWordWrap(true);
  m_problems->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_problems->setStyleSheet(QStringLiteral("color: #a00000"));
  m_problems->hide();
  layout->addWidget(m_problems);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* listLabel = new QLabel(QStringLiteral("Pac&kages:"), this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("packageList"));
  m_list->setAccessibleName(QStringLiteral("Packages"));
  listLabel->setBuddy(m_list);
  m_new = new QPushButton(QStringLiteral("N&ew Package"), this);
  m_new->setObjectName(QStringLiteral("newPackage"));
  m_delete = new QPushButton(QStringLiteral("&Delete Package"), this);
  m_delete->setObjectName(QStringLiteral("deletePackage"));
  left->addWidget(listLabel);
  left->addWidget(m_list, 1);
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(m_new);
  listButtons->addWidget(m_delete);
  left->addLayout(listButtons);
  columns->addLayout(left, 1);

  auto* right = new QGridLayout;
  auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("packageName"));
  m_name->setAccessibleName(QStringLiteral("Package name"));
  m_name->setMaxLength(static_cast<int>(kMaxPackageNameBytes));
  nameLabel->setBuddy(m_name);
  m_sizesLabel = new QLabel(this);
  m_sizes = new QTableWidget(0, 3, this);
  m_sizes->setObjectName(QStringLiteral("packageSizes"));
  m_sizes->setAccessibleName(QStringLiteral("Sizes"));
  m_sizes->setHorizontalHeaderLabels({QStringLiteral("Count"), QStringLiteral("Width"), QStringLiteral("Height")});
  m_sizes->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_sizes->verticalHeader()->hide();
  m_sizes->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_sizes->setSelectionMode(QAbstractItemView::SingleSelection);
  // Arrow keys move among the cells; Tab goes on to the next control.
  m_sizes->setTabKeyNavigation(false);
  // The delegate is made with the default unit; edit() later gives it the real one through setUnit
  // before anything is shown.
  m_sizes->setItemDelegate(new SizeDelegate(m_unit, m_sizes));
  m_sizesLabel->setBuddy(m_sizes);
  m_addSize = new QPushButton(QStringLiteral("&Add Size"), this);
  m_addSize->setObjectName(QStringLiteral("addSize"));
  m_removeSize = new QPushButton(QStringLiteral("&Remove Size"), this);
  m_removeSize->setObjectName(QStringLiteral("removeSize"));
  m_summary = new QLabel(this);
  m_summary->setObjectName(QStringLiteral("packageSummary"));
  m_summary->setWordWrap(true);
  right->addWidget(nameLabel, 0, 0);
  right->addWidget(m_name, 0, 1, 1, 2);
  right->addWidget(m_sizesLabel, 1, 0, 1, 3);
  right->addWidget(m_sizes, 2, 0, 1, 3);
  right->addWidget(m_addSize, 3, 1);
  right->addWidget(m_removeSize, 3, 2);
  right->addWidget(m_summary, 4, 0, 1, 3);
  columns->addLayout(right, 2);
  layout->addLayout(columns, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* saveButton = buttons->addButton(QStringLiteral("Sa&ve"), QDialogButtonBox::AcceptRole);
  saveButton->setObjectName(QStringLiteral("savePackages"));
  saveButton->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancelPackages"));
  layout->addWidget(buttons);

  setTabOrder(m_list, m_new);
  setTabOrder(m_new, m_delete);
  setTabOrder(m_delete, m_name);
  setTabOrder(m_name, m_sizes);
  setTabOrder(m_sizes, m_addSize);
  setTabOrder(m_addSize, m_removeSize);
  setTabOrder(m_removeSize, saveButton);
  setTabOrder(saveButton, cancel);

  // Clearing and refilling the list in showPackages changes the current row, and the guard keeps
  // showPackage from running against a half-built list.
  connect(m_list, &QListWidget::currentRowChanged, this, [this] {
    if (!m_filling) showPackage();
  });
  connect(m_new, &QPushButton::clicked, this, &PrintPackagesWindow::newPackage);
  connect(m_delete, &QPushButton::clicked, this, &PrintPackagesWindow::deletePackage);
  connect(m_addSize, &QPushButton::clicked, this, &PrintPackagesWindow::addSize);
  connect(m_removeSize, &QPushButton::clicked, this, &PrintPackagesWindow::removeSize);
  connect(m_sizes, &QTableWidget::cellChanged, this, &PrintPackagesWindow::sizeEdited);
  // textEdited fires only for typing, not for setText, so showPackage filling the field does not
  // write back. The list line is renamed as the user types.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    PrintPackage* package = current();
    if (package == nullptr) return;
    package->name = text.toStdString();
    m_list->currentItem()->setText(text);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &PrintPackagesWindow::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(560, 360);
}

// Everything shown is replaced by what the file holds. Unreadable lines go into the red label,
// which stays hidden when there are none. exec() blocks until Save accepts or Cancel rejects.
bool PrintPackagesWindow::edit(const std::filesystem::path& file, Unit unit) {
  m_file = file;
  m_unit = unit;
  static_cast<SizeDelegate*>(m_sizes->itemDelegate())->setUnit(unit);
  m_sizesLabel->setText(QStringLiteral("&Sizes (%1, across x down):").arg(unitText(unit)));
  const PackagesRead read = readPrintPackages(file);
  m_packages = read.packages;
  QStringList problems;
  for (const std::string& problem : read.problems) problems << qs(problem);
  m_problems->setText(QStringLiteral("Some lines of the packages file could not be read; they are left out and "
                                     "go when you save:\n") +
                      problems.join(QLatin1Char('\n')));
  m_problems->setVisible(!problems.isEmpty());
  showPackages(0);
  m_list->setFocus();
  return exec() == QDialog::Accepted;
}

// Returns a pointer into m_packages. Any push_back or erase on the vector invalidates it, so
// callers must fetch it again after such changes.
PrintPackage* PrintPackagesWindow::current() {
  const int row = m_list->currentRow();
  if (row < 0 || row >= static_cast<int>(m_packages.size())) return nullptr;
  return &m_packages[static_cast<size_t>(row)];
}

void PrintPackagesWindow::showPackages(int row) {
  m_filling = true;
  m_list->clear();
  for (const PrintPackage& package : m_packages) m_list->addItem(qs(package.name));
  m_filling = false;
  // The row is clamped into range. For example, deleting the last of three packages passes row 2,
  // which becomes 1. On an empty list no row is set, and the explicit showPackage below still
  // clears the controls.
  if (!m_packages.empty()) m_list->setCurrentRow(std::clamp(row, 0, static_cast<int>(m_packages.size()) - 1));
  showPackage();
}

void PrintPackagesWindow::showPackage() {
  const PrintPackage* package = current();
  m_filling = true;
  m_name->setText(package ? qs(package->name) : QString());
  // Rows are rebuilt from the package. Each setItem raises cellChanged, which sizeEdited ignores
  // while m_filling is set.
  m_sizes->setRowCount(0);
  if (package) {
    const double scale = m_unit == Unit::Metric ? kMmPerInch : 1.0;
    const int decimals = m_unit == Unit::Metric ? 0 : 2;
    for (const PackageSize& size : package->sizes) {
      const int row = m_sizes->rowCount();
      m_sizes->insertRow(row);
      auto* count = new QTableWidgetItem;
      count->setData(Qt::EditRole, size.count);
      m_sizes->setItem(row, CountColumn, count);
      for (const auto& [column, inches] :
           {std::pair{WidthColumn, size.widthInches}, {HeightColumn, size.heightInches}}) {
        auto* length = new QTableWidgetItem;
        const double shown = inches * scale;
        // Only the shown value is rounded, and the stored inches stay exact until the cell is
        // edited. For example, 4 inches shows as 101.6 rounded to 102 mm, or as 4.00 in inches.
        length->setData(Qt::EditRole, std::round(shown * std::pow(10, decimals)) / std::pow(10, decimals));
        m_sizes->setItem(row, column, length);
      }
    }
    m_summary->setText(QStringLiteral("%1 prints of each photo: %2")
                           .arg(packagePrintCount(*package))
                           .arg(qs(packageSummary(*package, m_unit))));
  } else {
    m_summary->setText(m_packages.empty() ? QStringLiteral("No packages yet: New Package starts one.") : QString());
  }
  m_filling = false;
  for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_sizes, m_addSize, m_delete}) {
    control->setEnabled(package != nullptr);
  }
  m_addSize->setEnabled(package != nullptr && static_cast<int>(package->sizes.size()) < kMaxPackageSizes);
  // A package keeps at least one size, so removal needs two or more sizes.
  m_removeSize->setEnabled(package != nullptr && package->sizes.size() > 1);
  m_new->setEnabled(static_cast<int>(m_packages.size()) < kMaxPackages);
}

void PrintPackagesWindow::newPackage() {
  // A name no other package has, for the user to change.
  QString name = QStringLiteral("New Package");
  // Names are compared without regard to case. Trace: with "New Package" and "New Package 2"
  // taken, n=2 moves the name to "New Package 2", n=3 moves it to "New Package 3", and n=4 finds
  // that name free.
  for (int n = 2;; ++n) {
    const bool taken = std::any_of(m_packages.begin(), m_packages.end(), [&name](const PrintPackage& p) {
      return qs(p.name).compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!taken) break;
    name = QStringLiteral("New Package %1").arg(n);
  }
  // A new package starts with one size, so it already meets the at-least-one-size rule that
  // removeSize keeps.
  m_packages.push_back({name.toStdString(), {{1, 4, 6}}});
  showPackages(static_cast<int>(m_packages.size()) - 1);
  m_name->setFocus();
  m_name->selectAll();
}

void PrintPackagesWindow::deletePackage() {
  // The row is read before the erase, so that showPackages can select the package that moves up
  // into its place, or the new last package.
  const int row = m_list->currentRow();
  if (current() == nullptr) return;
  m_packages.erase(m_packages.begin() + row);
  showPackages(row);
}

void PrintPackagesWindow::addSize() {
  PrintPackage* package = current();
  if (package == nullptr || static_cast<int>(package->sizes.size()) >= kMaxPackageSizes) return;
  // The last size again, for the user to change.
  package->sizes.push_back(package->sizes.empty() ? PackageSize{} : package->sizes.back());
  showPackage();
  m_sizes->setCurrentCell(m_sizes->rowCount() - 1, CountColumn);
  m_sizes->setFocus();
}

void PrintPackagesWindow::removeSize() {
  PrintPackage* package = current();
  const int row = m_sizes->currentRow();
  if (package == nullptr || row < 0 || row >= static_cast<int>(package->sizes.size()) || package->sizes.size() < 2) {
    return;
  }
  package->sizes.erase(package->sizes.begin() + row);
  showPackage();
  // The selection stays on the same row, or moves to the new last row when the last size was
  // removed.
  m_sizes->setCurrentCell(std::min(row, m_sizes->rowCount() - 1), CountColumn);
}

// Only the edited field is updated and the table is not rebuilt, so the cell keeps what was typed.
void PrintPackagesWindow::sizeEdited(int row, int column) {
  PrintPackage* package = current();
  if (m_filling || package == nullptr || row < 0 || row >= static_cast<int>(package->sizes.size())) return;
  PackageSize& size = package->sizes[static_cast<size_t>(row)];
  const QVariant value = m_sizes->item(row, column)->data(Qt::EditRole);
  if (column == CountColumn) {
    size.count = value.toInt();
  } else {
    // Typed millimetres are turned back into inches, so the stored value keeps whatever the editor
    // allowed, for example 102 mm becomes about 4.016 inches.
    const double inches = value.toDouble() / (m_unit == Unit::Metric ? kMmPerInch : 1.0);
    (column == WidthColumn ? size.widthInches : size.heightInches) = inches;
  }
  m_summary->setText(QStringLiteral("%1 prints of each photo: %2")
                         .arg(packagePrintCount(*package))
                         .arg(qs(packageSummary(*package, m_unit))));
}

void PrintPackagesWindow::save() {
  // Names are trimmed on a copy, so a refused or failed save leaves the window's packages as they
  // were typed and the dialog stays open.
  std::vector<PrintPackage> kept = m_packages;
  // Blanks typed around a name are no part of it.
  for (PrintPackage& package : kept) package.name = qs(package.name).trimmed().toStdString();
  if (const std::optional<std::string> refusal = packagesRefusal(kept)) {
    QMessageBox::warning(this, windowTitle(), qs(*refusal));
    return;
  }
  const Status written = writePrintPackages(m_file, kept);
  if (!written.ok()) {
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("The packages could not be saved.\n%1").arg(qs(written.message())));
    return;
  }
  // Only after a successful write does the window hold the trimmed packages, and accept() makes
  // edit() return true.
  m_packages = std::move(kept);
  accept();
}

}  // namespace lumora::queue::ui
