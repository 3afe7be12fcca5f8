// Colour-managed printing: the profile a photo carries, read from its
// head; the conversion to the printer's profile, checked against
// LittleCMS's own tificc on the same files; the soft proof; the per-printer
// choices kept on disk.

#include "print/colour_management.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "imaging/codec_backend.h"
#include "imaging/icc_profile.h"
#include "imaging/icc_transform.h"
#include "support/icc_profiles.h"
#include "support/temp_dir.h"
#include "viewer/screen_colour.h"

namespace lumora::print {
namespace {

namespace fs = std::filesystem;
using imaging::IccProfile;
using imaging::Image;

std::vector<uint8_t> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A wide-gamut working space (the primaries of the common 1998 wide RGB
// space, gamma 2.2, D65 white) and an sRGB-based printer profile.
fs::path saveWideProfile(const fs::path& file) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSaveProfileToFile(profile, file.c_str());
  cmsCloseProfile(profile);
  cmsFreeToneCurve(gamma);
  return file;
}

fs::path saveSrgbProfile(const fs::path& file) {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSaveProfileToFile(profile, file.c_str());
  cmsCloseProfile(profile);
  return file;
}

// Saturated and neutral colours in bands.
Image testChart() {
  Image chart(96, 64);
  const Image::Bgr colours[] = {{0, 0, 255},   {0, 255, 0},     {255, 0, 0},   {0, 200, 255},
                                {40, 90, 200}, {128, 128, 128}, {20, 220, 30}, {250, 250, 250}};
  for (int32_t y = 0; y < chart.height(); ++y) {
    for (int32_t x = 0; x < chart.width(); ++x) chart.setPixel(x, y, colours[(x / 12) % 8]);
  }
  return chart;
}

int largestDifference(const Image& a, const Image& b) {
  int largest = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width() * 3; ++x) largest = std::max(largest, std::abs(a.row(y)[x] - b.row(y)[x]));
  }
  return largest;
}

class ColourTest : public ::testing::Test {
 protected:
  test_support::TempDir folder;
  imaging::CodecBackend codec;
};

TEST_F(ColourTest, AJpegProfileIsReadWholeFromItsSegmentsAndDamageMeansNone) {
  const fs::path plain = folder.path() / "plain.jpg";
  ASSERT_TRUE(codec.writeJpeg(plain, testChart(), 90).ok());
  EXPECT_FALSE(imaging::readEmbeddedProfile(plain));
  // A profile larger than one segment holds.
  IccProfile large(70000, 7);
  large[0] = 0;
  large[1] = 1;
  large[2] = 0x11;
  large[3] = 0x70;  // 70000
  std::copy_n("acsp", 4, large.begin() + 36);
  const fs::path tagged = folder.path() / "tagged.jpg";
  const std::vector<uint8_t> withProfile = imaging::withJpegProfile(bytesOf(plain), large);
  writeBytes(tagged, withProfile);
  EXPECT_EQ(imaging::readEmbeddedProfile(tagged), large);
  EXPECT_EQ(codec.readFileInfo(tagged).width, 96);  // still a good JPEG
  // The second segment lost: no profile rather than half of one.
  std::vector<uint8_t> cut = withProfile;
  const size_t second = 2 + 2 + 65535;
  ASSERT_EQ(cut[second + 1], 0xE2);
  cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(second),
            cut.begin() + static_cast<std::ptrdiff_t>(second + 2 + ((cut[second + 2] << 8) | cut[second + 3])));
  EXPECT_FALSE(imaging::jpegProfile(cut));
  EXPECT_FALSE(imaging::jpegProfile({0xFF, 0xD8, 0xFF, 0xE2, 0x00}));
}

