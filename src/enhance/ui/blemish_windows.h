#pragma once

// The blemish windows of the filter editor: the magnifier "Blemish/Pixel
// Corrector", where spots are clicked or dragged on an enlarged piece of
// the picture, and the list "Blemish/Pixel", where they are typed. Both
// read and edit the blemish rows of the filter being edited through its
// session, and show them anew after each of its notices.

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "common/window_placement.h"
#include "enhance/blemish_corrector.h"
#include "enhance/blemish_editing.h"
#include "enhance/filter_edit_session.h"
#include "enhance/filter_params.h"
#include "imaging/image.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace lumora::enhance::ui {

class MagnifierArea;

class BlemishListWindow : public QDialog {
  Q_OBJECT

 public:
  explicit BlemishListWindow(FilterEditSession& session, QWidget* parent = nullptr);
  ~BlemishListWindow() override;

  // Shows the list with the grid focused.
  void open();
  // Shows the list with `row` selected.
  void openAt(int row);
  // Selects the first row whose spot holds (x, y) and shows the list.
  void locate(int x, int y);
  // Beside `beside` (the magnifier's frame), right of it where the screen
  // has room, else left of it, aligned with its top.
  void placeBeside(const QRect& beside);

  [[nodiscard]] QTableWidget* grid() const { return m_grid; }

 public slots:
  // The close box and Escape come here too (a dialog closes by rejecting).
  void reject() override;

 private:
  // Shows the session's rows and mode.
  void fill();
  // The grid's rows up to the last one that is not empty, gaps included.
  [[nodiscard]] std::vector<BlemishSpot> rows() const;
  void cellChanged(int row, int column);
  // The grid's rows become the session's.
  void handOver(std::vector<BlemishSpot> rows);

  FilterEditSession& m_session;
  int m_listener = 0;
  QTableWidget* m_grid = nullptr;
  QComboBox* m_mode = nullptr;
  bool m_filling = false;  // the grid is being set by the program
  bool m_handing = false;  // the session is being told what the grid holds
};

class BlemishMagnifier : public QDialog {
  Q_OBJECT

 public:
  explicit BlemishMagnifier(FilterEditSession& session, QWidget* parent = nullptr);
  ~BlemishMagnifier() override;

  // Shows a piece of `picture` (the image at its own size) around
  // `centre`. Opening, the window goes beside `clicked` (a point on the
  // screen it should leave in view) within `area` (screen pixels); already
  // open, it stays where it is.
  void showFor(imaging::Image picture, QPoint centre, QPoint clicked, const ScreenRect& area);
  void setZoom(MagnifierZoom zoom);

  [[nodiscard]] ImagePoint centre() const { return m_centre; }
  [[nodiscard]] int32_t half() const { return magnifierHalf(m_zoom); }
  [[nodiscard]] QWidget* area() const;
  // The piece as shown (400 x 400 scaled).
  [[nodiscard]] const QImage& piece() const { return m_piece; }
  // Milliseconds since some fixed point (tests give their own clock).
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

 signals:
  void pointerAt(int x, int y);
  // A spot clicked or dragged went into `row` of the session's rows;
  // `corrected`: the picture is corrected with it (not after a drag of
  // radius 0).
  void spotAdded(int row, bool corrected);
  void locateRequested(int x, int y);
  void closed();

 public slots:
  // The close box and Escape come here too (a dialog closes by rejecting).
  void reject() override;

 private:
  friend class MagnifierArea;
  void pressed(QPoint at, Qt::MouseButton button);
  void moved(QPoint at, Qt::MouseButtons buttons);
  void released(QPoint at, Qt::MouseButton button);
  void render(std::optional<BlemishMark> dragged = std::nullopt);
  [[nodiscard]] ImagePoint imagePoint(QPoint at) const;

  FilterEditSession& m_session;
  int m_listener = 0;
  imaging::Image m_picture;
  ImagePoint m_centre;
  MagnifierZoom m_zoom = MagnifierZoom::Two;
  QImage m_piece;
  std::optional<ImagePoint> m_pressedAt;
  qint64 m_pressedTime = 0;
  int32_t m_dragRadius = 0;
  QElapsedTimer m_elapsed;
  std::function<qint64()> m_clock;
  MagnifierArea* m_area = nullptr;
  QRadioButton* m_five = nullptr;
  QRadioButton* m_two = nullptr;
  QRadioButton* m_one = nullptr;
};

}  // namespace lumora::enhance::ui
