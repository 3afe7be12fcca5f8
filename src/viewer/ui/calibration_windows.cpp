/*
 * Two calibration dialogs. GammaWindow puts a one-device-pixel black and white checkerboard beside
 * a flat grey whose level follows the chosen gamma. Its slider and text box both feed applyGamma,
 * which syncs the other control, repaints the grey and emits gammaChanged; Save emits gammaSaved
 * and accepts. ask seeds the gamma, runs the dialog modally and returns the last gamma with
 * whether it was saved. AspectWindow takes two screen measurements, and its save closes the dialog
 * only when aspectFromMeasurements yields a ratio.
 */
#include "viewer/ui/calibration_windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "enhance/filtered_pipeline.h"
#include "viewer/display_rules.h"

namespace lumora::viewer::ui {

namespace {

QString twoDecimalsText(double value) {
  return QString::fromStdString(twoDecimals(value));
}

// The hint serves as both tooltip and accessible description, so screen reader users hear what
// mouse users see.
QPushButton* captionedButton(const QString& caption, const QString& hint, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setToolTip(hint);
  button->setAccessibleDescription(hint);
  return button;
}

QLabel* wrappedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The kind is fixed at construction; only a Grey sample ever paints m_grey.
GammaSample::GammaSample(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
  setMinimumSize(96, 96);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void GammaSample::setGrey(int level) {
  // Clamping keeps every level a valid QColor component, so any number from the gamma rules can be
  // shown.
  m_grey = std::clamp(level, 0, 255);
  update();
}

QSize GammaSample::sizeHint() const {
  return {140, 140};
}

void GammaSample::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_kind == Kind::Grey) {
    painter.fillRect(rect(), QColor(m_grey, m_grey, m_grey));
    return;
  }
  // The pattern only mixes to 50 % grey when each dot is one pixel of the
  // screen, so it is drawn at the device's resolution, not the widget's.
  const qreal ratio = devicePixelRatioF();
  // ceil makes the pattern cover the whole widget at fractional ratios: 141 widget pixels at ratio
  // 1.25 give 177 device pixels, not 176.
  QImage pattern(QSize(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio))),
                 QImage::Format_RGB32);
  for (int y = 0; y < pattern.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(pattern.scanLine(y));
    for (int x = 0; x < pattern.width(); ++x) {
      // Black where the row and the column differ in parity.
      row[x] = ((x + y) % 2 == 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
  }
  // With its device pixel ratio set, drawImage maps each pattern pixel to one screen pixel instead
  // of scaling the pattern up.
  pattern.setDevicePixelRatio(ratio);
  painter.drawImage(QPoint(0, 0), pattern);
}

GammaWindow::GammaWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Monitor Gamma Correction"));
  const QString matchHint = QStringLiteral("Select the gamma that most closely matches the two gray areas above.");

  auto* layout = new QVBoxLayout(this);
  auto* samples = new QHBoxLayout;
  m_pattern = new GammaSample(GammaSample::Kind::Pattern, this);
  m_pattern->setObjectName(QStringLiteral("patternSample"));
  m_pattern->setAccessibleName(QStringLiteral("Black and white pattern"));
  m_grey = new GammaSample(GammaSample::Kind::Grey, this);
  m_grey->setObjectName(QStringLiteral("greySample"));
  m_grey->setAccessibleName(QStringLiteral("Gray at the chosen gamma"));
  samples->addWidget(m_pattern);
  samples->addWidget(m_grey);
  layout->addLayout(samples);

  auto* choice = new QHBoxLayout;
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setObjectName(QStringLiteral("gammaSlider"));
  // Slider positions map to gamma only through sliderFromGamma and gammaFromSlider, so this range
  // must match kGammaSliderMax in those rules.
  m_slider->setRange(0, kGammaSliderMax);
  m_slider->setPageStep(4);
  m_slider->setAccessibleName(QStringLiteral("Gamma slider"));
  m_slider->setToolTip(matchHint);
  m_slider->setAccessibleDescription(matchHint);
  auto* caption = new QLabel(QStringLiteral("&Gamma:"), this);
  m_box = new QLineEdit(this);
  m_box->setObjectName(QStringLiteral("gammaBox"));
  m_box->setAccessibleName(QStringLiteral("Gamma"));
  m_box->setToolTip(matchHint);
  m_box->setAccessibleDescription(matchHint);
  // Wide enough for "000.000" plus a margin for the frame.
  m_box->setMaximumWidth(m_box->fontMetrics().horizontalAdvance(QStringLiteral("000.000")) + 16);
  caption->setBuddy(m_box);
  choice->addWidget(m_slider, 1);
  choice->addWidget(caption);
  choice->addWidget(m_box);
  layout->addLayout(choice);

  auto* buttons = new QHBoxLayout;
  m_save = captionedButton(QStringLiteral("&Save"),
                           QStringLiteral("Click Save to save these monitor gamma settings for future sessions"), this);
  m_save->setObjectName(QStringLiteral("saveGamma"));
  m_cancel = captionedButton(QStringLiteral("&Cancel"),
                             QStringLiteral("Click Cancel if you do NOT want to save these settings"), this);
  m_cancel->setObjectName(QStringLiteral("cancelGamma"));
  // Enter in the box keeps the window open: the user is still matching.
  m_save->setAutoDefault(false);
  m_cancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(m_save);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);

  // fromSlider is true, so applyGamma does not set the slider back and start another valueChanged.
  connect(m_slider, &QSlider::valueChanged, this,
          [this](int position) { applyGamma(gammaFromSlider(position), true, false); });
  connect(m_box, &QLineEdit::textEdited, this, [this](const QString& text) {
    // A text that is not (yet) a number leaves the gamma in force.
    if (const std::optional<double> typed = gammaFromText(text.toStdString())) applyGamma(*typed, false, true);
  });
  // Leaving the box shows the gamma actually in force ("0" becomes "0.01").
  connect(m_box, &QLineEdit::editingFinished, this, [this] { m_box->setText(twoDecimalsText(m_gamma)); });
  // Cancel only rejects; ask still returns the last gamma applied, with saved false.
  connect(m_save, &QPushButton::clicked, this, &GammaWindow::save);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(m_slider, m_box);
  setTabOrder(m_box, m_save);
  setTabOrder(m_save, m_cancel);
  // Starting at 1.0 keeps the slider, box and grey in step even before ask is called.
  setGamma(1.0);
}

