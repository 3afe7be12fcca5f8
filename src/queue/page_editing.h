#pragma once

// The arithmetic of editing one page by hand: hit tests on the page image,
// moving and resizing a rectangle by its corners, the 25% steps, refitting
// an entry at its place from typed bounds, the details of a selected entry
// and the annotation's length. The page editor window only gathers the
// pointer and the boxes; the print document applies the results.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "queue/bound_fitting.h"
#include "queue/page_preview.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::queue {

// The editor's page image for its room: the longer side is the smaller of
// the width left of the side panels less 5 and the client height less 40.
[[nodiscard]] Size editorPageSize(const PrinterMetrics& metrics, int32_t roomWidth, int32_t clientHeight);

// Which on-screen rectangle a click selects: the last one holding the
// point, edges included; -1 when none does.
[[nodiscard]] int rectangleAt(const std::vector<PreviewRect>& rects, Point point);

// A corner within 3 pixels of the pointer: the upper left moves an entry,
// the lower right resizes it. The last rectangle with such a corner wins.
enum class Corner { None, UpperLeft, LowerRight };
struct CornerHit {
  int index = -1;
  Corner corner = Corner::None;
};
[[nodiscard]] CornerHit cornerAt(const std::vector<PreviewRect>& rects, Point point);

// The entry moved so that its upper left corner lands where the outline's
// did (page image pixels); the spans stay.
[[nodiscard]] Placement movedPlacement(const Placement& placement, Point outlineTopLeft, Size pageImage,
                                       const PrinterMetrics& metrics);

// The entry scaled evenly by a horizontal drag of its lower right corner to
// `pointerX`; left and top stay. std::nullopt when the drag gives no size.
[[nodiscard]] std::optional<Placement> resizedPlacement(const Placement& placement, const PreviewRect& onScreen,
                                                        int pointerX);

// "LARGER": both spans 25% longer, refused beyond the usable area.
[[nodiscard]] std::optional<Placement> largerPlacement(const Placement& placement, const PrinterMetrics& metrics);
// "SMALLER": both spans 25% shorter, refused below 0.2 inch on either side.
[[nodiscard]] std::optional<Placement> smallerPlacement(const Placement& placement, const PrinterMetrics& metrics);

// The entry refitted at its place to `bounds` (inches, already limited):
// "Crop Image" takes the bounds' proportions, every other mode turns the
// image when its orientation and the bounds' disagree. Left and top stay.
[[nodiscard]] Placement refitAtPlace(const Placement& placement, ImageSize effective, Bounds bounds, FitMode mode,
                                     const PrinterMetrics& metrics);

// The "Actual Print Size" box texts and the location of a placement.
struct EntryDetails {
  std::string printWidth;  // inches with 2 decimals, or whole millimetres
  std::string printHeight;
  std::string top;  // inches with 2 decimals
  std::string bottomRoom;
  std::string left;
  std::string rightRoom;
};
[[nodiscard]] EntryDetails entryDetails(const Placement& placement, const PrinterMetrics& metrics, Unit unit);

// The most characters an annotation of the entry may hold: its width span
// divided by the width of "H" in the printer font.
[[nodiscard]] int annotationLimit(const Placement& placement, int32_t captionWidth);

// "REMOVE page break" for a marked entry, else "PUSH to next page".
[[nodiscard]] std::string pageBreakItemText(const QueueEntry& entry);

// "Full Page Editor (page N of M)".
[[nodiscard]] std::string pageEditorTitle(int32_t page, int32_t pageCount);

// One entry held by "COPY" or "CUT": its line, annotation and placement,
// and the place of its picture in its frame.
struct EditorClipboard {
  std::string fileName;
  std::string line;
  std::string annotation;
  Placement placement;
  FramePosition framePosition;
};
[[nodiscard]] EditorClipboard clipboardOf(const QueueEntry& entry);

}  // namespace lumora::queue
