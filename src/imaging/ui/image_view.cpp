/*
 * Draws the held picture into the rectangle placeImage gives for the widget's current size, and
 * re-emits mouse events as signals. Setters store and schedule a repaint; placement is recomputed
 * on each call, so it follows resizes.
 */
#include "imaging/ui/image_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumora::imaging::ui {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
}

void ImageView::setOptions(const ViewOptions& options) {
  m_options = options;
  update();
}

void ImageView::setPicture(QImage picture) {
  m_picture = std::move(picture);
  update();
}

ViewPlacement ImageView::placement() const {
  return placeImage(m_picture.width(), m_picture.height(), width(), height(), m_options);
}

void ImageView::paintEvent(QPaintEvent*) {
  if (m_picture.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const ViewPlacement p = placement();
  painter.drawImage(QRect(p.x, p.y, p.width, p.height), m_picture);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  // Points are in widget coordinates; a press or release carries the one button that changed, a
  // move all the buttons held.
  emit mousePressed(event->position().toPoint(), event->button());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(event->position().toPoint(), event->buttons());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  emit mouseReleased(event->position().toPoint(), event->button());
}

}  // namespace lumora::imaging::ui
