#include "viewer/ui/filter_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/numeric.h"
#include "document/ui/text.h"

namespace lumora::viewer::ui {

using document::ui::qs;

namespace {

// The nine slider texts in the panel's order.
constexpr std::array<std::string enhance::FilterTexts::*, 9> kTexts = {
    &enhance::FilterTexts::sharpen, &enhance::FilterTexts::brightness, &enhance::FilterTexts::contrast,
    &enhance::FilterTexts::red,     &enhance::FilterTexts::green,      &enhance::FilterTexts::blue,
    &enhance::FilterTexts::yellow,  &enhance::FilterTexts::magenta,    &enhance::FilterTexts::cyan};

QCheckBox* switchBox(const QString& caption, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QPushButton* panelButton(const QString& caption, const QString& hint, const char* name, QWidget* parent) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setToolTip(hint);
  return made;
}

// Tells when the mouse is released on a check box (the box has already
// toggled by then).
class ReleaseWatcher : public QObject {
 public:
  ReleaseWatcher(QObject* parent, std::function<void()> released) : QObject(parent), m_released(std::move(released)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The mouse button, or the space bar that checks the box from the keyboard.
    const bool spaceReleased = event->type() == QEvent::KeyRelease &&
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
                               !static_cast<QKeyEvent*>(event)->isAutoRepeat();
    if (event->type() == QEvent::MouseButtonRelease || spaceReleased) {
      const bool handled = QObject::eventFilter(watched, event);
      // After the box has toggled.
      QMetaObject::invokeMethod(
          this, [this] { m_released(); }, Qt::QueuedConnection);
      return handled;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_released;
};

}  // namespace

FilterPanel::FilterPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("filterPanel"));
  enhance::clearFilterParams(m_rest);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral("Filter/Enh."), this);
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(2);

  addControl(0, QStringLiteral("&Sharpen"), QStringLiteral("Sharpen"), "sharpen", SliderScale::Sharpen, false);
  addControl(1, QStringLiteral("&Brightness"), QStringLiteral("Brightness"), "brightness", SliderScale::Percent, false);
  addControl(2, QStringLiteral("Co&ntrast"), QStringLiteral("Contrast"), "contrast", SliderScale::Percent, false);
  addControl(3, QStringLiteral("R"), QStringLiteral("Red"), "red", SliderScale::Percent, true);
  addControl(4, QStringLiteral("G"), QStringLiteral("Green"), "green", SliderScale::Percent, true);
  addControl(5, QStringLiteral("B"), QStringLiteral("Blue"), "blue", SliderScale::Percent, true);
  addControl(6, QStringLiteral("Y"), QStringLiteral("Yellow"), "yellow", SliderScale::Percent, true);
  addControl(7, QStringLiteral("M"), QStringLiteral("Magenta"), "magenta", SliderScale::Percent, true);
  addControl(8, QStringLiteral("C"), QStringLiteral("Cyan"), "cyan", SliderScale::Percent, true);
  for (size_t i = 0; i < m_controls.size(); ++i) {
    auto* label = new QLabel(m_controls[i].slider->property("caption").toString(), group);
    label->setBuddy(m_controls[i].text);
    const int row = static_cast<int>(i);
    grid->addWidget(label, row, 0);
    grid->addWidget(m_controls[i].slider, row, 1);
    grid->addWidget(m_controls[i].text, row, 2);
  }
  int row = static_cast<int>(m_controls.size());
  m_lock = switchBox(QStringLiteral("Loc&k all channels"), "lockChannels", group);
  grid->addWidget(m_lock, row++, 0, 1, 3);
  m_rotation = new QLineEdit(QStringLiteral("0"), group);
  m_rotation->setObjectName(QStringLiteral("rotationText"));
  m_rotation->setAccessibleName(QStringLiteral("Rotate (deg)"));
  m_rotation->setMaximumWidth(60);
  auto* rotationLabel = new QLabel(QStringLiteral("R&otate (deg)"), group);
  rotationLabel->setBuddy(m_rotation);
  grid->addWidget(rotationLabel, row, 0, 1, 2);
  grid->addWidget(m_rotation, row++, 2);
  m_crop = switchBox(QStringLiteral("&Crop"), "cropBox", group);
  m_crop->setToolTip(QStringLiteral(
      "Click and drag the area to be cropped on the image.  Then use this box to turn cropping on/off."));
  grid->addWidget(m_crop, row++, 0, 1, 3);

  auto* views = new QHBoxLayout;
  m_filtered = panelButton(
      QStringLiteral("F&iltered"),
      QStringLiteral("View the original image with the current filter applied.  To associate the filter with this "
                     "image, click \"Go\" on the top menubar."),
      "filteredButton", group);
  m_original = panelButton(QStringLiteral("Ori&ginal"),
                           QStringLiteral("View the original/unmodified image without using the filter."),
                           "originalButton", group);
  m_clear = panelButton(QStringLiteral("C&lear"),
                        QStringLiteral("Neutral filter (reset all filter parameters to zero)."), "clearButton", group);
  views->addWidget(m_filtered);
  views->addWidget(m_original);
  views->addWidget(m_clear);
  grid->addLayout(views, row++, 0, 1, 3);

  m_darkCurrent = switchBox(QStringLiteral("Dark c&urrent fix"), "darkCurrentBox", group);
  m_highIso = switchBox(QStringLiteral("&High ISO noise filter"), "highIsoBox", group);
  m_exposure = switchBox(QStringLiteral("E&xposure correction"), "exposureBox", group);
  m_blemish = switchBox(QStringLiteral("Ble&mish/pixel corrector"), "blemishBox", group);
  m_mirror = switchBox(QStringLiteral("Mirror ima&ge"), "mirrorBox", group);
  for (QCheckBox* box : {m_darkCurrent, m_highIso, m_exposure, m_blemish, m_mirror}) {
    grid->addWidget(box, row++, 0, 1, 3);
    connect(box, &QCheckBox::clicked, this, &FilterPanel::announce);
  }
  m_blemish->installEventFilter(new ReleaseWatcher(m_blemish, [this] {
    if (m_blemish->isChecked()) emit blemishListRequested();
  }));

