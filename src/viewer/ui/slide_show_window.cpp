/*
 * Runs a slide show of the print queue in a dialog, with a FullScreenView that can sit over it.
 * run reads the settings, asking for the options first when they say so, and picks the start;
 * runFrom then clears the selection, sizes the window and enters a modal exec, with showIndex
 * queued to run once that loop is live. Every step goes through showIndex, which reads the file's
 * size and stamp, updates the buttons, shows the picture in the window or full screen, starts a
 * prefetch of the next picture and rearms the auto-advance timer. The queue selection doubles as
 * the "not in queue" marks: reject settles the edits and calls finish, which asks before removing
 * the marked entries and otherwise restores the selection saved at the start.
 */
#include "viewer/ui/slide_show_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "document/ui/dialog_keys.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"
#include "imaging/ui/image_view.h"
#include "info/camera_info.h"
#include "viewer/display_rules.h"
#include "viewer/slide_show.h"
#include "viewer/ui/full_screen_view.h"

namespace lumora::viewer::ui {

using document::ui::qs;

namespace {

QPushButton* button(const QString& caption, const QString& hint, const char* name, QWidget* parent) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setToolTip(hint);
  return made;
}

// Widgets that edit with the arrows and Space keep them: the window's step
// keys give way while one of them has the focus.
class KeepEditingKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only ShortcutOverride is intercepted: accepting it tells Qt that the focused widget wants
    // the key itself, so the window-wide step actions from addStepKeys do not fire.
    if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A keypad arrow still counts as a plain key; any other modifier leaves the shortcut to fire
    // as usual.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Space:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: event->accept(); return true;
      default: return false;
    }
  }
};

