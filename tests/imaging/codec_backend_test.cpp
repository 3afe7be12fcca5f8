#include "imaging/codec_backend.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <turbojpeg.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/line_file.h"
#include "imaging/icc_profile.h"
#include "imaging/image_type.h"
#include "imaging/jpeg_frame.h"
#include "support/icc_profiles.h"
#include "support/temp_dir.h"

namespace lumora::imaging {
namespace {

namespace fs = std::filesystem;

// The tests write their fixtures with the general codec library directly.
const bool kMagickReady = [] {
  Magick::InitializeMagick(nullptr);
  return true;
}();
using test_support::TempDir;

// A picture whose pixels tell where they are: red = x * 16, green = y * 16,
// blue = 200; few colours, so palette formats keep it exactly.
Image positionalImage(int32_t width, int32_t height) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image.setPixel(x, y, {200, static_cast<uint8_t>(y * 16), static_cast<uint8_t>(x * 16)});
    }
  }
  return image;
}

// Writes `image` in `magick` format with the general codec library itself,
// so reading is tested against an independent writer.
void writeWithMagick(const Image& image, const std::string& magick, const fs::path& file) {
  std::string packed;
  for (int32_t y = 0; y < image.height(); ++y) {
    packed.append(reinterpret_cast<const char*>(image.row(y)), static_cast<size_t>(image.width()) * 3);
  }
  Magick::Image picture(image.width(), image.height(), "BGR", Magick::CharPixel, packed.data());
  picture.magick(magick);
  Magick::Blob blob;
  picture.write(&blob);
  std::ofstream(file, std::ios::binary)
      .write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
}

int maxDifference(const Image& a, const Image& b) {
  int worst = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width() * 3; ++x) worst = std::max(worst, std::abs(a.row(y)[x] - b.row(y)[x]));
  }
  return worst;
}

struct FormatCase {
  const char* extension;
  const char* magick;
  const char* typeText;
  int tolerance;  // 0: lossless
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.extension;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  CodecBackend codec;
};

