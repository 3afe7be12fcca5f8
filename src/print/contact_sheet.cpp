/*
 * Lays out and prints contact sheets. contactSheetLayout turns the page size, resolution and
 * caption height into one ContactSheetLayout, which every page reuses. pictureBox and captionBand
 * give each slot its place, and pictureInBox fits a picture into its box by proportions on paper.
 * printContactSheet walks the files page by page, opening one surface document per page. For each
 * cell it asks the source for the picture, draws it or a frame, releases it, then draws the
 * captions cut by fittedCaption. Stop requests are checked between pages and between cells.
 */
#include "print/contact_sheet.h"

#include <algorithm>
#include <filesystem>

#include "common/numeric.h"
#include "info/camera_info.h"

namespace lumora::print {

namespace {

// Cells narrower or pictures lower than this show nothing worth printing.
constexpr int32_t kSmallestBox = 8;

// Bytes of the form 10xxxxxx continue a UTF-8 sequence, so a cut is never placed before one; that
// keeps every cut between whole characters.
bool isUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// Empty text is refused explicitly, since std::all_of over an empty range would answer true.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Rounds up: 23 photos at 20 cells a page gives 22 / 20 + 1 = 2 pages. A layout with no cells
// gives 0 rather than dividing by zero.
int ContactSheetLayout::pageCount(int photos) const {
  const int cells = perPage();
  if (photos <= 0 || cells <= 0) return 0;
  return (photos - 1) / cells + 1;
}

// Slots run row by row. With 5 columns, slot 7 is column 2 of row 1. The vertical step covers the
// box, its caption lines and one gap.
queue::Placement ContactSheetLayout::pictureBox(int slot) const {
  const int column = slot % columns;
  const int row = slot / columns;
  const int32_t x = left + column * (cellWidth + gapX);
  const int32_t y = top + row * (boxHeight + captionGap + captionLines * lineHeight + gapY);
  return {x, y, x + cellWidth - 1, y + boxHeight - 1};
}

queue::Placement ContactSheetLayout::captionBand(int slot) const {
  const queue::Placement box = pictureBox(slot);
  // The band starts captionGap rows below the box's last row and keeps the box's width.
  const int32_t bandTop = box.bottom + 1 + captionGap;
  return {box.left, bandTop, box.right, bandTop + captionLines * lineHeight - 1};
}

std::optional<ContactSheetLayout> contactSheetLayout(PixelSize page, int32_t dpiX, int32_t dpiY, int32_t captionHeight,
                                                     const ContactSheetOptions& options) {
  // Columns out of range, a zero resolution or a negative caption height give no layout.
  if (options.columns < 1 || options.columns > kMaxContactColumns || dpiX < 1 || dpiY < 1 || captionHeight < 0) {
    return std::nullopt;
  }
  ContactSheetLayout layout;
  layout.dpiX = dpiX;
  layout.dpiY = dpiY;
  layout.columns = options.columns;
  // A gap is a tenth of an inch, so 30 dots at 300 dpi, and at least 1.
  layout.gapX = std::max(1, roundToInt(dpiX * 0.1L));
  layout.gapY = std::max(1, roundToInt(dpiY * 0.1L));
  // Across is the width left after columns + 1 gaps. At 2403 dots and 5 columns it is 2403 - 180 =
  // 2223, giving cellWidth 444. A negative value clamps to width 0, which the next check refuses.
  const int64_t across = int64_t{page.width} - int64_t{layout.gapX} * (options.columns + 1);
  layout.cellWidth = static_cast<int32_t>(std::max<int64_t>(across / options.columns, 0));
  // A cell must be at least kSmallestBox wide and no narrower than a caption line is high.
  if (layout.cellWidth < std::max(kSmallestBox, captionHeight)) return std::nullopt;
  layout.captionLines = options.dateTaken ? 2 : 1;
  // With captionHeight 40, the gap is 20 and a line is 45 high, so two lines need 110 rows in all.
  layout.captionGap = std::max(1, captionHeight / 2);
  layout.lineHeight = captionHeight + std::max(1, captionHeight / 8);
  const int32_t captions = layout.captionGap + layout.captionLines * layout.lineHeight;
  // Square on paper, unless the page is too low for one row of squares.
  const int32_t square = roundToInt(static_cast<long double>(layout.cellWidth) * dpiY / dpiX);
  // Lowest is the tallest box one row can have with gaps above and below. If the square is taller,
  // the box shrinks to it, and then exactly one row fits.
  const int64_t lowest = int64_t{page.height} - 2 * int64_t{layout.gapY} - captions;
  if (lowest < kSmallestBox) return std::nullopt;
  layout.boxHeight = static_cast<int32_t>(std::min<int64_t>(square, lowest));
  const int64_t cellHeight = int64_t{layout.boxHeight} + captions;
  // After the top gap, each row takes cellHeight plus one gap. With height 3300, box 444 and
  // captions 110, that is 3270 / 584 = 5 rows.
  layout.rows = static_cast<int>((int64_t{page.height} - layout.gapY) / (cellHeight + layout.gapY));
  // Half of what the integer division left over goes before the first column: with 2223 across, 3
  // dots remain and left is 30 + 1.
  layout.left = layout.gapX + static_cast<int32_t>((across - int64_t{layout.cellWidth} * options.columns) / 2);
  layout.top = layout.gapY;
  return layout;
}

// Proportions are compared on paper. A 6000 x 4000 picture (1.5) in a 444 x 444 box at 300 x 300
// dpi (ratio 1) is wider, so it gets width 444 and height 296. The clamp keeps each side between 1
// and the box's size.
PixelSize pictureSizeInBox(PixelSize picture, PixelSize box, int32_t dpiX, int32_t dpiY) {
  if (picture.width < 1 || picture.height < 1 || box.width < 1 || box.height < 1) return {};
  // Compared on paper: a box pixel is 1/dpiX wide and 1/dpiY high.
  const long double pictureRatio = static_cast<long double>(picture.width) / picture.height;
  const long double boxRatio =
      (static_cast<long double>(box.width) / dpiX) / (static_cast<long double>(box.height) / dpiY);
  if (pictureRatio >= boxRatio) {
    const int32_t height = roundToInt(static_cast<long double>(box.width) / pictureRatio * dpiY / dpiX);
    return {box.width, std::clamp(height, 1, box.height)};
  }
  const int32_t width = roundToInt(static_cast<long double>(box.height) * pictureRatio * dpiX / dpiY);
  return {std::clamp(width, 1, box.width), box.height};
}

queue::Placement pictureInBox(PixelSize picture, const queue::Placement& box, int32_t dpiX, int32_t dpiY) {
  const PixelSize size = pictureSizeInBox(picture, {box.width(), box.height()}, dpiX, dpiY);
  // An odd leftover rounds down, so the spare pixel falls to the right or bottom.
  const int32_t left = box.left + (box.width() - size.width) / 2;
  const int32_t top = box.top + (box.height() - size.height) / 2;
  return {left, top, left + size.width - 1, top + size.height - 1};
}

std::string fittedCaption(const std::string& text, int32_t width,
                          const std::function<int32_t(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  const std::string ellipsis = "...";
  // Returning empty here lets the caller draw nothing rather than a partial ellipsis.
  if (measure(ellipsis) > width) return {};
  // The longest start of the text, cut between characters, that fits with
  // "..." after it: widths grow with the text, so halving finds it. The
  // start of k characters ends at cuts[k]; none (k = 0) is known to fit.
  std::vector<size_t> cuts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isUtf8Continuation(text[i])) cuts.push_back(i);
  }
  // Binary search only works if measure never shrinks as text grows.
  const auto fits = [&](size_t k) { return measure(text.substr(0, cuts[k]) + ellipsis) <= width; };
  size_t low = 0;
  // Since the whole text is already known not to fit, the upper bound is one character short of
  // it. Rounding middle up makes low always advance, so the loop ends.
  size_t high = cuts.empty() ? 0 : cuts.size() - 1;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return text.substr(0, cuts.empty() ? 0 : cuts[low]) + ellipsis;
}

std::string dateTakenText(std::string_view dateTime) {
  // "yyyy:mm:dd hh:nn:ss", digits in every field; a camera without a clock
  // writes zeros, which is no date.
  if (dateTime.size() < 16 || dateTime[4] != ':' || dateTime[7] != ':' || dateTime[10] != ' ' || dateTime[13] != ':') {
    return {};
  }
  const std::string_view year = dateTime.substr(0, 4);
  const std::string_view month = dateTime.substr(5, 2);
  const std::string_view day = dateTime.substr(8, 2);
  const std::string_view hour = dateTime.substr(11, 2);
  const std::string_view minute = dateTime.substr(14, 2);
  for (std::string_view field : {year, month, day, hour, minute}) {
    if (!allDigits(field)) return {};
  }
  // Hours and minutes may be zero; only an all-zero year, month or day counts as no date.
  if (year == "0000" || month == "00" || day == "00") return {};
  return std::string(year) + "-" + std::string(month) + "-" + std::string(day) + " " + std::string(hour) + ":" +
         std::string(minute);
}

std::string dateTakenOf(const std::string& file, imaging::ImageCodec& codec) {
  // The file info passed is empty, so the date comes from the file and what the codec reads of it;
  // a missing or malformed date yields empty text.
  const info::CameraInfo camera = info::readCameraInfo(file, imaging::ImageFileInfo{}, codec.readCameraFacts(file));
  return dateTakenText(camera.dateTime);
}

ContactSheetResult printContactSheet(const std::vector<std::string>& files, const ContactSheetLayout& layout,
                                     const ContactSheetOptions& options, const ContactSheetSource& source,
                                     PrintSurface& surface, const ContactSheetEvents& events) {
  ContactSheetResult result;
  const int total = static_cast<int>(files.size());
  const int pages = layout.pageCount(total);
  // A missing stop callback means the sheet never stops early.
  const auto stop = [&events] { return events.stopRequested && events.stopRequested(); };
  const auto measure = [&surface](const std::string& text) { return surface.textWidth(text); };
  // A caption line centred under its picture.
  const auto caption = [&](const std::string& text, const queue::Placement& band, int line) {
    if (text.empty()) return;
    const std::string shown = fittedCaption(text, band.width(), measure);
    if (shown.empty()) return;
    // max(0) keeps the text at the band's left edge if it measures wider than the band.
    const int32_t x = band.left + std::max(0, (band.width() - surface.textWidth(shown)) / 2);
    surface.drawText(x, band.top + line * layout.lineHeight, shown);
  };
  for (int page = 0; page < pages; ++page) {
    if (stop()) {
      result.stopped = true;
      break;
    }
    if (events.status)
      events.status("Contact sheet: page " + std::to_string(page + 1) + " of " + std::to_string(pages));
    // A refused page is neither ended nor counted, and printing stops there.
    if (!surface.beginDocument()) {
      result.failed = true;
      break;
    }
    const int first = page * layout.perPage();
    const int last = std::min(total, first + layout.perPage());
    for (int index = first; index < last; ++index) {
      // A stop ends the page here: what it holds so far is printed.
      if (index > first && stop()) {
        result.stopped = true;
        break;
      }
      const std::string& file = files[static_cast<size_t>(index)];
      const int slot = index - first;
      const queue::Placement box = layout.pictureBox(slot);
      std::optional<ContactPicture> picture = source.picture(file, {box.width(), box.height()});
      if (picture && !picture->picture.empty()) {
        const PixelSize size{picture->picture.width(), picture->picture.height()};
        surface.drawPicture(picture->picture, pictureInBox(size, box, layout.dpiX, layout.dpiY));
        ++result.pictures;
        if (picture->fromThumbnail) ++result.fromThumbnails;
      } else {
        // The cell keeps its place: the user sees which photo is missing.
        result.unreadable.push_back(file);
        surface.drawFrame(box);
      }
      // Let the picture go before the next is read.
      picture.reset();
      const queue::Placement band = layout.captionBand(slot);
      caption(std::filesystem::path(file).filename().string(), band, 0);
      if (options.dateTaken && source.dateTaken) caption(source.dateTaken(file), band, 1);
    }
    // A page stopped midway is still ended and counted, and then the outer loop breaks.
    surface.endDocument();
    ++result.pages;
    if (result.stopped) break;
  }
  return result;
}

}  // namespace lumora::print
