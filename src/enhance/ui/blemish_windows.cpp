/*
 * Two windows that edit the blemish rows of one FilterEditSession. The list shows the rows in a
 * fixed-size grid and hands every edit back with setSpotRows. The magnifier shows an enlarged
 * piece of the picture with the spots corrected, and turns left clicks and drags into addSpot
 * calls. Each window registers a session listener in its constructor and removes it in its
 * destructor. In the list, m_filling marks grid changes made by the program and m_handing marks
 * changes the grid is sending to the session, so neither echoes back. Closing the list confirms
 * the spots; closing the magnifier emits closed.
 */
#include "enhance/ui/blemish_windows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document/ui/dialog_keys.h"
#include "document/ui/picture_source.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"
#include "enhance/blemish_corrector.h"
#include "enhance/filtered_pipeline.h"

namespace lumora::enhance::ui {

using document::ui::qs;

// --- The list ---

BlemishListWindow::BlemishListWindow(FilterEditSession& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
  setWindowTitle(QStringLiteral("Blemish/Pixel"));
  setObjectName(QStringLiteral("blemishListWindow"));
  auto* layout = new QVBoxLayout(this);
  // The grid always has kBlemishRows rows. rows() reads all of them, and fill() writes no further
  // than that.
  m_grid = new QTableWidget(kBlemishRows, 3, this);
  m_grid->setObjectName(QStringLiteral("blemishGrid"));
  m_grid->setAccessibleName(QStringLiteral("Blemish spots"));
  m_grid->setHorizontalHeaderLabels({QStringLiteral("X-Pos"), QStringLiteral("Y-Pos"), QStringLiteral("Rad.")});
  m_grid->horizontalHeader()->setDefaultSectionSize(60);
  m_grid->verticalHeader()->setDefaultSectionSize(20);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(m_grid, 1);

  auto* buttons = new QGridLayout;
  auto* deleteRow = new QPushButton(QStringLiteral("&Delete Row"), this);
  deleteRow->setObjectName(QStringLiteral("deleteRow"));
  deleteRow->setToolTip(QStringLiteral("Delete the row at the cursor"));
  auto* insertRow = new QPushButton(QStringLiteral("&Insert Row"), this);
  insertRow->setObjectName(QStringLiteral("insertRow"));
  insertRow->setToolTip(QStringLiteral("Insert a blank row at the cursor"));
  m_mode = new QComboBox(this);
  m_mode->setObjectName(QStringLiteral("correctMode"));
  m_mode->addItems({qs(kBlemishAlways), qs(kBlemishOnlyWhenBad)});
  m_mode->setToolTip(
      QStringLiteral("Correction is applied as specified here.  \"Always\" will always correct. \"Only "
                     "when bad\" will correct the pixels only when the pixel diverges considerably "
                     "from its neighbors."));
  auto* modeLabel = new QLabel(QStringLiteral("&Correct:"), this);
  modeLabel->setBuddy(m_mode);
  auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
  refresh->setObjectName(QStringLiteral("refreshBlemishes"));
  refresh->setToolTip(QStringLiteral("Close this window and refresh changes"));
  buttons->addWidget(deleteRow, 0, 0);
  buttons->addWidget(insertRow, 0, 1);
  buttons->addWidget(modeLabel, 1, 0);
  buttons->addWidget(m_mode, 1, 1);
  buttons->addWidget(refresh, 2, 0, 1, 2);
  layout->addLayout(buttons);
  resize(260, 420);
  document::ui::keepOnScreen(*this);

  connect(deleteRow, &QPushButton::clicked, this, [this] {
    std::vector<BlemishSpot> all = rows();
    // currentRow() is -1 when no cell is current, so the edit then acts on row 0. deleteBlemishRow
    // returns the row the cursor should move to.
    const int cursor = deleteBlemishRow(all, std::max(m_grid->currentRow(), 0));
    handOver(std::move(all));
    // The listener ignores the notice sent during handOver, so this fill is what shows the shifted
    // rows.
    fill();
    m_grid->setCurrentCell(cursor, 0);
  });
  connect(insertRow, &QPushButton::clicked, this, [this] {
    std::vector<BlemishSpot> all = rows();
    const int cursor = std::max(m_grid->currentRow(), 0);
    insertBlemishRow(all, cursor);
    handOver(std::move(all));
    fill();
    m_grid->setCurrentCell(cursor, 0);
  });
  connect(refresh, &QPushButton::clicked, this, [this] { m_session.confirmSpots(); });
  connect(m_grid, &QTableWidget::cellChanged, this, &BlemishListWindow::cellChanged);
  connect(m_mode, &QComboBox::currentIndexChanged, this, [this] {
    // fill() sets the combo's index, and that must not be sent back to the session as a user
    // choice.
    if (m_filling) return;
    m_handing = true;
    m_session.setSpotMode(m_mode->currentText().toStdString());
    m_handing = false;
  });
  // Rows from elsewhere (the magnifier, "Clear", another image's filter)
  // show at once; the list's own edits are already in the grid.
  m_listener = m_session.addListener([this](EditChanges changes) {
    // Notices caused by this window's own handOver are skipped, and so are all notices while the
    // list is hidden; open() refills the grid when the list is shown.
    if ((changes & edit_changed::Spots) && !m_handing && isVisible()) fill();
  });
  document::ui::keepReturnInBoxes(*this);
}

BlemishListWindow::~BlemishListWindow() {
  // The session must not keep calling a lambda that captures this destroyed window.
  m_session.removeListener(m_listener);
}

void BlemishListWindow::fill() {
  const std::vector<BlemishSpot>& all = m_session.params().blemishes;
  m_filling = true;
  // Rows beyond the new list are cleared up to the old end.
  const int shown = std::max(static_cast<int>(rows().size()), static_cast<int>(all.size())) + 1;
  for (int row = 0; row < std::min(shown, kBlemishRows); ++row) {
    const BlemishSpot spot = row < static_cast<int>(all.size()) ? all[static_cast<size_t>(row)] : BlemishSpot{};
    const std::string* texts[] = {&spot.x, &spot.y, &spot.radius};
    for (int column = 0; column < 3; ++column) {
      QTableWidgetItem* item = m_grid->item(row, column);
      if (!item) {
        // A cell without an item is left without one when it would stay empty. A cell with an
        // existing item is overwritten, even with empty text.
        if (texts[column]->empty()) continue;
        item = new QTableWidgetItem;
        m_grid->setItem(row, column, item);
      }
      item->setText(qs(*texts[column]));
    }
  }
  // findText gives -1 for a mode text the combo does not hold, and that case falls back to the
  // first entry.
  m_mode->setCurrentIndex(std::max(m_mode->findText(qs(m_session.params().blemishMode)), 0));
  m_filling = false;
}

std::vector<BlemishSpot> BlemishListWindow::rows() const {
  std::vector<BlemishSpot> all;
  // used is one past the last non-empty row. Example: only rows 0 and 3 are filled, so used = 4
  // and rows 1 and 2 are kept as empty spots.
  size_t used = 0;
  for (int row = 0; row < kBlemishRows; ++row) {
    const auto text = [this, row](int column) {
      const QTableWidgetItem* item = m_grid->item(row, column);
      return item ? item->text().trimmed().toStdString() : std::string();
    };
    BlemishSpot spot{text(0), text(1), text(2)};
    if (!emptyRow(spot)) used = all.size() + 1;
    all.push_back(std::move(spot));
  }
  all.resize(used);
  return all;
}

void BlemishListWindow::handOver(std::vector<BlemishSpot> all) {
  // Empty rows at the end hold nothing.
  while (!all.empty() && emptyRow(all.back())) all.pop_back();
  m_handing = true;
  m_session.setSpotRows(std::move(all));
  m_handing = false;
}

void BlemishListWindow::cellChanged(int row, int column) {
  if (m_filling) return;
  const std::vector<BlemishSpot> all = rows();
  // A spot typed without a radius takes the one of the row above.
  const QTableWidgetItem* radius = m_grid->item(row, 2);
  // The radius is filled only when a position column changed, the radius cell is empty, and the
  // row lies before the first empty row of the list.
  if (column != 2 && (!radius || radius->text().isEmpty()) && row < firstEmptyRow(all)) {
    // setItem fires cellChanged again; m_filling turns that call into a no-op.
    m_filling = true;
    m_grid->setItem(row, 2, new QTableWidgetItem(qs(radiusFromAbove(all, row))));
    m_filling = false;
  }
  // The grid is read again so that the radius just filled in is part of the rows handed over.
  handOver(rows());
}

void BlemishListWindow::open() {
  fill();
  show();
  raise();
  m_grid->setFocus();
}

void BlemishListWindow::openAt(int row) {
  // open() fills the grid first, so the selected row shows the session's current rows.
  if (!isVisible()) open();
  m_grid->setCurrentCell(row, 0);
}

void BlemishListWindow::locate(int x, int y) {
  if (!isVisible()) open();
  // When no spot holds the point, the current selection stays as it was.
  if (const std::optional<int> row = locateBlemish(m_session.params().blemishes, x, y)) {
    m_grid->setCurrentCell(*row, 0);
  }
  show();
  raise();
}

void BlemishListWindow::placeBeside(const QRect& beside) {
  const ScreenRect frame = document::ui::expectedFrameOf(*this);
  document::ui::setFrameRect(*this, besideRect(document::ui::toScreenRect(beside), frame.width, frame.height,
                                               document::ui::availableAreaOf(*this)));
}

void BlemishListWindow::reject() {
  // The close box, Escape and close() all end here. Only a list the user
  // had open settles the corrector on its rows.
  const bool shown = isVisible();
  // isVisible is read first because reject hides the window. A hidden list that is closed does not
  // confirm anything.
  QDialog::reject();
  if (shown) m_session.confirmSpots();
}

// --- The magnifier ---

class MagnifierArea : public QWidget {
 public:
  // The area is a fixed square. Mouse tracking lets moves with no button held reach moved(), which
  // reports the pointer.
  explicit MagnifierArea(BlemishMagnifier* owner) : QWidget(owner), m_owner(owner) {
    setFixedSize(kMagnifierArea, kMagnifierArea);
    setMouseTracking(true);
    setObjectName(QStringLiteral("magnifierArea"));
    setAccessibleName(QStringLiteral("Magnified picture"));
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The piece is stretched over the whole area, so a piece clipped at the picture's edge is
    // drawn enlarged. White shows before any piece exists.
    if (!m_owner->m_piece.isNull()) painter.drawImage(rect(), m_owner->m_piece);
  }
  // Positions are in area pixels; the owner maps them to image pixels with imagePoint.
  void mousePressEvent(QMouseEvent* event) override { m_owner->pressed(event->position().toPoint(), event->button()); }
  void mouseMoveEvent(QMouseEvent* event) override { m_owner->moved(event->position().toPoint(), event->buttons()); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    m_owner->released(event->position().toPoint(), event->button());
  }

