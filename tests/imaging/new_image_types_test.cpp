// Today's image types through the program's codec: WebP, HEIC, AVIF and
// JPEG XL from small committed files, camera raw from a DNG made here with
// libtiff. Each file shows four coloured quarters (red, green / blue,
// yellow), so a picture read on its side or mirrored shows at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "imaging/dng_file.h"
#include "info/camera_info.h"
#include "support/temp_dir.h"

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

}  // namespace
}  // namespace lumora::imaging
