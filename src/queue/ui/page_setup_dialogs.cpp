/*
 * Two modal dialogs that edit lengths kept in inches while showing them in the display unit. Each
 * ask() fills the line edits and the unit labels, runs exec(), and reads the typed text back into
 * inches. MarginsDialog has checkMargins test the margins before closing; on a refusal it shows
 * the message and stays open. ManualPositionDialog closes on OK with any input and clamps the
 * position to the printer.
 */
#include "queue/ui/page_setup_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue::ui {

namespace {

QString lengthText(double inches, Unit unit) {
  return QString::fromStdString(unit == Unit::Metric ? formatFixed(inches * kMmPerInch, 0) : formatFixed(inches, 2));
}

double inchesOf(const QLineEdit* box, Unit unit) {
  // Only the leading number of the text is read; the metric value is turned back into inches.
  const double value = readLeadingReal(box->text().toStdString());
  return unit == Unit::Metric ? value / kMmPerInch : value;
}

QString unitText(Unit unit) {
  return unit == Unit::Metric ? QStringLiteral("mm") : QStringLiteral("inches");
}

}  // namespace

MarginsDialog::MarginsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Margins - printed page"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Each row's unit label is collected so ask() can set it; the buddy lets the & key of the
  // caption move the focus to the box.
  const auto addRow = [&](int row, const QString& caption, const QString& name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    auto* unitLabel = new QLabel(this);
    m_unitLabels << unitLabel;
    auto* label = new QLabel(caption, this);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(unitLabel, row, 2);
    return box;
  };
  m_left = addRow(0, QStringLiteral("&Left"), QStringLiteral("marginLeft"));
  m_right = addRow(1, QStringLiteral("&Right"), QStringLiteral("marginRight"));
  m_top = addRow(2, QStringLiteral("&Top"), QStringLiteral("marginTop"));
  m_bottom = addRow(3, QStringLiteral("&Bottom"), QStringLiteral("marginBottom"));
  layout->addLayout(grid);
  layout->addWidget(
      new QLabel(QStringLiteral("(all margins are relative to minimum margins for current printer)"), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes to confirm rather than accept, so margins that are refused keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &MarginsDialog::confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::optional<Margins> MarginsDialog::ask(const Margins& current, Unit unit, const PrinterMetrics& metrics) {
  // Unit and metrics are stored because confirm needs them after exec() has started.
  m_unit = unit;
  m_metrics = metrics;
  m_left->setText(lengthText(current.left, unit));
  m_right->setText(lengthText(current.right, unit));
  m_top->setText(lengthText(current.top, unit));
  m_bottom->setText(lengthText(current.bottom, unit));
  for (QLabel* label : m_unitLabels) label->setText(unitText(unit));
  // Cancel gives no margins; m_result is set only by confirm, just before it accepts.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return m_result;
}

void MarginsDialog::confirm() {
  const Margins wanted{inchesOf(m_left, m_unit), inchesOf(m_right, m_unit), inchesOf(m_top, m_unit),
                       inchesOf(m_bottom, m_unit)};
  // The refusal text is shown and the boxes keep what the user typed, ready for another try.
  if (const std::optional<std::string> refusal = checkMargins(wanted, m_metrics)) {
    QMessageBox::information(this, windowTitle(), QString::fromStdString(*refusal));
    return;
  }
  m_result = wanted;
  accept();
}

ManualPositionDialog::ManualPositionDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Manual Print Position"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Images will print (one per page) at this location:"), this));
  auto* grid = new QGridLayout;
  m_fromLeft = new QLineEdit(this);
  m_fromLeft->setObjectName(QStringLiteral("manualLeft"));
  m_fromTop = new QLineEdit(this);
  m_fromTop->setObjectName(QStringLiteral("manualTop"));
  auto* leftLabel = new QLabel(QStringLiteral("From &LEFT SIDE of page:"), this);
  leftLabel->setBuddy(m_fromLeft);
  auto* topLabel = new QLabel(QStringLiteral("From &TOP of page:"), this);
  topLabel->setBuddy(m_fromTop);
  grid->addWidget(leftLabel, 0, 0);
  grid->addWidget(m_fromLeft, 0, 1);
  grid->addWidget(topLabel, 1, 0);
  grid->addWidget(m_fromTop, 1, 1);
  for (int row = 0; row < 2; ++row) {
    auto* unitLabel = new QLabel(this);
    m_unitLabels << unitLabel;
    grid->addWidget(unitLabel, row, 2);
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

ManualPosition ManualPositionDialog::ask(const ManualPosition& current, Unit unit, const PrinterMetrics& metrics) {
  // The boxes show the display unit, as every other length does.
  m_fromLeft->setText(lengthText(current.x, unit));
  m_fromTop->setText(lengthText(current.y, unit));
  for (QLabel* label : m_unitLabels) label->setText(unitText(unit));
  // Cancel returns the current position unchanged; OK reads both boxes in the display unit and
  // clamps them for the printer.
  if (exec() != QDialog::Accepted) return current;
  return clampManualPosition({inchesOf(m_fromLeft, unit), inchesOf(m_fromTop, unit)}, metrics);
}

}  // namespace lumora::queue::ui
