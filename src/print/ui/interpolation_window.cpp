/*
 * Lets the user choose the enlargement filter, bicubic spline or Mitchell, and the dpi threshold
 * below which pictures are enlarged. setValues loads the current pair into the controls. Whenever
 * the dialog finishes, done emits valuesChosen with the shown values. The threshold is typed as
 * free text and read back through readLeadingInt.
 */
#include "print/ui/interpolation_window.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/numeric.h"

namespace lumora::print {

InterpolationWindow::InterpolationWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Print Interpolation"));
  auto* layout = new QVBoxLayout(this);
  auto* about = new QLabel(
      QStringLiteral("A picture prints at its pixel count divided by its printed size: a 640 x 480 image printed at "
                     "5 x 3.75 inches is 128 dots per inch (dpi) since 640 / 5 inches is 128. Pictures that would "
                     "print below the threshold are enlarged to it with the chosen filter before printing."),
      this);
  about->setWordWrap(true);
  layout->addWidget(about);
  auto* filter = new QGroupBox(QStringLiteral("Filter Type"), this);
  auto* filterLayout = new QHBoxLayout(filter);
  m_bicubic = new QRadioButton(QStringLiteral("&Bicubic spline"), filter);
  m_mitchell = new QRadioButton(QStringLiteral("&Mitchell"), filter);
  m_bicubic->setChecked(true);
  filterLayout->addWidget(m_bicubic);
  filterLayout->addWidget(m_mitchell);
  layout->addWidget(filter);
  auto* threshold = new QGroupBox(QStringLiteral("Filter Threshold"), this);
  auto* thresholdLayout = new QHBoxLayout(threshold);
  auto* thresholdLabel = new QLabel(QStringLiteral("Filter &threshold (dpi):"), threshold);
  thresholdLayout->addWidget(thresholdLabel);
  // The default text is 160. The box has no validator, so the text can be anything the user types.
  m_threshold = new QLineEdit(QStringLiteral("160"), threshold);
  thresholdLabel->setBuddy(m_threshold);
  m_threshold->setObjectName(QStringLiteral("threshold"));
  thresholdLayout->addWidget(m_threshold);
  layout->addWidget(threshold);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// Both radio buttons share one parent, so checking one unchecks the other.
void InterpolationWindow::setValues(bool bicubic, int32_t threshold) {
  (bicubic ? m_bicubic : m_mitchell)->setChecked(true);
  m_threshold->setText(QString::number(threshold));
}

bool InterpolationWindow::bicubic() const {
  return m_bicubic->isChecked();
}

int32_t InterpolationWindow::threshold() const {
  // Parses only a leading integer from the text. thresholdText returns the text exactly as typed.
  return readLeadingInt(m_threshold->text().toStdString());
}

QString InterpolationWindow::thresholdText() const {
  return m_threshold->text();
}

// QDialog's accept and reject both end here, so valuesChosen is emitted on every close, Escape
// included, and before the dialog closes.
void InterpolationWindow::done(int result) {
  emit valuesChosen(bicubic(), threshold());
  QDialog::done(result);
}

}  // namespace lumora::print
