#include "viewer/jpeg_transform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "support/temp_dir.h"

namespace lumora::viewer {
namespace {

namespace fs = std::filesystem;
using imaging::CodecBackend;
using imaging::Image;
using test_support::TempDir;

const fs::path kFixtures = fs::path(LUMORA_FIXTURES_DIR) / "exif";

// The bytes of the first APP1 (Exif) segment, marker included.
std::string exifSegment(const std::string& jpeg) {
  size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    const size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    if (marker == 0xE1) return jpeg.substr(at, length + 2);
    if (marker == 0xDA) break;
    at += length + 2;
  }
  return {};
}

bool samePixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y))) return false;
  }
  return true;
}

std::string shellQuote(const std::string& text) { return "'" + text + "'"; }

struct CodeCase {
  TransformCode code;
  const char* name;
};

class TransformTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TransformTest, DecodesLikeTheCommandLineTransformerAndKeepsExif) {
  const CodeCase& c = GetParam();
  CodecBackend codec;
  TempDir dir;
  // An odd size leaves partial blocks at the edges; a camera file brings Exif.
  const fs::path odd = dir.path() / "odd.jpg";
  Image picture(643, 481);
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      picture.setPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)});
    }
  }
  ASSERT_TRUE(codec.writeJpeg(odd, picture, 85).ok());
  for (const fs::path& source : {odd, kFixtures / "kodak-dc240.jpg"}) {
    SCOPED_TRACE(source.filename().string());
    const fs::path ours = dir.path() / "ours.jpg";
    const fs::path theirs = dir.path() / "theirs.jpg";
    const TransformOutcome outcome = runJpegTransform(codec, c.code, source, ours, false);
    ASSERT_TRUE(outcome.done) << outcome.message;

    std::string command = "jpegtran";
    for (const std::string& option : transformSwitches(c.code)) command += " " + option;
    command += " -outfile " + shellQuote(theirs.string()) + " " + shellQuote(source.string());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const imaging::ReadResult ourPixels = codec.readImage(ours);
    const imaging::ReadResult theirPixels = codec.readImage(theirs);
    ASSERT_TRUE(ourPixels.ok() && theirPixels.ok());
    EXPECT_TRUE(samePixels(ourPixels.image, theirPixels.image));
    // The Exif block is copied whole; a quarter turn also swaps the pixel
    // dimensions recorded in it, exactly as the command-line tool does.
    const std::string ourExif = exifSegment(readWholeFile(ours).value());
    EXPECT_EQ(ourExif, exifSegment(readWholeFile(theirs).value()));
    if (c.code != TransformCode::RotateRight && c.code != TransformCode::RotateLeft) {
      EXPECT_EQ(ourExif, exifSegment(readWholeFile(source).value()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SixCodes, TransformTest,
                         ::testing::Values(CodeCase{TransformCode::RotateRight, "RotateRight"},
                                           CodeCase{TransformCode::RotateLeft, "RotateLeft"},
                                           CodeCase{TransformCode::Rotate180, "Rotate180"},
                                           CodeCase{TransformCode::Mirror, "Mirror"},
                                           CodeCase{TransformCode::MirrorVertical, "MirrorVertical"},
                                           CodeCase{TransformCode::ProgressiveEncode, "ProgressiveEncode"}),
                         [](const ::testing::TestParamInfo<CodeCase>& param) { return std::string(param.param.name); });

TEST(JpegTransform, SwitchesNamesAndPaths) {
  EXPECT_EQ(transformSwitches(TransformCode::RotateLeft), (std::vector<std::string>{"-rotate", "270", "-copy", "all"}));
  EXPECT_EQ(transformSwitches(TransformCode::ProgressiveEncode),
            (std::vector<std::string>{"-progressive", "-copy", "all"}));
  EXPECT_EQ(transformMenuText(TransformCode::Rotate180), "Rotate 180 degrees");
  EXPECT_TRUE(countsAsJpeg("/photos/IMG_0001.JPG"));
  EXPECT_TRUE(countsAsJpeg("/photos/a.jpg"));
  EXPECT_FALSE(countsAsJpeg("/photos/IMG.JPEG"));
  EXPECT_FALSE(countsAsJpeg("/photos/scan.tif"));
  EXPECT_EQ(transformOutputPath("/photos/img_0001.JPG"), fs::path("/photos/{L}img_0001.jpg"));
}

TEST(JpegTransform, OverwriteReplacesTheSourceInOneStep) {
  CodecBackend codec;
  TempDir dir;
  const fs::path source = dir.path() / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  ::chmod(source.c_str(), 0640);
  const TransformOutcome outcome =
      runJpegTransform(codec, TransformCode::RotateRight, source, transformOutputPath(source), true);
  ASSERT_TRUE(outcome.done);
  EXPECT_TRUE(outcome.overwritten);
  EXPECT_FALSE(fs::exists(transformOutputPath(source)));
  EXPECT_EQ(codec.readFileInfo(source).width, 32);
  EXPECT_EQ(fs::status(source).permissions() & fs::perms::all, fs::perms(0640));
}

TEST(JpegTransform, TheRewrittenImageLosesItsCachedThumbnail) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "photo.jpg";
  const fs::path output = transformOutputPath(source);
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  ASSERT_TRUE(codec.writeJpeg(output, Image(16, 16), 90).ok());
  for (const fs::path& image : {source, output}) ASSERT_TRUE(cache.save(image.string(), Image(4, 4)));

  // A new "{L}" file replaces the earlier one: only its thumbnail goes.
  ASSERT_TRUE(runJpegTransform(codec, TransformCode::Mirror, source, output, false, cache).done);
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(output.string())));
  EXPECT_TRUE(cache.isValid(source.string()));

  // Over the original: the original's thumbnail goes too.
  ASSERT_TRUE(runJpegTransform(codec, TransformCode::RotateRight, source, output, true, cache).overwritten);
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(source.string())));
}

TEST(JpegTransform, AFailureLeavesTheSourceUntouched) {
  CodecBackend codec;
  TempDir dir;
  const fs::path source = dir.path() / "broken.jpg";
  const std::string garbage(5000, '\x42');
  std::ofstream(source, std::ios::binary) << garbage;
  const TransformOutcome outcome =
      runJpegTransform(codec, TransformCode::Mirror, source, transformOutputPath(source), true);
  EXPECT_FALSE(outcome.done);
  EXPECT_FALSE(outcome.message.empty());
  EXPECT_EQ(readWholeFile(source), garbage);
  EXPECT_FALSE(fs::exists(transformOutputPath(source)));
}

TEST(JpegTransform, WhenTheSourceCannotBeReplacedTheResultStaysBesideIt) {
  CodecBackend codec;
  TempDir dir;
  // The result on another file system cannot be renamed over the source.
  const fs::path elsewhere = "/dev/shm";
  struct stat here {};
  struct stat there {};
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat(elsewhere.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system to move across";
  }
  const fs::path source = dir.path() / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  const std::string before = readWholeFile(source).value();
  const fs::path output = elsewhere / ("{L}lumora-test-" + std::to_string(::getpid()) + ".jpg");
  const TransformOutcome outcome = runJpegTransform(codec, TransformCode::RotateRight, source, output, true);
  EXPECT_TRUE(outcome.done);
  EXPECT_FALSE(outcome.overwritten);
  EXPECT_EQ(readWholeFile(source), before);
  EXPECT_TRUE(fs::exists(output));
  EXPECT_NE(outcome.message.find("could not be replaced"), std::string::npos);
  fs::remove(output);
}

}  // namespace
}  // namespace lumora::viewer
