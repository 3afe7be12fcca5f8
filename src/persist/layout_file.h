#pragma once

// Layout files (".lay"): the page options of the main window, 8 lines.
// Session files (".ses"): the same 8 lines, then 7 lines per queue entry
// (queue line, annotation, left, top, right, bottom, signed page), then the
// printer's dpiX and dpiY at saving. A pair of lines followed directly by the
// end of the file is that resolution pair; any other pair starts an entry.
//
// Where a "Crop Image" picture sits in its frame, when it is not in the
// middle, follows the vertical resolution on its line, after a blank:
// "300 FramePositions 2:0.2500,0.5000 5:1.0000,0.5000" (entry number, then
// the position across and down the picture, queue/frame_cut.h). The
// resolution is read up to the blank, so the file keeps its lines and reads
// as it always did where frame positions are not known; a session without
// them is one of pictures in the middle of their frames.
//
// Cut marks, gutter and bleed follow at the very end of either file, as
// "CutMarks=TRUE", "Gutter=<real>" and "Bleed=<real>" lines, and only when
// one of them is not at its default: a file without them is one of a page
// without them, and reads as it always did.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_file.h"
#include "common/status.h"
#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"

namespace lumora::persist {

// The eight layout lines as the main window shows them.
struct LayoutLines {
  std::string boundXText;  // bound boxes, display unit
  std::string boundYText;
  std::string orientation;
  std::string fitMode;
  bool printInformation = false;
  std::string layoutMode;
  std::string manualXText;  // inches, 2 decimals
  std::string manualYText;
  queue::Finishing finishing;
};

// The lines of the current state, bound boxes rewritten from the bounds.
[[nodiscard]] LayoutLines layoutLinesOf(const queue::LayoutState& state);

// The eight lines in file order. The settings file holds the first six
// too (its lines 2-6 and 8) and writes them with writeLayoutLine; its
// manual position boxes are five characters wide, these are not.
enum class LayoutLine { BoundX, BoundY, Orientation, FitMode, PrintInformation, LayoutMode, ManualX, ManualY };

// Writes the one line of `lines` as a layout file holds it.
void writeLayoutLine(LineWriter& writer, const LayoutLines& lines, LayoutLine line);

// The lines a file held; a line the file does not reach stays empty.
struct LayoutRead {
  std::optional<std::string> boundXText;
  std::optional<std::string> boundYText;
  std::optional<std::string> orientation;
  std::optional<std::string> fitMode;
  std::optional<bool> printInformation;
  std::optional<std::string> layoutMode;
  std::optional<std::string> manualXText;
  std::optional<std::string> manualYText;
  // The cut mark, gutter and bleed lines; std::nullopt when the file held
  // none (a file of a page without them).
  std::optional<queue::Finishing> finishing;
};

// Applies the lines read onto the state; lines missing from the file leave
// their values as they were, except that a file without cut mark, gutter
// and bleed lines leaves them off. Bound numbers are in `state.unit` (the
// file records none) and become inches; the template step limits them
// later.
void applyLayout(const LayoutRead& read, queue::LayoutState& state);

// The "Std:" box after loading: the standard size equal to the two bound
// numbers as read, else "Custom"; std::nullopt when the file held no bounds.
[[nodiscard]] std::optional<std::string> standardSizeAfterLoad(const LayoutRead& read);

[[nodiscard]] std::string layoutFileContent(const LayoutLines& lines);
// The eight lines only.
[[nodiscard]] LayoutRead readLayoutLines(LineReader& reader);

// The cut mark, gutter and bleed lines as the layout and settings files end
// with them (a session keeps them on its resolution line); none
// for the defaults.
[[nodiscard]] std::string finishingLinesContent(const queue::Finishing& finishing);

// Replaces `path` whole, or leaves it as it was on failure.
[[nodiscard]] Status writeLayoutFile(const std::filesystem::path& path, const LayoutLines& lines);
// Why `content` cannot be a layout or session file at all (binary data,
// UTF-16 text, bound lines that hold no number), written for the user and
// naming `name`; std::nullopt when it may be one. A UTF-8 byte order mark
// must be removed first (see dropByteOrderMark).
[[nodiscard]] std::optional<std::string> refusalOf(std::string_view content, std::string_view name,
                                                   std::string_view kind);
// Removes a leading UTF-8 byte order mark, which editors may add.
void dropByteOrderMark(std::string& content);

// A layout file as read: the lines it held, or why it was refused (then
// `layout` is empty and nothing may be applied).
struct LayoutFileRead {
  LayoutRead layout;
  std::optional<std::string> refusal;
};

[[nodiscard]] LayoutFileRead parseLayout(std::string content, std::string_view name = "The file");
// std::nullopt when the file does not exist or cannot be read.
[[nodiscard]] std::optional<LayoutFileRead> readLayoutFile(const std::filesystem::path& path);

// file name + " could not be saved." + line break + "Write access denied."
[[nodiscard]] std::string saveFailedMessage(const std::filesystem::path& path);

struct SessionEntry {
  std::string line;
  std::string annotation;
  queue::Placement placement;
  int32_t page = 1;
  queue::FramePosition framePosition;
};

struct SessionRead {
  LayoutRead layout;
  std::vector<SessionEntry> entries;
  // The resolution pair as read; 0 when missing or unreadable.
  int32_t savedDpiX = 0;
  int32_t savedDpiY = 0;
  // What was damaged or dropped, for the user; empty for a sound file.
  // Every entry that is not well formed (a queue line without " <...>", a
  // number line that is not an integer, values missing at the end) is
  // named here, so nothing doubtful is loaded silently.
  std::vector<std::string> problems;
  // Set when the file is not a session at all: then there are no entries,
  // no layout lines and no problems, and the queue must stay as it was.
  std::optional<std::string> refusal;
};

[[nodiscard]] SessionRead parseSession(std::string content, std::string_view name = "The file");
// std::nullopt when the file does not exist or cannot be read.
[[nodiscard]] std::optional<SessionRead> readSessionFile(const std::filesystem::path& path);

[[nodiscard]] std::string sessionFileContent(const LayoutLines& lines, const queue::PrintQueue& queue, int32_t dpiX,
                                             int32_t dpiY);
// Writes the whole session at once: the file is either the complete new
// session or the previous file.
[[nodiscard]] Status writeSessionFile(const std::filesystem::path& path, const LayoutLines& lines,
                                      const queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY);

// Replaces the queue with the session's entries, rescaled from the saved
// resolution to `metrics` (a resolution that reads 0 or less is not used).
// Placements are held within a sane range of pixels. Entries past the
// queue's capacity are dropped and reported in the returned problems.
[[nodiscard]] std::vector<std::string> loadSessionEntries(const SessionRead& session, queue::PrintQueue& queue,
                                                          const queue::PrinterMetrics& metrics);

}  // namespace lumora::persist
