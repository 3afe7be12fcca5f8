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
      const QString name = option.fontMetrics.elidedText(m_grid->m_names->item(*file)->text(), Qt::ElideMiddle,
                                                         option.rect.width() - 2);
      painter->drawText(option.rect, Qt::AlignHCenter | Qt::AlignTop, name);
      return;
    }
    painter->fillRect(option.rect, Qt::white);
    if (const QImage* picture = m_grid->pictureOf(*file)) {
      const QPoint at(option.rect.left() + (option.rect.width() - picture->width()) / 2,
                      option.rect.top() + (option.rect.height() - picture->height()) / 2);
      painter->drawImage(at, *picture);
    }
    if (selected) {
      QColor highlight = option.palette.color(QPalette::Highlight);
      highlight.setAlpha(110);
      painter->fillRect(option.rect, highlight);
    }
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
  setColumnCount(shape.columns);
  setRowCount(count == 0 ? 0 : shape.rows);
  m_cell = gridCellSize(std::max(viewport()->width(), 1));
  const int nameHeight = nameRowHeight(fontMetrics().height());
  for (int column = 0; column < columnCount(); ++column) setColumnWidth(column, m_cell.width);
  for (int row = 0; row < rowCount(); ++row) setRowHeight(row, row % 2 == 0 ? m_cell.height : nameHeight);
  viewport()->update();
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
  const QString name = m_names->item(file)->data(Qt::UserRole).toString();
  QImage picture = m_maker ? m_maker(name.isEmpty() ? m_names->item(file)->text() : name, m_cell) : QImage();
  if (picture.isNull()) {
    // An unreadable file shows a hatched cell.
    picture = QImage(m_cell.width, m_cell.height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QBrush(QColor(140, 140, 140), Qt::DiagCrossPattern));
  }
  (void)m_slots.store(file, std::move(picture));
  const GridCell cell = pictureCell(file);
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
    if (m_selection.isSelected(i)) {
      const QString path = m_names->item(i)->data(Qt::UserRole).toString();
      urls << QUrl::fromLocalFile(path.isEmpty() ? m_names->item(i)->text() : path);
    }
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
  syncToNames();
}

void ThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (fileAt(event->position().toPoint())) emit addRequested();
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Insert && m_names->count() > 0) {
    emit addRequested();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

}  // namespace lumora::files::ui
