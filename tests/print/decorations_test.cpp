// The caption band under a printed picture and the picture rectangle it
// leaves: one caption height per line, a width that keeps the picture's
// proportions (halves to even), and text places inside the band.

#include "print/decorations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lumora::print {
namespace {

struct BandCase {
  const char* name;
  bool information;
  bool annotation;
  int32_t captionHeight;
  int32_t imageWidth;
  int32_t imageHeight;
  CaptionBand band;
};

void PrintTo(const BandCase& c, std::ostream* out) {
  *out << c.name;
}

class Band : public ::testing::TestWithParam<BandCase> {};

TEST_P(Band, TakesOneCaptionHeightPerLineAndKeepsThePicturesProportions) {
  const BandCase& c = GetParam();
  EXPECT_EQ(captionBand(c.information, c.annotation, c.captionHeight, c.imageWidth, c.imageHeight), c.band);
}

INSTANTIATE_TEST_SUITE_P(Captions, Band,
                         ::testing::Values(BandCase{"no captions", false, false, 40, 3000, 2000, {0, 0}},
                                           BandCase{"information", true, false, 40, 3000, 2000, {40, 60}},
                                           BandCase{"annotation alone", false, true, 40, 3000, 2000, {40, 60}},
                                           BandCase{"both lines", true, true, 40, 3000, 2000, {80, 120}},
                                           BandCase{"portrait", true, true, 40, 2000, 3000, {80, 53}},  // 53.33
                                           // 30 * 5 / 4 = 37.5 and 30 * 3 / 4 = 22.5: halves go to the even neighbour.
                                           BandCase{"half up to even", true, false, 30, 5, 4, {30, 38}},
                                           BandCase{"half down to even", true, false, 30, 3, 4, {30, 22}},
                                           BandCase{"unreadable picture", true, true, 40, 0, 0, {80, 0}}),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST(PictureRect, LosesTheBandAtTheRightAndTheBottomAndKeepsTheShape) {
  // A 3:2 picture placed in a 3:2 rectangle with both caption lines.
  const queue::Placement placement{100, 200, 1299, 999};  // 1200 x 800
  const CaptionBand band = captionBand(true, true, 40, 3000, 2000);
  const queue::Placement picture = pictureRect(placement, band);
  EXPECT_EQ(picture, (queue::Placement{100, 200, 1179, 919}));
  EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), 1.5, 0.002);
  // Without captions the picture takes the whole placement.
  EXPECT_EQ(pictureRect(placement, captionBand(false, false, 40, 3000, 2000)), placement);
}

TEST(PictureRect, ABandBeyondThePlacementSaturatesInsteadOfWrapping) {
  const int32_t lowest = std::numeric_limits<int32_t>::min();
  const queue::Placement placement{lowest, lowest, lowest + 10, lowest + 10};
  const queue::Placement picture = pictureRect(placement, {100, 100});
  EXPECT_EQ(picture.right, lowest);
  EXPECT_EQ(picture.bottom, lowest);
}

TEST(CaptionPlaces, InformationTwoPixelsIntoTheBandAndTheAnnotationOnItsLastLine) {
  const queue::Placement placement{100, 200, 1299, 999};
  const CaptionBand both = captionBand(true, true, 40, 3000, 2000);
  EXPECT_EQ(informationPosition(placement, both), (TextPosition{100, 999 - 80 + 2}));
  EXPECT_EQ(annotationPosition(placement, 40), (TextPosition{100, 959}));
  // With the annotation alone the band is that one line, and the line the
  // same one caption height above the placement's bottom.
  const CaptionBand alone = captionBand(false, true, 40, 3000, 2000);
  EXPECT_EQ(annotationPosition(placement, alone.height), annotationPosition(placement, 40));
  EXPECT_EQ(informationPosition(placement, alone).y, annotationPosition(placement, 40).y + 2);
}

}  // namespace
}  // namespace lumora::print