  connect(m_rotation, &QLineEdit::textEdited, this, [this] {
    emit rotationEdited();
    announce();
  });
  connect(m_crop, &QCheckBox::clicked, this, [this](bool checked) { emit cropClicked(checked); });
  connect(m_filtered, &QPushButton::clicked, this, &FilterPanel::filteredRequested);
  connect(m_original, &QPushButton::clicked, this, &FilterPanel::originalRequested);
  connect(m_clear, &QPushButton::clicked, this, &FilterPanel::clearRequested);
  markFiltered(false);
}

void FilterPanel::addControl(size_t index, const QString& caption, const QString& accessible, const char* name,
                             SliderScale scale, bool channel) {
  Control& control = m_controls[index];
  control.scale = scale;
  control.channel = channel;
  control.slider = new QSlider(Qt::Horizontal, this);
  control.slider->setRange(0, 100);
  control.slider->setValue(50);
  control.slider->setObjectName(QString::fromLatin1(name) + QStringLiteral("Slider"));
  control.slider->setAccessibleName(accessible + QStringLiteral(" slider"));
  control.slider->setProperty("caption", caption);
  control.slider->setMinimumWidth(110);
  control.text = new QLineEdit(QStringLiteral("0"), this);
  control.text->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
  control.text->setAccessibleName(accessible);
  control.text->setMaximumWidth(48);
  connect(control.slider, &QSlider::valueChanged, this, [this, index](int position) { sliderMoved(index, position); });
  connect(control.text, &QLineEdit::textEdited, this, [this, index](const QString& text) { textEdited(index, text); });
}

void FilterPanel::sliderMoved(size_t index, int position) {
  if (m_quiet) return;
  const QString text = QString::number(valueFromSlider(m_controls[index].scale, position));
  m_quiet = true;
  m_controls[index].text->setText(text);
  // "Lock all channels" moves the six together.
  if (m_controls[index].channel && m_lock->isChecked()) {
    for (Control& other : m_controls) {
      if (!other.channel) continue;
      other.text->setText(text);
      other.slider->setValue(position);
    }
  }
  m_quiet = false;
  announce();
}

void FilterPanel::textEdited(size_t index, const QString& text) {
  if (m_quiet) return;
  const int position = sliderFromValue(m_controls[index].scale, readLeadingInt(text.toStdString()));
  m_quiet = true;
  m_controls[index].slider->setValue(position);
  if (m_controls[index].channel && m_lock->isChecked()) {
    for (Control& other : m_controls) {
      if (!other.channel) continue;
      if (other.text != m_controls[index].text) other.text->setText(text);
      other.slider->setValue(position);
    }
  }
  m_quiet = false;
  announce();
}

void FilterPanel::announce() {
  if (!m_quiet) emit changed();
}

enhance::FilterParams FilterPanel::params() const {
  enhance::FilterParams params = m_rest;
  for (size_t i = 0; i < m_controls.size(); ++i) params.texts.*kTexts[i] = m_controls[i].text->text().toStdString();
  params.texts.rotation = m_rotation->text().toStdString();
  if (!m_crop->isChecked()) params.cropLeft = params.cropTop = params.cropRight = params.cropBottom = 0;
  params.darkCurrentFix = m_darkCurrent->isChecked();
  params.highIsoNoiseFilter = m_highIso->isChecked();
  params.exposureCorrection = m_exposure->isChecked();
  params.blemishCorrector = m_blemish->isChecked();
  params.mirror = m_mirror->isChecked();
  enhance::parseFilterParams(params);
  return params;
}

void FilterPanel::setParams(const enhance::FilterParams& params) {
  m_quiet = true;
  m_rest = params;
  for (size_t i = 0; i < m_controls.size(); ++i) {
    const std::string& text = params.texts.*kTexts[i];
    m_controls[i].text->setText(qs(text));
    m_controls[i].slider->setValue(sliderFromValue(m_controls[i].scale, readLeadingInt(text)));
  }
  m_rotation->setText(qs(params.texts.rotation));
  m_crop->setChecked(params.cropInForce());
  m_darkCurrent->setChecked(params.darkCurrentFix);
  m_highIso->setChecked(params.highIsoNoiseFilter);
  m_exposure->setChecked(params.exposureCorrection);
  m_blemish->setChecked(params.blemishCorrector);
  m_mirror->setChecked(params.mirror);
  m_quiet = false;
}

void FilterPanel::setBlemishes(const std::vector<enhance::BlemishSpot>& spots, const std::string& mode) {
  m_rest.blemishes = spots;
  m_rest.blemishMode = mode;
}

void FilterPanel::setBlemishCorrector(bool on) {
  m_blemish->setChecked(on);
}

bool FilterPanel::cropChecked() const {
  return m_crop->isChecked();
}

void FilterPanel::setCrop(const CropFractions& crop, bool checked) {
  m_rest.cropLeft = crop.left;
  m_rest.cropTop = crop.top;
  m_rest.cropRight = crop.right;
  m_rest.cropBottom = crop.bottom;
  m_crop->setChecked(checked);
}

void FilterPanel::markFiltered(bool filtered) {
  m_filteredInEffect = filtered;
  const QString red = QStringLiteral("color: red;");
  m_filtered->setStyleSheet(filtered ? red : QString());
  m_original->setStyleSheet(filtered ? QString() : red);
}

}  // namespace lumora::viewer::ui
