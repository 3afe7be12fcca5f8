#pragma once

// The full-screen view: one picture, borderless over the whole screen, at
// the largest size that fits with the screen's pixel shape corrected and
// centred. Its pop-up menu steps ("Previous", "Next") when a slide show
// drives it and leaves ("Exit"); a right click closes it.

#include <QImage>
#include <QWidget>
#include <optional>

class QAction;
class QMenu;

namespace lumora::document::ui {
class PictureSource;
}

namespace lumora::viewer::ui {

// The whole geometry of the screen `widget` is on (the primary screen before
// it is shown).
[[nodiscard]] QRect screenGeometryOf(const QWidget& widget);
// The screen aspect pictures are shown for on the screen `widget` is on: a
// measured one the settings keep (`savedAspect`), else the screen's own
// shape from the physical size it reports (effectiveScreenAspect).
[[nodiscard]] double screenAspectFor(const QWidget& widget, double savedAspect);
// Where a picture of `imageSize` shows full screen on `screen`, relative to
// the screen's corner, the screen's measured aspect corrected.
[[nodiscard]] QRect fullScreenPlacement(QSize imageSize, const QRect& screen, double screenAspect);

class FullScreenView : public QWidget {
  Q_OBJECT

 public:
  explicit FullScreenView(QWidget* parent = nullptr);

  // Covers `screen` (the screen's own geometry) and shows `picture`, which
  // the caller made at `placed` size, at `placed` (screen coordinates
  // relative to the screen's corner).
  void showPicture(const QImage& picture, const QRect& placed, const QRect& screen);
  // The stamp drawn at the picture's top left; empty for none.
  void setStamp(const QString& stamp);
  void setSteps(bool previous, bool next);
  // Where the pointer goes back to when the view closes; none by default.
  void returnPointerTo(const QPoint& globalPosition) { m_pointerHome = globalPosition; }

  [[nodiscard]] const QImage& picture() const { return m_picture; }
  [[nodiscard]] const QRect& placed() const { return m_placed; }
  [[nodiscard]] QMenu* menu() const { return m_menu; }

 signals:
  void previousRequested();
  void nextRequested();
  void exitRequested();
  // The view closed (right click, Escape, "Exit").
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QImage m_picture;
  QRect m_placed;
  QString m_stamp;
  QMenu* m_menu = nullptr;
  QAction* m_previous = nullptr;
  QAction* m_next = nullptr;
  std::optional<QPoint> m_pointerHome;
};

class FullScreenView;
// Shows one file alone in `view`, as large as the screen `over` is on
// allows, the pointer going back where it is when the view closes.
void showFileAlone(FullScreenView& view, const document::ui::PictureSource& pictures, const QString& file,
                   const QWidget& over);

}  // namespace lumora::viewer::ui