TEST_F(ColourTest, PngAndTiffProfilesAreFoundInTheirChunkAndTag) {
  const fs::path fixtures = fs::path(LUMORA_FIXTURES_DIR) / "colour";
  const std::vector<uint8_t> wide = bytesOf(fixtures / "wide-gamut-printer.icc");
  EXPECT_EQ(imaging::readEmbeddedProfile(fixtures / "profile.png"), wide);  // zlib data in iCCP
  EXPECT_EQ(imaging::readEmbeddedProfile(fixtures / "profile.tif"), wide);  // tag 34675
  // Cut short: no profile.
  std::vector<uint8_t> cut = bytesOf(fixtures / "profile.png");
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(imaging::pngProfile(cut));
  cut = bytesOf(fixtures / "profile.tif");
  cut.resize(cut.size() - 10);
  EXPECT_FALSE(imaging::tiffProfile(cut));
}

TEST_F(ColourTest, APhotoWithAWideGamutProfilePrintsAsTificcConvertsIt) {
  if (std::system("command -v tificc > /dev/null 2>&1") != 0) GTEST_SKIP() << "tificc (liblcms2-utils) is missing";
  const fs::path wide = saveWideProfile(folder.path() / "wide.icc");
  const fs::path printer = saveSrgbProfile(folder.path() / "printer.icc");
  const fs::path srgbPhoto = folder.path() / "chart.tif";
  ASSERT_TRUE(codec.writeTiff(srgbPhoto, testChart()).ok());
  // tificc makes the wide-gamut photo (its profile embedded), then the
  // reference print of it.
  const fs::path widePhoto = folder.path() / "wide.tif";
  const fs::path reference = folder.path() / "reference.tif";
  const std::string run = "tificc -e -o " + wide.string() + " " + srgbPhoto.string() + " " + widePhoto.string() +
                          " && tificc -t 0 -b -o " + printer.string() + " " + widePhoto.string() + " " +
                          reference.string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::optional<IccProfile> embedded = imaging::readEmbeddedProfile(widePhoto);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(*embedded, bytesOf(wide));

  imaging::ReadResult photo = codec.readImage(widePhoto);
  imaging::ReadResult expected = codec.readImage(reference);
  ASSERT_TRUE(photo.ok() && expected.ok());
  std::string error;
  std::optional<ColourConverter> converter =
      ColourConverter::forPrinter({printer, RenderingIntent::Perceptual, true}, &error);
  ASSERT_TRUE(converter) << error;
  // The wide-gamut pixels differ from the sRGB ones; after conversion they
  // agree with the reference.
  EXPECT_GT(largestDifference(photo.image, expected.image), 10);
  EXPECT_TRUE(converter->toPrinter(photo.image, embedded));
  EXPECT_LE(largestDifference(photo.image, expected.image), 1);
}

TEST_F(ColourTest, APhotoWithoutAProfileThroughAnSrgbPrinterIsUntouchedAndTheProofMarksTheGamut) {
  const fs::path printer = saveSrgbProfile(folder.path() / "printer.icc");
  std::string error;
  std::optional<ColourConverter> converter = ColourConverter::forPrinter({printer}, &error);
  ASSERT_TRUE(converter) << error;
  Image picture = testChart();
  EXPECT_TRUE(converter->toPrinter(picture, std::nullopt));
  EXPECT_LE(largestDifference(picture, testChart()), 1);
  // On an sRGB screen the proof through an sRGB printer changes nothing.
  const DisplayColour screen;
  EXPECT_FALSE(screen.converts(std::nullopt));
  Image proof = testChart();
  EXPECT_TRUE(screen.proofOnScreen(proof, std::nullopt, {printer}, false));
  EXPECT_LE(largestDifference(proof, testChart()), 1);
  // A wide-gamut photo's pure green is out of the sRGB printer's reach.
  const std::vector<uint8_t> wideBytes = bytesOf(saveWideProfile(folder.path() / "wide.icc"));
  Image marked(4, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) marked.setPixel(x, y, {0, 255, 0});
  }
  EXPECT_TRUE(screen.proofOnScreen(marked, IccProfile(wideBytes), {printer}, true));
  const Image::Bgr seen = marked.pixel(1, 1);
  EXPECT_NEAR(seen.g, seen.r, 2);  // grey
  EXPECT_NEAR(seen.g, 128, 3);
  // Shown without the proof, the wide-gamut green is still a green on screen.
  Image shown(1, 1);
  shown.setPixel(0, 0, {0, 255, 0});
  ASSERT_TRUE(screen.converts(IccProfile(wideBytes)));
  screen.toScreen(shown, IccProfile(wideBytes));
  EXPECT_GT(shown.pixel(0, 0).g, 200);
  EXPECT_LT(shown.pixel(0, 0).r, 60);
}

