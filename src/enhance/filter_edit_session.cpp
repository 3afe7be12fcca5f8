/*
 * Holds one filter edit shared by all its windows: the parsed FilterParams, the snapshot last
 * applied, and the crop frame with its drag state. Every changing operation updates m_params and
 * reparses it where texts, switches or rows changed. It then calls notify with the bits of what
 * changed, and listeners redraw from the accessors. The picture size given to pictureFiltered is
 * what cropFractions and rescaleFrame use, so each new picture must be reported before frame
 * operations rely on its size.
 */
#include "enhance/filter_edit_session.h"

#include <algorithm>
#include <array>

#include "enhance/blemish_editing.h"

namespace lumora::enhance {

namespace {

// The texts of FilterControl, in its order.
constexpr std::array<std::string FilterTexts::*, 10> kTexts = {
    &FilterTexts::sharpen, &FilterTexts::brightness, &FilterTexts::contrast, &FilterTexts::red,
    &FilterTexts::green,   &FilterTexts::blue,       &FilterTexts::yellow,   &FilterTexts::magenta,
    &FilterTexts::cyan,    &FilterTexts::rotation};

constexpr std::array<FilterControl, 6> kChannels = {FilterControl::Red,    FilterControl::Green,   FilterControl::Blue,
                                                    FilterControl::Yellow, FilterControl::Magenta, FilterControl::Cyan};

// kTexts is indexed by the FilterControl value, so its order must match the enum's, from Sharpen
// through Rotation.
std::string& textOf(FilterParams& params, FilterControl control) {
  return params.texts.*kTexts[static_cast<size_t>(control)];
}

// The switch's field, of a filter or of a const filter.
template <typename Params>
auto& switchOf(Params& params, FilterSwitch which) {
  // One template serves both the const and the non-const filter, giving the bool reference that
  // setSwitch writes through.
  switch (which) {
    case FilterSwitch::DarkCurrentFix: return params.darkCurrentFix;
    case FilterSwitch::HighIsoNoiseFilter: return params.highIsoNoiseFilter;
    case FilterSwitch::ExposureCorrection: return params.exposureCorrection;
    case FilterSwitch::BlemishCorrector: return params.blemishCorrector;
    case FilterSwitch::Mirror: return params.mirror;
  }
  // Reached only for a value outside FilterSwitch.
  return params.mirror;
}

FilterParams neutralFilter() {
  FilterParams params;
  clearFilterParams(params);
  return params;
}

}  // namespace

bool isChannel(FilterControl control) {
  // Relies on Red through Cyan being consecutive in FilterControl.
  return control >= FilterControl::Red && control <= FilterControl::Cyan;
}

// m_params is declared before m_applied, so it is already neutral when the snapshot is taken; the
// two then match.
FilterEditSession::FilterEditSession() : m_params(neutralFilter()), m_applied(appliedFilterOf(m_params)) {}

int FilterEditSession::addListener(Listener listener) {
  m_listeners.emplace_back(m_nextListener, std::move(listener));
  // Ids start at 1 and are never reused.
  return m_nextListener++;
}

void FilterEditSession::removeListener(int id) {
  std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void FilterEditSession::notify(EditChanges changes) {
  // A listener may add or remove listeners, or change the session again.
  const std::vector<std::pair<int, Listener>> listeners = m_listeners;
  for (const auto& [id, listener] : listeners) {
    const bool stillListening =
        std::any_of(m_listeners.begin(), m_listeners.end(), [id = id](const auto& entry) { return entry.first == id; });
    // A listener removed by an earlier one in the same round is skipped. One added during the
    // round is not in the copy and waits for the next notice.
    if (stillListening) listener(changes);
  }
}

const std::string& FilterEditSession::text(FilterControl control) const {
  return m_params.texts.*kTexts[static_cast<size_t>(control)];
}

bool FilterEditSession::switchOn(FilterSwitch which) const {
  return switchOf(m_params, which);
}

bool FilterEditSession::hasUnappliedChanges() const {
  return appliedFilterOf(m_params) != m_applied;
}

void FilterEditSession::setText(FilterControl control, std::string text) {
  EditChanges changes = edit_changed::Values | edit_changed::View;
  // m_rotationChanged stays set until pictureFiltered reports the newly turned picture.
  if (control == FilterControl::Rotation) {
    m_rotationChanged = true;
    // The frame was drawn on the picture as it was turned before.
    if (cropOn()) {
      setCrop({});
      m_frame = {};
      changes |= edit_changed::Crop | edit_changed::Frame;
    }
  }
  if (isChannel(control) && m_channelsLocked) {
    // With the lock on, the text goes to all six channels, the edited one included, and is copied
    // rather than moved.
    for (FilterControl channel : kChannels) textOf(m_params, channel) = text;
  } else {
    textOf(m_params, control) = std::move(text);
  }
  m_filteredShown = true;
  // Reparsing after the text change keeps the parsed values in step with the texts before
  // listeners read them.
  parseFilterParams(m_params);
  notify(changes);
}

void FilterEditSession::setSwitch(FilterSwitch which, bool on) {
  switchOf(m_params, which) = on;
  m_filteredShown = true;
  parseFilterParams(m_params);
  notify(edit_changed::Values | edit_changed::View);
}

void FilterEditSession::setChannelsLocked(bool locked) {
  m_channelsLocked = locked;
}

void FilterEditSession::clear() {
  // The mode goes back to "Always" with the rows.
  m_params = neutralFilter();
  m_frame = {};
  m_drag = Drag::None;
  notify(edit_changed::Values | edit_changed::Spots | edit_changed::Crop | edit_changed::Frame);
}

void FilterEditSession::showFiltered() {
  m_filteredShown = true;
  notify(edit_changed::View);
}

void FilterEditSession::showOriginal() {
  setCrop({});
  m_frame = {};
  m_drag = Drag::None;
  m_filteredShown = false;
  notify(edit_changed::Crop | edit_changed::Frame | edit_changed::View);
}

void FilterEditSession::replaceFilter(FilterParams params, bool filtered) {
  m_params = std::move(params);
  // The crop fractions stay in m_params while the frame is cleared; pictureFiltered rebuilds the
  // frame from them once the picture is made.
  parseFilterParams(m_params);
  m_filteredShown = filtered;
  m_frame = {};
  m_drag = Drag::None;
  notify(edit_changed::Values | edit_changed::Spots | edit_changed::Crop | edit_changed::Frame | edit_changed::View);
}

bool FilterEditSession::readImageFilter(const std::filesystem::path& filterFile, const GlobalFilter& global) {
  FilterParams params = neutralFilter();
  const bool found = readFilterFile(filterFile, params, global, m_applied);
  if (!found) params = neutralFilter();
  // The snapshot is taken from what was read, or from the neutral filter when nothing was, so a
  // freshly read image has no unapplied change.
  m_applied = appliedFilterOf(params);
  m_rotationChanged = false;
  // One notice for the snapshot and the filter together.
  m_params = std::move(params);
  m_filteredShown = found;
  m_frame = {};
  m_drag = Drag::None;
  notify(edit_changed::Values | edit_changed::Spots | edit_changed::Crop | edit_changed::Frame | edit_changed::View |
         edit_changed::Applied);
  return found;
}

bool FilterEditSession::loadFilterFile(const std::filesystem::path& file) {
  // Reading starts from the current filter, and `notApplied` is a throwaway snapshot, so m_applied
  // is untouched. On failure `params` is dropped and the session is unchanged.
  FilterParams params = m_params;
  // A loaded filter is not yet applied to the image: leaving still asks.
  AppliedFilter notApplied;
  if (!readFilterFile(file, params, {}, notApplied)) return false;
  replaceFilter(std::move(params), true);
  return true;
}

void FilterEditSession::markApplied(const FilterParams& applied) {
  // Only the snapshot changes; hasUnappliedChanges compares m_params against it.
  m_applied = appliedFilterOf(applied);
  notify(edit_changed::Applied);
}

void FilterEditSession::endEditing() {
  // Built, not assigned from a literal: GCC 12 warns falsely about the latter.
  m_params.texts.rotation = std::string(1, '0');
  // Reparsing makes the parsed rotation follow the new "0" text.
  parseFilterParams(m_params);
  setCrop({});
  m_frame = {};
  m_drag = Drag::None;
  notify(edit_changed::Values | edit_changed::Crop | edit_changed::Frame);
}

void FilterEditSession::pictureFiltered(queue::ImageSize size) {
  m_pictureSize = size;
  m_rotationChanged = false;
  // A crop in force always shows as a frame.
  if (!m_frame.usable() && cropOn() && m_drag == Drag::None) m_frame = frameOfCrop(m_params, size.width, size.height);
}

void FilterEditSession::rescaleFrame(queue::ImageSize from) {
  if (!m_frame.usable() || from.width <= 0 || from.height <= 0 || from == m_pictureSize) return;
  // The product is taken in 64 bits and truncated: x1 = 150 on a 600-wide picture now 400 wide
  // becomes 100. The target is m_pictureSize, so pictureFiltered must already hold the new size. A
  // zero old size returns early above, which avoids division by zero.
  const auto scaled = [](int32_t v, int32_t now, int32_t was) { return static_cast<int32_t>(int64_t{v} * now / was); };
  const queue::ImageSize to = m_pictureSize;
  m_frame = {scaled(m_frame.x1, to.width, from.width), scaled(m_frame.y1, to.height, from.height),
             scaled(m_frame.x2, to.width, from.width), scaled(m_frame.y2, to.height, from.height)};
  notify(edit_changed::Frame);
}

void FilterEditSession::setCrop(const CropFractions& crop) {
  // Writes only the crop fields, with no reparse and no notice, so each caller notifies.
  m_params.cropLeft = crop.left;
  m_params.cropTop = crop.top;
  m_params.cropRight = crop.right;
  m_params.cropBottom = crop.bottom;
}

bool FilterEditSession::setCropOn(bool on) {
  if (on && !m_frame.usable()) return false;
  // Turning off zeroes the crop but keeps m_frame, so turning on again takes the same frame,
  // scaled by the size last given to pictureFiltered.
  setCrop(on ? cropFractions(m_frame, m_pictureSize.width, m_pictureSize.height) : CropFractions{});
  notify(edit_changed::Crop);
  return true;
}

void FilterEditSession::clearCrop() {
  setCrop({});
  m_frame = {};
  m_drag = Drag::None;
  notify(edit_changed::Crop | edit_changed::Frame);
}

void FilterEditSession::pressAt(int32_t x, int32_t y) {
  m_dragFromX = x;
  m_dragFromY = y;
  // An unusable frame is never moved; a press then starts a new one.
  if (m_frame.usable() && m_frame.contains(x, y)) {
    m_drag = Drag::MoveFrame;
    m_frameAtDrag = m_frame;
  } else {
    m_drag = Drag::NewFrame;
    // The new frame starts as a single point and is unusable until the pointer moves in both x and
    // y.
    m_frame = {x, y, x, y};
  }
  notify(edit_changed::Frame);
}

void FilterEditSession::follow(int32_t x, int32_t y) {
  if (m_drag == Drag::NewFrame) {
    m_frame.x2 = x;
    m_frame.y2 = y;
  } else if (m_drag == Drag::MoveFrame) {
    // The offset is measured from the press and applied to the frame saved then, so successive
    // drag events do not accumulate.
    m_frame = m_frameAtDrag.moved(x - m_dragFromX, y - m_dragFromY);
  }
}

void FilterEditSession::dragTo(int32_t x, int32_t y) {
  if (m_drag == Drag::None) return;
  follow(x, y);
  notify(edit_changed::Frame);
}

void FilterEditSession::releaseAt(int32_t x, int32_t y) {
  if (m_drag == Drag::None) return;
  follow(x, y);
  // The whole frame is compared, so a move that returns to its start also counts as a click and
  // keeps the crop.
  const bool unmoved = m_drag == Drag::MoveFrame && m_frame == m_frameAtDrag;
  m_drag = Drag::None;
  if (unmoved) {
    // A click inside the frame keeps the crop as it was.
    notify(edit_changed::Frame);
    return;
  }
  // A frame sets the crop; a click without a drag leaves none.
  setCrop(cropFractions(m_frame, m_pictureSize.width, m_pictureSize.height));
  // An unusable frame gave zero fractions above and is dropped here. Pressing and releasing at
  // (50, 50) leaves {50, 50, 50, 50}, so there is no crop and no frame; a frame dragged only
  // sideways ends the same way.
  if (!m_frame.usable()) m_frame = {};
  notify(edit_changed::Crop | edit_changed::Frame);
}

void FilterEditSession::setSpotRows(std::vector<BlemishSpot> rows) {
  m_params.blemishes = std::move(rows);
  parseFilterParams(m_params);
  // The switch follows spotCount from the reparse, so emptying the first row turns the corrector
  // off.
  m_params.blemishCorrector = m_params.spotCount > 0;
  m_filteredShown = true;
  notify(edit_changed::Values | edit_changed::Spots | edit_changed::View);
}

void FilterEditSession::setSpotMode(std::string mode) {
  // The mode text is stored without a reparse or a View bit.
  m_params.blemishMode = std::move(mode);
  notify(edit_changed::Values | edit_changed::Spots);
}

int FilterEditSession::addSpot(int32_t x, int32_t y, std::string radius, bool correct) {
  std::vector<BlemishSpot>& rows = m_params.blemishes;
  const int row = addBlemishSpot(rows, x, y, radius);
  std::string& placed = rows[static_cast<size_t>(row)].radius;
  // The radius is filled before the reparse so the new spot counts with it. radiusFromAbove
  // returns the row above's text as it stands.
  if (placed.empty()) placed = radiusFromAbove(rows, row);
  parseFilterParams(m_params);
  EditChanges changes = edit_changed::Values | edit_changed::Spots;
  // Without `correct`, the corrector switch and the view stay as they were.
  if (correct) {
    m_params.blemishCorrector = m_params.spotCount > 0;
    m_filteredShown = true;
    changes |= edit_changed::View;
  }
  notify(changes);
  return row;
}

void FilterEditSession::confirmSpots() {
  parseFilterParams(m_params);
  // The corrector follows spotCount, as in setSpotRows.
  m_params.blemishCorrector = m_params.spotCount > 0;
  m_filteredShown = true;
  notify(edit_changed::Values | edit_changed::View);
}

}  // namespace lumora::enhance
