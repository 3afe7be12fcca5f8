/*
 * Draws a page preview into an off-screen image that paintEvent centres in the widget, and turns
 * presses, drags and drops into signals. drawSample hatches the sample cells of the template.
 * drawPage draws each entry's picture, taken from the picture source callback, over its bleed
 * area, with the cut marks on top, and keeps a copy in m_unmarked. drawMarks starts from that copy
 * and outlines the selected entries, so a change of marks makes no new pictures. Points passed to
 * signals and callbacks are relative to the image's corner through origin(), and each drawPage or
 * drawSample also replaces the widget's accessible picture list.
 */
#include "queue/ui/page_preview_widget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <QUrl>

#include "queue/print_finishing.h"
#include "queue/ui/picture_accessibility.h"

namespace lumora::queue::ui {

namespace {

// Grey of the cross hatch over sample cells, slow pictures shown by number, and pictures the
// source could not give.
const QColor kHatch(140, 140, 140);

// Fills white first and then draws the crossed brush over it, because the DiagCrossPattern brush
// leaves the gaps between its lines unpainted; the 1-pixel black pen outlines the rectangle both
// times.
void hatch(QPainter& painter, const QRect& rect, const QColor& colour) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(rect);
  painter.setBrush(QBrush(colour, Qt::DiagCrossPattern));
  painter.drawRect(rect);
}

}  // namespace

PagePreviewWidget::PagePreviewWidget(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setObjectName(QStringLiteral("samplePage"));
  setMinimumSize(150, 150);
  // The page takes the focus, so its page keys work where it is.
  setFocusPolicy(Qt::StrongFocus);
  // Starts at the 175 by 175 default of m_size, so a white page is painted before the first
  // layout.
  m_image = QImage(175, 175, QImage::Format_RGB32);
  m_image.fill(Qt::white);
}

void PagePreviewWidget::setPictureSource(PictureSource source, SlowPictureTest slow) {
  m_pictures = std::move(source);
  m_slow = std::move(slow);
}

// The longest side is raised to at least 20 before the preview size is worked out; for example, 10
// becomes 20. The image keeps at least 6 pixels a side, which leaves room for the frame's 4- and
// 5-pixel strips. m_unmarked is cleared so drawMarks cannot bring back a page of the old size.
void PagePreviewWidget::setLongestSide(int32_t longest, const PrinterMetrics& metrics) {
  m_size = queue::previewSize(metrics, std::max(longest, 20));
  m_image = QImage(std::max(m_size.width, 6), std::max(m_size.height, 6), QImage::Format_RGB32);
  m_image.fill(Qt::white);
  m_unmarked = QImage();
  update();
}

QSize PagePreviewWidget::sizeHint() const {
  return QSize(m_size.width, m_size.height);
}

// Centres the image with integer halves: a widget 200 wide showing a 175-wide image gives x = 12.
// When the widget is smaller than the image the offset is negative.
QPoint PagePreviewWidget::origin() const {
  return QPoint((width() - m_image.width()) / 2, (height() - m_image.height()) / 2);
}

