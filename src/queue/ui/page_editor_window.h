#pragma once

// "Full Page Editor": one page of the laid-out queue drawn large and edited
// by hand. A click selects an entry; its upper left corner moves it, its
// lower right corner resizes it; the pop-up menu steps its size, turns it,
// breaks the page before it, copies, cuts and pastes it and annotates it.
// Every change is an operation of the print document, so the main window
// shows the result; each one is a step of the document's history, undone
// (Ctrl+Z) and redone (Ctrl+Shift+Z) here as in the main window.

#include <QDialog>
#include <QHash>
#include <QImage>
#include <optional>
#include <vector>

#include "document/ui/commands.h"
#include "document/ui/picture_source.h"
#include "queue/page_editing.h"
#include "queue/print_finishing.h"
#include "queue/ui/frame_slide.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace lumora::viewer::ui {
class FullScreenView;
}
namespace lumora::info::ui {
class InformationWindow;
}

namespace lumora::queue::ui {

class PageOptionBoxes;

// The page image with its grab corners: clicks, corner drags and keys are
// reported in page image pixels; the window decides what they do.
class PageEditorCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PageEditorCanvas(QWidget* parent = nullptr);

  void setPage(const QImage& image, std::vector<PreviewRect> rects);
  [[nodiscard]] const QImage& image() const { return m_image; }
  [[nodiscard]] const std::vector<PreviewRect>& rects() const { return m_rects; }
  // Where the page image's corner is in the widget.
  [[nodiscard]] QPoint origin() const;
  [[nodiscard]] QSize sizeHint() const override { return {600, 700}; }
  // Shift+drag slides a picture in its frame (queue/ui/frame_slide.h):
  // `startsAt` says whether a press at a point of the page image starts a
  // slide.
  void setSlideStart(std::function<bool(QPoint)> startsAt) { m_slideStartsAt = std::move(startsAt); }

 signals:
  void clicked(QPoint point);
  // An upper left corner dropped with its outline's corner at `topLeft`.
  void moveDropped(int index, QPoint topLeft);
  // A lower right corner dropped at `pointerX`.
  void resizeDropped(int index, int pointerX);
  void menuRequested(QPoint point, QPoint globalPosition);
  // An arrow key: one step left, right, up or down.
  void nudged(int dx, int dy);
  void roomChanged();
  // A page image was put up (each stage of a redraw).
  void pageSet();
  // A slide's pointer has moved by `moved` pixels since the press; at the
  // release, the slide is over.
  void pictureSliding(QPoint moved);
  void pictureSlid(QPoint moved);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] Point onPage(const QPointF& widgetPoint) const;

  QImage m_image;
  std::vector<PreviewRect> m_rects;
  CornerHit m_grab;
  Point m_grabStart;
  QRect m_outline;
  bool m_sliding = false;
  std::function<bool(QPoint)> m_slideStartsAt;
};

// How entries are drawn; the settings keep the choice by its text.
enum class EditorView { TemplatesOnly, SelectedImage, ThumbsSmallImages, AllImages };

class PageEditorWindow : public QDialog {
  Q_OBJECT

 public:
  PageEditorWindow(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                   QWidget* parent = nullptr);
  ~PageEditorWindow() override;

  // Opens on the page the main window shows and runs until closed.
  void run();

  [[nodiscard]] int32_t page() const { return m_page; }
  // Queue position of the selected entry, 0 for none.
  [[nodiscard]] int selected() const { return m_selected; }
  [[nodiscard]] PageEditorCanvas* canvas() const { return m_canvas; }
  [[nodiscard]] QMenu* pageMenu() const { return m_menu; }

  // The annotation asked for; std::nullopt for Cancel. Tests replace it.
  using AnnotationAsk = std::function<std::optional<QString>(const QString& prompt, const QString& text, int limit)>;
  void setAnnotationAsk(AnnotationAsk ask) { m_askAnnotation = std::move(ask); }

 signals:
  void printPageRequested(int32_t page);