QLabel* readout(const QString& initial, const QString& accessible, const char* name, QWidget* parent) {
  auto* label = new QLabel(initial, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAccessibleName(accessible);
  label->setFrameShape(QFrame::StyledPanel);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

SlideShowWindow::SlideShowWindow(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                                 QWidget* parent)
    : QDialog(parent), m_commands(commands), m_document(commands.document()), m_pictures(pictures) {
  setWindowTitle(QStringLiteral("Slide Show"));
  setObjectName(QStringLiteral("slideShowWindow"));
  auto* layout = new QHBoxLayout(this);
  m_layout = layout;
  auto* left = new QVBoxLayout;
  m_caption = new QLabel(this);
  m_caption->setObjectName(QStringLiteral("slideCaption"));
  m_picture = new imaging::ui::ImageView(this);
  m_picture->setObjectName(QStringLiteral("slidePicture"));
  m_picture->setAccessibleName(QStringLiteral("Picture"));
  m_picture->setOptions({false, true, true});
  // Mouse tracking makes mouseMoved arrive without a button held, which feeds the pixel and colour
  // readouts.
  m_picture->setMouseTracking(true);
  m_picture->setMinimumSize(320, 240);
  left->addWidget(m_caption);
  left->addWidget(m_picture, 1);
  layout->addLayout(left, 1);

  auto* panel = new QVBoxLayout;
  m_previous = button(QStringLiteral("&Prev"), QStringLiteral("View previous"), "previousSlide", this);
  m_next = button(QStringLiteral("&Next"), QStringLiteral("View next"), "nextSlide", this);
  m_done = button(QStringLiteral("&Done"),
                  QStringLiteral("Back to main window, and save changes to the \"In queue\" parameter below."),
                  "doneButton", this);
  m_inQueue = new QCheckBox(QStringLiteral("In &queue"), this);
  m_inQueue->setObjectName(QStringLiteral("inQueue"));
  m_inQueue->setToolTip(QStringLiteral("Uncheck this box to remove the current image from the queue."));
  m_thumbs = new QRadioButton(QStringLiteral("&Thumbs"), this);
  m_thumbs->setObjectName(QStringLiteral("thumbsView"));
  m_thumbs->setToolTip(QStringLiteral("View only the thumbnails on this screen."));
  m_images = new QRadioButton(QStringLiteral("&Images"), this);
  m_images->setObjectName(QStringLiteral("imagesView"));
  m_images->setToolTip(QStringLiteral("Always view the full size image on this page."));
  auto* views = new QButtonGroup(this);
  views->addButton(m_thumbs);
  views->addButton(m_images);
  QPushButton* turnLeft =
      button(QStringLiteral("R. &Left"), QStringLiteral("Turn the picture a quarter to the left"), "turnLeft", this);
  QPushButton* turnRight =
      button(QStringLiteral("R. &Right"), QStringLiteral("Turn the picture a quarter to the right"), "turnRight", this);
  QPushButton* details =
      button(QStringLiteral("D&etails"), QStringLiteral("The camera information of this image"), "detailsButton", this);
  m_gamma = button(QString(), QStringLiteral("Monitor gamma: click to calibrate"), "gammaButton", this);
  m_aspect = button(QString(), QStringLiteral("Screen aspect ratio: click to measure"), "aspectButton", this);
  auto* gammaLabel = new QLabel(QStringLiteral("&Gamma"), this);
  gammaLabel->setBuddy(m_gamma);
  auto* aspectLabel = new QLabel(QStringLiteral("As&pect"), this);
  aspectLabel->setBuddy(m_aspect);
  // The initial texts are zeros of the same width as later values, so the readouts do not resize
  // when the first values arrive.
  m_pixelX = readout(QStringLiteral("0000"), QStringLiteral("Pixel x"), "pixelX", this);
  m_pixelY = readout(QStringLiteral("0000"), QStringLiteral("Pixel y"), "pixelY", this);
  m_colourR = readout(QStringLiteral("000"), QStringLiteral("Red"), "colourR", this);
  m_colourG = readout(QStringLiteral("000"), QStringLiteral("Green"), "colourG", this);
  m_colourB = readout(QStringLiteral("000"), QStringLiteral("Blue"), "colourB", this);
  m_rightClick = new QLabel(QStringLiteral("Right click=\nfull screen"), this);
  // Its own caption: the shared one's mnemonic is taken here.
  auto* softProof = new QCheckBox(QStringLiteral("S&oft proof"), this);
  softProof->setObjectName(QStringLiteral("softProof"));
  // The box is bound to the shared SoftProof command through m_commands; a settings change it
  // causes reaches the changed handler below.
  m_commands.bind(softProof, document::ui::Command::SoftProof, false);
  m_softProof = softProof;

  for (QWidget* w : std::initializer_list<QWidget*>{m_previous, m_next, m_done, m_inQueue, m_thumbs, m_images, turnLeft,
                                                    turnRight, details, softProof}) {
    panel->addWidget(w);
  }
  auto* monitor = new QGridLayout;
  monitor->addWidget(gammaLabel, 0, 0);
  monitor->addWidget(m_gamma, 0, 1);
  monitor->addWidget(aspectLabel, 1, 0);
  monitor->addWidget(m_aspect, 1, 1);
  panel->addLayout(monitor);
  auto* readouts = new QGridLayout;
  readouts->addWidget(new QLabel(QStringLiteral("Pixel pos."), this), 0, 0, 1, 3);
  readouts->addWidget(m_pixelX, 1, 0);
  readouts->addWidget(m_pixelY, 1, 1);
  readouts->addWidget(new QLabel(QStringLiteral("Curr. Color"), this), 2, 0, 1, 3);
  readouts->addWidget(m_colourR, 3, 0);
  readouts->addWidget(m_colourG, 3, 1);
  readouts->addWidget(m_colourB, 3, 2);
  panel->addLayout(readouts);
  panel->addWidget(m_rightClick);
  panel->addStretch();
  layout->addLayout(panel);

  connect(m_previous, &QPushButton::clicked, this, &SlideShowWindow::showPrevious);
  connect(m_next, &QPushButton::clicked, this, &SlideShowWindow::showNext);
  // Done is a plain reject, so it takes the same path as Escape and closing: settle the edits,
  // close them, and finish.
  connect(m_done, &QPushButton::clicked, this, &SlideShowWindow::reject);
  connect(m_inQueue, &QCheckBox::clicked, this, &SlideShowWindow::setInQueue);
  // The screen colour in use is remembered, so the handler below can tell a change that alters
  // colours from any other settings change.
  m_shownColour = m_pictures.screenColour();
  connect(&m_commands.documentSignals(), &document::ui::DocumentSignals::changed, this,
          [this](document::Changes changes) {
            // The soft proof switched: the slide is shown again in its colours.
            if (!(changes & document::changed::Settings) || !isVisible()) return;
            const ScreenColour now = m_pictures.screenColour();
            if (now == m_shownColour) return;
            m_shownColour = now;
            redisplay();
          });
  connect(m_thumbs, &QRadioButton::clicked, this, &SlideShowWindow::redisplay);
  connect(m_images, &QRadioButton::clicked, this, &SlideShowWindow::redisplay);
  // A left turn is +1 quarter: turnView rotates by -90 degrees per quarter, so positive counts
  // turn anticlockwise.
  connect(turnLeft, &QPushButton::clicked, this, [this] { turnView(1); });
  connect(turnRight, &QPushButton::clicked, this, [this] { turnView(-1); });
  connect(details, &QPushButton::clicked, this, [this] { emit detailsRequested(qs(currentFile())); });
  connect(m_gamma, &QPushButton::clicked, this, &SlideShowWindow::gammaRequested);
  connect(m_aspect, &QPushButton::clicked, this, &SlideShowWindow::aspectRequested);
  connect(m_picture, &imaging::ui::ImageView::mouseMoved, this, &SlideShowWindow::pointerMoved);
  connect(m_picture, &imaging::ui::ImageView::mousePressed, this, &SlideShowWindow::picturePressed);
  // mouseMoved is connected twice, and each move runs both pointerMoved and pictureDragged.
  connect(m_picture, &imaging::ui::ImageView::mouseMoved, this, &SlideShowWindow::pictureDragged);
  connect(m_picture, &imaging::ui::ImageView::mouseReleased, this, &SlideShowWindow::pictureReleased);
  // The timer is single-shot and showIndex rearms it after each step, so it fires at most once per
  // slide.
  m_advance.setSingleShot(true);
  connect(&m_advance, &QTimer::timeout, this, &SlideShowWindow::advanceOnTimer);

  m_fullScreen = new FullScreenView(this);
  connect(m_fullScreen, &FullScreenView::nextRequested, this, &SlideShowWindow::showNext);
  connect(m_fullScreen, &FullScreenView::previousRequested, this, &SlideShowWindow::showPrevious);
  connect(m_fullScreen, &FullScreenView::exitRequested, this, &SlideShowWindow::reject);
  connect(m_fullScreen, &FullScreenView::closed, this, [this] {
    // Closing the view leaves the show running in this window.
    if (m_fullScreenShow) {
      m_fullScreenShow = false;
      // The window's picture was not rebuilt while the show ran full screen, so it is made now.
      if (isVisible()) showInWindow(false);
    }
  });
  // The lambda draws an index uniformly from 0..count-1; run calls it only after checking that the
  // queue is not empty.
  m_random = [this](int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_generator); };
  document::ui::keepReturnInBoxes(*this);
  addStepKeys();
  document::ui::keepOnScreen(*this);
}

void SlideShowWindow::addStepKeys() {
  // The arrows, Space and the page keys step the show wherever the focus is
  // in the window: a focused button does not move the focus with them, nor
  // does Space press it or an arrow switch "Thumbs" and "Images".
  const auto stepWith = [this](const QList<QKeySequence>& keys, void (SlideShowWindow::*step)()) {
    // Each action belongs to the dialog with WindowShortcut context, so its keys work from any
    // focused child, unless a filter installed by keepEditingKeys claims them first.
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, step);
    addAction(action);
  };
  stepWith({QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Space),
            QKeySequence(Qt::Key_PageDown)},
           &SlideShowWindow::showNext);
  stepWith({QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_PageUp)},
           &SlideShowWindow::showPrevious);
  // The filter is created once here and installed only on widgets passed to keepEditingKeys.
  m_keepKeys = new KeepEditingKeys(this);
  // The picture takes the focus when the show opens, not the button that
  // had it when the last show ended.
  m_picture->setFocusPolicy(Qt::StrongFocus);
}

void SlideShowWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The focus is given after the base showEvent, on every showing.
  m_picture->setFocus(Qt::OtherFocusReason);
}

SlideShowWindow::~SlideShowWindow() = default;

void SlideShowWindow::keepEditingKeys(QWidget* widget) {
  // Every widget handed in shares this one filter, whose parent is the window.
  widget->installEventFilter(m_keepKeys);
}

void SlideShowWindow::setPrefetchCodec(std::unique_ptr<imaging::ImageCodec> codec) {
  // Any earlier prefetcher is replaced, and whatever it had ready is dropped.
  m_prefetch = std::make_unique<SlidePrefetch>(std::move(codec));
}

SlideRequest SlideShowWindow::requestFor(int index, QSize wanted) const {
  // Queue positions are 1-based, so index 0 reads entry 1. Sizes are raised to at least 1 by 1, so
  // a collapsed widget still asks for a picture. Gamma, filter, screen colour and camera
  // orientation are read at the moment of the call.
  return {m_document.printQueue().entry(index + 1).fileName,
          {std::max(wanted.width(), 1), std::max(wanted.height(), 1)},
          m_document.monitorGamma(),
          m_document.globalFilter(),
          m_pictures.screenColour(),
          m_document.codec().cameraOrientation()};
}

QImage SlideShowWindow::slide(const SlideRequest& request) {
  // The prefetched picture when it is the one wanted; the same pixels as
  // making it now.
  if (m_prefetch) {
    if (std::optional<imaging::Image> made = m_prefetch->take(request)) return document::ui::toQImage(*made);
  }
  // With no matching prefetch, the picture is made here with the document's codec before this
  // returns.
  const QImage made = document::ui::toQImage(slidePicture(m_document.codec(), request));
  // An image that cannot be read shows as such, not as an empty window.
  if (made.isNull()) return document::ui::unreadablePicture(QSize(request.wanted.width, request.wanted.height));
  return made;
}

