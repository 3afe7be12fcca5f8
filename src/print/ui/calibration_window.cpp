/*
 * Builds the calibration dialog: four boxes prefilled with where the sheet printed cross A and the
 * A-to-B and A-to-C distances, in millimetres or inches. Every edit reruns calibrationFrom on the
 * typed values, converted back to inches. It then shows either the calibration's text or the
 * problem, and enables the Use button only when a calibration came out. The caller reads
 * calibration() once the dialog is accepted.
 */
#include "print/ui/calibration_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "queue/units.h"

namespace lumora::print::ui {

namespace {

using queue::kMmPerInch;

// A typed length in inches; NaN when it is no number. A decimal comma
// counts as a point.
double typedInches(const QLineEdit* box, bool metric) {
  // QLocale::c() parses only a point, whatever the user's locale, so a comma is turned into one
  // first: "25,4" in millimetres becomes 25.4 / kMmPerInch inches.
  QString text = box->text().trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  // NaN rather than 0, so an empty or half-typed box reaches calibrationFrom as no number instead
  // of a zero length.
  if (!ok) return std::numeric_limits<double>::quiet_NaN();
  return metric ? value / kMmPerInch : value;
}

QString shown(double inches, bool metric) {
  // Millimetres to one decimal, inches to three; the same text fills a box and its "printed" note,
  // so an untouched box parses back to the printed value within that rounding.
  return metric ? QString::number(inches * kMmPerInch, 'f', 1) : QString::number(inches, 'f', 3);
}

}  // namespace

CalibrationWindow::CalibrationWindow(const CalibrationSheet& sheet, const QString& what, bool metric, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_metric(metric) {
  setObjectName(QStringLiteral("calibrationWindow"));
  setWindowTitle(QStringLiteral("Printer Calibration"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QStringLiteral("Measure the calibration sheet printed for %1 with a ruler, to the centre "
                                          "of each cross, and enter what you find.")
                               .arg(what),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* grid = new QGridLayout;
  const QString unit = metric ? QStringLiteral("mm") : QStringLiteral("in");
  int row = 0;
  // Each row is a box prefilled with the printed value, a label whose buddy is the box so its &
  // shortcut focuses it, and a note of the printed value; every edit recomputes the result.
  const auto addRow = [&](const QString& caption, const char* name, const QString& accessible, double printed) {
    auto* box = new QLineEdit(shown(printed, metric), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    auto* label = new QLabel(caption, this);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("%1 (printed %2 %1)").arg(unit, shown(printed, metric)), this), row, 2);
    ++row;
    connect(box, &QLineEdit::textChanged, this, &CalibrationWindow::measurementsChanged);
    return box;
  };
  m_aFromLeft = addRow(QStringLiteral("Cross A from the &left edge:"), "aFromLeft",
                       QStringLiteral("Cross A from the left edge of the paper"), sheet.aX);
  m_aFromTop = addRow(QStringLiteral("Cross A from the &top edge:"), "aFromTop",
                      QStringLiteral("Cross A from the top edge of the paper"), sheet.aY);
  m_aToB = addRow(QStringLiteral("From cross A to cross &B:"), "aToB", QStringLiteral("From cross A to cross B"),
                  sheet.abInches());
  m_aToC = addRow(QStringLiteral("From cross A to cross &C:"), "aToC", QStringLiteral("From cross A to cross C"),
                  sheet.acInches());
  layout->addLayout(grid);

  m_result = new QLabel(this);
  m_result->setObjectName(QStringLiteral("calibrationResult"));
  m_result->setWordWrap(true);
  layout->addWidget(m_result);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_use = buttons->button(QDialogButtonBox::Ok);
  m_use->setText(QStringLiteral("&Use These Measurements"));
  m_use->setObjectName(QStringLiteral("useMeasurements"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setTabOrder(m_aFromLeft, m_aFromTop);
  setTabOrder(m_aFromTop, m_aToB);
  setTabOrder(m_aToB, m_aToC);
  // Run once so the result label and the Use button match the prefilled values before the dialog
  // is shown.
  measurementsChanged();
}

void CalibrationWindow::measurementsChanged() {
  const CalibrationMeasurements measured{typedInches(m_aFromLeft, m_metric), typedInches(m_aFromTop, m_metric),
                                         typedInches(m_aToB, m_metric), typedInches(m_aToC, m_metric)};
  const CalibrationResult result = calibrationFrom(m_sheet, measured, m_metric);
  // Replaced on every edit, so calibration() after accept gives what the last typed values gave,
  // or nullopt.
  m_calibration = result.calibration;
  m_result->setText(
      QString::fromStdString(result.calibration ? calibrationText(*result.calibration, m_metric) : result.problem));
  m_use->setEnabled(result.calibration.has_value());
}

}  // namespace lumora::print::ui
