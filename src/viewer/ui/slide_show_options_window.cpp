/*
 * Builds the slide show options dialog and moves a SlideShowOptions value in and out of its
 * controls. setOptions writes each field to one control, where radio pairs choose which button is
 * checked, and options reads the fields back; ask chains setOptions, a modal exec and options.
 * m_shown holds the last confirmed options. done either restores the controls from it on a cancel
 * or replaces it on an accept, and sets m_cancelled, which showEvent clears again on every
 * showing. The Auto advance group is enabled only while Auto advance is checked, and
 * updateAutoAdvance keeps the two in step.
 */
#include "viewer/ui/slide_show_options_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora::viewer::ui {

SlideShowOptionsWindow::SlideShowOptionsWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Slide Show Options"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* view = new QGroupBox(QStringLiteral("View"), this);
  auto* viewLayout = new QVBoxLayout(view);
  // Each radio pair has its own group box as parent, so Qt's auto-exclusivity gives View, Flow and
  // Auto advance one choice each.
  m_fullScreen = new QRadioButton(QStringLiteral("&Full Screen"), view);
  m_fullScreen->setObjectName(QStringLiteral("fullScreen"));
  m_windowed = new QRadioButton(QStringLiteral("&Windowed"), view);
  m_windowed->setObjectName(QStringLiteral("windowed"));
  viewLayout->addWidget(m_fullScreen);
  viewLayout->addWidget(m_windowed);
  top->addWidget(view);

  auto* stamp = new QGroupBox(QStringLiteral("Stamp on image:"), this);
  auto* stampLayout = new QVBoxLayout(stamp);
  m_slideNumber = new QCheckBox(QStringLiteral("Slide &number"), stamp);
  m_slideNumber->setObjectName(QStringLiteral("stampSlideNumber"));
  m_dateTime = new QCheckBox(QStringLiteral("&Date/Time"), stamp);
  m_dateTime->setObjectName(QStringLiteral("stampDateTime"));
  stampLayout->addWidget(m_slideNumber);
  stampLayout->addWidget(m_dateTime);
  top->addWidget(stamp);
  layout->addLayout(top);

  auto* presentation = new QGroupBox(QStringLiteral("Presentation"), this);
  auto* presentationLayout = new QHBoxLayout(presentation);
  auto* flow = new QGroupBox(QStringLiteral("Flow"), presentation);
  auto* flowLayout = new QVBoxLayout(flow);
  m_userAdvance = new QRadioButton(QStringLiteral("&User advance"), flow);
  m_userAdvance->setObjectName(QStringLiteral("userAdvance"));
  m_autoAdvance = new QRadioButton(QStringLiteral("&Auto advance"), flow);
  m_autoAdvance->setObjectName(QStringLiteral("autoAdvance"));
  flowLayout->addWidget(m_userAdvance);
  flowLayout->addWidget(m_autoAdvance);
  flowLayout->addStretch(1);
  presentationLayout->addWidget(flow);

  auto* automatic = new QGroupBox(QStringLiteral("Auto advance"), presentation);
  auto* automaticLayout = new QVBoxLayout(automatic);
  auto* displayRow = new QHBoxLayout;
  m_displayFor = new QLabel(QStringLiteral("Dis&play for"), automatic);
  m_seconds = new QSpinBox(automatic);
  m_seconds->setObjectName(QStringLiteral("displaySeconds"));
  // The spin box clamps values given to setOptions to 1..kMaxDisplaySeconds, so options() never
  // returns a display time outside that range.
  m_seconds->setRange(1, kMaxDisplaySeconds);
  m_seconds->setAccessibleName(QStringLiteral("Display for seconds"));
  // As the label's buddy, the spin box takes the focus on the label's Alt+P mnemonic.
  m_displayFor->setBuddy(m_seconds);
  m_secondsUnit = new QLabel(QStringLiteral("seconds"), automatic);
  displayRow->addWidget(m_displayFor);
  displayRow->addWidget(m_seconds);
  displayRow->addWidget(m_secondsUnit);
  displayRow->addStretch(1);
  automaticLayout->addLayout(displayRow);
  m_nextSlide = new QRadioButton(QStringLiteral("Ne&xt slide"), automatic);
  m_nextSlide->setObjectName(QStringLiteral("nextSlide"));
  m_random = new QRadioButton(QStringLiteral("&Random"), automatic);
  m_random->setObjectName(QStringLiteral("random"));
  automaticLayout->addWidget(m_nextSlide);
  automaticLayout->addWidget(m_random);
  presentationLayout->addWidget(automatic);
  layout->addWidget(presentation);

  m_showBefore = new QCheckBox(QStringLiteral("&Show these options before slide show"), this);
  m_showBefore->setObjectName(QStringLiteral("showBeforeShow"));
  layout->addWidget(m_showBefore);

  auto* buttons = new QHBoxLayout;
  m_ok = new QPushButton(QStringLiteral("&OK"), this);
  m_ok->setObjectName(QStringLiteral("optionsOk"));
  // As the default button, OK is pressed by Return anywhere in the dialog.
  m_ok->setDefault(true);
  m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("optionsCancel"));
  buttons->addStretch(1);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);

  // Only Auto advance's toggled signal is watched: the pair is exclusive, so checking User advance
  // toggles this button off as well.
  connect(m_autoAdvance, &QRadioButton::toggled, this, &SlideShowOptionsWindow::updateAutoAdvance);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(m_fullScreen, m_windowed);
  setTabOrder(m_windowed, m_slideNumber);
  setTabOrder(m_slideNumber, m_dateTime);
  setTabOrder(m_dateTime, m_userAdvance);
  setTabOrder(m_userAdvance, m_autoAdvance);
  setTabOrder(m_autoAdvance, m_seconds);
  setTabOrder(m_seconds, m_nextSlide);
  setTabOrder(m_nextSlide, m_random);
  setTabOrder(m_random, m_showBefore);
  setTabOrder(m_showBefore, m_ok);
  setTabOrder(m_ok, m_cancel);

  // The dialog starts from default-constructed options, so m_shown and the controls agree before
  // any outside call to setOptions.
  setOptions(SlideShowOptions{});
}

