#pragma once

// The blemish windows of the filter editor: the magnifier "Blemish/Pixel
// Corrector", where spots are clicked or dragged on an enlarged piece of
// the picture, and the list "Blemish/Pixel", where they are typed. Both
// edit the editor's blemish list; the slide show refilters when told.

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "common/window_placement.h"
#include "enhance/blemish_corrector.h"
#include "enhance/blemish_editing.h"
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
  explicit BlemishListWindow(QWidget* parent = nullptr);

  // Shows the list of `params` with the grid focused.
  void showFor(const FilterParams& params);
  // Puts a spot into the first empty row (an empty radius: the row
  // above's) and selects it.
  void addSpot(int x, int y, const QString& radius, const FilterParams& params);
  // Selects the first row whose spot holds (x, y) and shows the list.
  void locate(int x, int y, const FilterParams& params);
  // Beside `beside` (the magnifier's frame), right of it where the screen
  // has room, else left of it, aligned with its top.
  void placeBeside(const QRect& beside);

  // The rows before the first empty one, and the "Correct:" choice.
  [[nodiscard]] std::vector<BlemishSpot> spots() const;
  [[nodiscard]] std::string mode() const;
  [[nodiscard]] QTableWidget* grid() const { return m_grid; }

 signals:
  // "Refresh" or closing: the editor takes the list and refilters.
  void edited();

 public slots:
  // The close box and Escape come here too (a dialog closes by rejecting).
  void reject() override;

 private:
  void fill(const std::vector<BlemishSpot>& rows);
  [[nodiscard]] std::vector<BlemishSpot> rows() const;
  void cellChanged(int row, int column);

  QTableWidget* m_grid = nullptr;
  QComboBox* m_mode = nullptr;
  bool m_filling = false;
};

class BlemishMagnifier : public QDialog {
  Q_OBJECT

 public:
  explicit BlemishMagnifier(QWidget* parent = nullptr);

  // Shows a piece of `picture` (the image at its own size) around
  // `centre`. Opening, the window goes beside `clicked` (a point on the
  // screen it should leave in view) within `area` (screen pixels); already
  // open, it stays where it is.
  void showFor(imaging::Image picture, const FilterParams& params, QPoint centre, QPoint clicked,
               const ScreenRect& area);
  // The editor's filter changed: the piece is shown anew.
  void refresh(const FilterParams& params);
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
  // A spot was clicked or dragged: its row gets (x, y, radius; empty: the
  // row above's). `correct`: the picture is corrected with it (not after a
  // drag of radius 0).
  void spotAdded(int x, int y, const QString& radius, bool correct);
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

  imaging::Image m_picture;
  FilterParams m_params;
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
