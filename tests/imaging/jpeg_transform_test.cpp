/*
 * Checks lossless JPEG transforms done by runJpegTransformTo and runJpegTransform. Their decoded
 * pixels are compared with the jpegtran command-line tool, and their output is checked for Exif
 * and other marker segments, data after the image, permissions, links and cached thumbnails.
 * Helpers split a JPEG into its segments up to the first scan (exifSegment, markerSegments) or
 * build such segments (segment, motionPhoto). Each test works in its own TempDir with a
 * ThumbnailCache inside it, and several count the directory's entries to show nothing is left
 * beside the file. The last test covers jpegLayout and placeableJpegFrame, which report where the
 * image ends and any damage.
 */
#include "viewer/jpeg_transform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "imaging/jpeg_frame.h"
#include "support/file_contents.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace lumora::viewer {
namespace {

namespace fs = std::filesystem;
using imaging::CodecBackend;
using imaging::Image;
using test_support::TempDir;
using test_support::writeFile;

const fs::path kFixtures = fs::path(LUMORA_FIXTURES_DIR) / "exif";

// The bytes of the first APP1 (Exif) segment, marker included.
std::string exifSegment(const std::string& jpeg) {
  // Starts after the 2-byte start-of-image marker. Each segment is 0xFF, a marker byte and a
  // big-endian length that counts its own two bytes but not the marker, hence length + 2. The walk
  // stops at start-of-scan (0xDA) or at any byte that is not 0xFF, returning an empty string.
  size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    const size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    // Only the first APP1 found is returned, whatever it carries.
    if (marker == 0xE1) return jpeg.substr(at, length + 2);
    if (marker == 0xDA) break;
    at += length + 2;
  }
  return {};
}

// Sizes must match, then the first width * 3 bytes of every row, three bytes per pixel.
bool samePixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int32_t y = 0; y < a.height(); ++y) {
    if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y))) return false;
  }
  return true;
}

std::string shellQuote(const std::string& text) {
  // Single quotes keep a temp path with spaces as one shell word.
  return "'" + text + "'";
}

// name becomes the test name in both parameterised suites.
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
  // 643 = 80 * 8 + 3 and 481 = 60 * 8 + 1, so the right and bottom edges hold partial 8 x 8
  // blocks.
  Image picture(643, 481);
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) {
      // Channels wrap at 256, so x = 300 gives red 44; x ^ y makes blue vary in both directions.
      picture.setPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)});
    }
  }
  ASSERT_TRUE(codec.writeJpeg(odd, picture, 85).ok());
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  for (const fs::path& source : {odd, kFixtures / "kodak-dc240.jpg"}) {
    SCOPED_TRACE(source.filename().string());
    const fs::path ours = dir.path() / "ours.jpg";
    const fs::path theirs = dir.path() / "theirs.jpg";
    // Replacing is allowed because ours.jpg from the first source still exists when the second
    // source runs.
    const TransformOutcome outcome = runJpegTransformTo(codec, c.code, source, ours, true, cache);
    ASSERT_TRUE(outcome.done) << outcome.message;

    std::string command = "jpegtran";
    // For RotateLeft this gives "jpegtran -rotate 270 -copy all -outfile 'theirs' 'source'".
    for (const std::string& option : transformSwitches(c.code)) command += " " + option;
    command += " -outfile " + shellQuote(theirs.string()) + " " + shellQuote(source.string());
    // Needs jpegtran on the path; a non-zero status fails the test and shows the command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const imaging::ReadResult ourPixels = codec.readImage(ours);
    const imaging::ReadResult theirPixels = codec.readImage(theirs);
    ASSERT_TRUE(ourPixels.ok() && theirPixels.ok());
    // Only decoded pixels are compared, so the two files need not be byte-equal.
    EXPECT_TRUE(samePixels(ourPixels.image, theirPixels.image));
    // The Exif block is copied whole; a quarter turn also swaps the pixel
    // dimensions recorded in it, exactly as the command-line tool does.
    const std::string ourExif = exifSegment(readWholeFile(ours).value());
    EXPECT_EQ(ourExif, exifSegment(readWholeFile(theirs).value()));
    // Mirrors, the half turn and the progressive re-encode must leave the source's first APP1 byte
    // for byte.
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
  // Only the .jpg extension counts, in any letter case: ".JPG" passes, ".JPEG" does not.
  EXPECT_TRUE(countsAsJpeg("/photos/IMG_0001.JPG"));
  EXPECT_TRUE(countsAsJpeg("/photos/a.jpg"));
  EXPECT_FALSE(countsAsJpeg("/photos/IMG.JPEG"));
  EXPECT_FALSE(countsAsJpeg("/photos/scan.tif"));
  // The folder and base name stay, the base gains the {L} prefix, and the extension is
  // lower-cased.
  EXPECT_EQ(transformOutputPath("/photos/img_0001.JPG"), fs::path("/photos/{L}img_0001.jpg"));
}

