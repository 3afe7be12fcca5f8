#pragma once

// The thumbnail view of the file panel: four columns, a picture row and a
// name row per four files. Pictures are made only for cells that are
// painted, one at a time between events, and the last 30 are kept; a new
// folder stops the pictures still waiting for the old one.
//
// The keyboard works as in a file manager's icon view: arrows, Home, End,
// Page Up and Page Down move the current file (and select it alone), with
// Shift they select from the anchor to it, with Ctrl they move it only;
// Space selects or deselects the current file, Ctrl+A selects all, Insert
// asks to add the selected files. Each cell carries its file's name (as
// its tooltip and accessible name) and a description for screen readers.

#include <QFontMetrics>
#include <QImage>
#include <QSize>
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
  // The pixel size of an image file, as its header gives it; an empty size
  // when it cannot be read.
  using SizeReader = std::function<QSize(const QString& file)>;

  // `names` is the names list: the one file list and selection of the panel.
  ThumbnailGrid(QListWidget* names, PictureMaker maker, QWidget* parent = nullptr);

  // Rebuilds the grid from the names list; pictures are made again.
  void fill();
  void setNameFont(const QFont& font);
  // Describes each picture made with its image's pixel size.
  void setSizeReader(SizeReader reader) { m_sizeReader = std::move(reader); }
  [[nodiscard]] CellSize cellSize() const { return m_cell; }
  // Pictures waiting to be made.
  [[nodiscard]] int pendingPictures() const { return static_cast<int>(m_pending.size()); }
  // Makes every waiting picture now (tests).
  void finishPictures();
  // The file at `row` of the names list becomes the current cell, scrolled
  // into view.
  void showFile(int row) { setCurrentFile(row); }

  // A name as a cell of `width` pixels shows it in `metrics`: whole when it
  // fits, else its start and its end with an ellipsis between, the end
  // taking two thirds of the room, so names that differ only after their
  // first characters stay apart: "2026-12-05…14.30.00.JPG", and in a narrow
  // cell, without the extension, "202…30.00".
  [[nodiscard]] static QString shownName(const QString& name, const QFontMetrics& metrics, int width);

 signals:
  // A double click on a file.
  void addRequested();
  // The Insert key.
  void insertPressed();
  void selectionChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class PictureDelegate;
  [[nodiscard]] const QImage* pictureOf(int file);
  void makeNextPicture();
  void syncFromNames();
  void syncToNames();
  [[nodiscard]] std::optional<int> fileAt(QPoint point) const;
  [[nodiscard]] QString pathOf(int file) const;
  void describe(int file);
  [[nodiscard]] std::optional<int> currentFile() const;
  // Makes `file` the current file of the panel and of this view (which the
  // screen reader follows), showing it.
  void setCurrentFile(int file);
  void moveCurrent(GridMove move, Qt::KeyboardModifiers modifiers);
  [[nodiscard]] int rowsOnScreen() const;

  QListWidget* m_names;
  PictureMaker m_maker;
  SizeReader m_sizeReader;
  CellSize m_cell{68, 50};
  PictureSlots<QImage> m_slots;
  GridSelection m_selection;
  std::deque<int> m_pending;
  QTimer m_worker;
  QPoint m_pressedAt;
  bool m_dragging = false;
};

}  // namespace lumora::files::ui
