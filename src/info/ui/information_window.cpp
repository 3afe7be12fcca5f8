#include "info/ui/information_window.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "document/print_document.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"

namespace lumora::info::ui {

namespace {

struct Field {
  const char* caption;  // with its mnemonic
  const char* label;    // as valueOf() names it
  std::string CameraInfo::*text;
};

// In window order: the first seven in "Camera", the rest in "Image".
constexpr int kCameraFieldCount = 7;
const std::array<Field, 12> kFields{{
    {"&Make:", "Make", &CameraInfo::make},
    {"M&odel:", "Model", &CameraInfo::model},
    {"&Date/Time:", "Date/Time", &CameraInfo::dateTime},
    {"&Flash:", "Flash", &CameraInfo::flash},
    {"F-&Number:", "F-Number", &CameraInfo::fNumber},
    {"&Shutter:", "Shutter", &CameraInfo::shutter},
    {"Focal &Len:", "Focal Len", &CameraInfo::focalLength},
    {"&Resolution:", "Resolution", &CameraInfo::resolution},
    {"Image &Type:", "Image Type", &CameraInfo::imageType},
    {"Image Si&ze:", "Image Size", &CameraInfo::imageSize},
    {"Dept&h:", "Depth", &CameraInfo::depth},
    {"N&ame:", "Name", &CameraInfo::name},
}};

}  // namespace

InformationWindow::InformationWindow(QWidget* parent) : QDialog(parent), m_home(parent) {
  setWindowTitle(QStringLiteral("Embedded Image Information"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* camera = new QGroupBox(QStringLiteral("&Camera"), this);
  auto* image = new QGroupBox(QStringLiteral("&Image"), this);
  auto* cameraForm = new QFormLayout(camera);
  auto* imageForm = new QFormLayout(image);
  const QString notAvailable = document::ui::qs(kNotAvailable);
  std::vector<QLabel*> captions;
  for (size_t i = 0; i < kFields.size(); ++i) {
    const bool inCamera = i < kCameraFieldCount;
    QWidget* group = inCamera ? camera : image;
    auto* caption = new QLabel(QString::fromLatin1(kFields[i].caption), group);
    // Read-only boxes rather than plain labels: each can take the focus, its
    // text can be copied, and a screen reader says which field it is.
    auto* value = new QLineEdit(notAvailable, group);
    value->setReadOnly(true);
    value->setFrame(false);
    // Shown on the window's own background: information, not a box to fill.
    QPalette palette = value->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    value->setPalette(palette);
    value->setObjectName(QStringLiteral("info") + QString::fromLatin1(kFields[i].label)
                                                      .remove(QLatin1Char(' '))
                                                      .remove(QLatin1Char('/'))
                                                      .remove(QLatin1Char('-')));
    value->setAccessibleName(QString::fromLatin1(kFields[i].label));
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("8.0 mm (1.0x) 1600 x 1200")));
    caption->setBuddy(value);
    (inCamera ? cameraForm : imageForm)->addRow(caption, value);
    m_values[i] = value;
    captions.push_back(caption);
  }
  // One column for the values of both groups.
  int captionWidth = 0;
  for (const QLabel* caption : captions) captionWidth = std::max(captionWidth, caption->sizeHint().width());
  for (QLabel* caption : captions) caption->setMinimumWidth(captionWidth);
  layout->addWidget(camera);
  layout->addWidget(image);
  auto* buttons = new QHBoxLayout;
  m_close = new QPushButton(QStringLiteral("Clos&e"), this);
  m_close->setObjectName(QStringLiteral("closeInformation"));
  m_close->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(m_close);
  layout->addLayout(buttons);
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);

  for (size_t i = 1; i < m_values.size(); ++i) setTabOrder(m_values[i - 1], m_values[i]);
  setTabOrder(m_values.back(), m_close);
  document::ui::keepOnScreen(*this);
}

void InformationWindow::setSavedPosition(int32_t top, int32_t left) {
  m_savedTop = top;
  m_savedLeft = left;
}

void InformationWindow::showInfo(const CameraInfo& information) {
  for (size_t i = 0; i < kFields.size(); ++i) {
    m_values[i]->setText(document::ui::qs(information.*kFields[i].text));
    m_values[i]->setCursorPosition(0);
  }
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  if (!isVisible()) {
    // A modal window (the slide show) blocks every window but its own:
    // asked from one, the window is its child, so it opens above it and
    // takes the keyboard and the mouse.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* owner = modal && modal != this ? modal : m_home.data();
    if (parentWidget() != owner) setParent(owner, windowFlags());
    adjustSize();
    placeOnScreen();
    m_wasActive = false;
    show();
  }
  raise();
  activateWindow();
  m_close->setFocus();
}

QString InformationWindow::valueOf(const QString& label) const {
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (label == QLatin1String(kFields[i].label)) return m_values[i]->text();
  }
  return {};
}

void InformationWindow::placeOnScreen() {
  const QPoint saved(m_savedLeft, m_savedTop);
  // The frame the window manager will draw counts: its title bar too must
  // be on the screen.
  const ScreenRect frame = document::ui::expectedFrameOf(*this);
  const QSize size(frame.width, frame.height);
  if (QScreen* screen = QGuiApplication::screenAt(saved)) {
    // The saved corner counts; the window is moved in only as far as needed
    // to be seen whole.
    const QRect area = screen->availableGeometry();
    const int left = std::max(area.left(), std::min(saved.x(), area.right() + 1 - size.width()));
    const int top = std::max(area.top(), std::min(saved.y(), area.bottom() + 1 - size.height()));
    move(left, top);
    return;
  }
  // Off every screen (a monitor since removed): centred where the program is.
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void InformationWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    m_wasActive = true;
  } else if (m_wasActive && isVisible()) {
    // Another window took the focus: the information has been read.
    close();
  }
}

void InformationWindow::done(int result) {
  // Every way of closing (the button, Escape, the title bar, losing the
  // focus) ends here.
  const bool wasVisible = isVisible();
  QDialog::done(result);
  if (!wasVisible) return;
  m_wasActive = false;
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  const QPoint corner = frameGeometry().topLeft();
  setSavedPosition(corner.y(), corner.x());
  // Closed, it belongs to its maker again, and lives as long as that does.
  if (parentWidget() != m_home.data()) setParent(m_home.data(), windowFlags());
  emit closedAt(corner.y(), corner.x());
}

void showFileInformation(InformationWindow& window, const document::PrintDocument& document, const QString& file) {
  if (file.isEmpty()) return;
  const persist::Settings settings = document.settings();
  window.setSavedPosition(settings.infoWindowTop, settings.infoWindowLeft);
  const std::string path = file.toStdString();
  window.showInfo(readCameraInfo(path, document.codec().readFileInfo(path), document.codec().readCameraFacts(path)));
}

}  // namespace lumora::info::ui