TEST_F(ColourTest, AWideGamutMonitorShowsPhotosAndTheirThumbnailsInTheirOwnColours) {
  const fs::path photo = folder.path() / "chart.tif";
  ASSERT_TRUE(codec.writeTiff(photo, testChart()).ok());
  viewer::ScreenColour monitor;
  monitor.display = std::make_shared<const DisplayColour>(bytesOf(saveWideProfile(folder.path() / "monitor.icc")));
  const enhance::DisplayImage shown = viewer::loadScreenImage(codec, photo.string(), {96, 64}, 1.0, {}, monitor);
  ASSERT_TRUE(shown.ok());
  ASSERT_EQ(shown.picture.width(), 96);
  // An sRGB red lies inside the wide monitor's gamut: less of its red drives it.
  const Image::Bgr red = shown.picture.pixel(5, 10);
  EXPECT_LT(red.r, 235);
  EXPECT_LT(red.g, 40);
  EXPECT_GT(largestDifference(shown.picture, testChart()), 10);
  // The grid's thumbnails are the same colours, and a plain screen changes nothing.
  const std::optional<files::LoadedPicture> thumbnail =
      viewer::screenPictureLoader(codec, 1.0, {}, monitor)(photo.string(), 96, 64);
  ASSERT_TRUE(thumbnail);
  EXPECT_LE(largestDifference(thumbnail->picture, shown.picture), 1);
  const std::optional<files::LoadedPicture> plain =
      viewer::screenPictureLoader(codec, 1.0, {}, {})(photo.string(), 96, 64);
  ASSERT_TRUE(plain);
  EXPECT_LE(largestDifference(plain->picture, testChart()), 1);
}

TEST_F(ColourTest, AProfileThatCannotBeReadIsReportedAndChoicesAreKeptPerPrinter) {
  std::string error;
  EXPECT_FALSE(ColourConverter::forPrinter({folder.path() / "missing.icc"}, &error));
  EXPECT_NE(error.find("missing.icc"), std::string::npos);
  const fs::path file = folder.path() / kPrinterColourFileName;
  const PrinterColours colours{{"Photo Printer", {"/p/photo.icc", RenderingIntent::RelativeColorimetric, false}},
                               {"Office", {"/p/office.icc", RenderingIntent::Perceptual, true}}};
  ASSERT_TRUE(writePrinterColours(file, colours).ok());
  EXPECT_EQ(readPrinterColours(file), colours);
  // Damaged lines are passed over; the good ones stay.
  std::ofstream(file, std::ios::app) << "half a line\n\t\t\t\nNo tab here\n";
  EXPECT_EQ(readPrinterColours(file), colours);
}

