#pragma once

// The page preview beside the queue: the sample page or one laid-out page,
// drawn from the model after every layout. Clicks mark entries; files
// dropped on it are offered to the main window.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "document/ui/drag_types.h"
#include "queue/layout_engine.h"
#include "queue/page_preview.h"
#include "queue/print_finishing.h"

class QPainter;

namespace lumora::queue::ui {

// What a picture on the page shows, already turned (and for "Crop Image"
// cut) for its rectangle; a null image when the file cannot be read.
struct PictureRequest {
  int position = 0;  // queue position
  const QueueEntry* entry = nullptr;
  QSize size;  // the rectangle on the preview
};
using PictureSource = std::function<QImage(const PictureRequest&)>;
// Whether an entry's picture is slow to make (a large image that is not a
// JPEG and has no cached thumbnail): drawn in a second pass.
using SlowPictureTest = std::function<bool(const QueueEntry&)>;

using document::ui::kPageDragMimeType;

// A rectangle of the page image as Qt draws it, edges included.
[[nodiscard]] QRect toQRect(const PreviewRect& r);

// A white page with the frame and shadow of the sample page, over all of
// `image`.
void drawPageFrame(QImage& image);

// The prints' cut marks as hairlines on a page image of `preview` size.
void drawCutMarks(QPainter& painter, const std::vector<FinishedPrint>& prints, Size preview,
                  const PrinterMetrics& metrics);

class PagePreviewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PagePreviewWidget(QWidget* parent = nullptr);

  void setPictureSource(PictureSource source, SlowPictureTest slow);
  // The tip shown when the pointer rests at a point of the page.
  void setTipSource(std::function<QString(QPoint)> tipAt) { m_tipAt = std::move(tipAt); }
  // Shift+drag slides a picture in its frame (queue/ui/frame_slide.h):
  // `startsAt` says whether a press at a point of the page starts a slide.
  void setSlideStart(std::function<bool(QPoint)> startsAt) { m_slideStartsAt = std::move(startsAt); }
  // Draws `picture` over `rect` of the page image: a picture being slid.
  void drawOver(const QRect& rect, const QImage& picture);

  // The preview's size for the printer's page; its longest side follows the
  // widget's size.
  [[nodiscard]] Size previewSize() const { return m_size; }
  void setLongestSide(int32_t longest, const PrinterMetrics& metrics);

  void drawSample(const LayoutState& state, const PrinterMetrics& metrics, const PageTemplate& grid);
  // Draws page `page` as it prints: each picture over its bleed, the cut
  // marks (queue/print_finishing.h). Returns the position of its last
  // entry (0 when none).
  int drawPage(const PrintQueue& queue, int32_t page, const LayoutState& state, const PrinterMetrics& metrics);
  // Outlines the marked entries over a white hatch, on the page as last drawn
  // (marks drawn before are gone): a change of marks needs no new pictures.
  void drawMarks(const PrintQueue& queue, int32_t page, const PrinterMetrics& metrics);

  [[nodiscard]] const QImage& image() const { return m_image; }
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void clicked(QPoint point, Qt::MouseButton button);
  void filesDropped(QPoint point, QStringList files);
  // The control changed size: the page must be drawn again at the new size.
  void resized();
  // A slide's pointer has moved by `moved` pixels since the press; at the
  // release, the slide is over.
  void pictureSliding(QPoint moved);
  void pictureSlid(QPoint moved);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void drawFrame();
  [[nodiscard]] QPoint origin() const;

  QImage m_image;
  QImage m_unmarked;  // the page as drawPage left it, before any marks
  Size m_size{175, 175};
  QPoint m_pressedAt;
  bool m_dragged = false;
  bool m_sliding = false;
  std::function<bool(QPoint)> m_slideStartsAt;
  PictureSource m_pictures;
  SlowPictureTest m_slow;
  std::function<QString(QPoint)> m_tipAt;
};

}  // namespace lumora::queue::ui
