/*
 * Places and paints one picture across a whole screen. The free functions find the screen a widget
 * is on, the aspect to correct for, and where a picture of a given size lands on that screen;
 * showFileAlone chains them to show a single file, and a slide show can feed the same
 * FullScreenView one picture at a time. The view keeps the picture, its placement and the stamp,
 * and paints them on black. The enabled state of the menu's Previous and Next actions records
 * which steps are open, so keys, wheel and clicks all check it before emitting. Closing moves the
 * pointer back once, if a home was set, and emits closed.
 */
#include "viewer/ui/full_screen_view.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "document/ui/picture_source.h"
#include "viewer/display_rules.h"

namespace lumora::viewer::ui {

QRect screenGeometryOf(const QWidget& widget) {
  // A widget not yet shown may have no screen, so the primary screen is used; with no screen at
  // all, the fallback below is a 1024 by 768 area at the origin.
  const QScreen* shown = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return shown ? shown->geometry() : QRect(0, 0, 1024, 768);
}

double screenAspectFor(const QWidget& widget, double savedAspect) {
  const QScreen* shown = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  // With no screen, an invalid QSizeF goes to effectiveScreenAspect, which then decides from
  // savedAspect and that size.
  const QSizeF physical = shown ? shown->physicalSize() : QSizeF();
  return effectiveScreenAspect(savedAspect, physical.width(), physical.height());
}

QRect fullScreenPlacement(QSize imageSize, const QRect& screen, double screenAspect) {
  // The result is relative to the screen's own corner, not to the virtual desktop, so callers pass
  // it together with that screen's geometry to showPicture.
  const ScreenRect placed =
      fullScreenRect(imageSize.width(), imageSize.height(), screen.width(), screen.height(), screenAspect);
  return QRect(placed.left, placed.top, placed.width, placed.height);
}

// This is a top-level window with no frame, so setting its geometry to the screen rectangle covers
// the whole screen.
FullScreenView::FullScreenView(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("fullScreenView"));
  setWindowTitle(QStringLiteral("Preview"));
  setAccessibleName(QStringLiteral("Full screen picture"));
  // paintEvent fills every pixel with black first, so Qt need not erase the background before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // StrongFocus lets the window take the step keys once activateWindow has made it active.
  setFocusPolicy(Qt::StrongFocus);
  m_menu = new QMenu(this);
  m_previous = m_menu->addAction(QStringLiteral("&Previous"), this, &FullScreenView::previousRequested);
  m_next = m_menu->addAction(QStringLiteral("&Next"), this, &FullScreenView::nextRequested);
  // Exit both tells the slide show to end and closes the view; closeEvent then also emits closed.
  m_menu->addAction(QStringLiteral("E&xit"), this, [this] {
    emit exitRequested();
    close();
  });
  // Both steps start disabled, which also stops a left click from opening the menu until a slide
  // show enables a step.
  setSteps(false, false);
}

void FullScreenView::showPicture(const QImage& picture, const QRect& placed, const QRect& screen) {
  m_picture = picture;
  m_placed = placed;
  // The window covers the whole screen even when the picture is smaller; m_placed positions the
  // picture inside it, and the rest is painted black.
  setGeometry(screen);
  // The window is shown only once; later calls move it, raise it and repaint it.
  if (!isVisible()) show();
  raise();
  activateWindow();
  update();
}

void FullScreenView::setStamp(const QString& stamp) {
  m_stamp = stamp;
  update();
}

void FullScreenView::setSteps(bool previous, bool next) {
  m_previous->setEnabled(previous);
  m_next->setEnabled(next);
}

void FullScreenView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // The image is drawn into m_placed and scaled if its size differs, so the caller makes it at
  // that size to avoid rescaling.
  if (!m_picture.isNull()) painter.drawImage(m_placed, m_picture);
  if (!m_stamp.isEmpty()) {
    // The stamp in the window's font on its background colour.
    const QFontMetrics metrics(font());
    // The box is anchored at the picture's top left and is the text's advance plus 6 pixels wide
    // and its height plus 2 tall; a stamp 100 pixels wide in a 14-pixel font gets a 106 by 16 box.
    const QRect box(m_placed.topLeft(), QSize(metrics.horizontalAdvance(m_stamp) + 6, metrics.height() + 2));
    painter.fillRect(box, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter, m_stamp);
  }
}

void FullScreenView::mouseReleaseEvent(QMouseEvent* event) {
  // A right click closes the view whatever the menu's state.
  if (event->button() == Qt::RightButton) {
    close();
    return;
  }
  // The menu opens only when a step is open, so a file shown by showFileAlone, with both steps
  // off, ignores left clicks.
  if (event->button() == Qt::LeftButton && (m_previous->isEnabled() || m_next->isEnabled())) {
    m_menu->popup(event->globalPosition().toPoint());
  }
}

void FullScreenView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
      // The key is consumed even when the step is closed, so it never reaches the base class.
      if (m_next->isEnabled()) emit nextRequested();
      return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      if (m_previous->isEnabled()) emit previousRequested();
      return;
    case Qt::Key_Escape:
    case Qt::Key_F: close(); return;
    // The Menu key opens the menu at the window's centre even when both steps are off, so Exit
    // stays within reach.
    case Qt::Key_Menu: m_menu->popup(mapToGlobal(rect().center())); return;
    default: QWidget::keyPressEvent(event);
  }
}

void FullScreenView::wheelEvent(QWheelEvent* event) {
  // Scrolling down gives a negative delta and steps forward, and scrolling up steps back; a purely
  // horizontal scroll has a y of 0 and does nothing.
  const int delta = event->angleDelta().y();
  if (delta < 0 && m_next->isEnabled()) emit nextRequested();
  if (delta > 0 && m_previous->isEnabled()) emit previousRequested();
}

void FullScreenView::closeEvent(QCloseEvent* event) {
  // The home is cleared after use, so a later close with no new returnPointerTo leaves the pointer
  // where it is.
  if (m_pointerHome) {
    QCursor::setPos(*m_pointerHome);
    m_pointerHome.reset();
  }
  // closed is emitted on every close, after the pointer has moved back.
  emit closed();
  QWidget::closeEvent(event);
}

void showFileAlone(FullScreenView& view, const document::ui::PictureSource& pictures, const QString& file,
                   const QWidget& over) {
  // An empty name shows nothing and leaves the view untouched.
  if (file.isEmpty()) return;
  const document::PrintDocument& document = pictures.document();
  const imaging::ImageFileInfo info = document.codec().readFileInfo(file.toStdString());
  const QRect area = screenGeometryOf(over);
  // A file that cannot be read shows its hatched placeholder at 4:3.
  const bool readable = info.width > 0 && info.height > 0;
  const QSize size = readable ? QSize(info.width, info.height) : QSize(640, 480);
  const QRect placed = fullScreenPlacement(size, area, screenAspectFor(over, document.settings().screenAspect));
  QImage picture;
  // expandedTo keeps the requested size at least 1 by 1 when the placement rounds a side down to
  // zero; a readable header that still yields a null picture falls back to the placeholder below.
  if (readable) picture = pictures.picture(file.toStdString(), placed.size().expandedTo(QSize(1, 1)), true);
  if (picture.isNull()) picture = document::ui::unreadablePicture(placed.size());
  // Alone means no steps and no stamp, so left clicks and step keys do nothing and only closing
  // remains.
  view.setSteps(false, false);
  view.setStamp(QString());
  // The pointer's current spot is recorded before showing, so closeEvent can put it back there.
  view.returnPointerTo(QCursor::pos());
  view.showPicture(picture, placed, area);
}

}  // namespace lumora::viewer::ui
