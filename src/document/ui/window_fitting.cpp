/*
 * Keeps a top-level window's frame, the window manager's margins included, inside its screen's
 * available area. frameMarginsOf measures the margins from the gap between frame and client
 * geometry, borrowing them from another framed window when this one has none yet. keepOnScreen
 * attaches one ScreenKeeper per window as an event filter. That filter refits on Show and on each
 * Move or Resize until the window is activated, so the margins that arrive late still count.
 */
#include "document/ui/window_fitting.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace lumora::document::ui {

namespace {

// A hidden window, or one whose frame equals its client area, gives no margins, so the caller
// falls back to another window's margins.
std::optional<FrameMargins> ownMargins(const QWidget& window) {
  if (!window.isVisible()) return std::nullopt;
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  const FrameMargins margins{client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                             frame.bottom() - client.bottom()};
  if (margins == FrameMargins{}) return std::nullopt;
  return margins;
}

// Moves and shrinks a window into the available area after each showing,
// until the window manager has framed it and activated it.
class ScreenKeeper : public QObject {
 public:
  // Parented to the window, so it is deleted with it; the object name is what keepOnScreen looks
  // for.
  explicit ScreenKeeper(QWidget& window) : QObject(&window), m_window(window) {
    setObjectName(QStringLiteral("screenKeeper"));
  }

  // Always returns false: the window still gets every event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &m_window) return false;
    switch (event->type()) {
      case QEvent::Show:
        m_settling = true;
        fit();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // The first geometry the window manager reports comes with its frame.
        if (m_settling) fit();
        break;
      case QEvent::WindowActivate:
        if (m_settling) fit();
        // After activation, moves and resizes the user makes are left alone.
        m_settling = false;
        break;
      case QEvent::Hide: m_settling = false; break;
      default: break;
    }
    return false;
  }

 private:
  void fit() {
    // m_fitting stops fit from running again from the Move or Resize that setFrameRect may send
    // while it runs.
    if (m_fitting || m_window.isFullScreen() || m_window.isMaximized()) return;
    const ScreenRect area = availableAreaOf(m_window);
    const ScreenRect frame = expectedFrameOf(m_window);
    if (liesInside(frame, area)) return;
    m_fitting = true;
    setFrameRect(m_window, fitInside(frame, area));
    m_fitting = false;
  }

  QWidget& m_window;
  bool m_settling = false;
  bool m_fitting = false;
};

}  // namespace

FrameMargins frameMarginsOf(const QWidget& window) {
  if (window.windowFlags() & Qt::FramelessWindowHint) return {};
  if (const std::optional<FrameMargins> own = ownMargins(window)) return *own;
  // Framed alike by the same window manager: a visible window's margins.
  const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  for (const QWidget* other : {parent, static_cast<const QWidget*>(QApplication::activeWindow())}) {
    if (other == nullptr || other == &window || (other->windowFlags() & Qt::FramelessWindowHint)) continue;
    if (const std::optional<FrameMargins> theirs = ownMargins(*other)) return *theirs;
  }
  return {};
}

ScreenRect availableAreaOf(const QWidget& window) {
  // Tries the screen under the window's centre, then the widget's own screen, then the primary
  // screen; an empty rectangle when there is none.
  QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen ? toScreenRect(screen->availableGeometry()) : ScreenRect{};
}

ScreenRect expectedFrameOf(const QWidget& window) {
  return frameOf(toScreenRect(window.geometry()), frameMarginsOf(window));
}

void setFrameRect(QWidget& window, const ScreenRect& frame) {
  window.setGeometry(toQRect(clientOf(frame, frameMarginsOf(window))));
}

void keepOnScreen(QWidget& window) {
  // A second call finds the existing keeper, so a window never gets two filters.
  if (window.findChild<ScreenKeeper*>(QStringLiteral("screenKeeper"), Qt::FindDirectChildrenOnly)) return;
  window.installEventFilter(new ScreenKeeper(window));
}

}  // namespace lumora::document::ui