// Every segment of a JPEG before its first scan, marker included, in order:
// the start-of-frame and tables aside, which a transform rewrites, and the
// JFIF header, which the writer makes anew.
std::vector<std::string> markerSegments(const std::string& jpeg) {
  // Same walk as exifSegment, but it keeps every APP1 to APP15 segment, every comment (0xFE) and
  // any APP0 other than the JFIF header.
  std::vector<std::string> segments;
  size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    const size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
    if (marker == 0xDA) break;
    // The explicit length 5 keeps the trailing null; at + 4 is in bounds by the loop test.
    const bool jfif = marker == 0xE0 && jpeg.compare(at + 4, 5, std::string("JFIF\0", 5)) == 0;
    if (((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE || (marker == 0xE0 && !jfif))) {
      segments.push_back(jpeg.substr(at, length + 2));
    }
    at += length + 2;
  }
  return segments;
}

std::string segment(unsigned char marker, const std::string& payload) {
  // The length covers the payload plus its own two bytes, so "taken on a card" (15 bytes) gives
  // 0xFF 0xFE 0x00 0x11. A payload over 65533 bytes does not fit.
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

// A camera photo as phones write motion photos: Exif, an ICC profile, XMP
// and a comment before the image, and a video after its end.
std::string motionPhoto() {
  std::string camera = readWholeFile(kFixtures / "kodak-dc240.jpg").value();
  // A 14-byte header followed by 600 filler bytes, each i * 37 cut to a byte.
  std::string icc = std::string("ICC_PROFILE\0\x01\x01", 14);
  for (int i = 0; i < 600; ++i) icc += static_cast<char>(i * 37);
  // The header is 29 bytes with its null, and the offset it names, 5000, is the trailer's length.
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                          "<x:xmpmeta><GCamera:MicroVideoOffset>5000</GCamera:MicroVideoOffset></x:xmpmeta>";
  // Inserted right after start-of-image, so these segments come before the camera's own.
  camera.insert(2, segment(0xE2, icc) + segment(0xE1, xmp) + segment(0xFE, "taken on a card"));
  // The trailer grows one byte at a time to exactly 5000 bytes, the length the test later cuts off
  // the end.
  std::string video =
      "\0\0\0\x18"
      "ftypmp42";
  while (video.size() < 5000) video += static_cast<char>(video.size() * 13);
  return camera + video;
}

class KeepsTest : public ::testing::TestWithParam<CodeCase> {};

// Over the original ("Overwrite originals", xform --overwrite): every
// marker segment and the video after the image stay byte for byte.
TEST_P(KeepsTest, EveryMarkerSegmentAndTheTrailerStayByteForByte) {
  const CodeCase& c = GetParam();
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "PXL_0001.MP.jpg";
  const std::string before = motionPhoto();
  // The last 5000 bytes are the trailer motionPhoto appended.
  const std::string video = before.substr(before.size() - 5000);
  writeFile(source, before);
  const TransformOutcome outcome = runJpegTransform(codec, c.code, source, TransformTarget::Original, cache);
  ASSERT_TRUE(outcome.done) << outcome.message;
  EXPECT_TRUE(outcome.overwritten);
  const std::string after = readWholeFile(source).value();
  // Guards the substr below, whose start would underflow on a shorter file.
  ASSERT_GT(after.size(), video.size());
  EXPECT_EQ(after.substr(after.size() - video.size()), video);
  // The image proper ends where the video begins.
  EXPECT_EQ(imaging::jpegLayout(after).imageEnd, after.size() - video.size());
  const std::vector<std::string> was = markerSegments(before);
  const std::vector<std::string> is = markerSegments(after);
  // Asserted rather than expected, so the indexed loop never reads past the end of `is`.
  ASSERT_EQ(is.size(), was.size());
  const bool quarterTurn = c.code == TransformCode::RotateRight || c.code == TransformCode::RotateLeft;
  for (size_t i = 0; i < was.size(); ++i) {
    SCOPED_TRACE(i);
    // A quarter turn swaps the pixel size Exif records, and nothing else.
    if (quarterTurn && was[i] == exifSegment(before)) {
      EXPECT_EQ(is[i].size(), was[i].size());
    } else {
      EXPECT_EQ(is[i], was[i]);
    }
  }
  // One entry, the source alone: no scratch file and no thumbs folder remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no file beside it";
}

INSTANTIATE_TEST_SUITE_P(SixCodes, KeepsTest,
                         ::testing::Values(CodeCase{TransformCode::RotateRight, "RotateRight"},
                                           CodeCase{TransformCode::RotateLeft, "RotateLeft"},
                                           CodeCase{TransformCode::Rotate180, "Rotate180"},
                                           CodeCase{TransformCode::Mirror, "Mirror"},
                                           CodeCase{TransformCode::MirrorVertical, "MirrorVertical"},
                                           CodeCase{TransformCode::ProgressiveEncode, "ProgressiveEncode"}),
                         [](const ::testing::TestParamInfo<CodeCase>& param) { return std::string(param.param.name); });

TEST(JpegTransform, OverwriteReplacesTheSourceInOneStepAndLeavesAnEarlierResultAlone) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "photo.jpg";
  // A quarter turn of 64 x 32 gives width 32, the value read back below.
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  ::chmod(source.c_str(), 0640);
  // An earlier result, from "Create new images" say.
  writeFile(transformOutputPath(source), "an earlier result");
  const TransformOutcome outcome =
      runJpegTransform(codec, TransformCode::RotateRight, source, TransformTarget::Original, cache);
  ASSERT_TRUE(outcome.done);
  EXPECT_TRUE(outcome.overwritten);
  EXPECT_EQ(readWholeFile(transformOutputPath(source)), "an earlier result");
  EXPECT_EQ(codec.readFileInfo(source).width, 32);
  // The 0640 mode set above must survive the replacement.
  EXPECT_EQ(fs::status(source).permissions() & fs::perms::all, fs::perms(0640));
  // Two entries: the source and the earlier result.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Overwriting a link rewrites the photo it points to; the link stays.
TEST(JpegTransform, OverwritingThroughALinkRewritesTheFileItPointsTo) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  fs::create_directories(dir.path() / "originals");
  const fs::path photo = dir.path() / "originals" / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(photo, Image(64, 32), 90).ok());
  const fs::path link = dir.path() / "link.jpg";
  // The link's target is relative to the link's own folder.
  fs::create_symlink("originals/photo.jpg", link);
  const TransformOutcome outcome =
      runJpegTransform(codec, TransformCode::RotateRight, link, TransformTarget::Original, cache);
  ASSERT_TRUE(outcome.overwritten) << outcome.message;
  EXPECT_TRUE(fs::is_symlink(link));
  // Width 32 on the target shows the rotation reached it rather than a new file in the link's
  // place.
  EXPECT_EQ(codec.readFileInfo(photo).width, 32);
}