void GammaWindow::setGamma(double monitorGamma) {
  // setGamma only seeds the controls: it clears m_saved and emits nothing, because the slider is
  // blocked and setText does not raise textEdited.
  m_saved = false;
  // The value passes through effectiveGamma first, so the three controls show the gamma that will
  // actually apply.
  const double gamma = enhance::effectiveGamma(monitorGamma);
  m_gamma = gamma;
  {
    // Without the blocker, valueChanged would call applyGamma and emit gammaChanged for a value
    // the user never chose.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(sliderFromGamma(gamma));
  }
  m_box->setText(twoDecimalsText(gamma));
  m_grey->setGrey(gammaSampleGrey(gamma));
}

void GammaWindow::applyGamma(double monitorGamma, bool fromSlider, bool fromBox) {
  m_gamma = monitorGamma;
  // The control the value came from is left alone: resetting the slider mid-drag, or rewriting the
  // box while typing, would fight the user.
  if (!fromSlider) {
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(sliderFromGamma(monitorGamma));
  }
  // Typed text such as "1.5" stays as typed; the editingFinished handler reformats it only when
  // the box is left.
  if (!fromBox) m_box->setText(twoDecimalsText(monitorGamma));
  m_grey->setGrey(gammaSampleGrey(monitorGamma));
  // Emitted on every slider move or parsable edit, so the caller can preview the gamma live before
  // Save.
  emit gammaChanged(monitorGamma);
}

GammaWindow::Answer GammaWindow::ask(double monitorGamma) {
  setGamma(monitorGamma);
  // The exec result is not needed: m_saved, set only by save, separates Save from Cancel or
  // closing the window.
  exec();
  return {m_gamma, m_saved};
}

void GammaWindow::showEvent(QShowEvent* event) {
  // Cleared on each showing, so a window shown again without ask reports unsaved until Save is
  // pressed.
  m_saved = false;
  m_slider->setFocus();
  QDialog::showEvent(event);
}

void GammaWindow::save() {
  // Set before accept so that ask, resuming after exec returns, sees the save.
  m_saved = true;
  emit gammaSaved(m_gamma);
  accept();
}