QRect SlideShowWindow::screenPlacement(QSize imageSize) const {
  return fullScreenPlacement(imageSize, screenGeometryOf(*this), screenAspect());
}

double SlideShowWindow::screenAspect() const {
  return screenAspectFor(*this, m_document.settings().screenAspect);
}

void SlideShowWindow::prefetchAfter(int index) {
  const int count = m_document.printQueue().entryCount();
  // With fewer than two entries there is no other picture to prepare.
  if (!m_prefetch || count < 2) return;
  const persist::Settings settings = m_document.settings();
  // The next picture in order; a random one cannot be foreseen.
  const bool autoAdvance = m_autoAdvance;
  if (autoAdvance && !settings.nextSlideOrder) return;
  // After the last entry, auto advance wraps to 0 and stepping by hand stops; with count 5 and
  // index 4, next is 0 when advancing automatically and nothing otherwise.
  const int next = index + 1 < count ? index + 1 : (autoAdvance ? 0 : -1);
  if (next < 0) return;
  if (m_fullScreenShow) {
    // Full screen: the next file's header gives its size, and the request uses its full-screen
    // placement, the same size that showOnScreen will ask for.
    const imaging::ImageFileInfo info =
        m_document.codec().readFileInfo(m_document.printQueue().entry(next + 1).fileName);
    m_prefetch->start(requestFor(next, screenPlacement(QSize(info.width, info.height)).size()));
  } else if (!m_thumbs->isChecked() ||
             m_pictures.cachedThumbnail(m_document.printQueue().entry(next + 1).fileName).isNull()) {
    // In the window a picture is prefetched unless Thumbs is on and a cached thumbnail exists,
    // matching showInWindow, which uses that thumbnail instead.
    m_prefetch->start(requestFor(next, m_picture->size()));
  }
}