TEST(JpegTransform, ANewFileTakesTheFirstFreeNameAndTheOriginalsThumbnailGoesWhenOverwritten) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "photo.jpg";
  const fs::path earlier = transformOutputPath(source);
  // {L}photo.jpg is already taken by `earlier`, so a new result must take the numbered name.
  const fs::path second = dir.path() / "{L}photo (2).jpg";
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  ASSERT_TRUE(codec.writeJpeg(earlier, Image(16, 16), 90).ok());
  // A 4 x 4 thumbnail for each file lets the checks below see which cache entries were dropped.
  for (const fs::path& image : {source, earlier}) ASSERT_TRUE(cache.save(image.string(), Image(4, 4)));

  // The earlier "{L}" file and its thumbnail stay.
  const TransformOutcome created =
      runJpegTransform(codec, TransformCode::Mirror, source, TransformTarget::NewFile, cache);
  ASSERT_TRUE(created.done) << created.message;
  EXPECT_EQ(created.written, second);
  EXPECT_EQ(codec.readFileInfo(earlier).width, 16);
  EXPECT_TRUE(cache.isValid(earlier.string()));
  EXPECT_TRUE(cache.isValid(source.string()));

  // Over the original: the original's thumbnail goes too.
  ASSERT_TRUE(
      runJpegTransform(codec, TransformCode::RotateRight, source, TransformTarget::Original, cache).overwritten);
  // After the overwrite the source's cached thumbnail file no longer exists.
  EXPECT_FALSE(fs::exists(cache.cacheFileOf(source.string())));
}

