// Today's image types through the program's codec: WebP, HEIC, AVIF and
// JPEG XL from small committed files, camera raw from a DNG made here with
// libtiff. Each file shows four coloured quarters (red, green / blue,
// yellow), so a picture read on its side or mirrored shows at once.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "enhance/filtered_pipeline.h"
#include "files/auto_rename.h"
#include "imaging/codec_backend.h"
#include "imaging/dng_file.h"
#include "info/camera_info.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "viewer/slide_show.h"

namespace lumora::imaging {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::writeDng;

const fs::path kFixtures = fs::path(LUMORA_FIXTURES_DIR) / "new_types";

struct Rgb {
  int r, g, b;
};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};

// The four quarters, each sampled at its middle; lossy codecs may drift.
void expectQuarters(const Image& picture, const std::string& what, Rgb topLeft = kRed, Rgb topRight = kGreen,
                    Rgb bottomLeft = kBlue, Rgb bottomRight = kYellow) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(picture.empty());
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  const auto expectNear = [&](int32_t x, int32_t y, Rgb want) {
    const Image::Bgr got = picture.pixel(x, y);
    EXPECT_NEAR(got.r, want.r, 40) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 40) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 40) << "at " << x << "," << y;
  };
  expectNear(w / 4, h / 4, topLeft);
  expectNear(3 * w / 4, h / 4, topRight);
  expectNear(w / 4, 3 * h / 4, bottomLeft);
  expectNear(3 * w / 4, 3 * h / 4, bottomRight);
}

struct TypeCase {
  std::string file;
  std::string typeText;
};
void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.file;
}

class NewImageTypes : public testing::TestWithParam<TypeCase> {
 protected:
  fs::path fixture() {
    if (GetParam().file == "photo.dng") {
      const fs::path dng = m_temp.path() / "photo.dng";
      writeDng(dng);
      return dng;
    }
    return kFixtures / GetParam().file;
  }
  TempDir m_temp;
  CodecBackend m_codec;
};

TEST_P(NewImageTypes, ReadsItsSizeAndPictureWholeAndReduced) {
  const fs::path file = fixture();
  const ImageFileInfo info = m_codec.readFileInfo(file);
  EXPECT_EQ(info.typeText, GetParam().typeText);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);

  const ReadResult whole = m_codec.readImage(file);
  ASSERT_TRUE(whole.ok()) << whole.message;
  EXPECT_EQ(whole.image.width(), 64);
  EXPECT_EQ(whole.image.height(), 48);
  expectQuarters(whole.image, "whole");

  // The thumbnail and slide show road: exactly 1/scale of the size.
  const ReadResult half = m_codec.readScaled(file, 4);
  ASSERT_TRUE(half.ok()) << half.message;
  EXPECT_EQ(half.image.width(), 16);
  EXPECT_EQ(half.image.height(), 12);
  if (GetParam().file != "photo.dng") expectQuarters(half.image, "reduced");
}