bool SlideShowWindow::run() {
  // An empty queue returns false without opening anything.
  if (m_document.printQueue().empty()) return false;
  // When the settings ask for the options first, m_askOptions runs and a false answer means the
  // show does not start; with no callback set, the check is skipped.
  if (m_document.settings().showSlideShowOptions && m_askOptions && !m_askOptions()) return false;
  // The settings are read after the options window, so choices just confirmed there apply.
  const persist::Settings settings = m_document.settings();
  m_fullScreenShow = settings.slideShowFullScreen;
  m_autoAdvance = !settings.userAdvance;
  std::optional<int> start;
  // A random-order show full screen starts at a random entry; otherwise runFrom starts from
  // slideShowStart of the selection.
  if (m_fullScreenShow && !settings.nextSlideOrder) start = m_random(m_document.printQueue().entryCount());
  runFrom(start);
  return true;
}

void SlideShowWindow::runFrom(std::optional<int> start) {
  const persist::Settings settings = m_document.settings();
  std::vector<bool> selected;
  for (const queue::QueueEntry& entry : m_document.printQueue().entries()) selected.push_back(entry.selected);
  // The start is computed from the selection before the selection is cleared below.
  const int first = start.value_or(slideShowStart(selected));
  // Every picture starts "In queue": a selection made for another purpose
  // (a print job's progress, a Remove not yet pressed) is no removal. It
  // comes back when the show ends without removing anything.
  m_selectionBefore = selected;
  (void)m_document.setSelected({});
  (settings.slideShowImages ? m_images : m_thumbs)->setChecked(true);
  // m_leaving is reset so that reject runs its work once per show.
  m_leaving = false;
  m_pixelX->setText(QStringLiteral("0000"));
  m_pixelY->setText(QStringLiteral("0000"));
  for (QLabel* colour : {m_colourR, m_colourG, m_colourB}) colour->setText(QStringLiteral("000"));
  // The window is sized to the screen's available area before exec shows it.
  setGeometry(screenArea());
  m_index = first;
  // exec blocks until the dialog closes, so the first slide is shown from inside its event loop,
  // once the window is up with its size.
  QTimer::singleShot(0, this, [this, first] { showIndex(first); });
  (void)exec();
}

QString SlideShowWindow::caption() const {
  return m_caption->text();
}

std::string SlideShowWindow::currentFile() const {
  const queue::PrintQueue& queue = m_document.printQueue();
  // An index outside the queue gives an empty name.
  if (m_index < 0 || m_index >= queue.entryCount()) return {};
  return queue.entry(m_index + 1).fileName;
}

QRect SlideShowWindow::screenArea() const {
  // The window with its frame fills the screen less its panels: the
  // client area is that less the window manager's frame.
  return document::ui::toQRect(clientOf(document::ui::availableAreaOf(*this), document::ui::frameMarginsOf(*this)));
}