// A file named for the result (the command line's -o) is written only
// where no file is, or where replacing was asked; never over the source.
TEST(JpegTransform, ANamedOutputNeverReplacesTheSourceNorAFileUnasked) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "a.jpg";
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  const std::string photo = readWholeFile(source).value();
  // A hard link is the source under another name and must be refused like it.
  fs::create_hard_link(source, dir.path() / "same.jpg");
  writeFile(dir.path() / "b.jpg", "another photo");
  ::chmod((dir.path() / "b.jpg").c_str(), 0600);
  fs::create_directory(dir.path() / "folder.jpg");
  struct Case {
    const char* output;
    bool replace;
    const char* refusal;  // nullptr: written
  };
  // Order matters: b.jpg is first tried without replacing while it still holds "another photo",
  // then with replacing.
  const Case cases[] = {
      {"a.jpg", true, "an output never replaces its own source"},
      {"same.jpg", true, "an output never replaces its own source"},
      {"b.jpg", false, "already exists"},
      {"folder.jpg", true, "is a folder, not a file"},
      {"b.jpg", true, nullptr},
      {"c.jpg", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const fs::path output = dir.path() / c.output;
    const TransformOutcome outcome =
        runJpegTransformTo(codec, TransformCode::RotateRight, source, output, c.replace, cache);
    EXPECT_EQ(outcome.done, c.refusal == nullptr) << outcome.message;
    if (c.refusal) {
      EXPECT_NE(outcome.message.find(c.refusal), std::string::npos) << outcome.message;
    } else {
      EXPECT_EQ(codec.readFileInfo(output).width, 32);
    }
    // Checked after every case, refused or written.
    EXPECT_EQ(readWholeFile(source), photo);
  }
  // The replaced file keeps who may read it.
  EXPECT_EQ(fs::status(dir.path() / "b.jpg").permissions() & fs::perms::all, fs::perms(0600));
}