TEST_P(NewImageTypes, DamagedFileIsRefusedWithTheDecodersWordsNeverACrash) {
  const std::optional<std::string> bytes = readWholeFile(fixture());
  ASSERT_TRUE(bytes);
  for (const size_t keep : {bytes->size() / 2, size_t{60}}) {
    const fs::path damaged =
        m_temp.path() / ("damaged" + std::to_string(keep) + fs::path(GetParam().file).extension().string());
    std::ofstream(damaged, std::ios::binary) << bytes->substr(0, keep);
    SCOPED_TRACE(damaged.filename().string());
    const ReadResult read = m_codec.readImage(damaged);
    if (read.ok()) {
      // A decoder may show a cut file as far as it goes, but says so.
      EXPECT_TRUE(read.damaged());
      continue;
    }
    EXPECT_EQ(read.failure, FailureKind::Unreadable);
    EXPECT_EQ(read.message.rfind(damaged.string() + ": ", 0), 0u) << read.message;
    EXPECT_GT(read.message.size(), damaged.string().size() + 2);
    (void)m_codec.readFileInfo(damaged);
    (void)m_codec.readScaled(damaged, 8);
    (void)m_codec.readCameraFacts(damaged);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, NewImageTypes,
                         testing::Values(TypeCase{"photo.webp", "WEBP"}, TypeCase{"photo.heic", "HEIF"},
                                         TypeCase{"photo.avif", "AVIF"}, TypeCase{"photo.jxl", "JXL"},
                                         TypeCase{"photo.dng", "DNG"}),
                         [](const testing::TestParamInfo<TypeCase>& param) {
                           return fs::path(param.param.file).extension().string().substr(1);
                         });

TEST(CameraRaw, ThumbnailsComeFromThePreviewAndPrintsFromTheDevelopedData) {
  TempDir temp;
  CodecBackend codec;
  const fs::path dng = temp.path() / "IMG_0001.DNG";
  writeDng(dng);
  // 16 x 12 is covered by the 32 x 24 grey preview.
  const ReadResult thumbnail = codec.readScaled(dng, 4);
  ASSERT_TRUE(thumbnail.ok()) << thumbnail.message;
  expectQuarters(thumbnail.image, "preview", {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128});
  // Full size is more than the preview holds: developed.
  const ReadResult full = codec.readScaled(dng, 1);
  ASSERT_TRUE(full.ok()) << full.message;
  expectQuarters(full.image, "developed");
}

TEST(CameraRaw, TurnedAsTheCameraWasHeldUnlessTurnedOff) {
  TempDir temp;
  CodecBackend codec;
  const fs::path dng = temp.path() / "turned.dng";
  writeDng(dng, {.orientation = 6,
                 .previewWidth = 24,
                 .previewHeight = 32});  // held a quarter turn clockwise; the preview stored upright-sized
  const ImageFileInfo info = codec.readFileInfo(dng);
  EXPECT_EQ(info.width, 48);
  EXPECT_EQ(info.height, 64);
  const ReadResult read = codec.readImage(dng);
  ASSERT_TRUE(read.ok()) << read.message;
  // A quarter turn clockwise: blue comes to the top left, red to the top right.
  expectQuarters(read.image, "upright", kBlue, kRed, kYellow, kGreen);
  codec.setCameraOrientation(false);
  EXPECT_EQ(codec.readFileInfo(dng).width, 64);
  const ReadResult stored = codec.readImage(dng);
  ASSERT_TRUE(stored.ok());
  expectQuarters(stored.image, "as stored");
}

TEST(CameraInformation, HeicExifAndRawFactsFillTheWindowsTexts) {
  TempDir temp;
  CodecBackend codec;
  const fs::path heic = kFixtures / "photo.heic";
  const info::CameraInfo phone = info::readCameraInfo(heic, codec.readFileInfo(heic), codec.readCameraFacts(heic));
  EXPECT_EQ(phone.make, "Lumora Test");
  EXPECT_EQ(phone.model, "Phone 7");
  EXPECT_EQ(phone.dateTime, "2024:05:06 07:08:09");
  EXPECT_EQ(phone.fNumber, "2.8");
  EXPECT_EQ(phone.shutter, "1/60 s");
  EXPECT_EQ(phone.focalLength, "5.0 mm");
  EXPECT_EQ(phone.resolution, "64 x 48 (ISO 200)");
  EXPECT_EQ(phone.imageType, "HEIF");

  const fs::path dng = temp.path() / "shot.dng";
  writeDng(dng);
  const info::CameraInfo camera = info::readCameraInfo(dng, codec.readFileInfo(dng), codec.readCameraFacts(dng));
  EXPECT_EQ(camera.make, "Lumora");
  EXPECT_EQ(camera.model, "Test Raw 1");
  EXPECT_EQ(camera.imageType, "DNG");
  EXPECT_EQ(camera.resolution, "64 x 48");
  EXPECT_EQ(camera.name, "shot.dng");
}

// Found by fuzzing: an AVIF file whose picture has no pixels (0 x 0) was
// read as a picture of that size.
TEST(HeifRegressions, APictureOfNoPixelsIsRefused) {
  CodecBackend codec;
  const fs::path file = fs::path(LUMORA_TEST_SOURCE_DIR) / "imaging" / "regressions" / "avif-zero-size.avif";
  const ImageFileInfo info = codec.readFileInfo(file);
  // As any unreadable file: no type, no size, only its length.
  EXPECT_EQ(info.typeText, "ERR");
  EXPECT_EQ(info.width, -1);
  EXPECT_GT(info.fileSize, 0);
  const ReadResult read = codec.readImage(file);
  EXPECT_EQ(read.failure, FailureKind::Unreadable);
  EXPECT_EQ(read.message, file.string() + ": image too large or empty (0 x 0 pixels)");
}

// A small picture of a HEIF file comes from its embedded thumbnail, reduced
// by more than the 8 a JPEG decoder stops at: thumbnails of phone photos
// and the slide show's small views skip decoding the whole photo.
TEST(ReducedReads, HeifGoesBeyondAnEighthWhereJpegStops) {
  CodecBackend codec;
  const fs::path heic = kFixtures / "photo.heic";  // 64 x 48 with a 32 x 24 thumbnail
  const ReadResult tiny = codec.readScaled(heic, 32);
  ASSERT_TRUE(tiny.ok()) << tiny.message;
  EXPECT_EQ(tiny.image.width(), 2);
  EXPECT_EQ(tiny.image.height(), 2);
  const enhance::DisplayImage shown = enhance::loadDisplayImage(codec, heic.string(), {2, 1}, true, 1.0, {});
  ASSERT_TRUE(shown.picture.width() > 0) << shown.message;
  EXPECT_EQ(shown.decodeScale, 32);
  EXPECT_EQ(enhance::loadDisplayImage(codec, heic.string(), {8, 6}, true, 1.0, {}).decodeScale, 8);

  const fs::path jpeg = fs::path(LUMORA_FIXTURES_DIR) / "exif" / "kodak-dc240.jpg";
  const ReadResult refused = codec.readScaled(jpeg, 16);
  EXPECT_EQ(refused.failure, FailureKind::Unreadable);
  EXPECT_NE(refused.message.find("JPEG files are read reduced by 8 at most (was 16)"), std::string::npos)
      << refused.message;
  EXPECT_EQ(enhance::loadDisplayImage(codec, jpeg.string(), {2, 1}, true, 1.0, {}).decodeScale, 8);
}

// The date the slide show stamps and auto-rename names a photo by: the
// camera's, from a HEIC's Exif block and a raw file's shot facts, which only
// the codec reaches; the file's modification time where the camera gave none.
struct CaptureDateCase {
  std::string file;      // a fixture, or a DNG made by the test
  std::string dateTime;  // written into the DNG; empty: none
  std::string camera;    // the camera date expected; empty: the file's time
};
void PrintTo(const CaptureDateCase& c, std::ostream* out) {
  *out << c.file << " " << c.dateTime;
}

class CaptureDate : public testing::TestWithParam<CaptureDateCase> {};

TEST_P(CaptureDate, StampsAndNamesThePhotoByTheCamerasDate) {
  TempDir temp;
  CodecBackend codec;
  const fs::path file = temp.path() / GetParam().file;
  if (GetParam().file == "photo.dng") {
    writeDng(file, {.dateTime = GetParam().dateTime});
  } else {
    fs::copy_file(kFixtures / GetParam().file, file);
  }
  const std::time_t touched = 1'600'000'000;
  ASSERT_TRUE(test_support::setFileTime(file, touched));
  const std::string fileTime = files::localDateTimeText(touched);
  ASSERT_EQ(files::modificationTimeText(file), fileTime);
  const std::string expected = GetParam().camera.empty() ? fileTime : GetParam().camera;

  // The slide show's stamp: the camera's date, else the file's time.
  const info::CameraInfo camera = info::readCameraInfo(file, codec.readFileInfo(file), codec.readCameraFacts(file));
  EXPECT_EQ(camera.dateTime, GetParam().camera.empty() ? "N/A" : GetParam().camera);
  EXPECT_EQ(viewer::slideStamp(2, true, true, camera.dateTime, viewer::slideFileTime(file)), "3  " + expected);

  // Auto-rename and the flash card copy.
  EXPECT_EQ(files::fileDateText(file, &codec), expected);
  const fs::path target = files::autoRenameTarget(file, temp.path(), "?y-?m-?d ?h.?n.?s", &codec);
  EXPECT_EQ(target.filename().string(), expected.substr(0, 10).replace(4, 1, "-").replace(7, 1, "-") + " " +
                                            expected.substr(11).replace(2, 1, ".").replace(5, 1, ".") +
                                            file.extension().string());
  // Without a codec the own reader dates the file: it does not reach these.
  EXPECT_EQ(files::fileDateText(file), fileTime);
}

INSTANTIATE_TEST_SUITE_P(Types, CaptureDate,
                         testing::Values(CaptureDateCase{"photo.heic", "", "2024:05:06 07:08:09"},
                                         CaptureDateCase{"photo.dng", "2023:01:02 03:04:05", "2023:01:02 03:04:05"},
                                         CaptureDateCase{"photo.dng", "", ""},
                                         CaptureDateCase{"photo.avif", "", "2024:05:06 07:08:09"}),
                         [](const testing::TestParamInfo<CaptureDateCase>& param) {
                           return fs::path(param.param.file).extension().string().substr(1) +
                                  (param.param.camera.empty() ? "WithoutCameraDate" : "WithCameraDate");
                         });

}  // namespace
}  // namespace lumora::imaging