// QRect built from two corner points includes both edges, so left 10 and right 19 give a width of
// 10.
QRect toQRect(const PreviewRect& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// Bottom and right strips of 4 pixels in the palette's dark colour make the shadow; the two
// button-face patches fill the corners where the shadow starts, so it looks set off by 4 pixels
// from the page.
void drawPageFrame(QImage& image) {
  image.fill(Qt::white);
  QPainter painter(&image);
  const int w = image.width();
  const int h = image.height();
  const QColor face = QApplication::palette().color(QPalette::Button);
  const QColor shadow = QApplication::palette().color(QPalette::Dark);
  painter.fillRect(QRect(0, h - 4, 5, 4), face);
  painter.fillRect(QRect(w - 4, 0, 4, 5), face);
  painter.fillRect(QRect(4, h - 4, w - 4, 4), shadow);
  painter.fillRect(QRect(w - 4, 4, 4, h - 4), shadow);
}

void PagePreviewWidget::drawFrame() {
  // Cleared so drawMarks does not restore an older page over this one; only drawPage stores a new
  // copy, so after a sample page the marks go onto the current image.
  m_unmarked = QImage();
  drawPageFrame(m_image);
}

void PagePreviewWidget::drawSample(const LayoutState& state, const PrinterMetrics& metrics, const PageTemplate& grid) {
  drawFrame();
  // Sample cells belong to no entry, so the accessible list is emptied.
  setAccessiblePictures(*this, {});
  QPainter painter(&m_image);
  for (const PreviewRect& cell : sampleCells(state, metrics, grid, m_size)) hatch(painter, toQRect(cell), kHatch);
  if (state.layoutMode == LayoutMode::Freehand) {
    const QString label = QStringLiteral("Freehand");
    const QFontMetrics fm = painter.fontMetrics();
    const QRect box(0, 0, fm.horizontalAdvance(label) + 6, fm.height() + 2);
    // Centred across the width less 5 pixels and set 5 pixels above the bottom edge, clear of the
    // 4-pixel shadow strips.
    const QRect placed = box.translated((m_image.width() - 5 - box.width()) / 2, m_image.height() - 5 - box.height());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(placed);
    painter.drawText(placed, Qt::AlignCenter, label);
  }
  update();
}

// The accessible rectangles are translated by origin() because they are widget coordinates, while
// the drawing below uses coordinates of the image.
int PagePreviewWidget::drawPage(const PrintQueue& queue, int32_t page, const LayoutState& state,
                                const PrinterMetrics& metrics) {
  drawFrame();
  const PrintQueue::Range range = queue.pageRange(page);
  // Each photo of the page is read out by its file, size and place.
  std::vector<AccessiblePicture> described;
  // A first position of 0 marks a page with no entries, and then the loop does not run.
  for (int i = range.first; i <= range.last && range.first > 0; ++i) {
    const QueueEntry& entry = queue.entry(i);
    const QRect rect = toQRect(toPreview(entry.placement, m_size, metrics)).translated(origin());
    described.push_back(entryPicture(entry, i, metrics, state.unit, rect));
  }
  setAccessiblePictures(*this, std::move(described));
  // An empty page keeps the bare frame as its unmarked copy and reports 0.
  if (range.first == 0) {
    m_unmarked = m_image;
    update();
    return 0;
  }
  // As printed: pictures over their bleed, the cut marks around them.
  const std::vector<FinishedPrint> finished = pageFinishing(queue, page, finishingFrame(state, metrics));
  // The bleed rectangle from the finished print at this position; when pageFinishing gave none,
  // the entry's own placement.
  const auto pictureArea = [&](int position) {
    for (const FinishedPrint& print : finished) {
      if (print.position == position) return print.picture;
    }
    return queue.entry(position).placement;
  };
  // The entry as its picture is cut and drawn: at its bleed rectangle.
  const auto shownEntry = [&](int position) {
    QueueEntry shown = queue.entry(position);
    shown.placement = pictureArea(position);
    return shown;
  };
  // Returns false when there is no source or the image is null, so the caller can hatch the
  // rectangle instead; in the second pass a false result leaves the numbered hatch in place.
  const auto drawPicture = [&](QPainter& painter, int position) {
    const QueueEntry shown = shownEntry(position);
    const QRect rect = toQRect(toPreview(shown.placement, m_size, metrics));
    const QImage picture = m_pictures ? m_pictures({position, &shown, rect.size()}) : QImage();
    if (picture.isNull()) return false;
    painter.drawImage(rect, picture);
    return true;
  };
  std::vector<int> deferred;
  {
    // The painter lives only in this block, so it has finished with m_image before update() and
    // before events are processed.
    QPainter painter(&m_image);
    for (int i = range.first; i <= range.last; ++i) {
      const QueueEntry& entry = queue.entry(i);
      const QRect rect = toQRect(toPreview(entry.placement, m_size, metrics));
      if (m_slow && m_slow(entry)) {
        // Large pictures that are slow to make show their number first.
        hatch(painter, rect, kHatch);
        const QString number = QString::number(i);
        // Allows 8 pixels per digit: position 12 gets a label 16 pixels wide, starting 1 pixel
        // inside the rectangle's corner.
        const QRect label(rect.left() + 1, rect.top() + 1, 8 * static_cast<int>(number.size()),
                          painter.fontMetrics().height() + 2);
        painter.fillRect(label, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(label, Qt::AlignCenter, number);
        deferred.push_back(i);
        continue;
      }
      if (!drawPicture(painter, i)) hatch(painter, rect, kHatch);
    }
    // Over the pictures, so no rounding of the small page hides a mark.
    drawCutMarks(painter, finished, m_size, metrics);
  }
  update();
  if (!deferred.empty()) {
    // Lets the first pass, with slow pictures shown by number, be painted before they are made,
    // while user input stays queued so no click or key is handled midway through drawing.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QPainter painter(&m_image);
    for (int i : deferred) {
      (void)drawPicture(painter, i);
      update();
    }
    // The deferred pictures were drawn over the marks of the first pass, so the marks are drawn
    // again on top.
    drawCutMarks(painter, finished, m_size, metrics);
  }
  // Saved only after both passes, so drawMarks restores the complete page.
  m_unmarked = m_image;
  return range.last;
}

void drawCutMarks(QPainter& painter, const std::vector<FinishedPrint>& prints, Size preview,
                  const PrinterMetrics& metrics) {
  painter.save();
  // A pen of width 0 is a cosmetic hairline, one pixel wide whatever the scale; save and restore
  // give the caller back its own pen.
  painter.setPen(QPen(Qt::black, 0));
  for (const FinishedPrint& print : prints) {
    for (const Placement& mark : print.marks) {
      const PreviewRect shown = toPreview(mark, preview, metrics);
      // Each mark placement becomes a line from the top-left to the bottom-right corner of its
      // preview rectangle.
      painter.drawLine(QPoint(shown.left, shown.top), QPoint(shown.right, shown.bottom));
    }
  }
  painter.restore();
}

void PagePreviewWidget::drawMarks(const PrintQueue& queue, int32_t page, const PrinterMetrics& metrics) {
  // The copy is used only when it matches the current image size; otherwise the marks go over the
  // image as it stands.
  if (!m_unmarked.isNull() && m_unmarked.size() == m_image.size()) m_image = m_unmarked;
  const PrintQueue::Range range = queue.pageRange(page);
  if (range.first == 0) {
    update();
    return;
  }
  QPainter painter(&m_image);
  for (int i = range.first; i <= range.last; ++i) {
    // Only selected entries get the white cross hatch and black outline over their placement;
    // unselected ones keep their picture.
    if (!queue.entry(i).selected) continue;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QBrush(Qt::white, Qt::DiagCrossPattern));
    painter.drawRect(toQRect(toPreview(queue.entry(i).placement, m_size, metrics)));
  }
  update();
}

bool PagePreviewWidget::event(QEvent* event) {
  // The tip is looked up at a point relative to the image. An empty tip hides any tip shown and
  // ignores the event; true is returned either way, so QWidget does not show its own tooltip.
  if (event->type() == QEvent::ToolTip && m_tipAt) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = m_tipAt(help->pos() - origin());
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(event);
}

void PagePreviewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(origin(), m_image);
  // With the focus, a dotted highlight line runs just inside the widget's edge, outside the page
  // image.
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void PagePreviewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel answers by drawing the page again at the new size.
  emit resized();
}

