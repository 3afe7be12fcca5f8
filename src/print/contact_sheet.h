#pragma once

// Contact sheets: many photos on a page, small, in rows of equal cells, each
// with its file name (and, when asked, the date it was taken) under it, so a
// client can pick photos from paper. The sheet prints through the print
// job's surfaces (a printer queue or a PDF file), one print document per
// page as the job prints, and holds one picture in memory at a time: each
// is asked for, drawn and let go before the next.
//
// All lengths are device pixels of the page's printable area.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/pixel_size.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "print/print_job.h"
#include "queue/print_queue.h"

namespace lumora::print {

inline constexpr int kMaxContactColumns = 20;

struct ContactSheetOptions {
  int columns = 5;  // 1..kMaxContactColumns
  // A second caption line: the date the photo was taken.
  bool dateTaken = false;
};

// Where the cells lie on every page. A cell is a picture box (square on
// paper, lower where the page is too low for a square row) with its caption
// lines below it; gaps of a tenth of an inch lie around and between cells.
struct ContactSheetLayout {
  int32_t dpiX = 300;
  int32_t dpiY = 300;
  int columns = 0;
  int rows = 0;
  int32_t left = 0;  // of the first column: the room left over is shared out on both sides
  int32_t top = 0;
  int32_t gapX = 0;
  int32_t gapY = 0;
  int32_t cellWidth = 0;
  int32_t boxHeight = 0;   // of the picture box
  int32_t captionGap = 0;  // between the box and its first caption line
  int32_t lineHeight = 0;  // of one caption line
  int captionLines = 1;

  [[nodiscard]] int perPage() const { return columns * rows; }
  // Pages for `photos` photos.
  [[nodiscard]] int pageCount(int photos) const;
  // The picture box and the caption band of the cell at `slot` (0-based,
  // row by row) of a page.
  [[nodiscard]] queue::Placement pictureBox(int slot) const;
  [[nodiscard]] queue::Placement captionBand(int slot) const;
};

// The layout of a printable area of `page` at dpiX x dpiY, captions
// `captionHeight` high (the printer font's "H"); std::nullopt when not one
// cell fits (too many columns for the paper, or a caption font taller than
// the page allows).
[[nodiscard]] std::optional<ContactSheetLayout> contactSheetLayout(PixelSize page, int32_t dpiX, int32_t dpiY,
                                                                   int32_t captionHeight,
                                                                   const ContactSheetOptions& options);

// The largest rectangle of `picture`'s proportions (on paper: pixels of
// dpiX x dpiY) inside `box`, centred in it.
[[nodiscard]] queue::Placement pictureInBox(PixelSize picture, const queue::Placement& box, int32_t dpiX, int32_t dpiY);
// The size of that rectangle: what a picture needs to be drawn without
// being enlarged.
[[nodiscard]] PixelSize pictureSizeInBox(PixelSize picture, PixelSize box, int32_t dpiX, int32_t dpiY);

// `text` as it fits `width` by `measure`: whole, or cut with "..." at its
// end (never inside a UTF-8 character); empty when not even "..." fits.
[[nodiscard]] std::string fittedCaption(const std::string& text, int32_t width,
                                        const std::function<int32_t(const std::string&)>& measure);

// "2024-05-01 14:03" from a camera date "2024:05:01 14:03:27"; empty for
// a date that is not in that form.
[[nodiscard]] std::string dateTakenText(std::string_view cameraDateTime);
// The date `file` was taken, by its camera information (Exif, text records,
// or what `codec` reads of HEIF and raw files); empty when it holds none.
[[nodiscard]] std::string dateTakenOf(const std::string& file, imaging::ImageCodec& codec);

struct ContactPicture {
  imaging::Image picture;
  bool fromThumbnail = false;  // taken from the thumbnail cache, nothing decoded
};

// What a sheet reads its photos with, on the calling thread.
struct ContactSheetSource {
  // The picture of `file` for a box of `box` pixels, at about the size it
  // is drawn (pictureSizeInBox), upright as it is shown; std::nullopt when
  // the file cannot be read.
  std::function<std::optional<ContactPicture>(const std::string& file, PixelSize box)> picture;
  // The second caption line; unused without ContactSheetOptions::dateTaken.
  std::function<std::string(const std::string& file)> dateTaken;
};

struct ContactSheetEvents {
  // Lets pending events run; true when the user asked to stop.
  std::function<bool()> stopRequested;
  // "Contact sheet: page 2 of 80"
  std::function<void(const std::string&)> status;
};

struct ContactSheetResult {
  int pages = 0;  // print documents ended
  int pictures = 0;
  int fromThumbnails = 0;
  std::vector<std::string> unreadable;  // drawn as an empty frame with their caption
  bool stopped = false;
  // The surface could not begin a page (a printer queue refused it).
  bool failed = false;
};

// Prints `files` in order, a page of cells at a time, through `surface`.
// Each cell shows its picture fitted and centred in its box (an outline
// where the file cannot be read) and below it the file's name without its
// folder, cut to the cell's width, and the date taken when asked.
ContactSheetResult printContactSheet(const std::vector<std::string>& files, const ContactSheetLayout& layout,
                                     const ContactSheetOptions& options, const ContactSheetSource& source,
                                     PrintSurface& surface, const ContactSheetEvents& events = {});

}  // namespace lumora::print