TEST_P(FormatTest, ReadsTheFileAndItsInformation) {
  const FormatCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.path() / (std::string("picture") + c.extension);
  const Image original = positionalImage(12, 9);
  writeWithMagick(original, c.magick, file);

  const ImageFileInfo info = codec.readFileInfo(file);
  EXPECT_EQ(info.typeText, c.typeText);
  EXPECT_EQ(info.width, 12);
  EXPECT_EQ(info.height, 9);
  EXPECT_GT(info.bitsPerPixel, 0);
  EXPECT_EQ(info.fileSize, static_cast<int64_t>(fs::file_size(file)));

  const ReadResult read = codec.readImage(file);
  ASSERT_TRUE(read.ok()) << read.message;
  ASSERT_EQ(read.image.width(), 12);
  ASSERT_EQ(read.image.height(), 9);
  EXPECT_LE(maxDifference(read.image, original), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(EightFormats, FormatTest,
                         ::testing::Values(FormatCase{".bmp", "BMP", "BMP", 0}, FormatCase{".gif", "GIF", "GIF", 0},
                                           FormatCase{".jpg", "JPEG", "JPEG", 40}, FormatCase{".png", "PNG", "PNG", 0},
                                           FormatCase{".pcx", "PCX", "PCX", 0}, FormatCase{".tga", "TGA", "TGA", 0},
                                           FormatCase{".tif", "TIFF", "TIF", 0}));

TEST(CodecBackend, ReadsAPhotoCdImage) {
  // Photo CD holds fixed sizes; the writer scales to the base size.
  CodecBackend codec;
  TempDir dir;
  const fs::path file = dir.path() / "scan.pcd";
  writeWithMagick(positionalImage(768, 512), "PCD", file);
  const ReadResult read = codec.readImage(file);
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_GT(read.image.width(), 0);
  EXPECT_EQ(codec.readFileInfo(file).typeText, "PCD");
}

TEST(CodecBackend, OwnWritersRoundTrip) {
  CodecBackend codec;
  TempDir dir;
  const Image original = positionalImage(13, 7);  // odd width: padded rows
  ASSERT_TRUE(codec.writeBmp(dir.path() / "a.bmp", original).ok());
  ASSERT_TRUE(codec.writeTiff(dir.path() / "a.tif", original).ok());
  ASSERT_TRUE(codec.writeJpeg(dir.path() / "a.jpg", original, 95).ok());
  EXPECT_EQ(maxDifference(codec.readImage(dir.path() / "a.bmp").image, original), 0);
  EXPECT_EQ(maxDifference(codec.readImage(dir.path() / "a.tif").image, original), 0);
  EXPECT_LE(maxDifference(codec.readImage(dir.path() / "a.jpg").image, original), 40);
  EXPECT_EQ(codec.readFileInfo(dir.path() / "a.tif").compressionText, "LZW");
  EXPECT_EQ(codec.readFileInfo(dir.path() / "a.bmp").bitsPerPixel, 24);
  // Quality is clamped, not refused.
  EXPECT_TRUE(codec.writeJpeg(dir.path() / "b.jpg", original, 250).ok());
  EXPECT_TRUE(codec.writeJpeg(dir.path() / "c.jpg", original, -5).ok());
  // A writer that cannot write leaves nothing behind.
  EXPECT_FALSE(codec.writeBmp(dir.path() / "none" / "a.bmp", original).ok());
}

// The codec remembers the last file's information; a file changed in
// place, replaced by another, or turned by its orientation switch is read
// again.
TEST(CodecBackend, AChangedFileIsReadAgainNotRemembered) {
  CodecBackend codec;
  TempDir dir;
  const fs::path file = dir.path() / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(file, Image(40, 30), 90).ok());
  EXPECT_EQ(codec.readFileInfo(file).width, 40);
  // Rewritten in place: same inode, new size and time.
  const std::optional<std::string> wider = codec.encodeJpeg(Image(50, 30), 90);
  ASSERT_TRUE(wider);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << *wider;
  EXPECT_EQ(codec.readFileInfo(file).width, 50);
  // Replaced by another file of the same name.
  ASSERT_TRUE(codec.writeJpeg(file, Image(60, 30), 90).ok());
  EXPECT_EQ(codec.readFileInfo(file).width, 60);
  fs::remove(file);
  EXPECT_EQ(codec.readFileInfo(file).width, ImageFileInfo{}.width);
  EXPECT_EQ(codec.readFileInfo(file).fileSize, ImageFileInfo{}.fileSize);
}

TEST(CodecBackend, DecodesJpegAtReducedScales) {
  CodecBackend codec;
  TempDir dir;
  const fs::path file = dir.path() / "photo.jpg";
  Image big(801, 600);
  ASSERT_TRUE(codec.writeJpeg(file, big, 90).ok());
  for (const auto& [scale, width, height] :
       {std::tuple{1, 801, 600}, std::tuple{2, 401, 300}, std::tuple{4, 201, 150}, std::tuple{8, 101, 75}}) {
    SCOPED_TRACE(scale);
    const ReadResult read = codec.decodeJpeg(file, scale);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.image.width(), width);
    EXPECT_EQ(read.image.height(), height);
    EXPECT_EQ(read.image.pixel(width / 2, height / 2), (Image::Bgr{255, 255, 255}));
  }
  EXPECT_FALSE(codec.decodeJpeg(file, 3).ok());
}

TEST(CodecBackend, ErrorPaths) {
  CodecBackend codec;
  TempDir dir;
  // Missing: "ERR" and -1 numbers.
  const ImageFileInfo missing = codec.readFileInfo(dir.path() / "gone.jpg");
  EXPECT_EQ(missing.typeText, "ERR");
  EXPECT_EQ(missing.width, -1);
  EXPECT_EQ(missing.height, -1);
  EXPECT_EQ(missing.fileSize, -1);
  const ReadResult gone = codec.readImage(dir.path() / "gone.jpg");
  EXPECT_EQ(gone.failure, FailureKind::Unreadable);
  EXPECT_NE(gone.message.find("gone.jpg"), std::string::npos);

  // 40 bytes: refused before any codec sees it.
  const fs::path tiny = dir.path() / "tiny.png";
  std::ofstream(tiny, std::ios::binary) << std::string(40, 'x');
  const ReadResult tooShort = codec.readImage(tiny);
  EXPECT_EQ(tooShort.failure, FailureKind::Unreadable);
  EXPECT_NE(tooShort.message.find("too short"), std::string::npos);

  // Garbage with an image name: the codec's own text, no fault.
  const fs::path garbage = dir.path() / "garbage.png";
  std::ofstream(garbage, std::ios::binary) << std::string(4000, '\x17');
  const ReadResult bad = codec.readImage(garbage);
  EXPECT_EQ(bad.failure, FailureKind::Unreadable);
  EXPECT_FALSE(bad.message.empty());
  EXPECT_EQ(codec.readFileInfo(garbage).typeText, "ERR");
}

// Pixels no compressor can shrink much, so a writer's output is about
// three bytes a pixel.
Image noiseImage(int32_t width, int32_t height) {
  Image image(width, height);
  uint32_t state = 12345;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
      };
      image.setPixel(x, y, {next(), next(), next()});
    }
  }
  return image;
}