 public slots:
  void done(int result) override;
  // A status text of the "Print Page" job.
  void showPrintStatus(const QString& text);

 private:
  void buildMenu();
  void showDocument(document::Changes changes);
  void scheduleRedraw();
  void redraw();
  void drawEntry(QPainter& painter, int position, const QRect& rect, bool withPicture);
  [[nodiscard]] bool wantsPicture(int position) const;
  [[nodiscard]] QImage pictureFor(int position, QSize size);
  // Where the entry's picture prints, before its caption band: its
  // placement grown by the bleed.
  [[nodiscard]] Placement pictureAreaOf(int position) const;
  void showDetails();
  void updateCommands();

  void select(int position);
  void goToPage(int32_t page);
  void clickPage(QPoint point);
  void moveEntry(int index, QPoint topLeft);
  void resizeEntry(int index, int pointerX);
  void nudge(int dx, int dy);
  void showMenu(QPoint point, QPoint global);
  void stepSize(bool larger);
  void rotate();
  void refitFromBoxes(bool all);
  void cut();
  void paste(bool after);
  void annotate();
  bool startSlide(QPoint at);
  void showSlide(QPoint moved);
  void endSlide(QPoint moved);

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  const document::ui::PictureSource& m_pictures;

  int32_t m_page = 1;
  int m_selected = 0;
  std::optional<EditorClipboard> m_clipboard;
  std::vector<int> m_drawnPositions;      // queue position of each on-screen rectangle
  std::vector<FinishedPrint> m_finished;  // the page's bleed and cut marks, as printed
  // Where each picture drawn on the page shows, by queue position.
  QHash<int, QRect> m_picturesShownAt;
  PictureSlide m_slide;
  QImage m_pageBeforeSlide;
  QHash<int, QImage> m_pictureCache;
  bool m_redrawPending = false;
  bool m_loading = false;
  bool m_redrawAgain = false;
  bool m_stopLoading = false;
  int m_listener = 0;
  AnnotationAsk m_askAnnotation;

  PageEditorCanvas* m_canvas = nullptr;
  QLabel* m_status = nullptr;
  QPushButton* m_printButton = nullptr;
  QString m_printStatus;  // the last "Print Page" job's, kept over redraws
  // What the print size boxes were last filled for.
  struct SizeShown {
    int position = 0;
    Placement placement;
    Unit unit = Unit::English;
    friend bool operator==(const SizeShown&, const SizeShown&) = default;
  };
  SizeShown m_sizeShownFor;
  QSize m_drawnRoom;  // the canvas size the page was last drawn for
  QPushButton* m_stopButton = nullptr;
  QPushButton* m_previousButton = nullptr;
  QPushButton* m_nextButton = nullptr;
  QSpinBox* m_goToBox = nullptr;
  PageOptionBoxes* m_pageOptions = nullptr;
  QGroupBox* m_sizeGroup = nullptr;
  QLineEdit* m_sizeXBox = nullptr;
  QLineEdit* m_sizeYBox = nullptr;
  QLabel* m_fileLabel = nullptr;
  QLabel* m_resolutionLabel = nullptr;
  QLabel* m_createdLabel = nullptr;
  QLabel* m_locationLabel = nullptr;
  QLabel* m_printResolutionLabel = nullptr;
  QComboBox* m_viewBox = nullptr;
  QMenu* m_menu = nullptr;
  QAction* m_largerAction = nullptr;
  QAction* m_smallerAction = nullptr;
  QAction* m_rotateAction = nullptr;
  QAction* m_pageBreakAction = nullptr;
  QAction* m_fullScreenAction = nullptr;
  QAction* m_copyAction = nullptr;
  QAction* m_cutAction = nullptr;
  QAction* m_pasteBeforeAction = nullptr;
  QAction* m_pasteAfterAction = nullptr;
  QAction* m_annotateAction = nullptr;
  viewer::ui::FullScreenView* m_fullScreen = nullptr;
  info::ui::InformationWindow* m_information = nullptr;
};

}  // namespace lumora::queue::ui
