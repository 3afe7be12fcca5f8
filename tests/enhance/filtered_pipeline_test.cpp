/*
 * Tests the filtered pipeline. filterPlan turns parsed FilterParams into an ordered list of
 * FilterSteps for a scope, applyFilter runs that list on an image, and loadFilteredDib and
 * loadDisplayImage decode a file through a FakeCodec, pick the image's own or the global filter
 * and apply it for printing or display. The display side also covers the wanted-size, JPEG decode
 * scale and gamma helpers. Filters are written next to their images in a temporary folder, so the
 * loaders find them through filterFileOf.
 */
#include "enhance/filtered_pipeline.h"

#include <gtest/gtest.h>

#include "enhance/geometry_ops.h"
#include "fake_codec.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace lumora::enhance {
namespace {

using imaging::Image;
using test_support::FakeCodec;
using test_support::filledImage;
using test_support::positionalImage;
using test_support::positionalValue;
using test_support::sameImage;
using test_support::TempDir;

// Takes a copy and returns it parsed, so params built inline can be passed straight on.
FilterParams parsed(FilterParams params) {
  parseFilterParams(params);
  return params;
}

// Sets a value for every step kind; red and cyan differ, so the channels take two steps.
FilterParams everything() {
  FilterParams p;
  p.texts.brightness = "10";
  p.texts.contrast = "20";
  p.texts.sharpen = "3";
  p.texts.red = "5";
  p.texts.cyan = "-5";
  p.texts.rotation = "3";
  p.cropLeft = 0.1;
  p.cropRight = 0.9;
  p.darkCurrentFix = p.highIsoNoiseFilter = p.blemishCorrector = p.mirror = p.exposureCorrection = true;
  p.blemishes = {{"10", "10", "3"}};
  return parsed(p);
}

// Keeps only each step's operation, so order can be compared without the numbers.
std::vector<FilterOp> opsOf(const std::vector<FilterStep>& plan) {
  std::vector<FilterOp> ops;
  for (const FilterStep& step : plan) ops.push_back(step.op);
  return ops;
}

TEST(FilterPlan, TheFixedOrderAndTheCallsEachValueMakes) {
  using enum FilterOp;
  // Whole keeps every step, WithoutCrop drops only Crop, and CorrectionsOnly drops Blemishes,
  // Rotate, Crop and Mirror.
  EXPECT_EQ(opsOf(filterPlan(everything(), FilterScope::Whole)),
            (std::vector<FilterOp>{Blemishes, Rotate, Crop, DarkCurrent, HighIsoNoise, Exposure, BrightnessContrast,
                                   Sharpen, Channels, Channels, Mirror}));
  EXPECT_EQ(opsOf(filterPlan(everything(), FilterScope::WithoutCrop)),
            (std::vector<FilterOp>{Blemishes, Rotate, DarkCurrent, HighIsoNoise, Exposure, BrightnessContrast, Sharpen,
                                   Channels, Channels, Mirror}));
  EXPECT_EQ(
      opsOf(filterPlan(everything(), FilterScope::CorrectionsOnly)),
      (std::vector<FilterOp>{DarkCurrent, HighIsoNoise, Exposure, BrightnessContrast, Sharpen, Channels, Channels}));

  // A neutral filter plans no step at all.
  EXPECT_TRUE(filterPlan(parsed({}), FilterScope::Whole).empty());

  FilterParams contrast;
  contrast.texts.contrast = "100";
  FilterStep expected;
  expected.op = BrightnessContrast;
  expected.first = 0;
  // second 255 is the 100 percent contrast scaled by 255/100.
  expected.second = 255;
  EXPECT_EQ(filterPlan(parsed(contrast), FilterScope::Whole), std::vector<FilterStep>{expected});

  FilterParams channels;
  channels.texts.red = channels.texts.green = channels.texts.blue = "20";
  channels.texts.yellow = channels.texts.magenta = channels.texts.cyan = "20";
  // Six equal channels fold into one step over every hue.
  const std::vector<FilterStep> one = filterPlan(parsed(channels), FilterScope::Whole);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].selection, HueSelection::all());
  EXPECT_EQ(one[0].first, 20);

  // Spots only count with the corrector on; a rotation goes as entered.
  FilterParams spots;
  spots.blemishes = {{"1", "1", "1"}};
  spots.texts.rotation = "-90";
  // The spot is ignored because the corrector is off, which leaves a single Rotate step with -90.
  const std::vector<FilterStep> turned = filterPlan(parsed(spots), FilterScope::Whole);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].op, Rotate);
  EXPECT_EQ(turned[0].first, -90);
}

