#include "print/print_sharpening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "print/print_job.h"
#include "support/image_fixtures.h"

namespace lumora::print {
namespace {

using imaging::Image;
using persist::SharpeningChoice;
using persist::SharpeningPaper;
using persist::SharpeningStrength;
using queue::Placement;

struct MaskCase {
  double ppi;
  SharpeningPaper paper;
  SharpeningStrength strength;
  double radius;
  double amount;
  bool threeByThree;
};

void PrintTo(const MaskCase& c, std::ostream* out) {
  *out << c.ppi << " ppi, " << persist::paperText(c.paper) << ", " << persist::strengthText(c.strength);
}

class SharpeningMaskTable : public ::testing::TestWithParam<MaskCase> {};

// The radius is a tenth of a millimetre on glossy paper and 0.15 mm on
// matte, in the pixels of the resolution the picture prints at; where that
// comes to the 3 x 3 sharpen's size (low resolutions), the 3 x 3 sharpen
// does it, in quarters of its amount.
TEST_P(SharpeningMaskTable, RadiusAndAmountFollowTheResolutionAndThePaper) {
  const MaskCase& c = GetParam();
  const SharpeningMask mask = sharpeningMask(c.ppi, c.paper, c.strength);
  EXPECT_NEAR(mask.radius, c.radius, 1e-4);
  EXPECT_DOUBLE_EQ(mask.amount, c.amount);
  EXPECT_EQ(mask.threeByThree, c.threeByThree);
  if (c.threeByThree) {
    EXPECT_EQ(mask.threeByThreeAmount * 0.25, c.amount);
  }
}

constexpr auto G = SharpeningPaper::Glossy;
constexpr auto M = SharpeningPaper::Matte;
constexpr auto Low = SharpeningStrength::Low;
constexpr auto Std = SharpeningStrength::Standard;
constexpr auto High = SharpeningStrength::High;

INSTANTIATE_TEST_SUITE_P(
    PrintResolutionsAndPapers, SharpeningMaskTable,
    ::testing::Values(MaskCase{0, G, Std, 0, 0, false}, MaskCase{150, G, Low, 0.7071, 0.5, true},
                      MaskCase{150, G, Std, 0.7071, 1.0, true}, MaskCase{150, G, High, 0.7071, 1.5, true},
                      MaskCase{150, M, Std, 0.8858, 1.2, false}, MaskCase{200, G, Std, 0.7071, 1.0, true},
                      MaskCase{240, G, Std, 0.9449, 0.9, false}, MaskCase{300, G, Low, 1.1811, 0.5, false},
                      MaskCase{300, G, Std, 1.1811, 0.9, false}, MaskCase{300, G, High, 1.1811, 1.4, false},
                      MaskCase{300, M, Low, 1.7717, 0.7, false}, MaskCase{300, M, Std, 1.7717, 1.2, false},
                      MaskCase{300, M, High, 1.7717, 1.8, false}, MaskCase{600, G, Std, 2.3622, 0.9, false},
                      MaskCase{600, M, Std, 3.5433, 1.2, false}, MaskCase{2400, M, Std, 8.0, 1.2, false}));

TEST(PrintedResolution, IsTheMeanOfBothDirections) {
  // 600 pixels over 2 inches at 300 dpi: 300 ppi each way.
  EXPECT_DOUBLE_EQ(printedResolution({600, 600}, {0, 0, 599, 599}, 300, 300), 300);
  EXPECT_NEAR(printedResolution({1200, 600}, {0, 0, 599, 599}, 300, 300), std::sqrt(600.0 * 300.0), 1e-9);
  EXPECT_EQ(printedResolution({600, 600}, {10, 0, 5, 599}, 300, 300), 0);
}

// The mask changes only what differs from its surroundings, and nothing
// at all when off.
TEST(UnsharpMask, AFlatPictureStaysAndOffChangesNothing) {
  for (double radius : {0.9, 1.8, 3.5, 8.0}) {
    SCOPED_TRACE(radius);
    Image flat = test_support::filledImage(37, 23, {12, 128, 250});
    unsharpMask(flat, radius, 1.8);
    EXPECT_TRUE(test_support::sameImage(flat, test_support::filledImage(37, 23, {12, 128, 250})));
  }
  const Image noise = test_support::noiseImage(64, 48, 7);
  Image picture = noise.clone();
  EXPECT_FALSE(sharpenForPrint(picture, SharpeningChoice{}, {0, 0, 63, 47}, 300, 300));
  EXPECT_TRUE(test_support::sameImage(picture, noise));
  // One pixel is as valid a picture as any.
  Image dot = test_support::filledImage(1, 1, {1, 2, 3});
  unsharpMask(dot, 2.0, 1.0);
  EXPECT_EQ(dot.pixel(0, 0), (Image::Bgr{1, 2, 3}));
}

// A soft edge at a slant, dark (40) to light (200) over about three pixels.
Image slantedEdge(int32_t size) {
  Image image(size, size);
  const double angle = 5.0 * M_PI / 180.0;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const double distance = (x - size / 2.0) * std::cos(angle) + (y - size / 2.0) * std::sin(angle);
      const double t = std::clamp((distance + 1.5) / 3.0, 0.0, 1.0);
      const auto v = static_cast<uint8_t>(std::lround(40 + 160 * t));
      image.setPixel(x, y, {v, v, v});
    }
  }
  return image;
}