AspectWindow::AspectWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Set Screen Aspect Ratio"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(wrappedText(
      QStringLiteral("To be able to display images accurately, Lumora needs to know your screen size"), this));
  layout->addWidget(wrappedText(
      QStringLiteral("Measure the width and height of the viewable area displayed on your monitor and enter the "
                     "values below."),
      this));
  layout->addWidget(wrappedText(
      QStringLiteral("The viewable area includes the entire displayed portion of the screen, not just this (or "
                     "other) windows."),
      this));
  layout->addWidget(wrappedText(
      QStringLiteral("Units are not important as long as you use the same units for both the horizontal and vertical "
                     "measurements."),
      this));

  auto* grid = new QGridLayout;
  const auto addBox = [&](int row, const QString& caption, const QString& name, const QString& accessible) {
    auto* label = new QLabel(caption, this);
    // Both boxes start at "0.00", a value that can never give a valid ratio, so Save without
    // typing only raises the warning.
    auto* box = new QLineEdit(QStringLiteral("0.00"), this);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
  };
  m_horizontal = addBox(0, QStringLiteral("&Horizontal measurement:"), QStringLiteral("horizontalMeasurement"),
                        QStringLiteral("Horizontal measurement"));
  m_vertical = addBox(1, QStringLiteral("&Vertical measurement:"), QStringLiteral("verticalMeasurement"),
                      QStringLiteral("Vertical measurement"));
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  m_save = captionedButton(QStringLiteral("&Save"),
                           QStringLiteral("The above width will be divided by the height to obtain the screen aspect "
                                          "ratio.  This button will save this value for future use."),
                           this);
  m_save->setObjectName(QStringLiteral("saveAspect"));
  m_cancel = captionedButton(QStringLiteral("&Cancel"), QStringLiteral("Ignore the above entries."), this);
  m_cancel->setObjectName(QStringLiteral("cancelAspect"));
  buttons->addStretch(1);
  buttons->addWidget(m_save);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  // Unlike the gamma window, Enter in either box presses Save.
  m_save->setDefault(true);

  connect(m_save, &QPushButton::clicked, this, &AspectWindow::save);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  setTabOrder(m_horizontal, m_vertical);
  setTabOrder(m_vertical, m_save);
  setTabOrder(m_save, m_cancel);
}

void AspectWindow::setAspect(double screenAspect) {
  // The passed aspect is not shown in the boxes; showEvent resets them to "0.00".
  m_aspect = screenAspect;
}

std::optional<double> AspectWindow::ask(double screenAspect) {
  setAspect(screenAspect);
  // accept is reached only through save after a valid ratio, so an accepted dialog always returns
  // the newly stored aspect.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return m_aspect;
}

void AspectWindow::showEvent(QShowEvent* event) {
  // Each showing starts afresh, with the horizontal text selected so typing replaces it.
  m_horizontal->setText(QStringLiteral("0.00"));
  m_vertical->setText(QStringLiteral("0.00"));
  m_horizontal->selectAll();
  m_horizontal->setFocus();
  QDialog::showEvent(event);
}

void AspectWindow::save() {
  const std::optional<double> horizontal = numberFromText(m_horizontal->text().toStdString());
  const std::optional<double> vertical = numberFromText(m_vertical->text().toStdString());
  // Both texts must parse as numbers; aspectFromMeasurements then decides whether the pair gives a
  // usable ratio.
  const std::optional<double> ratio =
      horizontal && vertical ? aspectFromMeasurements(*horizontal, *vertical) : std::nullopt;
  if (!ratio) {
    // Nothing is kept: a ratio that is not a positive number would distort
    // every full-screen picture.
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Please enter the horizontal and the vertical measurement as positive "
                                        "numbers (for example 4.00 and 3.00).\nThe screen aspect ratio was not "
                                        "changed."));
    // Focus goes to the vertical box only when the horizontal value parsed and is positive;
    // otherwise the horizontal box, first in tab order, is marked.
    QLineEdit* wrong = horizontal && *horizontal > 0 ? m_vertical : m_horizontal;
    wrong->selectAll();
    wrong->setFocus();
    return;
  }
  // m_aspect is set before accept so that ask returns the new ratio.
  m_aspect = *ratio;
  emit aspectSaved(*ratio);
  accept();
}

}  // namespace lumora::viewer::ui
