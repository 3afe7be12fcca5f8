/*
 * Declares a widget that holds one QImage and its ViewOptions, paints the picture where
 * placement() says, and reports mouse presses, moves and releases as signals. Those signals carry
 * widget positions; placement() gives the rectangle needed to map them onto the picture.
 */
#pragma once

// The image view control: shows one picture stretched, fitted with its
// proportions or at 1:1, optionally centred.

#include <QImage>
#include <QWidget>

#include "imaging/view_geometry.h"

namespace lumora::imaging::ui {

class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  void setOptions(const ViewOptions& options);
  void setPicture(QImage picture);
  [[nodiscard]] const QImage& picture() const { return m_picture; }
  [[nodiscard]] ViewPlacement placement() const;

 signals:
  void mousePressed(QPoint point, Qt::MouseButton button);
  void mouseMoved(QPoint point, Qt::MouseButtons buttons);
  void mouseReleased(QPoint point, Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage m_picture;
  ViewOptions m_options;
};

}  // namespace lumora::imaging::ui