void SlideShowWindow::showIndex(int index) {
  const int count = m_document.printQueue().entryCount();
  if (count == 0) return;
  // The index is clamped, so an out-of-range index lands on the first or last entry; the queue may
  // also have shrunk since m_index was set.
  m_index = std::clamp(index, 0, count - 1);
  m_viewTurns = 0;
  const std::string file = currentFile();
  const imaging::ImageFileInfo info = m_document.codec().readFileInfo(file);
  // The header's size serves the full-screen placement, the caption and the pixel readout.
  m_imageSize = QSize(info.width, info.height);
  const persist::Settings settings = m_document.settings();
  std::string cameraTime = "N/A";
  // The camera date is read only when the date stamp is wanted, which spares reading the camera
  // facts otherwise.
  if (settings.stampDateTime) {
    cameraTime = info::readCameraInfo(file, info, m_document.codec().readCameraFacts(file)).dateTime;
  }
  m_stamp = qs(slideStamp(m_index, settings.stampSlideNumber, settings.stampDateTime, cameraTime,
                          settings.stampDateTime ? slideFileTime(file) : std::string()));
  const SlideSteps steps = slideSteps(m_index, count);
  m_previous->setEnabled(steps.previous);
  m_next->setEnabled(steps.next);
  // The box is the inverse of the entry's selection: a selected entry is one marked to leave.
  m_inQueue->setChecked(!m_document.printQueue().entry(m_index + 1).selected);
  m_gamma->setText(QString::number(m_document.monitorGamma(), 'f', 2));
  m_aspect->setText(QString::number(screenAspect(), 'f', 2));
  if (m_fullScreenShow) {
    showOnScreen(true);
  } else {
    showInWindow(true);
  }
  updateCaption();
  emit currentFileChanged(qs(file));
  prefetchAfter(m_index);
  // The timer is stopped first, so a step by hand restarts the full interval; a displayForText of
  // 5 arms it for 5000 ms.
  m_advance.stop();
  if (autoAdvanceRuns(m_autoAdvance, count)) {
    m_advance.start(displaySecondsFromText(settings.displayForText) * 1000);
  }
}

void SlideShowWindow::redisplay() {
  // A window not showing has nothing to show again: its next run starts afresh.
  if (m_document.printQueue().empty() || !isVisible()) return;
  // The full-screen view is refreshed when the show runs full screen or when the view was opened
  // over a windowed show.
  if (m_fullScreenShow || m_fullScreen->isVisible()) {
    showOnScreen(true);
  } else {
    showInWindow(false);
  }
  m_gamma->setText(QString::number(m_document.monitorGamma(), 'f', 2));
  m_aspect->setText(QString::number(screenAspect(), 'f', 2));
}

void SlideShowWindow::showInWindow(bool) {
  const std::string file = currentFile();
  QImage picture;
  if (m_thumbs->isChecked()) picture = m_pictures.cachedThumbnail(file);
  // A thumbnail missing from the cache falls back to a full picture at the widget's size, as the
  // Images view always uses.
  if (picture.isNull()) picture = slide(requestFor(m_index, m_picture->size()));
  setShownPicture(picture);
}

void SlideShowWindow::setShownPicture(const QImage& picture) {
  m_shown = picture;
  // turnView(0) applies the current view turns to the new picture without changing them.
  turnView(0);
}