TEST(FilterOrder, SpotsAreRepairedWhereTheFileSaysBeforeTheTurnAndTheMirror) {
  Image image = filledImage(30, 20, {100, 100, 100});
  image.setPixel(8, 6, {10, 10, 10});
  FilterParams params;
  params.texts.rotation = "90";
  params.mirror = true;
  params.blemishCorrector = true;
  params.blemishes = {{"8", "6", "3"}};
  // The spot at (8, 6) is in the source picture's coordinates and is mended before the 90 degree
  // turn and the mirror, so the result is even grey at the turned size 20 x 30.
  applyFilter(image, parsed(params), FilterScope::Whole);
  EXPECT_TRUE(sameImage(image, filledImage(20, 30, {100, 100, 100})));
}

TEST(FilterOrder, TheCropIsTakenFromTheTurnedPicture) {
  Image image = positionalImage(40, 20);
  FilterParams params;
  params.texts.rotation = "90";
  params.cropLeft = 0;
  params.cropTop = 0;
  params.cropRight = 1;
  params.cropBottom = 0.5;
  applyFilter(image, parsed(params), FilterScope::Whole);
  // Turned: 20 x 40; its top half: 20 x 20, pixel (x, y) from source
  // (y, 19 - x).
  ASSERT_EQ(image.width(), 20);
  ASSERT_EQ(image.height(), 20);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(image.pixel(x, y), positionalValue(y, 19 - x)) << x << ", " << y;
  }
}

// Steps that share a pass over the picture give what the steps give one
// after the other: the exposure with brightness and contrast, the colour
// channels with each other and with the mirror.
TEST(FilterOrder, StepsSharingAPassGiveWhatTheyGiveOneByOne) {
  // Builds parsed params from a single change.
  const auto with = [](auto change) {
    FilterParams p;
    change(p);
    return parsed(p);
  };
  struct Case {
    const char* name;
    FilterParams params;
    FilterScope scope;
  };
  const Case cases[] = {
      {"every switch", everything(), FilterScope::Whole},
      {"every switch, corrections only", everything(), FilterScope::CorrectionsOnly},
      {"exposure, brightness and contrast", with([](FilterParams& p) {
         p.exposureCorrection = true;
         p.texts.brightness = "-30";
         p.texts.contrast = "45";
       }),
       FilterScope::Whole},
      {"exposure alone", with([](FilterParams& p) { p.exposureCorrection = true; }), FilterScope::Whole},
      {"six equal channels and the mirror", with([](FilterParams& p) {
         p.texts.red = p.texts.green = p.texts.blue = p.texts.yellow = p.texts.magenta = p.texts.cyan = "40";
         p.mirror = true;
       }),
       FilterScope::Whole},
      {"six different channels and the mirror", with([](FilterParams& p) {
         p.texts.red = "10";
         p.texts.green = "-20";
         p.texts.blue = "30";
         p.texts.yellow = "-40";
         p.texts.magenta = "50";
         p.texts.cyan = "-60";
         p.mirror = true;
       }),
       FilterScope::Whole},
      {"the mirror alone", with([](FilterParams& p) { p.mirror = true; }), FilterScope::Whole},
  };
  // Dark enough that the exposure stretches it.
  const Image original = test_support::noiseImage(61, 43, 8, 0, 180);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image together = original.clone();
    applyFilter(together, c.params, c.scope);
    Image oneByOne = original.clone();
    // Runs the same plan one step at a time as the reference.
    for (const FilterStep& step : filterPlan(c.params, c.scope)) applyFilterStep(oneByOne, step, c.params);
    // The filter must change the picture, or the equality below would prove nothing.
    EXPECT_FALSE(sameImage(together, original));
    EXPECT_TRUE(sameImage(together, oneByOne));
  }
}

class PipelineFiles : public testing::Test {
 protected:
  std::string imagePath(const std::string& name) const { return (m_dir.path() / name).string(); }
  std::filesystem::path folder() const { return m_dir.path(); }

  // A mirror keeps the size of the picture.
  static FilterParams mirrorFilter() {
    FilterParams params;
    params.mirror = true;
    return parsed(params);
  }
  // A 90 degree turn swaps the sides, so a width of 4 from a 6 x 4 picture shows this filter ran.
  static FilterParams turnFilter() {
    FilterParams params;
    params.texts.rotation = "90";
    return parsed(params);
  }