// Acutance: the mean gradient magnitude (central differences, green) over
// the rows' pixels within 8 of the edge, away from the picture's border.
double acutance(const Image& image) {
  double total = 0;
  int count = 0;
  const int32_t size = image.width();
  const double angle = 5.0 * M_PI / 180.0;
  for (int32_t y = 16; y < size - 16; ++y) {
    for (int32_t x = 16; x < size - 16; ++x) {
      const double distance = (x - size / 2.0) * std::cos(angle) + (y - size / 2.0) * std::sin(angle);
      if (std::abs(distance) > 8) continue;
      const double gx = (image.pixel(x + 1, y).g - image.pixel(x - 1, y).g) / 2.0;
      const double gy = (image.pixel(x, y + 1).g - image.pixel(x, y - 1).g) / 2.0;
      total += std::hypot(gx, gy);
      ++count;
    }
  }
  return total / count;
}

// What the job drew, pixels and all.
class PixelSurface : public PrintSurface {
 public:
  std::vector<Image> pictures;
  std::vector<Placement> rects;
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const Image& picture, const Placement& rect) override {
    pictures.push_back(picture.clone());
    rects.push_back(rect);
  }
  void drawText(int32_t, int32_t, const std::string&) override {}
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const Placement&) override {}
};

// The edge printed by the job at 300 dpi, 600 pixels on two inches.
Image printedEdge(const std::optional<SharpeningChoice>& sharpening, bool workers) {
  queue::PrintQueue queue;
  queue::QueueEntry entry;
  entry.fileName = "/p/edge.png";
  entry.placement = {300, 300, 899, 899};
  EXPECT_TRUE(queue.addEntry(0, entry).ok());
  EXPECT_TRUE(queue.addEntry(0, entry).ok());  // a copy: drawn from the same prepared picture
  PrintJobSettings settings;
  if (sharpening) settings.sharpening = *sharpening;
  PrintJobEvents events;
  events.load = [](const std::string&) {
    return std::optional<LoadedPicture>(LoadedPicture{slantedEdge(600), 600, 600, {}});
  };
  if (workers) {
    events.workerReaders = [&] {
      PictureReaders readers;
      readers.load = events.load;
      return readers;
    };
  }
  PixelSurface surface;
  (void)runPrintJob(queue, settings, surface, events);
  EXPECT_EQ(surface.pictures.size(), 2u);
  if (surface.pictures.size() != 2) return Image();
  EXPECT_TRUE(test_support::sameImage(surface.pictures[1], surface.pictures[0]));
  EXPECT_EQ(surface.rects[0], (Placement{300, 300, 899, 899}));
  return std::move(surface.pictures[0]);
}

// A slanted edge printed at 300 dpi is crisper sharpened, more so on matte
// and more so the higher the strength; off, the job draws the very pixels
// it always drew.
TEST(PrintSharpening, ASlantedEdgeAt300DpiIsCrisperAndOffIsByteIdentical) {
  const Image source = slantedEdge(600);
  const Image unset = printedEdge(std::nullopt, false);
  EXPECT_TRUE(test_support::sameImage(unset, source));
  EXPECT_TRUE(test_support::sameImage(printedEdge(SharpeningChoice{}, false), unset));
  EXPECT_TRUE(test_support::sameImage(printedEdge(SharpeningChoice{}, true), unset));

  const double plain = acutance(unset);
  double previous = plain;
  for (const SharpeningChoice choice : {SharpeningChoice{true, G, Low}, SharpeningChoice{true, G, Std},
                                        SharpeningChoice{true, G, High}, SharpeningChoice{true, M, High}}) {
    SCOPED_TRACE(persist::sharpeningText(choice));
    const Image sharpened = printedEdge(choice, true);
    const double crisp = acutance(sharpened);
    EXPECT_GT(crisp, previous);
    previous = crisp;
    // Prepared ahead on a worker or as the entry comes, the same pixels.
    EXPECT_TRUE(test_support::sameImage(printedEdge(choice, false), sharpened));
  }
  EXPECT_GT(acutance(printedEdge(SharpeningChoice{true, G, Std}, false)), 1.2 * plain);
}

}  // namespace
}  // namespace lumora::print
