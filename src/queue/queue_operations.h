#pragma once

// What the user does to the queue from the main window, as operations on the
// model: adding images with copies (appended, inserted by a drop, or at a
// Freehand drop point), replacing an entry's image, removing and selecting.
// The window gathers the input, calls these, then reruns the template and
// layout steps.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "queue/bound_fitting.h"
#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::queue {

// What the add-with-preview window answered for one file.
enum class PreviewAnswer { Add, Skip, Stop };
using PreviewAsk = std::function<PreviewAnswer(const std::string& file)>;

struct AddRequest {
  std::vector<std::string> files;  // full paths, in list order
  int position = 0;                // 0 appends; p inserts before entry p
  int copies = 1;                  // held to 1..999
  // Freehand only: the last drop on the sample page, preview pixels, the
  // preview's size, and the page the page box shows (1 for "Sample").
  Point freehandDrop;
  Size previewSize;
  int32_t shownPage = 1;
};

struct AddOutcome {
  int added = 0;          // entries added
  bool appended = false;  // the add appended (the window then shows the last page)
  // The add stopped here: an image with a zero side, the preview window
  // closed, or a full queue.
  std::optional<std::string> stoppedAt;
  std::string refusal;                  // the message when the queue was full
  std::vector<std::string> unreadable;  // skipped quietly: header not readable
};

// Adds the files as the add command does: each file `copies` times in a
// row, fitted with the current bounds and fit mode. In "Freehand" a new entry
// goes after the last entry of the page shown, at the drop point (its
// placement already final: the margins are added once here), on the page
// shown. `preview`, when set, is asked before each file.
AddOutcome addImages(PrintQueue& queue, LayoutState& state, const PrinterMetrics& metrics, const AddRequest& request,
                     const ImageFactsLookup& lookup, const PreviewAsk& preview = {});

// Where a drop on the sample page showing page `page` inserts: before an
// entry when the point is on its left half, after it on its right half (the
// last rectangle containing the point decides); 0 (append) when no
// rectangle holds the point or the page box shows "Sample" (page 0).
[[nodiscard]] int insertionForDrop(const PrintQueue& queue, int32_t page, Point drop, Size previewSize,
                                   const PrinterMetrics& metrics);

// Replaces the image of entry `position` and re-fits it in place: the
// entry's own size (its inclusive rectangle's width and height) acts as its
// bounds, left and top stay. Returns false when the new image cannot be read
// or fitted (nothing changes then).
// Entry `position` after its filter or its file changed: a picture that
// still has the proportions its rectangle was fitted to (within a pixel)
// keeps the rectangle exactly, so sizes never drift however often filters
// are applied; a picture turned or cut to new proportions is fitted again
// as replaceEntryImage does. Returns whether the rectangle changed; an
// image that cannot be read keeps its place.
bool refitEntryToItsImage(PrintQueue& queue, int position, const LayoutState& state, const PrinterMetrics& metrics,
                          const ImageFactsLookup& lookup);

bool replaceEntryImage(PrintQueue& queue, int position, const std::string& file, const LayoutState& state,
                       const PrinterMetrics& metrics, const ImageFactsLookup& lookup);

// Removes every selected entry; returns how many.
int removeSelected(PrintQueue& queue);

// Every line takes the opposite of the first line's selection.
void toggleSelectAll(PrintQueue& queue);

// Selects exactly the entries of page `page` whose preview rectangle holds
// `click` (or all of them with `wholePage`); returns their positions.
std::vector<int> markEntries(PrintQueue& queue, int32_t page, Point click, bool wholePage, Size previewSize,
                             const PrinterMetrics& metrics);

// "Slide Show", "Batch Filter", "Print", "Edit", "Apply to images in the
// queue" and "Save Current SESSION" are enabled exactly when this is true.
[[nodiscard]] inline bool queueCommandsEnabled(const PrintQueue& queue) {
  return !queue.empty();
}

}  // namespace lumora::queue