 private:
  TempDir m_dir;
};

TEST_F(PipelineFiles, LoadFilteredDibUsesTheOwnFilterThenTheGlobalOne) {
  FakeCodec codec;
  const std::string own = imagePath("own.bmp");
  const std::string bare = imagePath("bare.bmp");
  codec.add(own, positionalImage(6, 4));
  codec.add(bare, positionalImage(6, 4));
  ASSERT_TRUE(writeFilterFile(filterFileOf(own), mirrorFilter()));
  const GlobalFilter globalOn{true, globalFilterFile(folder())};
  ASSERT_TRUE(writeFilterFile(globalOn.file, turnFilter()));
  const GlobalFilter globalOff{false, globalOn.file};

  Image mirrored = positionalImage(6, 4);
  mirrorImage(mirrored);
  // own.bmp has its own file, which wins over the global filter even while that is on.
  const FilteredImage ownResult = loadFilteredDib(codec, own, globalOn);
  ASSERT_TRUE(ownResult.ok());
  EXPECT_TRUE(ownResult.filtered);
  EXPECT_TRUE(sameImage(ownResult.image, mirrored));

  // bare.bmp has no file, so the global turn applies: width 4 from 6, while sizeBeforeFilter keeps
  // 6.
  const FilteredImage global = loadFilteredDib(codec, bare, globalOn);
  EXPECT_TRUE(global.filtered);
  EXPECT_EQ(global.image.width(), 4);
  EXPECT_EQ(global.sizeBeforeFilter.width, 6);

  // With the global filter off, the picture comes back unchanged and not marked filtered.
  const FilteredImage none = loadFilteredDib(codec, bare, globalOff);
  EXPECT_FALSE(none.filtered);
  EXPECT_TRUE(sameImage(none.image, positionalImage(6, 4)));

  // The editor's values stand in for every file.
  const FilteredImage editor = loadFilteredDib(codec, own, turnFilter());
  EXPECT_EQ(editor.image.width(), 4);

  // A missing image fails with a message naming the file and an empty picture.
  const FilteredImage missing = loadFilteredDib(codec, imagePath("missing.bmp"), globalOn);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.message.find("missing.bmp"), std::string::npos);
  EXPECT_TRUE(missing.image.empty());
}

// For printing, a JPEG decodes at the smallest scale the caller accepts;
// the filter runs there with its spots moved to that scale, and the result
// tells the size the whole picture would have had.
TEST_F(PipelineFiles, PrintFormDecodesAtTheSmallestScaleThatServes) {
  FakeCodec codec;
  const std::string photo = imagePath("photo.jpg");
  Image picture = filledImage(80, 60, {100, 100, 100});
  for (int32_t y = 40; y < 44; ++y) {
    for (int32_t x = 48; x < 52; ++x) picture.setPixel(x, y, {0, 0, 0});  // a spot at (50, 42)
  }
  // Registered as JPEG, so the loader may decode it reduced.
  codec.add(photo, picture.clone(), "JPEG");
  FilterParams filter = everything();
  // The spot row is given in full-size pixels.
  filter.blemishes = {{"50", "42", "6"}};
  ASSERT_TRUE(writeFilterFile(filterFileOf(photo), parsed(filter)));
  const GlobalFilter none;

  const FilteredImage whole = loadFilteredDib(codec, photo, none);
  ASSERT_TRUE(whole.ok());
  // Without a callback the picture decodes whole, at the size filteredSize predicts.
  EXPECT_EQ(filteredSize({80, 60}, parsed(filter)).width, whole.image.width());
  EXPECT_EQ(filteredSize({80, 60}, parsed(filter)).height, whole.image.height());

  std::vector<std::pair<int32_t, int32_t>> asked;
  // The callback gets the filtered whole size and the filtered size of one reduced decode, and
  // accepts a reduction at least 30 wide.
  const FilteredImage half = loadFilteredDib(codec, photo, none, [&](queue::ImageSize full, queue::ImageSize reduced) {
    EXPECT_EQ(full.width, whole.image.width());
    asked.emplace_back(reduced.width, reduced.height);
    return reduced.width >= 30;
  });
  ASSERT_TRUE(half.ok());
  // Only scale 2 was decoded, so the sizes offered for the other scales were worked out without
  // decoding.
  EXPECT_EQ(codec.decodeScales, std::vector<int>{2});
  EXPECT_EQ(half.decodeScale, 2);
  // fullSize gives the filtered size at scale 1, though the decode was at half.
  EXPECT_EQ(half.fullSize.width, whole.image.width());
  EXPECT_EQ(half.fullSize.height, whole.image.height());
  // Each size offered was the filtered size of that scale.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2], std::make_pair(half.image.width(), half.image.height()));
  // The spot, moved to (25, 21), is mended there as it is in the whole.
  Image spotless = picture.clone();
  for (int32_t y = 40; y < 44; ++y) {
    for (int32_t x = 48; x < 52; ++x) spotless.setPixel(x, y, {100, 100, 100});
  }
  codec.add(imagePath("spotless.jpg"), std::move(spotless), "JPEG");
  ASSERT_TRUE(writeFilterFile(filterFileOf(imagePath("spotless.jpg")), parsed(filter)));
  const FilteredImage clean =
      loadFilteredDib(codec, imagePath("spotless.jpg"), none,
                      [](queue::ImageSize, queue::ImageSize reduced) { return reduced.width >= 30; });
  // The same filter on a copy without the spot gives the same picture, so the spot was mended at
  // its scaled place.
  EXPECT_TRUE(sameImage(half.image, clean.image));

  // Other files, and JPEG files no scale serves, decode whole.
  codec.decodeScales.clear();
  codec.add(imagePath("photo.bmp"), picture.clone());
  const auto always = [](queue::ImageSize, queue::ImageSize) { return true; };
  // A BMP decodes at scale 1 even when every reduction is accepted.
  EXPECT_EQ(loadFilteredDib(codec, imagePath("photo.bmp"), none, always).decodeScale, 1);
  const auto never = [](queue::ImageSize, queue::ImageSize) { return false; };
  // A JPEG whose reductions are all refused decodes whole.
  EXPECT_EQ(loadFilteredDib(codec, photo, none, never).image.width(), whole.image.width());
  EXPECT_TRUE(codec.decodeScales.empty());
}

