#pragma once

// The thumbnail view of the file panel: four columns, a picture row and a
// name row per four files. Pictures are made only for cells that are
// painted, one at a time between events, and the last 30 are kept; a new
// folder stops the pictures still waiting for the old one.

#include <QImage>
#include <QTableWidget>
#include <QTimer>

#include <deque>
#include <functional>

#include "files/file_grid.h"

class QListWidget;

namespace lumora::files::ui {

class ThumbnailGrid : public QTableWidget {
  Q_OBJECT

 public:
  // Makes the picture of a file for a cell of `cell` size; null when it
  // cannot be read.
  using PictureMaker = std::function<QImage(const QString& file, CellSize cell)>;

  // `names` is the names list: the one file list and selection of the panel.
  ThumbnailGrid(QListWidget* names, PictureMaker maker, QWidget* parent = nullptr);

  // Rebuilds the grid from the names list; pictures are made again.
  void fill();
  void setNameFont(const QFont& font);
  [[nodiscard]] CellSize cellSize() const { return m_cell; }
  // Pictures waiting to be made.
  [[nodiscard]] int pendingPictures() const { return static_cast<int>(m_pending.size()); }
  // Makes every waiting picture now (tests).
  void finishPictures();

 signals:
  void addRequested();
  void selectionChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class PictureDelegate;
  [[nodiscard]] const QImage* pictureOf(int file);
  void makeNextPicture();
  void syncFromNames();
  void syncToNames();
  [[nodiscard]] std::optional<int> fileAt(QPoint point) const;

  QListWidget* m_names;
  PictureMaker m_maker;
  CellSize m_cell{68, 50};
  PictureSlots<QImage> m_slots;
  GridSelection m_selection;
  std::deque<int> m_pending;
  QTimer m_worker;
  QPoint m_pressedAt;
  bool m_dragging = false;
};

}  // namespace lumora::files::ui
