#include "files/ui/thumbnail_grid.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

namespace lumora::files::ui {

// Paints picture cells from the slots (asking for a picture when a slot has
// none) and name cells as plain text.
class PictureDelegate : public QStyledItemDelegate {
 public:
  explicit PictureDelegate(ThumbnailGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const std::optional<int32_t> file =
        fileAtCell({index.row(), index.column()}, static_cast<int32_t>(m_grid->m_names->count()));
    if (!file) return;
    // The names list holds the selection both views show.
    const bool selected = m_grid->m_names->item(*file)->isSelected();
    if (index.row() % 2 == 1) {
      painter->setPen(option.palette.color(QPalette::Text));
      const QString name =
          ThumbnailGrid::shownName(m_grid->m_names->item(*file)->text(), option.fontMetrics, option.rect.width() - 2);
      painter->drawText(option.rect, Qt::AlignHCenter | Qt::AlignTop, name);
      return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, Qt::white);
    if (const QImage* picture = m_grid->pictureOf(*file)) {
      // A picture larger than the cell (made for another size) is drawn to
      // fit, never over its neighbours.
      QSize size = picture->size();
      if (size.width() > option.rect.width() || size.height() > option.rect.height()) {
        size.scale(option.rect.size(), Qt::KeepAspectRatio);
      }
      const QRect target(option.rect.left() + (option.rect.width() - size.width()) / 2,
                         option.rect.top() + (option.rect.height() - size.height()) / 2, size.width(), size.height());
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(target, *picture);
    }
    if (selected) {
      QColor highlight = option.palette.color(QPalette::Highlight);
      highlight.setAlpha(110);
      painter->fillRect(option.rect, highlight);
    }
    // The keyboard's current file, while the keyboard is here.
    if (m_grid->hasFocus() && m_grid->m_names->currentRow() == *file) {
      painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2, Qt::DotLine));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
  }

 private:
  ThumbnailGrid* m_grid;
};

ThumbnailGrid::ThumbnailGrid(QListWidget* names, PictureMaker maker, QWidget* parent)
    : QTableWidget(parent), m_names(names), m_maker(std::move(maker)) {
  setObjectName(QStringLiteral("thumbnailGrid"));
  setItemDelegate(new PictureDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Page Up and Page Down scroll a screen, not a row of cells.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_worker.setInterval(0);
  connect(&m_worker, &QTimer::timeout, this, &ThumbnailGrid::makeNextPicture);
  // Selections made in the names list (all, none, after an add) show here.
  connect(m_names, &QListWidget::itemSelectionChanged, viewport(), [this] { viewport()->update(); });
}

void ThumbnailGrid::fill() {
  // A new listing: pictures still waiting for the old one are dropped.
  m_pending.clear();
  m_slots.clear();
  syncFromNames();
  const int32_t count = static_cast<int32_t>(m_names->count());
  const GridShape shape = gridShape(count);
  clearContents();
  setColumnCount(shape.columns);
  setRowCount(count == 0 ? 0 : shape.rows);
  m_cell = gridCellSize(std::max(viewport()->width(), 1));
  const int nameHeight = nameRowHeight(fontMetrics().height());
  for (int column = 0; column < columnCount(); ++column) setColumnWidth(column, m_cell.width);
  for (int row = 0; row < rowCount(); ++row) setRowHeight(row, row % 2 == 0 ? m_cell.height : nameHeight);
  // Each file's two cells carry its whole name: the tooltip of a name cut
  // short, and what a screen reader says.
  for (int32_t file = 0; file < count; ++file) {
    const QString name = m_names->item(file)->text();
    const GridCell picture = pictureCell(file);
    for (const int row : {picture.row, picture.row + 1}) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::ItemIsEnabled);
      item->setData(Qt::ToolTipRole, name);
      item->setData(Qt::AccessibleTextRole, name);
      setItem(row, picture.column, item);
    }
    describe(file);
  }
  if (const std::optional<int> current = currentFile()) {
    const GridCell cell = pictureCell(*current);
    setCurrentIndex(model()->index(cell.row, cell.column));
  }
  viewport()->update();
}

QString ThumbnailGrid::shownName(const QString& name, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(name) <= width) return name;
  // Camera and date names differ at their end ("...14.30.00.JPG" against
  // "...14.30.07.JPG"): the end of the name before its extension takes two
  // thirds of the room and the start the rest. The extension, the same for
  // a whole card, stays only where it leaves a useful part of the name.
  const QString ellipsis(QChar(0x2026));
  const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
  const bool hasExtension = dot > 0 && name.size() - dot <= 5;
  const QString stem = hasExtension ? name.left(dot) : name;
  QString extension = hasExtension ? name.mid(dot) : QString();
  const int useful = metrics.horizontalAdvance(stem.left(2) + ellipsis + stem.right(8));
  if (useful + metrics.horizontalAdvance(extension) > width) extension.clear();
  const int room = width - metrics.horizontalAdvance(ellipsis + extension);
  if (room <= 0) return ellipsis;
  int tail = 0;
  while (tail < stem.size() && metrics.horizontalAdvance(stem.right(tail + 1)) <= room * 2 / 3) ++tail;
  const int tailWidth = metrics.horizontalAdvance(stem.right(tail));
  int head = 0;
  while (head + tail < stem.size() && metrics.horizontalAdvance(stem.left(head + 1)) <= room - tailWidth) ++head;
  return stem.left(head) + ellipsis + stem.right(tail) + extension;
}