TEST(DisplaySizing, WantedSizeForACropAndTheJpegScale) {
  FilterParams crop;
  crop.cropLeft = crop.cropTop = 0.25;
  crop.cropRight = crop.cropBottom = 0.75;
  // A crop of half each way grows the wanted size by 1 / 0.5, to 1600 x 1200.
  EXPECT_EQ(wantedSizeForCrop({800, 600}, crop).width, 1600);
  EXPECT_EQ(wantedSizeForCrop({800, 600}, crop).height, 1200);
  FilterParams narrow;  // e is the smaller side: 0.2
  narrow.cropLeft = 0.1;
  narrow.cropRight = 0.3;
  narrow.cropTop = 0;
  narrow.cropBottom = 1;
  // Divided by 0.2: 100 gives 500 and 50 gives 250.
  EXPECT_EQ(wantedSizeForCrop({100, 50}, narrow).width, 500);
  EXPECT_EQ(wantedSizeForCrop({100, 50}, narrow).height, 250);
  // With no crop the wanted size stays the same.
  EXPECT_EQ(wantedSizeForCrop({800, 600}, FilterParams{}).width, 800);

  struct Case {
    queue::ImageSize image;
    queue::ImageSize wanted;
    bool fitToView;
    int scale;
  };
  // The scale is a power of two no greater than the truncated smaller ratio of image to wanted.
  // 4000/480 and 3000/360 give 8.33, so 8; 2000 x 1000 gives 2 and 3, so 2; a width of 2001 gives
  // 1.99, so 1. Not fitting to view, or a zero side, gives 1.
  const Case cases[] = {
      {{4000, 3000}, {600, 450}, true, 4},  // ratio 6, from 6.67
      {{4000, 3000}, {480, 360}, true, 8},   {{4000, 3000}, {2000, 1000}, true, 2},
      {{4000, 3000}, {2001, 1000}, true, 1}, {{4000, 3000}, {480, 360}, false, 1},
      {{4000, 3000}, {0, 360}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wanted.width << " x " << c.wanted.height << " fit " << c.fitToView);
    EXPECT_EQ(jpegDecodeScale(c.image, c.wanted, c.fitToView), c.scale);
  }
  // A wanted width that fits the image is left as it is, height included; a wanted size larger on
  // both sides comes down to the image's width of 800.
  EXPECT_EQ(limitWantedToImage({800, 600}, {640, 900}).width, 640);
  EXPECT_EQ(limitWantedToImage({800, 600}, {640, 900}).height, 900);
  EXPECT_EQ(limitWantedToImage({800, 600}, {1000, 900}).width, 800);
}

