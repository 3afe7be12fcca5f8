/*
 * Builds two tabs. The Borderless tab shows its check box and overspray spin box only when
 * borderlessSizes finds borderless sizes among the queue's papers, with a note that lists them or
 * says why they are missing. borderless() and offered() read back the visibility that showPrinter
 * last set. The Calibration tab does no work itself: each of its three buttons stores an Action in
 * m_action and emits actionChosen, and the caller reads action() and acts on it. showState sets
 * the calibration text and enables Forget only when a calibration is kept.
 */
#include "print/ui/printer_paper_tabs.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "print/paper_settings.h"

namespace lumora::print::ui {

PrinterBorderlessTab::PrinterBorderlessTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("printerBorderlessTab"));
  setWindowTitle(QStringLiteral("Borderless"));
  auto* layout = new QGridLayout(this);
  m_borderless = new QCheckBox(QStringLiteral("Print &borderless, to the edges of the paper"), this);
  m_borderless->setObjectName(QStringLiteral("borderless"));
  m_overspray = new QDoubleSpinBox(this);
  m_overspray->setObjectName(QStringLiteral("overspray"));
  // Overspray runs from 0 to kMostOversprayMm in 0.1 mm steps, shown with one decimal.
  m_overspray->setRange(0, kMostOversprayMm);
  m_overspray->setDecimals(1);
  m_overspray->setSingleStep(0.1);
  m_overspray->setSuffix(QStringLiteral(" mm"));
  m_overspray->setAccessibleName(QStringLiteral("Overspray in millimetres"));
  m_oversprayLabel = new QLabel(QStringLiteral("Over&spray beyond each edge:"), this);
  m_oversprayLabel->setBuddy(m_overspray);
  m_note = new QLabel(this);
  m_note->setObjectName(QStringLiteral("borderlessNote"));
  m_note->setWordWrap(true);
  layout->addWidget(m_borderless, 0, 0, 1, 2);
  layout->addWidget(m_oversprayLabel, 1, 0);
  layout->addWidget(m_overspray, 1, 1);
  layout->addWidget(m_note, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);
  // Keeps the spin box enabled only while the box is checked as the user toggles it.
  connect(m_borderless, &QCheckBox::toggled, m_overspray, &QWidget::setEnabled);
  // Starts as if a file were chosen: with no sizes nothing is offered, so the choice is hidden and
  // the note explains that borderless printing is for a printer.
  showPrinter({}, {}, false, kDefaultOversprayMm);
}

void PrinterBorderlessTab::showPrinter(const QString& printer, const QueuePapers& papers, bool borderless,
                                       double oversprayMm) {
  const std::vector<PaperSize> offered = borderlessSizes(papers.sizes);
  const bool canOffer = !offered.empty();
  // Not offered, the choice is not shown at all, only why.
  m_borderless->setVisible(canOffer);
  m_overspray->setVisible(canOffer);
  m_oversprayLabel->setVisible(canOffer);
  // Checked only when offered, so a stored borderless choice for a queue without borderless sizes
  // reads back as false.
  m_borderless->setChecked(canOffer && borderless);
  // Set directly because setChecked emits toggled only on a change; staying unchecked would
  // otherwise leave the spin box enabled.
  m_overspray->setEnabled(m_borderless->isChecked());
  // The value is kept while hidden or disabled, so oversprayMm() returns it whatever borderless()
  // says.
  m_overspray->setValue(oversprayMm);
  // The note is chosen in order: no printer, sizes unreadable (papers.failure gives the reason),
  // sizes but none borderless, and otherwise the borderless sizes as listed by sizeTexts.
  if (printer.isEmpty()) {
    m_note->setText(QStringLiteral("Borderless printing is for a printer; a file is printed as the page is laid out."));
  } else if (papers.sizes.empty()) {
    m_note->setText(QStringLiteral("The paper sizes of %1 cannot be read (%2), so it prints with margins.")
                        .arg(printer, QString::fromStdString(papers.failure)));
  } else if (!canOffer) {
    m_note->setText(QStringLiteral("%1 offers no borderless paper sizes: it prints with margins.").arg(printer));
  } else {
    m_note->setText(QStringLiteral("Borderless papers of %1: %2. The page then takes the whole sheet, and a picture "
                                   "that reaches its edge is printed this far beyond it, so no white edge shows.")
                        .arg(printer, QString::fromStdString(sizeTexts(offered))));
  }
}

bool PrinterBorderlessTab::borderless() const {
  // Both conditions are tested, so a box that is checked but hidden counts as not borderless.
  return offered() && m_borderless->isChecked();
}

double PrinterBorderlessTab::oversprayMm() const {
  return m_overspray->value();
}

bool PrinterBorderlessTab::offered() const {
  // isHidden reflects only this widget's own hide flag, so the answer holds while the tab itself
  // is off screen, which isVisible would not.
  return !m_borderless->isHidden();
}

PrinterCalibrationTab::PrinterCalibrationTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("printerCalibrationTab"));
  setWindowTitle(QStringLiteral("Calibration"));
  auto* layout = new QVBoxLayout(this);
  m_state = new QLabel(this);
  m_state->setObjectName(QStringLiteral("calibrationState"));
  m_state->setWordWrap(true);
  auto* printSheet = new QPushButton(QStringLiteral("Print Ca&libration Sheet"), this);
  printSheet->setObjectName(QStringLiteral("printCalibrationSheet"));
  auto* enter = new QPushButton(QStringLiteral("Enter &Measurements..."), this);
  enter->setObjectName(QStringLiteral("enterCalibrationMeasurements"));
  m_forget = new QPushButton(QStringLiteral("&Forget Calibration"), this);
  m_forget->setObjectName(QStringLiteral("forgetCalibration"));
  auto* note = new QLabel(QStringLiteral("The sheet has rulers along its edges and crosses at stated places. Measure "
                                         "where the crosses landed and enter what you find: every later print on "
                                         "this printer and paper is then moved and scaled to land where the page "
                                         "preview shows it. The buttons close Printer Setup with the printer and "
                                         "paper chosen in it."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(m_state);
  layout->addWidget(printSheet);
  layout->addWidget(enter);
  layout->addWidget(m_forget);
  layout->addWidget(note);
  layout->addStretch(1);
  // Each button only records its action and signals; printing, reading measurements and forgetting
  // are left to whoever handles actionChosen.
  connect(printSheet, &QPushButton::clicked, this, [this] { choose(Action::PrintSheet); });
  connect(enter, &QPushButton::clicked, this, [this] { choose(Action::EnterMeasurements); });
  connect(m_forget, &QPushButton::clicked, this, [this] { choose(Action::Forget); });
}

void PrinterCalibrationTab::showState(const QString& text, bool calibrated) {
  m_state->setText(text);
  m_forget->setEnabled(calibrated);
}

void PrinterCalibrationTab::choose(Action action) {
  // Keeps the last button used; it starts as None and nothing here resets it.
  m_action = action;
  emit actionChosen();
}

}  // namespace lumora::print::ui