void SlideShowOptionsWindow::setOptions(const SlideShowOptions& options) {
  // m_shown is replaced here too, so options set from outside become the state that a later Cancel
  // returns to.
  m_shown = options;
  (options.fullScreen ? m_fullScreen : m_windowed)->setChecked(true);
  m_slideNumber->setChecked(options.stampSlideNumber);
  m_dateTime->setChecked(options.stampDateTime);
  (options.autoAdvance ? m_autoAdvance : m_userAdvance)->setChecked(true);
  m_seconds->setValue(options.displaySeconds);
  (options.randomOrder ? m_random : m_nextSlide)->setChecked(true);
  m_showBefore->setChecked(options.showBeforeShow);
  // toggled fires only on a change. On the first call neither button was checked, so choosing User
  // advance leaves Auto advance unchecked without a signal, and without this call the group would
  // stay enabled.
  updateAutoAdvance();
}

SlideShowOptions SlideShowOptionsWindow::options() const {
  SlideShowOptions options;
  // Each pair is read from one button alone: exclusivity makes the other its opposite.
  options.fullScreen = m_fullScreen->isChecked();
  options.stampSlideNumber = m_slideNumber->isChecked();
  options.stampDateTime = m_dateTime->isChecked();
  options.autoAdvance = m_autoAdvance->isChecked();
  options.randomOrder = m_random->isChecked();
  options.displaySeconds = m_seconds->value();
  options.showBeforeShow = m_showBefore->isChecked();
  return options;
}

std::optional<SlideShowOptions> SlideShowOptionsWindow::ask(const SlideShowOptions& current) {
  setOptions(current);
  // done has already stored the accepted values in m_shown, or restored the controls on a cancel,
  // before exec returns, so options() here reads what was accepted.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return options();
}

void SlideShowOptionsWindow::done(int result) {
  // Every way out passes here: OK calls accept, while Cancel, Escape and closing the window call
  // reject, so cancelled() covers them all.
  m_cancelled = result != QDialog::Accepted;
  if (m_cancelled) {
    // The next opening shows the options in force, not the ones abandoned.
    setOptions(m_shown);
  } else {
    // A number typed but not yet confirmed in the box still counts.
    m_seconds->interpretText();
    // m_shown is taken after interpretText so that the typed number is included; ask's options()
    // then matches it.
    m_shown = options();
  }
  // The base class hides the window and ends exec with result.
  QDialog::done(result);
}

void SlideShowOptionsWindow::showEvent(QShowEvent* event) {
  // The flag is cleared on every showing, whether by ask or by show, so cancelled() is false while
  // the window is open.
  m_cancelled = false;
  QDialog::showEvent(event);
}

void SlideShowOptionsWindow::updateAutoAdvance() {
  const bool automatic = m_autoAdvance->isChecked();
  // The label, the spin box, the unit and both order buttons follow one flag; the casts give the
  // initializer list a single element type.
  for (QWidget* control :
       {static_cast<QWidget*>(m_displayFor), static_cast<QWidget*>(m_seconds), static_cast<QWidget*>(m_secondsUnit),
        static_cast<QWidget*>(m_nextSlide), static_cast<QWidget*>(m_random)}) {
    // Disabled controls keep their values, so switching back to Auto advance brings them back as
    // they were.
    control->setEnabled(automatic);
  }
}

}  // namespace lumora::viewer::ui