 private:
  BlemishMagnifier* m_owner;
};

BlemishMagnifier::BlemishMagnifier(FilterEditSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
  setWindowTitle(QStringLiteral("Blemish/Pixel Corrector"));
  setObjectName(QStringLiteral("blemishMagnifier"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  m_area = new MagnifierArea(this);
  layout->addWidget(m_area);
  for (const char* text : {"Left click to use last radius or click/drag to define radius.",
                           "Right click to re-center and/or locate a defined blemish.",
                           "Drag left to correct red-eye, right to cover blemishes."}) {
    layout->addWidget(new QLabel(QString::fromLatin1(text), this));
  }
  auto* zooms = new QHBoxLayout;
  zooms->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
  m_five = new QRadioButton(QStringLiteral("&5x"), this);
  m_two = new QRadioButton(QStringLiteral("&2x"), this);
  m_one = new QRadioButton(QStringLiteral("&1x"), this);
  m_five->setObjectName(QStringLiteral("zoom5"));
  m_two->setObjectName(QStringLiteral("zoom2"));
  m_one->setObjectName(QStringLiteral("zoom1"));
  auto* group = new QButtonGroup(this);
  for (QRadioButton* zoom : {m_five, m_two, m_one}) {
    group->addButton(zoom);
    zooms->addWidget(zoom);
  }
  zooms->addStretch();
  layout->addLayout(zooms);
  // This matches m_zoom's initial value of Two.
  m_two->setChecked(true);
  connect(m_five, &QRadioButton::clicked, this, [this] { setZoom(MagnifierZoom::Five); });
  connect(m_two, &QRadioButton::clicked, this, [this] { setZoom(MagnifierZoom::Two); });
  connect(m_one, &QRadioButton::clicked, this, [this] { setZoom(MagnifierZoom::One); });
  m_elapsed.start();
  // The default clock is the timer started here; setClock replaces it.
  m_clock = [this] { return m_elapsed.elapsed(); };
  document::ui::keepOnScreen(*this);
  // Every change of the filter shows in the piece.
  m_listener = m_session.addListener([this](EditChanges changes) {
    // Only value changes redraw the piece, and only while the window is shown.
    if ((changes & edit_changed::Values) && isVisible()) render();
  });
}

BlemishMagnifier::~BlemishMagnifier() {
  m_session.removeListener(m_listener);
}

QWidget* BlemishMagnifier::area() const {
  return m_area;
}

void BlemishMagnifier::showFor(imaging::Image picture, QPoint centre, QPoint clicked, const ScreenRect& area) {
  m_picture = std::move(picture);
  // The centre is passed through magnifierCentre with the current half-size and the picture's
  // size, as on every later re-centring.
  m_centre = magnifierCentre({centre.x(), centre.y()}, half(), m_picture.width(), m_picture.height());
  render();
  if (!isVisible()) {
    // Beside the spot clicked, which stays in view, and wholly on the screen.
    adjustSize();
    const ScreenRect frame = document::ui::expectedFrameOf(*this);
    const ScreenRect anchor{clicked.x() - 16, clicked.y() - frame.height / 2, 32, frame.height};
    document::ui::setFrameRect(*this, besideRect(anchor, frame.width, frame.height, area));
  }
  show();
  raise();
}

void BlemishMagnifier::setZoom(MagnifierZoom zoom) {
  m_zoom = zoom;
  (zoom == MagnifierZoom::Five ? m_five : zoom == MagnifierZoom::Two ? m_two : m_one)->setChecked(true);
  // half() changes with the zoom, so the centre is adjusted again.
  m_centre = magnifierCentre(m_centre, half(), m_picture.width(), m_picture.height());
  render();
}

void BlemishMagnifier::render(std::optional<BlemishMark> dragged) {
  if (m_picture.empty()) return;
  const int32_t h = half();
  // Example: centre x = 10 with h = 50 gives left = 0 and width = min(100, picture width − 0).
  // Near the right or bottom edge the piece is narrower than 2h.
  const int32_t left = std::max(m_centre.x - h, 0);
  const int32_t top = std::max(m_centre.y - h, 0);
  const int32_t width = std::min(2 * h, m_picture.width() - left);
  const int32_t height = std::min(2 * h, m_picture.height() - top);
  imaging::Image piece(width, height);
  for (int32_t y = 0; y < height; ++y) {
    // Each pixel takes 3 bytes, so both the offset and the length are in bytes.
    std::copy_n(m_picture.row(top + y) + 3 * left, 3 * width, piece.row(y));
  }
  // The spots of the list, then the one being dragged, in the piece's
  // pixels; then the corrections the editor holds.
  const FilterParams& params = m_session.params();
  std::vector<BlemishMark> marks = blemishMarksOf(params);
  for (BlemishMark& mark : marks) {
    // Spot positions are in picture pixels and are shifted into the piece's coordinates.
    mark.x -= left;
    mark.y -= top;
  }
  // The spot being dragged shows as the chosen mode will correct it.
  const BlemishMode mode = blemishModeFromText(params.blemishMode);
  correctBlemishes(piece, marks, mode);
  // The dragged spot is corrected after the listed spots, with the same mode.
  if (dragged) correctBlemishes(piece, dragged->x - left, dragged->y - top, dragged->radius, mode);
  applyFilter(piece, params, FilterScope::CorrectionsOnly);
  m_piece = document::ui::toQImage(piece);
  m_area->update();
}

ImagePoint BlemishMagnifier::imagePoint(QPoint at) const {
  return magnifierImagePoint(at.x(), at.y(), half(), m_centre);
}

void BlemishMagnifier::pressed(QPoint at, Qt::MouseButton button) {
  const ImagePoint point = imagePoint(at);
  if (button == Qt::RightButton) {
    // A right press re-centres on the point and asks the list to select a spot there; it starts no
    // drag.
    m_centre = magnifierCentre(point, half(), m_picture.width(), m_picture.height());
    emit locateRequested(point.x, point.y);
    render();
    return;
  }
  if (button != Qt::LeftButton) return;
  m_pressedAt = point;
  m_pressedTime = m_clock();
  // A press that never moves keeps radius 0.
  m_dragRadius = 0;
}

void BlemishMagnifier::moved(QPoint at, Qt::MouseButtons buttons) {
  const ImagePoint point = imagePoint(at);
  emit pointerAt(point.x, point.y);
  // Without a left press in progress, moving only reports the pointer position.
  if (!m_pressedAt || !(buttons & Qt::LeftButton)) return;
  m_dragRadius = blemishDragRadius(*m_pressedAt, point);
  // The spot being dragged is corrected live in the piece.
  render(BlemishMark{m_pressedAt->x, m_pressedAt->y, m_dragRadius});
}

void BlemishMagnifier::released(QPoint at, Qt::MouseButton button) {
  if (button != Qt::LeftButton || !m_pressedAt) return;
  // The release point updates m_dragRadius one last time before it is read.
  moved(at, Qt::LeftButton);
  const ImagePoint point = *m_pressedAt;
  m_pressedAt.reset();
  // Whether the press counts as a drag depends only on how long the button was held, not on how
  // far the pointer moved.
  const bool drag = m_clock() - m_pressedTime > kBlemishClickMs;
  // A long press with radius 0 adds an uncorrected spot. The render clears the live preview of the
  // drag.
  if (drag && m_dragRadius == 0) {
    emit spotAdded(m_session.addSpot(point.x, point.y, std::string(), false), false);
    render();
    return;
  }
  // A click takes the radius of the row above.
  const std::string radius = drag ? std::to_string(m_dragRadius) : std::string();
  emit spotAdded(m_session.addSpot(point.x, point.y, radius, true), true);
}

void BlemishMagnifier::reject() {
  // isVisible is read before reject hides the window, so closed is emitted only when the window
  // was open.
  const bool shown = isVisible();
  QDialog::reject();
  if (shown) emit closed();
}

}  // namespace lumora::enhance::ui
