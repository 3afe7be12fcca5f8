#include "files/ui/thumbnail_grid.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QUrl>

#include "files/ui/thumbnail_workers.h"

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

ThumbnailGrid::ThumbnailGrid(QListWidget* names, ThumbnailSource source, QWidget* parent)
    : QTableWidget(parent), m_names(names), m_source(std::move(source)) {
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
  m_workers = std::make_unique<ThumbnailWorkers>(m_source.cacheFolder, m_source.workersPerTier, m_source.makeCodec);
  connect(m_workers.get(), &ThumbnailWorkers::made, this, &ThumbnailGrid::pictureMade);
  connect(m_workers.get(), &ThumbnailWorkers::settled, this, [this](quint64 visit) {
    if (visit == m_visit) emit folderComplete();
  });
  // Closing the program ends the work at once, before the settings are
  // written and the windows go.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &ThumbnailGrid::stopPictures);
  // The workers follow the screen: its cells first, then on from there.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailGrid::showChanged);
  // Selections made in the names list (all, none, after an add) show here.
  connect(m_names, &QListWidget::itemSelectionChanged, viewport(), [this] { viewport()->update(); });
}

ThumbnailGrid::~ThumbnailGrid() {
  // The workers end before the cells they would report to.
  m_workers.reset();
}

void ThumbnailGrid::fill(bool refresh) {
  // A new listing: the work for the old one stops, its pictures go.
  m_workers->stop();
  m_visit = 0;
  m_slots.clear();
  m_awaited = 0;
  m_screenReported = false;
  m_refresh = refresh;
  syncFromNames();
  const int32_t count = static_cast<int32_t>(m_names->count());
  const GridShape shape = gridShape(count);
  clearContents();
  setColumnCount(shape.columns);
  setRowCount(count == 0 ? 0 : shape.rows);
  m_cell = fittedCell();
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
  m_files.assign(static_cast<size_t>(count), 0);
  if (count > 0 && m_source.visit) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(count));
    for (int32_t file = 0; file < count; ++file) paths.push_back(pathOf(file).toStdString());
    const auto [first, end] = shownFiles();
    m_visit = m_workers->start(m_source.visit(std::move(paths), m_cell, refresh), first, end);
  }
  viewport()->update();
}

void ThumbnailGrid::stopPictures() {
  m_workers->stop();
  m_visit = 0;
  m_awaited = 0;
  std::fill(m_files.begin(), m_files.end(), 0);
}

std::pair<int, int> ThumbnailGrid::shownFiles() const {
  const int count = m_names->count();
  // Not laid out yet: nothing is on the screen.
  if (count == 0 || rowCount() == 0 || viewport()->height() <= 0 || !isVisible()) return {0, 0};
  const int top = std::max(rowAt(0), 0);
  int bottom = rowAt(viewport()->height() - 1);
  if (bottom < 0) bottom = rowCount() - 1;
  const int first = std::min(top / 2 * kGridColumns, count);
  return {first, std::clamp((bottom / 2 + 1) * kGridColumns, first, count)};
}

void ThumbnailGrid::showChanged() {
  if (m_visit == 0) return;
  const auto [first, end] = shownFiles();
  m_workers->show(m_visit, first, end);
}

void ThumbnailGrid::storePicture(int file, QImage picture) {
  (void)m_slots.store(file, std::move(picture));
  const GridCell cell = pictureCell(file);
  viewport()->update(visualRect(model()->index(cell.row, cell.column)));
  checkScreen();
}