TEST(JpegTransform, AFailureLeavesTheSourceUntouchedAndNothingBeside) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "broken.jpg";
  // 5000 bytes of 0x42 hold no 0xFF byte, so there are no markers for either target to read.
  const std::string garbage(5000, '\x42');
  writeFile(source, garbage);
  for (TransformTarget target : {TransformTarget::Original, TransformTarget::NewFile}) {
    const TransformOutcome outcome = runJpegTransform(codec, TransformCode::Mirror, source, target, cache);
    EXPECT_FALSE(outcome.done);
    EXPECT_FALSE(outcome.message.empty());
  }
  EXPECT_EQ(readWholeFile(source), garbage);
  // Only the source remains: no output, scratch file or thumbs folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(JpegTransform, WhenTheSourceCannotBeReplacedTheResultStaysBesideIt) {
  CodecBackend codec;
  TempDir dir;
  const files::ThumbnailCache cache(dir.path() / "thumbs");
  const fs::path source = dir.path() / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(source, Image(64, 32), 90).ok());
  const std::string before = readWholeFile(source).value();
  // An immutable file cannot be renamed over.
  if (std::system(("chattr +i " + shellQuote(source.string()) + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "this file system cannot make a file immutable";
  }
  const TransformOutcome outcome =
      runJpegTransform(codec, TransformCode::RotateRight, source, TransformTarget::Original, cache);
  // The scratch folder's clean-up needs the file mutable again.
  EXPECT_EQ(std::system(("chattr -i " + shellQuote(source.string())).c_str()), 0);
  EXPECT_TRUE(outcome.done);
  // The result is done but went to the new-file name instead of over the source.
  EXPECT_FALSE(outcome.overwritten);
  EXPECT_EQ(readWholeFile(source), before);
  EXPECT_EQ(outcome.written, transformOutputPath(source));
  EXPECT_EQ(codec.readFileInfo(outcome.written).width, 32);
  EXPECT_NE(outcome.message.find("could not be replaced"), std::string::npos) << outcome.message;
}

// Where the image ends and whether its markers are in order, by a walk
// through the file; damage is what makes the print job decode a photo (and
// warn) rather than place its bytes.
TEST(JpegLayout, FindsTheImagesEndAndBrokenMarkers) {
  CodecBackend codec;
  TempDir dir;
  const fs::path plain = dir.path() / "plain.jpg";
  ASSERT_TRUE(codec.writeJpeg(plain, test_support::noiseImage(160, 120, 7), 90).ok());
  const fs::path restarts = dir.path() / "restarts.jpg";
  // -restart 1 places a restart marker after every MCU row, so the scan holds many of them.
  const std::string command =
      "jpegtran -restart 1 -outfile " + shellQuote(restarts.string()) + " " + shellQuote(plain.string());
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string good = readWholeFile(plain).value();
  const std::string restarted = readWholeFile(restarts).value();
  // Removing the first 0xFF 0xD1 found breaks the order of the restart markers and shortens the
  // file by two bytes.
  const size_t firstRestart = restarted.find("\xFF\xD1");
  ASSERT_NE(firstRestart, std::string::npos);
  std::string strayMarker = good;
  // 0xFF followed by 0x01 is neither a stuffed 0xFF 0x00 nor a restart marker, so it cannot stand
  // in coded data. The file's length is unchanged.
  strayMarker.replace(good.size() / 2, 2, "\xFF\x01");
  struct Case {
    const char* name;
    std::string bytes;
    size_t imageEnd;
    const char* damage;  // nullptr: none
  };
  // A cut file reports imageEnd 0 because no end-of-image marker is found, while trailing bytes
  // leave imageEnd at the image's own length.
  const Case cases[] = {
      {"plain", good, good.size(), nullptr},
      {"restarts", restarted, restarted.size(), nullptr},
      {"with a trailer", good + "video", good.size(), nullptr},
      {"cut short", good.substr(0, good.size() / 2), 0, "ends before its end-of-image marker"},
      {"a restart marker lost", restarted.substr(0, firstRestart) + restarted.substr(firstRestart + 2),
       restarted.size() - 2, "restart marker out of order"},
      {"a stray marker in the data", strayMarker, good.size(), "inside the coded data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const imaging::JpegLayout layout = imaging::jpegLayout(c.bytes);
    EXPECT_EQ(layout.imageEnd, c.imageEnd);
    if (c.damage) {
      EXPECT_NE(layout.damage.find(c.damage), std::string::npos) << layout.damage;
      // Any damage means the bytes are not placed as they are.
      EXPECT_FALSE(imaging::placeableJpegFrame(c.bytes));
    } else {
      EXPECT_EQ(layout.damage, "");
    }
  }
  EXPECT_TRUE(imaging::placeableJpegFrame(good));
}

}  // namespace
}  // namespace lumora::viewer