void SlideShowWindow::showPixel(int x, int y) {
  // Zero-padded to four digits, so 37 shows as 0037.
  m_pixelX->setText(QStringLiteral("%1").arg(x, 4, 10, QLatin1Char('0')));
  m_pixelY->setText(QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')));
}

void SlideShowWindow::setRightClickText(const QString& text) {
  m_rightClick->setText(text);
}

void SlideShowWindow::hideSlideChoices() {
  for (QWidget* choice : std::initializer_list<QWidget*>{m_thumbs, m_images, m_softProof}) choice->setVisible(false);
}

void SlideShowWindow::showOnScreen(bool stepsOpen) {
  // The image's size was read when it became the current one.
  const QRect placed = screenPlacement(m_imageSize);
  const QImage picture = slide(requestFor(m_index, placed.size()));
  const SlideSteps steps = slideSteps(m_index, m_document.printQueue().entryCount());
  // With stepsOpen false, the view's menu and step keys stay shut even where the queue allows a
  // step.
  m_fullScreen->setSteps(stepsOpen && steps.previous, stepsOpen && steps.next);
  m_fullScreen->setStamp(m_stamp);
  // The picture was made at the placed size, so the view draws it unscaled.
  m_fullScreen->showPicture(picture, placed, screenGeometryOf(*this));
}

void SlideShowWindow::showFullScreen() {
  if (m_document.printQueue().empty()) return;
  // The view opens over a windowed show without setting m_fullScreenShow, so closing it returns to
  // the window.
  showOnScreen(true);
}

void SlideShowWindow::updateCaption() {
  const QString text = qs(slideCaption(currentFile(), m_imageSize.width(), m_imageSize.height(), m_index,
                                       m_document.printQueue().entryCount()));
  // A stamp is added after a space.
  m_caption->setText(m_stamp.isEmpty() ? text : text + QLatin1Char(' ') + m_stamp);
}

void SlideShowWindow::turnView(int quarterTurns) {
  // Turns for viewing only; the filter stays as it is.
  m_viewTurns = (m_viewTurns + quarterTurns + 4) % 4;
  // m_shown stays unrotated and each call rotates from it, so the total turn is always
  // m_viewTurns.
  m_picture->setPicture(m_viewTurns == 0 ? m_shown : m_shown.transformed(QTransform().rotate(-90.0 * m_viewTurns)));
}

void SlideShowWindow::setInQueue(bool inQueue) {
  std::vector<int> marked;
  const queue::PrintQueue& queue = m_document.printQueue();
  // The whole selection is rebuilt with only the current entry's mark taken from the box, because
  // setSelected takes the full list of marked positions.
  for (int position = 1; position <= queue.entryCount(); ++position) {
    const bool selected = position == m_index + 1 ? !inQueue : queue.entry(position).selected;
    if (selected) marked.push_back(position);
  }
  // If the document refuses, the box goes back to the entry's actual state.
  if (!m_document.setSelected(marked)) m_inQueue->setChecked(!queue.entry(m_index + 1).selected);
}

void SlideShowWindow::showNext() {
  // Closed steps are ignored, so buttons, keys and the wheel all share the same bounds.
  if (!slideSteps(m_index, m_document.printQueue().entryCount()).next) return;
  // Changes are settled while m_index still names the slide being left.
  settleChanges();
  showIndex(m_index + 1);
}

void SlideShowWindow::showPrevious() {
  if (!slideSteps(m_index, m_document.printQueue().entryCount()).previous) return;
  settleChanges();
  showIndex(m_index - 1);
}

void SlideShowWindow::advanceOnTimer() {
  const persist::Settings settings = m_document.settings();
  // autoAdvanceIndex picks the next entry in order, or one through m_random.
  showIndex(autoAdvanceIndex(m_index, m_document.printQueue().entryCount(), settings.nextSlideOrder, m_random));
}

void SlideShowWindow::pointerMoved(QPoint point) {
  const QImage& shown = m_picture->picture();
  if (shown.isNull()) return;
  const imaging::ViewPlacement placed = m_picture->placement();
  // The image turned for viewing has its sides exchanged.
  const bool sideways = m_viewTurns % 2 == 1;
  // A 4000 by 3000 image turned once is measured as 3000 by 4000 against its placement.
  const int imageWidth = sideways ? m_imageSize.height() : m_imageSize.width();
  const int imageHeight = sideways ? m_imageSize.width() : m_imageSize.height();
  // The coordinates are relative to the placed picture; when nothing comes back, the readouts keep
  // their last values.
  std::optional<PixelPosition> pixel = pixelUnderPointer(point.x() - placed.x, point.y() - placed.y, placed.width,
                                                         placed.height, imageWidth, imageHeight);
  if (!pixel) return;
  // A picture turned or mirrored by a filter: the readout names the image's
  // own pixel, where a blemish spot would go.
  if (!sideways) {
    if (const std::optional<PixelPosition> underPointer = shownImagePixel(point)) pixel = underPointer;
  }
  showPixel(pixel->x, pixel->y);
  // The colour is sampled from the picture actually shown, which may be a thumbnail, by scaling
  // the offset to its size: an offset of 200 in a 400-wide placement of an 800-wide picture
  // samples x 400. The max guards against a zero-width placement.
  const int sx = std::clamp((point.x() - placed.x) * shown.width() / std::max(placed.width, 1), 0, shown.width() - 1);
  const int sy =
      std::clamp((point.y() - placed.y) * shown.height() / std::max(placed.height, 1), 0, shown.height() - 1);
  const QColor colour = shown.pixelColor(sx, sy);
  // Each channel is zero-padded to three digits, so 7 shows as 007.
  m_colourR->setText(QStringLiteral("%1").arg(colour.red(), 3, 10, QLatin1Char('0')));
  m_colourG->setText(QStringLiteral("%1").arg(colour.green(), 3, 10, QLatin1Char('0')));
  m_colourB->setText(QStringLiteral("%1").arg(colour.blue(), 3, 10, QLatin1Char('0')));
}

void SlideShowWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown: showNext(); return;
    case Qt::Key_Left:
    case Qt::Key_PageUp: showPrevious(); return;
    case Qt::Key_F:
      // F alone opens full screen; with a modifier it passes on to the dialog.
      if (event->modifiers() == Qt::NoModifier) {
        showFullScreen();
        return;
      }
      break;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

void SlideShowWindow::wheelEvent(QWheelEvent* event) {
  // Scrolling down steps forward and scrolling up steps back, as in the full-screen view.
  if (event->angleDelta().y() < 0) showNext();
  if (event->angleDelta().y() > 0) showPrevious();
}

void SlideShowWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The picture is rebuilt at the new size only for a windowed show.
  if (isVisible() && !m_fullScreenShow && !m_document.printQueue().empty()) showInWindow(false);
}