void ThumbnailGrid::checkScreen() {
  if (m_screenReported || m_visit == 0) return;
  const auto [first, end] = shownFiles();
  if (first == end) return;
  for (int file = first; file < end; ++file) {
    if (!m_slots.find(file)) return;
  }
  m_screenReported = true;
  emit screenComplete();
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
  if (m_visit == 0 || file >= static_cast<int>(m_files.size()) || (m_files[file] & Awaited)) return nullptr;
  // The cache serves at once; a refresh takes only what this visit made.
  if (m_source.cached && (!m_refresh || (m_files[file] & Cached))) {
    QImage cached = m_source.cached(pathOf(file), m_cell);
    if (!cached.isNull()) {
      const int slot = m_slots.store(file, std::move(cached));
      (void)slot;
      // Drawn in this paint; the screen may be complete after it.
      QMetaObject::invokeMethod(this, &ThumbnailGrid::checkScreen, Qt::QueuedConnection);
      return m_slots.find(file);
    }
  }
  m_files[file] |= Awaited;
  ++m_awaited;
  m_workers->want(m_visit, file, (m_files[file] & HandedOver) != 0);
  return nullptr;
}

void ThumbnailGrid::pictureMade(quint64 visit, int file, const QImage& picture, QSize imageSize, bool cached,
                                bool unreadable) {
  if (visit != m_visit || file < 0 || file >= static_cast<int>(m_files.size())) return;
  const bool awaited = (m_files[file] & Awaited) != 0;
  m_files[file] &= static_cast<uint8_t>(~Awaited);
  if (awaited) --m_awaited;
  if (!picture.isNull()) m_files[file] |= HandedOver;
  if (cached) m_files[file] |= Cached;
  // The picture's size joins its description once its header was read.
  const GridCell cell = pictureCell(file);
  if (QTableWidgetItem* described = item(cell.row, cell.column); described && !imageSize.isEmpty()) {
    if (described->data(Qt::UserRole).toSize() != imageSize) {
      described->setData(Qt::UserRole, imageSize);
      describe(file);
    }
  }
  if (m_slots.find(file)) return;
  // Pictures are kept for the cells on the screen and those painted;
  // made ahead, a file is in the cache and waits there.
  const auto [first, end] = shownFiles();
  if (!awaited && (file < first || file >= end)) return;
  if (!picture.isNull()) {
    storePicture(file, picture);
  } else if (unreadable) {
    // An unreadable file shows a hatched cell.
    QImage hatched(m_cell.width, m_cell.height, QImage::Format_RGB32);
    hatched.fill(Qt::white);
    QPainter painter(&hatched);
    painter.fillRect(hatched.rect(), QBrush(QColor(140, 140, 140), Qt::DiagCrossPattern));
    painter.end();
    storePicture(file, std::move(hatched));
  } else if (awaited) {
    // Made ahead while the cell waited: drawn from the cache when painted.
    viewport()->update(visualRect(model()->index(cell.row, cell.column)));
  }
}

void ThumbnailGrid::finishPictures() {
  const QDeadlineTimer deadline(60'000);
  while (!deadline.hasExpired()) {
    // Idle workers have posted all they made: one more round takes it in.
    const bool idle = m_workers->idle();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (idle && m_awaited == 0) return;
    QThread::msleep(1);
  }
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

CellSize ThumbnailGrid::fittedCell() const {
  // The cells follow the viewport's width, which the vertical scroll bar
  // takes from when the rows are taller than the view. Sized for the
  // scroll bar as it will be once the rows are in, the cells stay when it
  // comes or goes, and a visit is not begun twice.
  const bool barShown = verticalScrollBar()->isVisible();
  const int bar =
      barShown ? verticalScrollBar()->width() : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int withoutBar = viewport()->width() + (barShown ? bar : 0);
  const int pairs = (static_cast<int>(m_names->count()) + kGridColumns - 1) / kGridColumns;
  const CellSize wide = gridCellSize(std::max(withoutBar, 1));
  if (pairs * (wide.height + nameRowHeight(fontMetrics().height())) <= viewport()->height()) return wide;
  return gridCellSize(std::max(withoutBar - bar, 1));
}

void ThumbnailGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  const CellSize cell = fittedCell();
  if (!(cell == m_cell)) {
    fill();
  } else {
    showChanged();
  }
}

void ThumbnailGrid::showEvent(QShowEvent* event) {
  QTableWidget::showEvent(event);
  showChanged();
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