// Pictures decoded from PNG and TIFF files print in sRGB converted from the
// profile they carry, as the colour engine's own tificc converts them.
TEST_F(ColourTest, PngAndTiffPhotosWithAWideGamutProfilePrintInSrgbAsTificcConvertsThem) {
  if (std::system("command -v tificc > /dev/null 2>&1") != 0) GTEST_SKIP() << "tificc (liblcms2-utils) is missing";
  const fs::path wide = saveWideProfile(folder.path() / "wide.icc");
  const fs::path srgbPhoto = folder.path() / "chart.tif";
  ASSERT_TRUE(codec.writeTiff(srgbPhoto, testChart()).ok());
  const fs::path widePhoto = folder.path() / "wide.tif";
  const fs::path reference = folder.path() / "reference.tif";
  const std::string run = "(tificc -e -o " + wide.string() + " " + srgbPhoto.string() + " " + widePhoto.string() +
                          " && tificc " + widePhoto.string() + " " + reference.string() + ") > /dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  imaging::ReadResult expected = codec.readImage(reference);
  ASSERT_TRUE(expected.ok());
  // The general codec library's PNG of the wide TIFF carries its profile over.
  const fs::path widePng = folder.path() / "wide.png";
  Magick::InitializeMagick(nullptr);
  Magick::Image converted(widePhoto.string());
  converted.write(widePng.string());

  for (const fs::path& photo : {widePhoto, widePng}) {
    SCOPED_TRACE(photo.filename().string());
    imaging::ReadResult read = codec.readImage(photo);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_GT(largestDifference(read.image, expected.image), 10);
    const std::optional<IccProfile> embedded = imaging::readEmbeddedProfile(photo);
    ASSERT_TRUE(embedded);
    EXPECT_TRUE(toPrintColours(read.image, embedded, nullptr));
    EXPECT_LE(largestDifference(read.image, expected.image), 1);
  }
}

// Profiles the colour engine opens but cannot use: as a printer's they are
// refused with the reason, the soft proof through one (once a crash) shows
// the plain picture, a monitor's leaves the screen sRGB, and a photo's
// counts as sRGB.
TEST_F(ColourTest, ProfilesTheEngineCannotUseAreRefusedOrTakenForSrgbAndNeverCrashTheProof) {
  const fs::path good = folder.path() / "printer.icc";
  writeBytes(good, test_support::srgbPrinterProfile());
  std::string error;
  const std::optional<ColourConverter> srgbPrinter = ColourConverter::forPrinter({good}, &error);
  ASSERT_TRUE(srgbPrinter) << error;
  std::vector<test_support::BrokenProfile> cases = test_support::brokenProfiles();
  cases.push_back({"a CMYK printer profile", test_support::cmykProfile(), "describes CMYK colours, not RGB"});
  for (const test_support::BrokenProfile& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder.path() / "broken.icc";
    writeBytes(file, c.bytes);
    error.clear();
    EXPECT_FALSE(ColourConverter::forPrinter({file, RenderingIntent::RelativeColorimetric, false}, &error));
    EXPECT_EQ(error.rfind("The printer profile " + file.string() + " cannot be used: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;

    for (const bool markGamut : {false, true}) {
      Image proof = testChart();
      EXPECT_FALSE(DisplayColour().proofOnScreen(proof, std::nullopt, {file}, markGamut));
      EXPECT_LE(largestDifference(proof, testChart()), 1);
    }
    EXPECT_FALSE(DisplayColour(c.bytes).converts(std::nullopt));

    Image printed = testChart();
    EXPECT_FALSE(toPrintColours(printed, c.bytes, nullptr));
    EXPECT_FALSE(srgbPrinter->toPrinter(printed, c.bytes));
    EXPECT_LE(largestDifference(printed, testChart()), 1);
    for (const imaging::ProfileRole role :
         {imaging::ProfileRole::RgbPhoto, imaging::ProfileRole::Monitor, imaging::ProfileRole::Printer}) {
      EXPECT_TRUE(imaging::profileProblem(c.bytes, role));
    }
  }
  EXPECT_EQ(imaging::profileProblem(test_support::cmykProfile(), imaging::ProfileRole::CmykPhoto), std::nullopt);
  EXPECT_EQ(imaging::profileProblem(test_support::srgbPrinterProfile(), imaging::ProfileRole::Printer), std::nullopt);
}

}  // namespace
}  // namespace lumora::print
