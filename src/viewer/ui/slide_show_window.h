#pragma once

// "Slide Show": the queue image by image, windowed or full screen, by hand
// or on a timer. "In queue" unchecked marks an entry (selects it in the
// document); "Done" takes the marked entries out of the queue in one
// operation. The filter editor (FilterEditorWindow) is built on this
// window: it steps through the queue the same way and shows its own picture
// with its panel and menus beside it.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "document/ui/commands.h"
#include "document/ui/picture_source.h"
#include "viewer/slide_prefetch.h"
#include "viewer/slide_show.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace lumora::imaging::ui {
class ImageView;
}

namespace lumora::viewer::ui {

class FullScreenView;

class SlideShowWindow : public QDialog {
  Q_OBJECT

 public:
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
  virtual bool run();

  [[nodiscard]] int currentIndex() const { return m_index; }
  [[nodiscard]] QString caption() const;
  [[nodiscard]] FullScreenView* fullScreenView() const { return m_fullScreen; }
  [[nodiscard]] imaging::ui::ImageView* pictureView() const { return m_picture; }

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

 protected:
  // --- What a window built on this one changes ---

  // Shows the queue from `start` (else the first selected entry, else the
  // first) until the user leaves.
  void runFrom(std::optional<int> start);
  // The current image's picture in this window; `newImage`: it has just
  // become the current one (else it is shown again, at another size).
  virtual void showInWindow(bool newImage);
  // Before another image shows and before the window closes.
  virtual void settleChanges() {}
  // The window closes: before the unchecked entries leave the queue.
  virtual void closeEdits() {}
  // The mouse on the picture (`point` in the picture view's coordinates).
  virtual void picturePressed(QPoint point, Qt::MouseButton button);
  virtual void pictureDragged(QPoint point, Qt::MouseButtons buttons);
  virtual void pictureReleased(QPoint point, Qt::MouseButton button);
  // The image's own pixel under `point` when the picture shown is not the
  // image as it is (turned or mirrored by a filter); none: the plain rule.
  [[nodiscard]] virtual std::optional<PixelPosition> shownImagePixel(QPoint point) const;

  // --- What such a window uses ---

  [[nodiscard]] document::PrintDocument& document() const { return m_document; }
  [[nodiscard]] document::ui::Commands& commands() const { return m_commands; }
  [[nodiscard]] const document::ui::PictureSource& pictures() const { return m_pictures; }
  [[nodiscard]] std::string currentFile() const;
  void showIndex(int index);
  // Shows `picture` (turned as the viewing turns say).
  void setShownPicture(const QImage& picture);
  // The picture is turned for viewing only.
  [[nodiscard]] bool viewTurned() const { return m_viewTurns != 0; }
  // The "Pixel pos." readouts.
  void showPixel(int x, int y);
  void setRightClickText(const QString& text);
  // The slide show's own choices ("Thumbs", "Images", "Soft proof") do not
  // show.
  void hideSlideChoices();
  // The window's row: the picture with its caption, then the buttons.
  [[nodiscard]] QHBoxLayout* windowLayout() const { return m_layout; }
  // The arrows, Space and the page keys edit in `widget` instead of
  // stepping the show.
  void keepEditingKeys(QWidget* widget);

 private:
  [[nodiscard]] SlideRequest requestFor(int index, QSize wanted) const;
  [[nodiscard]] QImage slide(const SlideRequest& request);
  [[nodiscard]] QRect screenPlacement(QSize imageSize) const;
  [[nodiscard]] double screenAspect() const;
  void addStepKeys();
  void prefetchAfter(int index);
  void showOnScreen(bool stepsOpen);
  void updateCaption();
  void turnView(int quarterTurns);
  void setInQueue(bool inQueue);
  void pointerMoved(QPoint point);
  void advanceOnTimer();
  void finish();
  void restoreSelectionBefore();
  [[nodiscard]] QRect screenArea() const;

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  const document::ui::PictureSource& m_pictures;
  ScreenColour m_shownColour;
  QCheckBox* m_softProof = nullptr;
  int m_index = 0;
  bool m_fullScreenShow = false;
  bool m_autoAdvance = false;
  int m_viewTurns = 0;
  QImage m_shown;     // the picture as loaded, before viewing turns
  QSize m_imageSize;  // the image's own size, for the caption and readouts
  QString m_stamp;
  QTimer m_advance;
  std::function<bool()> m_askOptions;
  std::function<int(int)> m_random;
  std::mt19937 m_generator{std::random_device{}()};
  std::unique_ptr<SlidePrefetch> m_prefetch;

  QHBoxLayout* m_layout = nullptr;
  QObject* m_keepKeys = nullptr;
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

  // The queue's selection when the show began, given back unless Done removes.
  std::vector<bool> m_selectionBefore;
  bool m_leaving = false;
};

}  // namespace lumora::viewer::ui