TEST(DisplayGamma, TableAndItsLimits) {
  const std::array<uint8_t, 256> two = gammaTable(2.0);
  EXPECT_EQ(two[64], 128);  // 255 x (64/255)^0.5 = 127.75
  EXPECT_EQ(two[0], 0);
  EXPECT_EQ(two[255], 255);
  const std::array<uint8_t, 256> one = gammaTable(1.0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(one[static_cast<size_t>(v)], v);
  // A gamma at or below zero is raised to 0.01.
  EXPECT_EQ(effectiveGamma(0), 0.01);
  EXPECT_EQ(effectiveGamma(-3), 0.01);
  EXPECT_EQ(gammaTable(0)[128], 0);  // 0.01: mid-grey goes black
  Image image = filledImage(3, 2, {64, 0, 255});
  // The table is applied to each channel: 64 becomes 128, while 0 and 255 stay.
  applyGamma(image, 2.0);
  EXPECT_EQ(image.pixel(2, 1), (Image::Bgr{128, 0, 255}));
}

TEST_F(PipelineFiles, DisplayFormDecodesSmallerForACropAndKeepsAReferenceWhenEditing) {
  FakeCodec codec;
  const std::string photo = imagePath("photo.jpg");
  codec.add(photo, filledImage(400, 300, {64, 64, 64}), "JPEG");
  FilterParams crop;
  crop.cropLeft = crop.cropTop = 0.25;
  crop.cropRight = crop.cropBottom = 0.75;
  ASSERT_TRUE(writeFilterFile(filterFileOf(photo), parsed(crop)));
  const GlobalFilter noGlobal;

  // Wanted 80 x 60 grows to 160 x 120 for the crop: ratio 2, half scale;
  // 200 x 150 decoded, its middle half shown.
  const DisplayImage fitted = loadDisplayImage(codec, photo, {80, 60}, true, 2.0, noGlobal);
  ASSERT_TRUE(fitted.ok()) << fitted.message;
  EXPECT_EQ(fitted.decodeScale, 2);
  EXPECT_EQ(codec.decodeScales, std::vector<int>{2});
  EXPECT_EQ(fitted.sizeBeforeFilter.width, 200);
  EXPECT_EQ(fitted.picture.width(), 100);
  EXPECT_EQ(fitted.picture.height(), 74);  // rows round(37.5) = 38 to round(112.5) = 112
  // Gamma 2 turns 64 into 128.
  EXPECT_EQ(fitted.picture.pixel(0, 0).b, 128);
  EXPECT_FALSE(fitted.reference.has_value());
  EXPECT_TRUE(fitted.filtered);

  // Editing the crop: full size, not cropped, the gamma on the reference.
  const DisplayImage editing = loadDisplayImage(codec, photo, {80, 60}, false, 2.0, noGlobal);
  EXPECT_EQ(editing.decodeScale, 1);
  EXPECT_EQ(editing.picture.width(), 400);
  EXPECT_EQ(editing.picture.pixel(0, 0).b, 64);
  ASSERT_TRUE(editing.reference.has_value());
  EXPECT_EQ(editing.reference->width(), 400);
  EXPECT_EQ(editing.reference->pixel(0, 0).b, 128);
  // params carries the file's crop for the editor to show as a frame.
  EXPECT_EQ(editing.params.cropRight, 0.75);
}

TEST_F(PipelineFiles, DisplayFormWithoutFilterShowsAClearedEditor) {
  FakeCodec codec;
  const std::string plain = imagePath("plain.png");
  codec.add(plain, filledImage(50, 40, {1, 2, 3}), "PNG");
  // A PNG is never decoded reduced.
  const DisplayImage shown = loadDisplayImage(codec, plain, {800, 600}, true, 1.0, GlobalFilter{});
  ASSERT_TRUE(shown.ok());
  EXPECT_FALSE(shown.filtered);
  EXPECT_TRUE(codec.decodeScales.empty());
  // With no filter file and no global filter, params are the cleared defaults.
  EXPECT_EQ(shown.params.texts, FilterTexts{});
  EXPECT_TRUE(isNeutral(shown.params));
  EXPECT_EQ(shown.sizeAfterFilter.width, 50);
  // A missing file gives a result that is not ok.
  EXPECT_FALSE(loadDisplayImage(codec, imagePath("gone.png"), {800, 600}, true, 1.0, GlobalFilter{}).ok());
}

}  // namespace
}  // namespace lumora::enhance