void PagePreviewWidget::mousePressEvent(QMouseEvent* event) {
  m_pressedAt = event->position().toPoint();
  m_dragged = false;
  // A slide starts only on a left press with Shift held, and only when the callback accepts the
  // press point taken relative to the image.
  m_sliding = event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && m_slideStartsAt &&
              m_slideStartsAt(m_pressedAt - origin());
  if (m_sliding) setCursor(Qt::ClosedHandCursor);
}

void PagePreviewWidget::drawOver(const QRect& rect, const QImage& picture) {
  QPainter painter(&m_image);
  painter.drawImage(rect, picture);
  painter.end();
  update();
}

void PagePreviewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (m_sliding) {
    // Reports the offset from the press point; both points are in widget coordinates, so the
    // origin cancels out.
    emit pictureSliding(event->position().toPoint() - m_pressedAt);
    return;
  }
  if (!(event->buttons() & Qt::LeftButton) || m_dragged) return;
  // A drag starts once per press, after the pointer has moved at least the platform's drag
  // distance measured as a Manhattan length; m_dragged stops a second drag from the same press.
  if ((event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) return;
  m_dragged = true;
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kPageDragMimeType), QByteArray("page"));
  drag->setMimeData(mime);
  // exec runs the drag to its end; the data carries only the page drag type, so this widget's own
  // drop handlers, which ask for URLs, do not accept it.
  drag->exec(Qt::MoveAction);
}

void PagePreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (m_sliding && event->button() == Qt::LeftButton) {
    m_sliding = false;
    unsetCursor();
    // A slide ends only on a left-button release, which also resets the cursor set at the press.
    emit pictureSlid(event->position().toPoint() - m_pressedAt);
    return;
  }
  // A release at the end of a drag is not a click.
  if (m_dragged) {
    m_dragged = false;
    return;
  }
  // The click point is relative to the image, like the slide and tip points.
  emit clicked(event->position().toPoint() - origin(), event->button());
}

void PagePreviewWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted, at entry and again on each move.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PagePreviewWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PagePreviewWidget::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  // When no dropped URL is a local file, the drop is left unaccepted and no signal is sent.
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  emit filesDropped(event->position().toPoint() - origin(), files);
}

}  // namespace lumora::queue::ui
