// The resolution each placement prints at, as the queue list, the page
// preview and the page editor show it.

#include "print/print_resolution.h"

#include <gtest/gtest.h>

namespace lumora::print {
namespace {

using queue::FitMode;
using queue::Placement;

// w x h inches at the printer's 300 dpi, at the page's corner.
Placement inches(double w, double h) {
  return {0, 0, static_cast<int32_t>(w * 300) - 1, static_cast<int32_t>(h * 300) - 1};
}

TEST(PrintResolution, CountsThePixelsThePrintJobDeliversPerPrintedInch) {
  struct Case {
    const char* name;
    queue::ImageSize image;
    Placement placement;
    FitMode mode;
    double ppiX;
    double ppiY;
  };
  const Case cases[] = {
      {"640 x 480 at 5 x 3.75", {640, 480}, inches(5, 3.75), FitMode::RotateImage, 128, 128},
      // A portrait placement turns the landscape picture first.
      {"turned", {640, 480}, inches(3.75, 5), FitMode::RotateImage, 128, 128},
      // Without the cut the long side has pixels to spare; the short side decides.
      {"square, not cut", {3000, 2000}, inches(4, 4), FitMode::RotateImage, 750, 500},
      // "Crop Image" prints only the central square.
      {"square, cut", {3000, 2000}, inches(4, 4), FitMode::CropImage, 500, 500},
      {"no image", {0, 0}, inches(4, 6), FitMode::RotateImage, 0, 0},
  };
  for (const Case& c : cases) {
    const PrintResolution r = printResolution(c.image, c.placement, 300, 300, c.mode);
    EXPECT_NEAR(r.ppiX, c.ppiX, 0.01) << c.name;
    EXPECT_NEAR(r.ppiY, c.ppiY, 0.01) << c.name;
  }
  EXPECT_EQ(resolutionText(printResolution({3000, 2000}, inches(4, 4), 300, 300, FitMode::RotateImage)), "500 ppi");
}

TEST(PrintResolution, CaptionsPrintedUnderThePictureShrinkIt) {
  // Two caption lines of 75 pixels take 150 off the height and, keeping the
  // 4:3 proportions, 200 off the width: 640 pixels over 4.33 inches.
  const PrintResolution captioned = printResolution({640, 480}, inches(5, 3.75), 300, 300, FitMode::RotateImage, 150);
  EXPECT_NEAR(captioned.ppiX, 640 / (1300 / 300.0), 0.01);
  EXPECT_NEAR(captioned.ppiY, 480 / (975 / 300.0), 0.01);
  // A band that takes the whole placement leaves no picture to measure.
  EXPECT_EQ(printResolution({640, 480}, inches(5, 3.75), 300, 300, FitMode::RotateImage, 1125).lowest(), 0);
}

TEST(PrintResolution, PrintsBelowTheInterpolationThresholdAreSoft) {
  const PrintResolution low = printResolution({640, 480}, inches(5, 3.75), 300, 300, FitMode::RotateImage);
  EXPECT_TRUE(printsSoft(low, 160));
  EXPECT_FALSE(printsSoft(low, 120));
  // With interpolation off the usual 160 dpi still tells soft prints.
  EXPECT_TRUE(printsSoft(low, 0));
  EXPECT_FALSE(printsSoft({}, 160));
}

}  // namespace
}  // namespace lumora::print
