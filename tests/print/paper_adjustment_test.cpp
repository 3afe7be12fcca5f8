// Placements moved and scaled by a printer's calibration, and pictures that
// reach the edge of a borderless sheet spread beyond it.

#include "print/paper_adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "print/print_preparation.h"

namespace lumora::print {
namespace {

// A 4 x 6 inch borderless sheet at 300 dpi: the page is the whole sheet.
PageOnPaper borderless4x6() {
  PageOnPaper page;
  page.paperWidthInches = 4;
  page.paperHeightInches = 6;
  return page;
}

// Letter with a quarter-inch printable border at 600 x 300 dpi.
PageOnPaper letterWithBorder() {
  PageOnPaper page;
  page.originXInches = 0.25;
  page.originYInches = 0.25;
  page.dpiX = 600;
  page.dpiY = 300;
  return page;
}

PictureFit partOf(int32_t width, int32_t height) {
  PictureFit fit;
  fit.whole = fit.prepared = {width, height};
  fit.part = {0, 0, width, height};
  return fit;
}

// Where a printer with `calibration` puts device pixel `x` of the page,
// in inches from the sheet's edge.
double printedX(const PageOnPaper& page, const PaperCalibration& calibration, double x) {
  return calibration.offsetXInches + calibration.scaleX * (page.originXInches + x / page.dpiX);
}
double printedY(const PageOnPaper& page, const PaperCalibration& calibration, double y) {
  return calibration.offsetYInches + calibration.scaleY * (page.originYInches + y / page.dpiY);
}

struct CalibrationCase {
  const char* name;
  PageOnPaper page;
  PaperCalibration calibration;
  queue::Placement rect;
  queue::Placement corrected;
};

void PrintTo(const CalibrationCase& c, std::ostream* out) {
  *out << c.name;
}

class CorrectedRect : public testing::TestWithParam<CalibrationCase> {};

TEST_P(CorrectedRect, LandsWhereThePageMeantIt) {
  const CalibrationCase& c = GetParam();
  const queue::Placement corrected = correctedRect(c.page, c.calibration, c.rect);
  EXPECT_EQ(corrected, c.corrected);
  // The printer's own offset and scale bring each edge back to its place,
  // within half a pixel.
  EXPECT_NEAR(printedX(c.page, c.calibration, corrected.left), c.page.originXInches + c.rect.left / double(c.page.dpiX),
              0.5 / c.page.dpiX);
  EXPECT_NEAR(printedX(c.page, c.calibration, corrected.right + 1.0),
              c.page.originXInches + (c.rect.right + 1.0) / c.page.dpiX, 0.5 / c.page.dpiX);
  EXPECT_NEAR(printedY(c.page, c.calibration, corrected.top), c.page.originYInches + c.rect.top / double(c.page.dpiY),
              0.5 / c.page.dpiY);
  EXPECT_NEAR(printedY(c.page, c.calibration, corrected.bottom + 1.0),
              c.page.originYInches + (c.rect.bottom + 1.0) / c.page.dpiY, 0.5 / c.page.dpiY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectedRect,
    testing::Values(
        CalibrationCase{"NoCalibrationMovesNothing", borderless4x6(), {}, {10, 20, 1209, 1819}, {10, 20, 1209, 1819}},
        // The printer puts everything 0.02 in right and 0.01 in up: asked
        // for 6 pixels left and 3 down.
        CalibrationCase{
            "AnOffsetAlone", borderless4x6(), {0.02, -0.01, 1, 1}, {300, 300, 1499, 2099}, {294, 303, 1493, 2102}},
        // 1 % wide about the sheet's corner: a 4 inch print asked 3.96 long.
        CalibrationCase{"AScaleAlone", borderless4x6(), {0, 0, 1.01, 1}, {0, 0, 1199, 1799}, {0, 0, 1187, 1799}},
        // The corner of the sheet is a quarter inch from the page's origin.
        CalibrationCase{"AnOffsetAndScaleOnABorderedPage",
                        letterWithBorder(),
                        {0.03, 0.02, 1.005, 0.995},
                        {600, 300, 3000, 2100},
                        {578, 296, 2966, 2105}}),
    [](const testing::TestParamInfo<CalibrationCase>& param) { return std::string(param.param.name); });

struct OversprayCase {
  const char* name;
  queue::Placement rect;
  double oversprayMm;
  bool spreads;
  // Which edges go past the sheet.
  bool left, top, right, bottom;
};

void PrintTo(const OversprayCase& c, std::ostream* out) {
  *out << c.name;
}

class Overspray : public testing::TestWithParam<OversprayCase> {};

TEST_P(Overspray, SpreadsPicturesThatReachTheSheetsEdgeEvenly) {
  const OversprayCase& c = GetParam();
  const PageOnPaper page = borderless4x6();
  // Twice as many picture pixels as printer pixels, in the rectangle's proportions.
  const PictureFit fit = partOf(2 * c.rect.width(), 2 * c.rect.height());
  const PlacedPicture placed = oversprayed(page, c.oversprayMm / 25.4, c.rect, fit);
  if (!c.spreads) {
    EXPECT_EQ(placed.rect, c.rect);
    EXPECT_EQ(placed.fit.part, fit.part);
    return;
  }
  const int32_t beyond = static_cast<int32_t>(std::lround(c.oversprayMm / 25.4 * 300));
  EXPECT_EQ(placed.rect.left, c.left ? -beyond : c.rect.left);
  EXPECT_EQ(placed.rect.top, c.top ? -beyond : c.rect.top);
  EXPECT_EQ(placed.rect.right, c.right ? 1199 + beyond : c.rect.right);
  EXPECT_EQ(placed.rect.bottom, c.bottom ? 1799 + beyond : c.rect.bottom);
  // Enlarged evenly: the part shown has the spread rectangle's proportions
  // and is centred in the picture.
  const double across = double(placed.rect.width()) / placed.fit.part.width();
  const double down = double(placed.rect.height()) / placed.fit.part.height();
  EXPECT_NEAR(across / down, 1.0, 1.0 / placed.fit.part.height());
  EXPECT_LE(placed.fit.part.width(), fit.part.width());
  EXPECT_LE(placed.fit.part.height(), fit.part.height());
  EXPECT_NEAR(placed.fit.part.left + placed.fit.part.right, fit.part.left + fit.part.right, 1);
  EXPECT_NEAR(placed.fit.part.top + placed.fit.part.bottom, fit.part.top + fit.part.bottom, 1);
  EXPECT_EQ(placed.fit.prepared, (PixelSize{placed.fit.part.width(), placed.fit.part.height()}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overspray,
    testing::Values(OversprayCase{"FillingTheSheet", {0, 0, 1199, 1799}, 1.5, true, true, true, true, true},
                    // Centring leaves a photo as large as the sheet a pixel off.
                    OversprayCase{"FillingTheSheetAPixelOff", {-1, -1, 1198, 1798}, 1.5, true, true, true, true, true},
                    OversprayCase{"TheUpperHalf", {0, 0, 1199, 899}, 1.5, true, true, true, true, false},
                    OversprayCase{"AMillimetreInside", {12, 12, 1187, 1787}, 1.5, false, false, false, false, false},
                    OversprayCase{"NoOverspray", {0, 0, 1199, 1799}, 0, false, false, false, false, false},
                    OversprayCase{"ALargerOverspray", {0, 0, 1199, 1799}, 3, true, true, true, true, true}),
    [](const testing::TestParamInfo<OversprayCase>& param) { return std::string(param.param.name); });

// What an adjusted surface hands on.
class Recording : public PrintSurface {
 public:
  bool beginDocument() override {
    calls.emplace_back("begin");
    return true;
  }
  void endDocument() override { calls.emplace_back("end"); }
  void drawPicture(const imaging::Image& picture, const queue::Placement& rect) override {
    calls.push_back("picture " + std::to_string(picture.width()) + " " + text(rect));
  }
  [[nodiscard]] bool placesJpeg() const override { return true; }
  void drawJpeg(const JpegData& jpeg, const PictureFit& fit, const queue::Placement& rect) override {
    calls.push_back("jpeg " + jpeg.key + " " + part(fit) + " " + text(rect));
  }
  void drawFittedPicture(const imaging::Image&, const PictureFit& fit, const queue::Placement& rect) override {
    calls.push_back("fitted " + part(fit) + " " + text(rect));
  }
  void drawText(int32_t x, int32_t y, const std::string& line) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + line);
  }
  [[nodiscard]] int32_t textWidth(const std::string& line) override { return static_cast<int32_t>(line.size()) * 10; }
  void drawFrame(const queue::Placement& rect) override { calls.push_back("frame " + text(rect)); }
  void drawLine(const queue::Placement& line) override { calls.push_back("line " + text(line)); }

  std::vector<std::string> calls;

 private:
  static std::string text(const queue::Placement& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
  }
  static std::string part(const PictureFit& fit) {
    return "[" + std::to_string(fit.part.left) + "," + std::to_string(fit.part.top) + "," +
           std::to_string(fit.part.right) + "," + std::to_string(fit.part.bottom) + "]";
  }
};

TEST(AdjustedSurface, MovesEveryPlacementAndSpreadsOnlyPicturesAtTheEdge) {
  Recording inner;
  const PaperCalibration calibration{0.02, -0.01, 1, 1};
  AdjustedSurface surface(inner, borderless4x6(), calibration, 1.5 / 25.4);
  EXPECT_TRUE(surface.placesJpeg());
  EXPECT_EQ(surface.textWidth("abc"), 30);
  ASSERT_TRUE(surface.beginDocument());
  // A photo filling the sheet: spread 18 pixels each way, then moved.
  surface.drawJpeg({"sheet.jpg", "", 1200, 1800}, partOf(1200, 1800), {0, 0, 1199, 1799});
  // One inside the sheet: only moved.
  surface.drawFittedPicture(imaging::Image(100, 100), partOf(100, 100), {300, 300, 599, 599});
  surface.drawPicture(imaging::Image(40, 40), {300, 300, 339, 339});
  surface.drawText(300, 620, "caption");
  surface.drawFrame({300, 300, 599, 599});
  surface.drawLine({300, 300, 599, 300});
  surface.endDocument();
  EXPECT_EQ(inner.calls,
            (std::vector<std::string>{"begin", "jpeg sheet.jpg [0,9,1200,1791] -24,-15,1211,1820",
                                      "fitted [0,0,100,100] 294,303,593,602", "picture 40 294,303,333,342",
                                      "text 294,623 caption", "frame 294,303,593,602", "line 294,303,593,303", "end"}));
}

// A page made for one job (the hot folder's, on a printer) owns the surface
// it draws on and moves every placement as a job of the window does.
TEST(AdjustedPage, OwnsItsPageAndMovesWhatIsDrawnOnIt) {
  auto recording = std::make_unique<Recording>();
  const Recording& inner = *recording;
  AdjustedPage page(std::move(recording), borderless4x6(), PaperAdjustment{{0.02, -0.01, 1, 1}, 0});
  EXPECT_EQ(&page.inner(), &inner);
  ASSERT_TRUE(page.beginDocument());
  page.drawFrame({300, 300, 599, 599});
  page.endDocument();
  EXPECT_EQ(inner.calls, (std::vector<std::string>{"begin", "frame 294,303,593,602", "end"}));
}

// A picture drawn whole that is spread is cut by the surface as it draws.
TEST(AdjustedSurface, AWholePictureThatIsSpreadIsCutNotStretched) {
  Recording inner;
  AdjustedSurface surface(inner, borderless4x6(), {}, 1.5 / 25.4);
  surface.drawPicture(imaging::Image(400, 600), {0, 0, 1199, 1799});
  ASSERT_EQ(inner.calls.size(), 1u);
  EXPECT_EQ(inner.calls[0], "fitted [0,3,400,597] -18,-18,1217,1817");
}

}  // namespace
}  // namespace lumora::print
