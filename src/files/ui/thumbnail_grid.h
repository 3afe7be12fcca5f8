#pragma once

// The thumbnail view of the file panel: four columns, a picture row and a
// name row per four files. A cell the thumbnail cache serves is drawn from
// it at once; the others are made by the thumbnail workers on every core,
// the cells on the screen first, while the rest of the folder goes into
// the cache ahead of the scrolling. The pictures of the last 30 cells are
// kept. Every fill is a new visit: a new folder, type filter or cell size
// stops the work still waiting for the old one.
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
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/file_grid.h"
#include "files/thumbnail_jobs.h"

class QListWidget;

namespace lumora::files::ui {

class ThumbnailWorkers;

// Where the grid's pictures come from.
struct ThumbnailSource {
  // The cell's picture as the thumbnail cache holds it, at once; null when
  // the cache cannot serve the cell. Called while painting.
  std::function<QImage(const QString& file, CellSize cell)> cached;
  // What the workers make a visit of `files` (full paths, in grid order)
  // with; `refresh`: from the images, not from the cache.
  std::function<ThumbnailVisit(std::vector<std::string> files, CellSize cell, bool refresh)> visit;
  std::filesystem::path cacheFolder;
  imaging::CodecFactory makeCodec;  // one codec for each worker
  int workersPerTier = ThumbnailJobs::defaultWorkersPerTier();
};

class ThumbnailGrid : public QTableWidget {
  Q_OBJECT

 public:
  // `names` is the names list: the one file list and selection of the panel.
  ThumbnailGrid(QListWidget* names, ThumbnailSource source, QWidget* parent = nullptr);
  ~ThumbnailGrid() override;

  // Rebuilds the grid from the names list; pictures are made again, from
  // the images rather than the cache when `refresh` ("Refresh Thumbs").
  void fill(bool refresh = false);
  // Stops the work of the files shown (the grid is no longer shown).
  void stopPictures();
  void setNameFont(const QFont& font);
  [[nodiscard]] CellSize cellSize() const { return m_cell; }
  // Cells painted whose pictures are still being made.
  [[nodiscard]] int pendingPictures() const { return m_awaited; }
  // Waits, letting events run, until every cell painted has its picture
  // and the workers are idle (tests, at most a minute).
  void finishPictures();
  // The files whose picture cells are on the screen: [first, end).
  [[nodiscard]] std::pair<int, int> shownFiles() const;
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
  // Every picture cell on the screen has its picture, the first time in a
  // visit.
  void screenComplete();
  // The workers have nothing left to do for this visit: the folder's
  // thumbnails are in the cache (but for those made when shown).
  void folderComplete();
  // A double click on a file.
  void addRequested();
  // The Insert key.
  void insertPressed();
  void selectionChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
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
  void pictureMade(quint64 visit, int file, const QImage& picture, QSize imageSize, bool cached, bool unreadable);
  void storePicture(int file, QImage picture);
  void showChanged();
  void checkScreen();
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
  // The picture cells' size for the viewport and the files listed.
  [[nodiscard]] CellSize fittedCell() const;

  // What the grid knows of a file in this visit.
  enum FileFlag : uint8_t {
    Awaited = 1,     // painted without a picture: the workers make it
    HandedOver = 2,  // a picture came from the workers (it may be gone)
    Cached = 4,      // the workers put its thumbnail in the cache
  };

  QListWidget* m_names;
  ThumbnailSource m_source;
  CellSize m_cell{68, 50};
  PictureSlots<QImage> m_slots;
  GridSelection m_selection;
  quint64 m_visit = 0;
  bool m_refresh = false;
  std::vector<uint8_t> m_files;  // FileFlag bits
  int m_awaited = 0;
  bool m_screenReported = false;
  QPoint m_pressedAt;
  bool m_dragging = false;
  // Last: its workers end before the grid's own state goes.
  std::unique_ptr<ThumbnailWorkers> m_workers;
};

}  // namespace lumora::files::ui
