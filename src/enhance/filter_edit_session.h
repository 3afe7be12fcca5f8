#pragma once

// The filter being edited in the filter editor, held once for every window
// of that edit: the panel's boxes and switches, the crop frame dragged on
// the picture, the blemish rows of the magnifier and the list, which of
// "Filtered" and "Original" is shown, and what was last applied. Windows
// change it only through these operations and redraw from its notices; none
// keeps a copy of its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "enhance/crop_frame.h"
#include "enhance/filter_file.h"
#include "enhance/filter_params.h"
#include "queue/bound_fitting.h"

namespace lumora::enhance {

// The editor's nine slider boxes, in the panel's order, and the rotation.
enum class FilterControl { Sharpen, Brightness, Contrast, Red, Green, Blue, Yellow, Magenta, Cyan, Rotation };
// "R", "G", "B", "Y", "M" and "C": the boxes "Lock all channels" moves together.
[[nodiscard]] bool isChannel(FilterControl control);

enum class FilterSwitch { DarkCurrentFix, HighIsoNoiseFilter, ExposureCorrection, BlemishCorrector, Mirror };

// What a notice says changed; listeners redraw only those parts.
using EditChanges = uint32_t;
namespace edit_changed {
enum : EditChanges {
  Values = 1u << 0,   // a text, a switch or the spots: the picture is filtered anew
  Spots = 1u << 1,    // the blemish rows or their mode (always with Values)
  Crop = 1u << 2,     // the crop, and with it the "Crop" box
  Frame = 1u << 3,    // the frame drawn on the picture, or its drag
  View = 1u << 4,     // "Filtered" or "Original" in effect
  Applied = 1u << 5,  // the applied-filter snapshot
};
}  // namespace edit_changed

class FilterEditSession {
 public:
  // The neutral filter, "Original" shown, nothing unapplied.
  FilterEditSession();

  // Listeners are told after every operation that changed something; the
  // id removes one again. A listener may call operations in turn.
  using Listener = std::function<void(EditChanges)>;
  int addListener(Listener listener);
  void removeListener(int id);

  // --- What is edited ---

  // The filter as the operations and the filter file take it: parsed, with
  // the crop only while "Crop" is on, and the blemish rows as the list holds
  // them (the spots in force end at the first empty row).
  [[nodiscard]] const FilterParams& params() const { return m_params; }
  [[nodiscard]] const std::string& text(FilterControl control) const;
  [[nodiscard]] bool switchOn(FilterSwitch which) const;
  [[nodiscard]] bool channelsLocked() const { return m_channelsLocked; }
  // The "Crop" box: checked exactly while a crop is in force.
  [[nodiscard]] bool cropOn() const { return m_params.cropInForce(); }
  // "Filtered" (true) or "Original" is shown.
  [[nodiscard]] bool filteredShown() const { return m_filteredShown; }
  // A rotation was typed and the picture has not been filtered since.
  [[nodiscard]] bool rotationChanged() const { return m_rotationChanged; }
  // The values, crop, switches or spot count differ from the snapshot taken
  // when the filter was read or applied: leaving asks whether to apply them.
  [[nodiscard]] bool hasUnappliedChanges() const;

  // --- The panel ---

  // A box typed into or its slider moved; any edit shows "Filtered". With
  // "Lock all channels" a channel's text goes to all six. A typed rotation
  // no longer matches the frame: a crop that is on goes, frame and all.
  void setText(FilterControl control, std::string text);
  void setSwitch(FilterSwitch which, bool on);
  // "Lock all channels" (how edits spread, not part of the filter: no notice).
  void setChannelsLocked(bool locked);
  // "Clear": the neutral filter, no crop, no frame, no spots.
  void clear();
  // "Filtered": the filter shows on the picture.
  void showFiltered();
  // "Original": the picture as it is; the crop and its frame go.
  void showOriginal();

  // --- The filter as a whole ---

