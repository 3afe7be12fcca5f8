#include "print/calibration.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::print {

namespace {

using queue::kMmPerInch;
// The crosses keep this far inside the area the printer reaches, on half
// inches, clear of the edge rulers.
constexpr double kCrossInset = 0.75;
constexpr double kCrossArm = 0.3;
// Edge rulers run this far inside the reach, their ticks into the sheet.
constexpr double kEdgeInset = 0.05;
constexpr double kShortTick = 0.06;
constexpr double kMiddleTick = 0.10;
constexpr double kLongTick = 0.15;
constexpr double kLineMm = 0.15;
constexpr double kTextLine = 0.2;
// A printer that scales by more than this, or misses a cross by more than
// half an inch, was misread.
constexpr double kMostScaleError = 0.05;
constexpr double kMostOffset = 0.5;
constexpr double kAlmost = 1e-9;

double upToHalf(double inches) {
  return std::ceil(inches * 2 - kAlmost) / 2;
}

double downToHalf(double inches) {
  return std::floor(inches * 2 + kAlmost) / 2;
}

// An 8 x 8 black greyscale baseline JPEG: every filled rectangle of the
// sheet places this one image, so the page holds one image object however
// many ticks it has. Quantisation 1, one Huffman code each: the block's DC
// difference (category 11, value -1024) and its end of block.
std::string blackJpeg() {
  std::string jpeg("\xff\xd8", 2);
  // Quantisation table 0, all ones.
  jpeg += std::string("\xff\xdb\x00\x43\x00", 5) + std::string(64, '\x01');
  // Baseline frame: 8 bits, 8 x 8, one component (id 1, 1x1 sampling, table 0).
  jpeg += std::string("\xff\xc0\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
  // DC table 0: one code of length 1 for category 11.
  jpeg += std::string("\xff\xc4\x00\x14\x00\x01", 6) + std::string(15, '\0') + '\x0b';
  // AC table 0: one code of length 1 for end of block.
  jpeg += std::string("\xff\xc4\x00\x14\x10\x01", 6) + std::string(15, '\0') + '\0';
  // Scan of component 1 with tables 0, then its data: DC code 0, the 11
  // bits 01111111111 (-1024), EOB code 0, padded with ones.
  jpeg += std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
  jpeg += std::string("\x3f\xf7\xff\xd9", 4);
  return jpeg;
}

class SheetPainter {
 public:
  SheetPainter(PrintSurface& surface, const PageOnPaper& page) : m_surface(surface), m_page(page) {
    m_black.key = "lumora:calibration-black";
    m_black.bytes = blackJpeg();
    m_black.width = 8;
    m_black.height = 8;
    m_black.gray = true;
    m_blackFit.whole = m_blackFit.prepared = {8, 8};
    m_blackFit.part = {0, 0, 8, 8};
    m_blackPixel = imaging::Image(1, 1);
    m_blackPixel.setPixel(0, 0, {0, 0, 0});
    m_line = std::max(kLineMm / kMmPerInch, 1.0 / std::max(std::min(page.dpiX, page.dpiY), 1));
  }

  [[nodiscard]] int32_t px(double inches) const { return roundToInt((inches - m_page.originXInches) * m_page.dpiX); }
  [[nodiscard]] int32_t py(double inches) const { return roundToInt((inches - m_page.originYInches) * m_page.dpiY); }

  // The rectangle from (x0, y0) to (x1, y1), inches on the sheet, in black.
  void fill(double x0, double y0, double x1, double y1) {
    queue::Placement rect;
    rect.left = px(std::min(x0, x1));
    rect.top = py(std::min(y0, y1));
    rect.right = std::max(rect.left, px(std::max(x0, x1)) - 1);
    rect.bottom = std::max(rect.top, py(std::max(y0, y1)) - 1);
    if (m_surface.placesJpeg()) {
      m_surface.drawJpeg(m_black, m_blackFit, rect);
    } else {
      m_surface.drawPicture(m_blackPixel, rect);
    }
  }
  void horizontal(double x0, double x1, double y) { fill(x0, y - m_line / 2, x1, y + m_line / 2); }
  void vertical(double x, double y0, double y1) { fill(x - m_line / 2, y0, x + m_line / 2, y1); }
  void text(double x, double y, const std::string& text) { m_surface.drawText(px(x), py(y), text); }

  void cross(double x, double y) {
    horizontal(x - kCrossArm, x + kCrossArm, y);
    vertical(x, y - kCrossArm, y + kCrossArm);
  }

 private:
  PrintSurface& m_surface;
  PageOnPaper m_page;
  JpegData m_black;
  PictureFit m_blackFit;
  imaging::Image m_blackPixel;
  double m_line = 0;
};

double tickLength(int tick) {
  return tick % 10 == 0 ? kLongTick : tick % 5 == 0 ? kMiddleTick : kShortTick;
}

// Millimetre ticks at every whole millimetre from `zero` (a sheet edge or a
// cross) between `from` and `to`, drawn by `tick(position, length, mm)`.
template <typename Tick>
void millimetres(double zero, double from, double to, Tick tick) {
  const int first = static_cast<int>(std::ceil((from - zero) * kMmPerInch - kAlmost));
  const int last = static_cast<int>(std::floor((to - zero) * kMmPerInch + kAlmost));
  for (int mm = first; mm <= last; ++mm) tick(zero + mm / kMmPerInch, tickLength(mm), mm);
}

// Tenth-inch ticks from `zero` to `to`.
template <typename Tick>
void tenthInches(double zero, double to, Tick tick) {
  const int last = static_cast<int>(std::floor((to - zero) * 10 + kAlmost));
  for (int tenth = 0; tenth <= last; ++tenth) tick(zero + tenth / 10.0, tickLength(tenth));
}

std::string formatted(double value, int decimals) {
  return formatFixed(value, decimals);
}

}  // namespace

PaperMargins marginsOf(const PaperSize& size, queue::Orientation orientation) {
  const double inch = 72;
  if (orientation == queue::Orientation::Portrait) {
    return {size.leftPoints / inch, size.topPoints / inch, size.rightPoints / inch, size.bottomPoints / inch};
  }
  const double across = std::max(size.topPoints, size.bottomPoints) / inch;
  const double down = std::max(size.leftPoints, size.rightPoints) / inch;
  return {across, down, across, down};
}

std::optional<CalibrationSheet> calibrationSheet(const PageOnPaper& page, const PaperMargins& margins) {
  CalibrationSheet sheet;
  sheet.page = page;
  sheet.reachLeft = std::max(margins.left, 0.0);
  sheet.reachTop = std::max(margins.top, 0.0);
  sheet.reachRight = page.paperWidthInches - std::max(margins.right, 0.0);
  sheet.reachBottom = page.paperHeightInches - std::max(margins.bottom, 0.0);
  sheet.aX = upToHalf(sheet.reachLeft + kCrossInset);
  sheet.aY = upToHalf(sheet.reachTop + kCrossInset);
  sheet.bX = downToHalf(sheet.reachRight - kCrossInset);
  sheet.cY = downToHalf(sheet.reachBottom - kCrossInset);
  if (!std::isfinite(sheet.bX) || !std::isfinite(sheet.cY) || sheet.abInches() < 1 || sheet.acInches() < 1) {
    return std::nullopt;
  }
  return sheet;
}

bool drawCalibrationSheet(PrintSurface& surface, const CalibrationSheet& sheet, const std::string& title) {
  if (!surface.beginDocument()) return false;
  SheetPainter paint(surface, sheet.page);

  // Rulers along the edges of the reach, in millimetres from the sheet's
  // own edges: where they start tells where the printer put the page.
  const double top = sheet.reachTop + kEdgeInset;
  const double bottom = sheet.reachBottom - kEdgeInset;
  const double left = sheet.reachLeft + kEdgeInset;
  const double right = sheet.reachRight - kEdgeInset;
  paint.horizontal(left, right, top);
  paint.horizontal(left, right, bottom);
  paint.vertical(left, top, bottom);
  paint.vertical(right, top, bottom);
  millimetres(0, left, right, [&](double x, double length, int mm) {
    paint.vertical(x, top, top + length);
    paint.vertical(x, bottom - length, bottom);
    if (mm % 10 == 0 && mm > 0) paint.text(x + 0.02, top + kLongTick + 0.02, std::to_string(mm / 10));
  });
  millimetres(0, top, bottom, [&](double y, double length, int mm) {
    paint.horizontal(left, left + length, y);
    paint.horizontal(right - length, right, y);
    if (mm % 10 == 0 && mm > 0) paint.text(left + kLongTick + 0.03, y + 0.01, std::to_string(mm / 10));
  });

  // The rulers from A: millimetres on the sheet's side, inches outside.
  paint.horizontal(sheet.aX, sheet.bX, sheet.aY);
  paint.vertical(sheet.aX, sheet.aY, sheet.cY);
  millimetres(sheet.aX, sheet.aX, sheet.bX, [&](double x, double length, int mm) {
    paint.vertical(x, sheet.aY, sheet.aY + length);
    if (mm % 10 == 0 && mm > 0) paint.text(x + 0.02, sheet.aY + kLongTick + 0.02, std::to_string(mm / 10));
  });
  tenthInches(sheet.aX, sheet.bX, [&](double x, double length) { paint.vertical(x, sheet.aY - length, sheet.aY); });
  millimetres(sheet.aY, sheet.aY, sheet.cY, [&](double y, double length, int mm) {
    paint.horizontal(sheet.aX, sheet.aX + length, y);
    if (mm % 10 == 0 && mm > 0) paint.text(sheet.aX + kLongTick + 0.03, y + 0.01, std::to_string(mm / 10));
  });
  tenthInches(sheet.aY, sheet.cY, [&](double y, double length) { paint.horizontal(sheet.aX - length, sheet.aX, y); });

  // The crosses, each lettered in the corner its rulers leave free.
  paint.cross(sheet.aX, sheet.aY);
  paint.cross(sheet.bX, sheet.aY);
  paint.cross(sheet.aX, sheet.cY);
  paint.cross(sheet.bX, sheet.cY);
  const double letter = kCrossArm * 0.5;
  paint.text(sheet.aX - letter, sheet.aY - letter - 0.1, "A");
  paint.text(sheet.bX + 0.06, sheet.aY - letter - 0.1, "B");
  paint.text(sheet.aX - letter, sheet.cY + 0.06, "C");
  paint.text(sheet.bX + 0.06, sheet.cY + 0.06, "D");

  const std::vector<std::string> lines{
      "Calibration sheet: " + title,
      "Measure with a ruler, to the centre of each cross:",
      "A from the left edge of the paper (printed at " + lengthText(sheet.aX, false) + ", " +
          lengthText(sheet.aX, true) + ")",
      "A from the top edge of the paper (printed at " + lengthText(sheet.aY, false) + ", " +
          lengthText(sheet.aY, true) + ")",
      "A to B (printed " + lengthText(sheet.abInches(), false) + ", " + lengthText(sheet.abInches(), true) + ")",
      "A to C (printed " + lengthText(sheet.acInches(), false) + ", " + lengthText(sheet.acInches(), true) + ")",
      "Enter them in Printer Setup, Calibration, Enter Measurements.",
  };
  double y = sheet.aY + kLongTick + 0.3;
  for (const std::string& text : lines) {
    paint.text(sheet.aX + kLongTick + 0.3, y, text);
    y += kTextLine;
  }
  surface.endDocument();
  return true;
}

std::string lengthText(double inches, bool metric) {
  return metric ? formatted(inches * kMmPerInch, 1) + " mm" : formatted(inches, 3) + " in";
}

CalibrationResult calibrationFrom(const CalibrationSheet& sheet, const CalibrationMeasurements& measured, bool metric) {
  CalibrationResult result;
  struct Named {
    double value;
    const char* what;
  };
  for (const Named& length :
       {Named{measured.aFromLeft, "Cross A from the left edge"}, Named{measured.aFromTop, "Cross A from the top edge"},
        Named{measured.aToB, "From cross A to cross B"}, Named{measured.aToC, "From cross A to cross C"}}) {
    if (!(std::isfinite(length.value) && length.value > 0)) {
      result.problem = std::string(length.what) + " must be a length greater than 0.";
      return result;
    }
  }
  const double scaleX = measured.aToB / sheet.abInches();
  const double scaleY = measured.aToC / sheet.acInches();
  for (const auto& [scale, printed, seen, name] :
       {std::tuple{scaleX, sheet.abInches(), measured.aToB, "From cross A to cross B"},
        std::tuple{scaleY, sheet.acInches(), measured.aToC, "From cross A to cross C"}}) {
    if (std::abs(scale - 1) > kMostScaleError) {
      result.problem = std::string(name) + " measured " + lengthText(seen, metric) + ", but it was printed " +
                       lengthText(printed, metric) + " long: no printer is that far off. Measure it again, in " +
                       (metric ? "millimetres." : "inches.");
      return result;
    }
  }
  for (const auto& [seen, printed, edge] :
       {std::tuple{measured.aFromLeft, sheet.aX, "left"}, std::tuple{measured.aFromTop, sheet.aY, "top"}}) {
    if (std::abs(seen - printed) > kMostOffset) {
      result.problem = "Cross A measured " + lengthText(seen, metric) + " from the " + edge +
                       " edge, but it was printed " + lengthText(printed, metric) + " from it: no printer is that " +
                       "far off. Measure it again, to the centre of the cross.";
      return result;
    }
  }
  PaperCalibration calibration;
  calibration.scaleX = scaleX;
  calibration.scaleY = scaleY;
  calibration.offsetXInches = measured.aFromLeft - scaleX * sheet.aX;
  calibration.offsetYInches = measured.aFromTop - scaleY * sheet.aY;
  result.calibration = calibration;
  return result;
}

std::string calibrationText(const PaperCalibration& calibration, bool metric) {
  const auto shift = [metric](double inches, const char* forward, const char* back) {
    return lengthText(std::abs(inches), metric) + " " + (inches < 0 ? back : forward);
  };
  return "The printer puts the page " + shift(calibration.offsetXInches, "right", "left") + " and " +
         shift(calibration.offsetYInches, "down", "up") + " and prints it at " +
         formatted(calibration.scaleX * 100, 2) + " % across and " + formatted(calibration.scaleY * 100, 2) +
         " % down; every print is corrected for it.";
}

}  // namespace lumora::print
