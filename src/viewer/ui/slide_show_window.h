#pragma once

// "Slide Show": the queue image by image, windowed or full screen, by hand
// or on a timer. "In queue" unchecked marks an entry (selects it in the
// document); "Done" takes the marked entries out of the queue in one
// operation. The window is shaped for its second mode, the filter editor,
// which adds its panel and menus beside the picture.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <random>

#include "document/filter_application.h"
#include "document/ui/commands.h"
#include "document/ui/picture_source.h"
#include "enhance/filter_edit_session.h"
#include "enhance/filter_params.h"
#include "viewer/filter_editor.h"
#include "viewer/slide_prefetch.h"

class QCheckBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace lumora::enhance::ui {
class FilterApplicationWindow;
class BlemishMagnifier;
class BlemishListWindow;
}  // namespace lumora::enhance::ui

namespace lumora::imaging::ui {
class ImageView;
}

namespace lumora::viewer::ui {

class FullScreenView;
class FilterPanel;

class SlideShowWindow : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { SlideShow, BatchFilter };

  SlideShowWindow(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                  QWidget* parent = nullptr);
  ~SlideShowWindow() override;

  // Asked before a slide show when the options say so; false: the user
  // cancelled and the show does not start.
  void setOptionsAsk(std::function<bool()> ask) { m_askOptions = std::move(ask); }
  // A codec of its own lets the next picture be made on another core while
  // one is shown; without it every picture is made when it is shown.
  void setPrefetchCodec(std::unique_ptr<imaging::ImageCodec> codec);
  // Random positions for "Random" (tests make them predictable).
  void setRandom(std::function<int(int count)> random) { m_random = std::move(random); }

  // Runs the show over the queue and returns when the user leaves it; the
  // unchecked entries are then removed. False when it did not start.
  bool run(Mode mode);

  [[nodiscard]] int currentIndex() const { return m_index; }
  [[nodiscard]] QString caption() const;
  [[nodiscard]] FullScreenView* fullScreenView() const { return m_fullScreen; }
  [[nodiscard]] imaging::ui::ImageView* pictureView() const { return m_picture; }
  [[nodiscard]] FilterPanel* filterPanel() const { return m_panel; }
  [[nodiscard]] enhance::ui::FilterApplicationWindow* applicationWindow() const { return m_application; }
  [[nodiscard]] enhance::ui::BlemishMagnifier* magnifier() const { return m_magnifier; }
  [[nodiscard]] enhance::ui::BlemishListWindow* blemishList() const { return m_blemishList; }
  // The filter being edited.
  [[nodiscard]] const enhance::FilterEditSession& session() const { return m_session; }
  // The crop frame, in pixels of the picture shown.
  [[nodiscard]] CropFrame cropFrame() const { return m_session.frame(); }
  // The editor holds changes not yet applied to any file.
  [[nodiscard]] bool hasUnappliedChanges() const { return m_session.hasUnappliedChanges(); }

  void showNext();
  void showPrevious();
  // Shows the current image on the whole screen (right click, F).
  void showFullScreen();

 signals:
  // "Details": the embedded information of the file shown.
  void detailsRequested(const QString& file);
  void gammaRequested();
  // Another image is shown (windows that follow the show update).
  void currentFileChanged(const QString& file);
  void aspectRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 public slots:
  // Shows the current picture again (after the gamma or aspect changed).
  void redisplay();

 private:
  void showIndex(int index);
  [[nodiscard]] SlideRequest requestFor(int index, QSize wanted) const;
  [[nodiscard]] QImage slide(const SlideRequest& request);
  [[nodiscard]] QRect screenPlacement(QSize imageSize) const;
  [[nodiscard]] double screenAspect() const;
  void addStepKeys();
  void prefetchAfter(int index);
  void showInWindow();
  void showOnScreen(bool stepsOpen);
  void updateCaption();
  void turnView(int quarterTurns);
  void setInQueue(bool inQueue);
  void pointerMoved(QPoint point);
  void advanceOnTimer();
  void finish();
  void restoreSelectionBefore();
  [[nodiscard]] std::string currentFile() const;
  [[nodiscard]] QRect screenArea() const;

  // The editing mode.
  void buildEditorMenus();
  void loadEditor(bool readFilter);
  // Shows what the session's notice says changed.
  void followSession(enhance::EditChanges changes);
  void refilter();
  void compose();
  [[nodiscard]] QPoint picturePoint(QPoint widgetPoint) const;
  [[nodiscard]] PixelPosition editorImagePixel(QPoint picturePixel) const;
  void editorMousePressed(QPoint point, Qt::MouseButton button);
  void editorMouseMoved(QPoint point, Qt::MouseButtons buttons);
  void editorMouseReleased(QPoint point, Qt::MouseButton button);
  void settleChanges();
  void openApplication(std::optional<TransformCode> transform);
  void chooseTransform(TransformCode code);
  void loadFilterFromFile();
  void saveFilterToFile();
  // Right click at `widgetPoint` of the picture.
  void openMagnifier(QPoint widgetPoint);
  void endEditing();

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  const document::ui::PictureSource& m_pictures;
  ScreenColour m_shownColour;
  QCheckBox* m_softProof = nullptr;
  Mode m_mode = Mode::SlideShow;
  int m_index = 0;
  bool m_fullScreenShow = false;
  int m_viewTurns = 0;
  QImage m_shown;     // the picture as loaded, before viewing turns
  QSize m_imageSize;  // the image's own size, for the caption and readouts
  QString m_stamp;
  QTimer m_advance;
  std::function<bool()> m_askOptions;
  std::function<int(int)> m_random;
  std::mt19937 m_generator{std::random_device{}()};
  std::unique_ptr<SlidePrefetch> m_prefetch;

  imaging::ui::ImageView* m_picture = nullptr;
  QLabel* m_caption = nullptr;
  QPushButton* m_previous = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_done = nullptr;
  QCheckBox* m_inQueue = nullptr;
  QRadioButton* m_thumbs = nullptr;
  QRadioButton* m_images = nullptr;
  QPushButton* m_gamma = nullptr;
  QPushButton* m_aspect = nullptr;
  QLabel* m_pixelX = nullptr;
  QLabel* m_pixelY = nullptr;
  QLabel* m_colourR = nullptr;
  QLabel* m_colourG = nullptr;
  QLabel* m_colourB = nullptr;
  QLabel* m_rightClick = nullptr;
  FullScreenView* m_fullScreen = nullptr;

  // The editing mode: the filter being edited, the unfiltered picture at
  // the size shown, the same filtered, and the image's own size.
  enhance::FilterEditSession m_session;
  FilterPanel* m_panel = nullptr;
  QMenuBar* m_menuBar = nullptr;
  enhance::ui::FilterApplicationWindow* m_application = nullptr;
  enhance::ui::BlemishMagnifier* m_magnifier = nullptr;
  enhance::ui::BlemishListWindow* m_blemishList = nullptr;
  imaging::Image m_reference;
  imaging::Image m_filtered;
  queue::ImageSize m_editorImageSize;
  bool m_folderChanged = false;
  bool m_applicationRan = false;  // filter or image files may have changed
  // The queue's selection when the show began, given back unless Done removes.
  std::vector<bool> m_selectionBefore;
  bool m_leaving = false;
};

}  // namespace lumora::viewer::ui