QString ThumbnailGrid::pathOf(int file) const {
  const QString path = m_names->item(file)->data(Qt::UserRole).toString();
  return path.isEmpty() ? m_names->item(file)->text() : path;
}

void ThumbnailGrid::describe(int file) {
  const GridCell cell = pictureCell(file);
  QTableWidgetItem* picture = item(cell.row, cell.column);
  QTableWidgetItem* name = item(cell.row + 1, cell.column);
  if (!picture || !name) return;
  // "Picture, 3000 x 2000 pixels, /photos/IMG_0001.JPG" once the header was read.
  QString description = QStringLiteral("Picture");
  const QVariant size = picture->data(Qt::UserRole);
  if (size.isValid() && !size.toSize().isEmpty()) {
    description += QStringLiteral(", %1 x %2 pixels").arg(size.toSize().width()).arg(size.toSize().height());
  }
  description += QStringLiteral(", ") + pathOf(file);
  picture->setData(Qt::AccessibleDescriptionRole, description);
  name->setData(Qt::AccessibleDescriptionRole, QStringLiteral("File name, ") + pathOf(file));
}

void ThumbnailGrid::setNameFont(const QFont& font) {
  setFont(font);
  fill();
}

const QImage* ThumbnailGrid::pictureOf(int file) {
  if (const QImage* picture = m_slots.find(file)) return picture;
  if (std::find(m_pending.begin(), m_pending.end(), file) == m_pending.end()) m_pending.push_back(file);
  if (!m_worker.isActive()) m_worker.start();
  return nullptr;
}

void ThumbnailGrid::makeNextPicture() {
  if (m_pending.empty()) {
    m_worker.stop();
    return;
  }
  const int file = m_pending.front();
  m_pending.pop_front();
  if (file >= m_names->count() || m_slots.find(file)) return;
  const QString path = pathOf(file);
  QImage picture = m_maker ? m_maker(path, m_cell) : QImage();
  if (picture.isNull()) {
    // An unreadable file shows a hatched cell.
    picture = QImage(m_cell.width, m_cell.height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QBrush(QColor(140, 140, 140), Qt::DiagCrossPattern));
  }
  (void)m_slots.store(file, std::move(picture));
  const GridCell cell = pictureCell(file);
  // The picture's size joins its description the first time it is shown.
  if (QTableWidgetItem* described = item(cell.row, cell.column); described && m_sizeReader) {
    if (!described->data(Qt::UserRole).isValid()) {
      described->setData(Qt::UserRole, m_sizeReader(path));
      describe(file);
    }
  }
  viewport()->update(visualRect(model()->index(cell.row, cell.column)));
}

void ThumbnailGrid::finishPictures() {
  while (!m_pending.empty()) makeNextPicture();
  m_worker.stop();
}

void ThumbnailGrid::syncFromNames() {
  // The anchor of Shift clicks survives as long as the files are the same.
  const auto count = static_cast<int32_t>(m_names->count());
  if (m_selection.fileCount() != count) m_selection.reset(count);
  for (int i = 0; i < m_names->count(); ++i) m_selection.setSelected(i, m_names->item(i)->isSelected());
}

void ThumbnailGrid::syncToNames() {
  for (int i = 0; i < m_names->count(); ++i) m_names->item(i)->setSelected(m_selection.isSelected(i));
  viewport()->update();
  emit selectionChanged();
}

std::optional<int> ThumbnailGrid::fileAt(QPoint point) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return std::nullopt;
  return fileAtCell({index.row(), index.column()}, static_cast<int32_t>(m_names->count()));
}

void ThumbnailGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  const CellSize cell = gridCellSize(std::max(viewport()->width(), 1));
  if (!(cell == m_cell)) fill();
}

void ThumbnailGrid::mousePressEvent(QMouseEvent* event) {
  m_pressedAt = event->position().toPoint();
  m_dragging = false;
  setFocus();
  // The picture right-clicked is the "current thumb" of the pop-up menu,
  // which opens on the press; the selection stays as it is.
  if (event->button() == Qt::RightButton) {
    if (const std::optional<int> file = fileAt(m_pressedAt)) {
      m_names->setCurrentItem(m_names->item(*file), QItemSelectionModel::NoUpdate);
    }
  }
}