void SlideShowWindow::reject() {
  // A second call while leaving does nothing, for example through the full-screen view's Exit or a
  // close during finish, until runFrom resets the flag.
  if (m_leaving) return;
  m_leaving = true;
  settleChanges();
  closeEdits();
  finish();
  QDialog::reject();
}

void SlideShowWindow::finish() {
  m_advance.stop();
  if (m_fullScreen->isVisible()) {
    // m_fullScreenShow is cleared before closing, so the closed handler does not redraw into the
    // window being left.
    m_fullScreenShow = false;
    m_fullScreen->close();
  }
  // The view choice stays for the next show.
  const bool images = !m_thumbs->isChecked();
  m_document.changeSettings([images](persist::Settings& s) { s.slideShowImages = images; });
  // The entries whose "In queue" box is unchecked leave the queue, in one
  // operation with one layout and one undo step ("Remove 3 Photos"), once
  // the user has confirmed how many go.
  const int unchecked = m_document.printQueue().selectedCount();
  bool removed = false;
  if (unchecked > 0) {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, windowTitle(), QString::fromStdString(removeUncheckedQuestion(unchecked)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Only a Yes that actually removes at least one entry counts; No, or a removal of nothing,
    // keeps the entries and brings back the old marks.
    removed = answer == QMessageBox::Yes && m_document.removeSelected() > 0;
  }
  if (!removed) restoreSelectionBefore();
}

void SlideShowWindow::restoreSelectionBefore() {
  std::vector<int> positions;
  // The queue may have changed length during the show, so only positions present in both are
  // restored: 5 saved flags over 3 entries restore positions 1 to 3.
  const int count = std::min(m_document.printQueue().entryCount(), static_cast<int>(m_selectionBefore.size()));
  for (int position = 1; position <= count; ++position) {
    if (m_selectionBefore[static_cast<size_t>(position - 1)]) positions.push_back(position);
  }
  (void)m_document.setSelected(positions);
  // The saved flags are emptied, so they are used only once.
  m_selectionBefore.clear();
}

void SlideShowWindow::picturePressed(QPoint, Qt::MouseButton) {}

void SlideShowWindow::pictureDragged(QPoint, Qt::MouseButtons) {}

void SlideShowWindow::pictureReleased(QPoint, Qt::MouseButton button) {
  // A right click on the picture opens full screen over the window.
  if (button == Qt::RightButton) showFullScreen();
}

std::optional<PixelPosition> SlideShowWindow::shownImagePixel(QPoint) const {
  return std::nullopt;
}

}  // namespace lumora::viewer::ui