TEST(CodecBackend, ATruncatedJpegDecodesAsFarAsItGoesWithTheDecodersWarning) {
  CodecBackend codec;
  TempDir dir;
  const fs::path whole = dir.path() / "whole.jpg";
  ASSERT_TRUE(codec.writeJpeg(whole, noiseImage(640, 480), 90).ok());
  const std::string bytes = readWholeFile(whole).value();
  const fs::path cut = dir.path() / "cut.jpg";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  struct Case {
    const char* name;
    std::function<ReadResult(const fs::path&)> read;
  };
  const Case cases[] = {
      {"readImage", [&](const fs::path& file) { return codec.readImage(file); }},
      {"decodeJpeg 1", [&](const fs::path& file) { return codec.decodeJpeg(file, 1); }},
      {"decodeJpeg 4", [&](const fs::path& file) { return codec.decodeJpeg(file, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult partial = c.read(cut);
    ASSERT_TRUE(partial.ok()) << partial.message;
    EXPECT_FALSE(partial.image.empty());
    EXPECT_TRUE(partial.damaged());
    EXPECT_EQ(partial.warning.rfind(cut.string() + ": ", 0), 0u) << partial.warning;
    EXPECT_NE(partial.warning.find("Premature end of JPEG file"), std::string::npos) << partial.warning;
    const ReadResult intact = c.read(whole);
    ASSERT_TRUE(intact.ok()) << intact.message;
    EXPECT_FALSE(intact.damaged()) << intact.warning;
  }
}

TEST(CodecBackend, AFileThatIsNoJpegIsRefusedByItsFirstBytes) {
  CodecBackend codec;
  TempDir dir;
  // A GIF's bytes read as JPEG markers once claimed a 24648 x 23321 image.
  struct Case {
    const char* name;
    std::string bytes;
    const char* found;
  };
  const Case cases[] = {
      {"GIF", "GIF89a" + std::string(200, '\x5B'), "(was 0x474946)"},
      {"PNG", "\x89PNG\r\n\x1A\n" + std::string(200, '\0'), "(was 0x89504E)"},
      {"SOI without a marker", "\xFF\xD8" + std::string(200, '\0'), "(was 0xFFD800)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TransformResult turned = codec.transformJpeg(c.bytes, JpegTransform::Rotate90);
    EXPECT_EQ(turned.failure, FailureKind::Unreadable);
    EXPECT_EQ(turned.message, std::string("not a JPEG file, start of image marker doesn't match ") + c.found);
    const fs::path file = dir.path() / "named.jpg";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    const ReadResult reduced = codec.decodeJpeg(file, 2);
    EXPECT_EQ(reduced.failure, FailureKind::Unreadable);
    EXPECT_EQ(reduced.message, file.string() + ": not a JPEG file, start of image marker doesn't match " + c.found);
  }
}

// Lowers this process's file-size limit for one scope, with the signal that
// would end the process ignored, as both programs ignore it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_old;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = SIG_DFL;
};

TEST(CodecBackend, AWriteBeyondTheFileSizeLimitFailsNamingTheFileAndLeavesNothing) {
  CodecBackend codec;
  const Image noise = noiseImage(200, 200);  // every format well over 16 KB
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> write;  // the failure's text
  };
  const Case cases[] = {
      {"out.bmp", [&](const fs::path& file) { return codec.writeBmp(file, noise).message; }},
      {"out.jpg", [&](const fs::path& file) { return codec.writeJpeg(file, noise, 100).message; }},
      {"out.tif", [&](const fs::path& file) { return codec.writeTiff(file, noise).message; }},
      {"out.png", [&](const fs::path& file) { return codec.writePng(file, noise).message; }},
      {"out.txt", [&](const fs::path& file) { return writeFileAtomically(file, std::string(40000, 'x')).message(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / c.name;
    std::string message;
    {
      const FileSizeLimit limit(16 * 1024);
      message = c.write(file);
    }
    EXPECT_EQ(message, file.string() + ": could not be written (file too large)");
    EXPECT_TRUE(fs::is_empty(dir.path())) << "a temporary file was left behind";
    // Without the limit the same write succeeds.
    EXPECT_EQ(c.write(file), "");
    EXPECT_TRUE(fs::exists(file));
  }
}

TEST(CodecBackend, TransparentAreasComeOutWhite) {
  CodecBackend codec;
  TempDir dir;
  Magick::Image clear(Magick::Geometry(8, 8), Magick::Color(0, 0, 0, MaxRGB));
  clear.matte(true);
  clear.magick("PNG");
  Magick::Blob blob;
  clear.write(&blob);
  std::ofstream(dir.path() / "clear.png", std::ios::binary)
      .write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
  const ReadResult read = codec.readImage(dir.path() / "clear.png");
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_EQ(read.image.pixel(3, 3), (Image::Bgr{255, 255, 255}));
}

TEST(ImageType, ByExtension) {
  EXPECT_EQ(imageTypeOfPath("/a/photo.thj"), ImageType::Jpeg);
  EXPECT_EQ(imageTypeOfPath("/a/photo.THB"), ImageType::Bmp);
  EXPECT_EQ(imageTypeOfPath("/a/scan.TIFF"), ImageType::Tif);
  EXPECT_EQ(imageTypeOfPath("/a/photo.xyz"), std::nullopt);
  EXPECT_EQ(imageTypeOfPath("/a.jpg/noext"), std::nullopt);
}

// CMYK photos. Four flat patches of 16 x 16 pixels, red, green, blue and
// white, stored as inks by independent writers: the general codec library
// (which keeps CMYK inverted under an Adobe marker, as such JPEGs are
// found) and TurboJPEG, whose CMYK becomes YCCK. (The general library
// writes half tones without taking their grey out of the colour inks, so
// only full inks mean the same colour to every reader.)
constexpr Image::Bgr kPatches[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};

Image patchChart() {
  Image chart(64, 16);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 64; ++x) chart.setPixel(x, y, kPatches[x / 16]);
  }
  return chart;
}

std::string cmykWithMagick(const char* magick) {
  const Image chart = patchChart();
  std::string packed;
  for (int32_t y = 0; y < chart.height(); ++y) {
    packed.append(reinterpret_cast<const char*>(chart.row(y)), static_cast<size_t>(chart.width()) * 3);
  }
  Magick::Image picture(chart.width(), chart.height(), "BGR", Magick::CharPixel, packed.data());
  picture.colorSpace(Magick::CMYKColorspace);
  picture.quality(95);
  picture.magick(magick);
  Magick::Blob blob;
  picture.write(&blob);
  return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// Inverted inks (255: none), the way the YCCK decoder gives them back.
std::string ycckWithTurboJpeg() {
  const Image chart = patchChart();
  std::vector<unsigned char> inks;
  for (int32_t y = 0; y < chart.height(); ++y) {
    for (int32_t x = 0; x < chart.width(); ++x) {
      const Image::Bgr p = chart.pixel(x, y);
      const int most = std::max({p.r, p.g, p.b});
      for (const int light : {int{p.r}, int{p.g}, int{p.b}}) {
        inks.push_back(static_cast<unsigned char>(most == 0 ? 255 : light * 255 / most));
      }
      inks.push_back(static_cast<unsigned char>(most));
    }
  }
  tjhandle compressor = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int status = tjCompress2(compressor, inks.data(), chart.width(), chart.width() * 4, chart.height(), TJPF_CMYK,
                                 &jpeg, &size, TJSAMP_444, 95, 0);
  std::string bytes = status == 0 ? std::string(reinterpret_cast<char*>(jpeg), size) : std::string();
  tjFree(jpeg);
  tjDestroy(compressor);
  return bytes;
}

// The centre of each patch at 1/`scale`.
void expectPatches(const Image& picture, int scale, int tolerance) {
  ASSERT_EQ(picture.width(), 64 / scale);
  for (int patch = 0; patch < 4; ++patch) {
    SCOPED_TRACE("patch " + std::to_string(patch));
    const Image::Bgr seen = picture.pixel((patch * 16 + 8) / scale, 8 / scale);
    EXPECT_NEAR(seen.b, kPatches[patch].b, tolerance);
    EXPECT_NEAR(seen.g, kPatches[patch].g, tolerance);
    EXPECT_NEAR(seen.r, kPatches[patch].r, tolerance);
  }
}

TEST(CodecBackend, CmykPhotosDecodeInTheirColoursAtEveryScale) {
  CodecBackend codec;
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* file;
  };
  const Case cases[] = {
      {"CMYK JPEG, Adobe marker", cmykWithMagick("JPEG"), "cmyk.jpg"},
      {"YCCK JPEG", ycckWithTurboJpeg(), "ycck.jpg"},
      {"separated TIFF", cmykWithMagick("TIFF"), "cmyk.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const fs::path file = dir.path() / c.file;
    std::ofstream(file, std::ios::binary) << c.bytes;
    const ReadResult whole = codec.readImage(file);
    ASSERT_TRUE(whole.ok()) << whole.message;
    expectPatches(whole.image, 1, 6);
    if (fs::path(c.file).extension() != ".jpg") continue;
    EXPECT_EQ(codec.readFileInfo(file).colourType, "CMYK");
    // The thumbnails' and the print job's reduced decoding.
    const ReadResult eighth = codec.decodeJpeg(file, 8);
    ASSERT_TRUE(eighth.ok()) << eighth.message;
    expectPatches(eighth.image, 8, 6);
    // Never handed to a PDF page as if its data were RGB.
    EXPECT_FALSE(placeableJpegFrame(c.bytes));
  }
}

TEST(CodecBackend, ACmykJpegsOwnProfileGivesItsColoursAsTheColourEnginesConverterDoes) {
  if (std::system("command -v jpgicc > /dev/null 2>&1") != 0) GTEST_SKIP() << "jpgicc (liblcms2-utils) is missing";
  CodecBackend codec;
  TempDir dir;
  // A profile whose inks print red where plain inks print green: the
  // colours tell whether it was used.
  const std::string plain = cmykWithMagick("JPEG");
  const std::vector<uint8_t> tagged =
      withJpegProfile(std::vector<uint8_t>(plain.begin(), plain.end()), test_support::cmykProfile(true));
  const fs::path photo = dir.path() / "tagged.jpg";
  std::ofstream(photo, std::ios::binary)
      .write(reinterpret_cast<const char*>(tagged.data()), static_cast<std::streamsize>(tagged.size()));
  const fs::path reference = dir.path() / "reference.jpg";
  ASSERT_EQ(std::system(("jpgicc -q 100 " + photo.string() + " " + reference.string() + " > /dev/null 2>&1").c_str()),
            0);
  const ReadResult expected = codec.readImage(reference);
  ASSERT_TRUE(expected.ok()) << expected.message;
  ASSERT_GT(expected.image.pixel(8, 8).g, 200);  // the red patch, through the profile
  for (const int scale : {1, 8}) {
    SCOPED_TRACE(scale);
    const ReadResult read = codec.decodeJpeg(photo, scale);
    ASSERT_TRUE(read.ok()) << read.message;
    for (int patch = 0; patch < 4; ++patch) {
      SCOPED_TRACE("patch " + std::to_string(patch));
      const Image::Bgr seen = read.image.pixel((patch * 16 + 8) / scale, 8 / scale);
      const Image::Bgr want = expected.image.pixel(patch * 16 + 8, 8);
      EXPECT_NEAR(seen.b, want.b, 4);
      EXPECT_NEAR(seen.g, want.g, 4);
      EXPECT_NEAR(seen.r, want.r, 4);
    }
  }
  // A profile that cannot serve is passed over: the plain inks' colours.
  const std::vector<uint8_t> broken =
      withJpegProfile(std::vector<uint8_t>(plain.begin(), plain.end()), test_support::brokenProfiles().front().bytes);
  const ReadResult plainColours = codec.readImageBytes(std::string(broken.begin(), broken.end()), "broken.jpg");
  ASSERT_TRUE(plainColours.ok()) << plainColours.message;
  expectPatches(plainColours.image, 1, 6);
}
}  // namespace
}  // namespace lumora::imaging

namespace lumora::imaging {
namespace {

TEST(CodecBackend, HostileFilesAreRefusedBeforeTheDecoderAllocates) {
  CodecBackend codec;
  // Found by fuzzing: a JPEG header whose decoding would take many GB. The
  // fuzz target's first byte chooses the name; the rest is the file.
  const std::optional<std::string> found =
      readWholeFile(std::string(LUMORA_TEST_SOURCE_DIR) + "/imaging/regressions/jpeg-huge-progressive.bin");
  ASSERT_TRUE(found.has_value());
  const ReadResult huge = codec.readImageBytes(std::string_view(*found).substr(1), "a.jpg");
  EXPECT_EQ(huge.failure, FailureKind::Unreadable);
  EXPECT_EQ(codec.transformJpeg(std::string_view(*found).substr(1), JpegTransform::Rotate90).failure,
            FailureKind::Unreadable);

  // Content of a type outside the eight is never handed to the general
  // decoder (which could pass it to an outside program).
  std::string mpeg("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
  mpeg.resize(400, '\0');
  const ReadResult other = codec.readImageBytes(mpeg, "movie.png");
  EXPECT_EQ(other.failure, FailureKind::Unreadable);
  EXPECT_EQ(other.message, "not an image of a supported type");
}

}  // namespace
}  // namespace lumora::imaging