void ThumbnailGrid::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || m_dragging) return;
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
  if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) return;
  const std::optional<int> file = fileAt(m_pressedAt);
  if (!file) return;
  syncFromNames();
  m_selection.startDrag(*file);
  syncToNames();
  m_dragging = true;
  QList<QUrl> urls;
  for (int i = 0; i < m_names->count(); ++i) {
    if (m_selection.isSelected(i)) urls << QUrl::fromLocalFile(pathOf(i));
  }
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

void ThumbnailGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (m_dragging) {
    m_dragging = false;
    return;
  }
  const std::optional<int> file = fileAt(event->position().toPoint());
  if (!file) return;
  syncFromNames();
  ClickKind kind = ClickKind::Plain;
  if (event->button() == Qt::RightButton) {
    kind = ClickKind::Right;
  } else if (event->modifiers() & Qt::ShiftModifier) {
    kind = ClickKind::Shift;
  } else if (event->modifiers() & Qt::ControlModifier) {
    kind = ClickKind::Ctrl;
  }
  m_selection.click(*file, kind);
  // The file clicked is where the keyboard goes on from.
  if (kind != ClickKind::Right) setCurrentFile(*file);
  syncToNames();
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (fileAt(event->position().toPoint())) emit addRequested();
}

namespace {

std::optional<GridMove> gridMoveOf(int key) {
  switch (key) {
    case Qt::Key_Left: return GridMove::Left;
    case Qt::Key_Right: return GridMove::Right;
    case Qt::Key_Up: return GridMove::Up;
    case Qt::Key_Down: return GridMove::Down;
    case Qt::Key_PageUp: return GridMove::PageUp;
    case Qt::Key_PageDown: return GridMove::PageDown;
    case Qt::Key_Home: return GridMove::Home;
    case Qt::Key_End: return GridMove::End;
    default: return std::nullopt;
  }
}

bool isGridKey(const QKeyEvent* key) {
  // Alt and Meta combinations stay the window's.
  if (key->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier)) return false;
  return gridMoveOf(key->key()) || key->key() == Qt::Key_Space || key->key() == Qt::Key_Insert ||
         key->matches(QKeySequence::SelectAll);
}

}  // namespace

std::optional<int> ThumbnailGrid::currentFile() const {
  const int row = m_names->currentRow();
  if (row < 0 || row >= m_names->count()) return std::nullopt;
  return row;
}

void ThumbnailGrid::setCurrentFile(int file) {
  m_names->setCurrentItem(m_names->item(file), QItemSelectionModel::NoUpdate);
  const GridCell cell = pictureCell(file);
  // The name below shows too, then the picture, should the screen hold only one.
  scrollTo(model()->index(cell.row + 1, cell.column));
  setCurrentIndex(model()->index(cell.row, cell.column));
  viewport()->update();
}

int ThumbnailGrid::rowsOnScreen() const {
  const int pair = m_cell.height + nameRowHeight(fontMetrics().height());
  return std::max(1, viewport()->height() / std::max(pair, 1));
}

void ThumbnailGrid::moveCurrent(GridMove move, Qt::KeyboardModifiers modifiers) {
  const std::optional<int32_t> target =
      movedFile(currentFile(), move, static_cast<int32_t>(m_names->count()), rowsOnScreen());
  if (!target) return;
  syncFromNames();
  if (modifiers & Qt::ShiftModifier) {
    m_selection.extendTo(*target);
  } else if (!(modifiers & Qt::ControlModifier)) {
    m_selection.click(*target, ClickKind::Plain);
  }
  setCurrentFile(*target);
  // A page: the view scrolls by the screen of rows the current file moved,
  // that file's row now at the top.
  if (move == GridMove::PageUp || move == GridMove::PageDown) {
    const GridCell cell = pictureCell(*target);
    scrollTo(model()->index(cell.row, cell.column), QAbstractItemView::PositionAtTop);
  }
  syncToNames();
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event) {
  if (m_names->count() == 0 || !isGridKey(event)) {
    QTableWidget::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Insert) {
    emit insertPressed();
  } else if (event->matches(QKeySequence::SelectAll)) {
    syncFromNames();
    m_selection.selectAll();
    syncToNames();
  } else if (event->key() == Qt::Key_Space) {
    // Space toggles the current file (the first, before there is one).
    const int file = currentFile().value_or(0);
    syncFromNames();
    m_selection.click(file, ClickKind::Ctrl);
    setCurrentFile(file);
    syncToNames();
  } else if (const std::optional<GridMove> move = gridMoveOf(event->key())) {
    moveCurrent(*move, event->modifiers());
  }
  event->accept();
}

bool ThumbnailGrid::event(QEvent* event) {
  // The grid's keys are the grid's while it has the focus, whatever
  // shortcut the window gives them elsewhere.
  if (event->type() == QEvent::ShortcutOverride && m_names->count() > 0 && isGridKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QTableWidget::event(event);
}

void ThumbnailGrid::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  viewport()->update();
}

void ThumbnailGrid::focusOutEvent(QFocusEvent* event) {
  QTableWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace lumora::files::ui