  // Puts `params` in place of the filter being edited ("Filtered" shown when
  // `filtered`); the frame goes and a crop in force shows as its frame once
  // the picture is made (pictureFiltered).
  void replaceFilter(FilterParams params, bool filtered);
  // The image's own filter file, else the global filter, else the neutral
  // filter; what is read is also the applied snapshot. True when a file was
  // read ("Filtered" is then shown).
  bool readImageFilter(const std::filesystem::path& filterFile, const GlobalFilter& global);
  // "Load Filter Parameters From File": read over the filter being edited,
  // and shown filtered; it is not applied. False, changing nothing, when the
  // file cannot be read.
  bool loadFilterFile(const std::filesystem::path& file);
  // `applied` was applied to images: it is the snapshot leaving compares.
  void markApplied(const FilterParams& applied);
  // Leaving the editor: the rotation goes back to "0", the crop and its
  // frame go.
  void endEditing();

  // --- The crop frame, in pixels of the filtered picture shown ---

  [[nodiscard]] const CropFrame& frame() const { return m_frame; }
  [[nodiscard]] bool dragging() const { return m_drag != Drag::None; }
  [[nodiscard]] queue::ImageSize pictureSize() const { return m_pictureSize; }
  // The window has filtered the picture anew at `size`: a typed rotation
  // shows now, and a crop in force without a frame (a filter just read)
  // gets its frame on this picture. No notice: the window draws next.
  void pictureFiltered(queue::ImageSize size);
  // The same picture, made at another size than `from` (the window was
  // resized): the frame keeps its place on it.
  void rescaleFrame(queue::ImageSize from);
  // The "Crop" box. Turning it on takes the crop from the frame and needs a
  // frame with two different x and two different y corners: without one it
  // returns false and nothing changes. Off keeps the frame for later.
  bool setCropOn(bool on);
  // No crop and no frame.
  void clearCrop();
  // Left button down at (x, y): inside the frame the drag moves it, else a
  // new frame starts there.
  void pressAt(int32_t x, int32_t y);
  void dragTo(int32_t x, int32_t y);
  // Left button up: the frame sets the crop (on when the frame is usable);
  // a click without a drag leaves no crop and no frame; a click inside the
  // frame that did not move it keeps the crop.
  void releaseAt(int32_t x, int32_t y);

  // --- The blemish spots ---

  // The list's rows as typed, gaps included; the spots in force end at the
  // first row whose x and y are both empty. As the list's edits always
  // have, they set the corrector: on exactly when there are spots; and, as
  // any edit, they show "Filtered".
  void setSpotRows(std::vector<BlemishSpot> rows);
  // "Always" or "Only when bad".
  void setSpotMode(std::string mode);
  // A spot clicked or dragged in the magnifier goes into the first empty
  // row; an empty radius takes the row above's ("3" in the first row).
  // With `correct` the corrector goes on and "Filtered" shows. Returns the
  // row.
  int addSpot(int32_t x, int32_t y, std::string radius, bool correct);
  // The list was refreshed or closed: the corrector is on exactly when
  // there are spots, and "Filtered" shows.
  void confirmSpots();

 private:
  enum class Drag { None, NewFrame, MoveFrame };
  void notify(EditChanges changes);
  void setCrop(const CropFractions& crop);
  void follow(int32_t x, int32_t y);

  FilterParams m_params;
  AppliedFilter m_applied;
  bool m_channelsLocked = false;
  bool m_filteredShown = false;
  bool m_rotationChanged = false;
  CropFrame m_frame;
  Drag m_drag = Drag::None;
  int32_t m_dragFromX = 0;
  int32_t m_dragFromY = 0;
  CropFrame m_frameAtDrag;
  queue::ImageSize m_pictureSize;
  std::vector<std::pair<int, Listener>> m_listeners;
  int m_nextListener = 1;
};

}  // namespace lumora::enhance
