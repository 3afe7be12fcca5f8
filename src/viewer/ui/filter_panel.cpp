/*
 * Builds the "Filter/Enh." group: a slider and a text box for each slider control, the channel
 * lock, rotation box, crop box, view buttons and filter switches, all editing the
 * FilterEditSession the panel is given. Edits go one way, into the session through setText,
 * setSwitch and the like; the session's notices come back through showSession, which refreshes the
 * widgets. While it does, m_quiet keeps slider moves from writing back into the session, and
 * m_moving keeps the slider being dragged from being repositioned under the mouse. The listener is
 * added in the constructor and removed in the destructor, so the session never calls a deleted
 * panel.
 */
#include "viewer/ui/filter_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "common/numeric.h"
#include "document/ui/text.h"

namespace lumora::viewer::ui {

using document::ui::qs;

namespace {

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
  // The watcher is a child of the watched box, so it is deleted along with that box.
  ReleaseWatcher(QObject* parent, std::function<void()> released) : QObject(parent), m_released(std::move(released)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The mouse button, or the space bar that checks the box from the keyboard.
    const bool spaceReleased = event->type() == QEvent::KeyRelease &&
                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
                               !static_cast<QKeyEvent*>(event)->isAutoRepeat();
    if (event->type() == QEvent::MouseButtonRelease || spaceReleased) {
      // The event is never consumed here; the box still handles it and toggles.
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

FilterPanel::FilterPanel(enhance::FilterEditSession& session, QWidget* parent) : QWidget(parent), m_session(session) {
  using enhance::FilterControl;
  setObjectName(QStringLiteral("filterPanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral("Filter/Enh."), this);
  outer->addWidget(group);
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(2);

  // Each addControl fills the m_controls slot indexed by its FilterControl; the caption is kept on
  // the slider for the label made in the loop below.
  addControl(FilterControl::Sharpen, QStringLiteral("&Sharpen"), QStringLiteral("Sharpen"), "sharpen",
             SliderScale::Sharpen);
  addControl(FilterControl::Brightness, QStringLiteral("&Brightness"), QStringLiteral("Brightness"), "brightness",
             SliderScale::Percent);
  addControl(FilterControl::Contrast, QStringLiteral("Co&ntrast"), QStringLiteral("Contrast"), "contrast",
             SliderScale::Percent);
  addControl(FilterControl::Red, QStringLiteral("R"), QStringLiteral("Red"), "red", SliderScale::Percent);
  addControl(FilterControl::Green, QStringLiteral("G"), QStringLiteral("Green"), "green", SliderScale::Percent);
  addControl(FilterControl::Blue, QStringLiteral("B"), QStringLiteral("Blue"), "blue", SliderScale::Percent);
  addControl(FilterControl::Yellow, QStringLiteral("Y"), QStringLiteral("Yellow"), "yellow", SliderScale::Percent);
  addControl(FilterControl::Magenta, QStringLiteral("M"), QStringLiteral("Magenta"), "magenta", SliderScale::Percent);
  addControl(FilterControl::Cyan, QStringLiteral("C"), QStringLiteral("Cyan"), "cyan", SliderScale::Percent);
  // Every control numbered below Rotation gets a grid row i of label, slider and text box;
  // Rotation has a text box only, and its slider stays null.
  const int sliders = static_cast<int>(FilterControl::Rotation);
  for (int i = 0; i < sliders; ++i) {
    const Control& control = m_controls[static_cast<size_t>(i)];
    auto* label = new QLabel(control.slider->property("caption").toString(), group);
    label->setBuddy(control.text);
    grid->addWidget(label, i, 0);
    grid->addWidget(control.slider, i, 1);
    grid->addWidget(control.text, i, 2);
  }
  int row = sliders;
  m_lock = switchBox(QStringLiteral("Loc&k all channels"), "lockChannels", group);
  grid->addWidget(m_lock, row++, 0, 1, 3);
  auto* rotation = new QLineEdit(QStringLiteral("0"), group);
  rotation->setObjectName(QStringLiteral("rotationText"));
  rotation->setAccessibleName(QStringLiteral("Rotate (deg)"));
  rotation->setMaximumWidth(60);
  // The rotation box is placed in the controls array so showSession refreshes it like the others.
  m_controls[static_cast<size_t>(FilterControl::Rotation)].text = rotation;
  auto* rotationLabel = new QLabel(QStringLiteral("R&otate (deg)"), group);
  rotationLabel->setBuddy(rotation);
  grid->addWidget(rotationLabel, row, 0, 1, 2);
  grid->addWidget(rotation, row++, 2);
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

  // In FilterSwitch's order.
  m_switches = {switchBox(QStringLiteral("Dark c&urrent fix"), "darkCurrentBox", group),
                switchBox(QStringLiteral("&High ISO noise filter"), "highIsoBox", group),
                switchBox(QStringLiteral("E&xposure correction"), "exposureBox", group),
                switchBox(QStringLiteral("Ble&mish/pixel corrector"), "blemishBox", group),
                switchBox(QStringLiteral("Mirror ima&ge"), "mirrorBox", group)};
  // The boxes' order matches FilterSwitch's numbering, so index i maps to the switch with that
  // value.
  for (size_t i = 0; i < m_switches.size(); ++i) {
    grid->addWidget(m_switches[i], row++, 0, 1, 3);
    const auto which = static_cast<enhance::FilterSwitch>(i);
    // clicked fires only on user action, not on setChecked, so showSession setting the boxes never
    // sends a switch back to the session.
    connect(m_switches[i], &QCheckBox::clicked, this, [this, which](bool on) { m_session.setSwitch(which, on); });
  }
  QCheckBox* blemish = m_switches[static_cast<size_t>(enhance::FilterSwitch::BlemishCorrector)];
  // The list is asked for only when the release leaves the blemish box checked, not when it
  // unchecks it.
  blemish->installEventFilter(new ReleaseWatcher(blemish, [this, blemish] {
    if (blemish->isChecked()) emit blemishListRequested();
  }));

  // textEdited fires only on typing, not on setText, so showSession's refresh never echoes back.
  connect(rotation, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_session.setText(FilterControl::Rotation, text.toStdString()); });
  connect(m_lock, &QCheckBox::toggled, this, [this](bool locked) { m_session.setChannelsLocked(locked); });
  connect(m_crop, &QCheckBox::clicked, this, &FilterPanel::cropClicked);
  connect(m_filtered, &QPushButton::clicked, this, [this] { m_session.showFiltered(); });
  connect(m_original, &QPushButton::clicked, this, [this] { m_session.showOriginal(); });
  connect(m_clear, &QPushButton::clicked, this, [this] { m_session.clear(); });
  m_listener = m_session.addListener([this](enhance::EditChanges changes) { showSession(changes); });
  // The session starts with the same lock state the box shows.
  m_session.setChannelsLocked(m_lock->isChecked());
  // All change bits set: every part of the panel is filled from the session at once.
  showSession(~enhance::EditChanges{0});
}

FilterPanel::~FilterPanel() {
  m_session.removeListener(m_listener);
}

void FilterPanel::addControl(enhance::FilterControl which, const QString& caption, const QString& accessible,
                             const char* name, SliderScale scale) {
  Control& control = m_controls[static_cast<size_t>(which)];
  control.scale = scale;
  control.slider = new QSlider(Qt::Horizontal, this);
  // Sliders span 0..100 and start at the middle; the text starts at "0".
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
  connect(control.slider, &QSlider::valueChanged, this, [this, which](int position) { sliderMoved(which, position); });
  connect(control.text, &QLineEdit::textEdited, this,
          [this, which](const QString& text) { m_session.setText(which, text.toStdString()); });
}

void FilterPanel::sliderMoved(enhance::FilterControl control, int position) {
  // Slider moves made by showSession itself are dropped here.
  if (m_quiet) return;
  const int value = valueFromSlider(m_controls[static_cast<size_t>(control)].scale, position);
  // m_moving is set only during setText, so the notice that follows updates the text but leaves
  // this slider where the mouse holds it.
  m_moving = control;
  m_session.setText(control, std::to_string(value));
  m_moving.reset();
}

void FilterPanel::cropClicked(bool checked) {
  // The session refuses crop until a frame is defined; the box is then put back to the session's
  // state.
  if (m_session.setCropOn(checked)) return;
  m_crop->setChecked(m_session.cropOn());
  QMessageBox::critical(window(), window()->windowTitle(),
                        QStringLiteral("You must define the area to crop first.\nClick and drag on the image using "
                                       "the mouse."));
}

void FilterPanel::showSession(enhance::EditChanges changes) {
  // m_quiet stays on while widgets are set, so valueChanged from sliders set here is ignored by
  // sliderMoved.
  m_quiet = true;
  if (changes & enhance::edit_changed::Values) {
    for (size_t i = 0; i < m_controls.size(); ++i) {
      const Control& control = m_controls[i];
      const auto which = static_cast<enhance::FilterControl>(i);
      const QString text = qs(m_session.text(which));
      // A box being typed in keeps its cursor: it already reads the text.
      if (control.text->text() != text) control.text->setText(text);
      if (control.slider && m_moving != which) {
        // The slider follows the whole number read from the start of the control's text, through
        // its own scale.
        control.slider->setValue(sliderFromValue(control.scale, readLeadingInt(m_session.text(which))));
      }
    }
    // Switches are set with setChecked, which does not emit clicked, so the session is not told
    // back.
    for (size_t i = 0; i < m_switches.size(); ++i) {
      m_switches[i]->setChecked(m_session.switchOn(static_cast<enhance::FilterSwitch>(i)));
    }
  }
  if (changes & enhance::edit_changed::Crop) m_crop->setChecked(m_session.cropOn());
  if (changes & enhance::edit_changed::View) {
    // "Filtered" or "Original" in red: which of the two is in effect.
    const bool filtered = m_session.filteredShown();
    const QString red = QStringLiteral("color: red;");
    m_filtered->setStyleSheet(filtered ? red : QString());
    m_original->setStyleSheet(filtered ? QString() : red);
  }
  m_quiet = false;
}

}  // namespace lumora::viewer::ui
