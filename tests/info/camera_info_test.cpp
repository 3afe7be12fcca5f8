/*
 * Tests how a photo's camera texts are built from its bytes. An Exif TIFF block found near the
 * file's start is walked IFD by IFD, and when no block is found, a maker's text records are
 * searched instead. TiffBlock writes blocks at chosen offsets in either byte order, exifJpeg puts
 * one behind a JPEG start so that it begins at byte 12, and fromBytes reads the bytes from an
 * exact-size buffer with a fixed name and file info. Results are compared field by field through a
 * table of member pointers, so a failure names the label that differs. Cases range from real
 * fixtures and single entries to looping chains, offsets past the data and reads near the data's
 * end.
 */
#include "info/camera_info.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace lumora::info {

// Placed in the type's own namespace so that gtest finds it by argument-dependent lookup and
// prints all twelve texts, split by bars, when a comparison fails.
void PrintTo(const CameraInfo& info, std::ostream* os) {
  *os << "{" << info.make << " | " << info.model << " | " << info.dateTime << " | " << info.flash << " | "
      << info.fNumber << " | " << info.shutter << " | " << info.focalLength << " | " << info.resolution << " | "
      << info.imageType << " | " << info.imageSize << " | " << info.depth << " | " << info.name << "}";
}

namespace {

using imaging::ImageFileInfo;
using test_support::TempDir;

using Field = std::string CameraInfo::*;

// Pairs a label with a pointer to one of CameraInfo's string members, so one loop can compare
// every text and name the one that differs.
struct LabelledField {
  const char* label;
  Field field;
};

// The twelve texts, in the order withCamera and PrintTo list them; expectSameTexts compares only
// what is listed here.
constexpr LabelledField kFields[] = {
    {"Make:", &CameraInfo::make},
    {"Model:", &CameraInfo::model},
    {"Date/Time:", &CameraInfo::dateTime},
    {"Flash:", &CameraInfo::flash},
    {"F-Number:", &CameraInfo::fNumber},
    {"Shutter:", &CameraInfo::shutter},
    {"Focal Len:", &CameraInfo::focalLength},
    {"Resolution:", &CameraInfo::resolution},
    {"Image Type:", &CameraInfo::imageType},
    {"Image Size:", &CameraInfo::imageSize},
    {"Depth:", &CameraInfo::depth},
    {"Name:", &CameraInfo::name},
};

// Field by field rather than one equality check, so each differing text is reported with its label
// while the rest are still compared.
void expectSameTexts(const CameraInfo& actual, const CameraInfo& expected) {
  for (const LabelledField& f : kFields) EXPECT_EQ(actual.*f.field, expected.*f.field) << f.label;
}

// Display-control details of a 24-bit RGB JPEG, where only the sides and the byte count vary. The
// designated initializers must follow the struct's member order, and members left unnamed take
// their default values.
ImageFileInfo jpegInfo(int32_t width, int32_t height, int64_t fileSize) {
  return {.typeText = "JPEG",
          .width = width,
          .height = height,
          .bitsPerPixel = 24,
          .fileSize = fileSize,
          .compressionText = "JPEG",
          .colourType = "RGB"};
}

// What every synthetic file below gets from the display control.
const ImageFileInfo kFileInfo = jpegInfo(1600, 1200, 1234567);

// The texts for kFileInfo and "test.jpg" with the camera fields given.
CameraInfo withCamera(const char* make, const char* model, const char* dateTime, const char* flash, const char* fNumber,
                      const char* shutter, const char* focalLength) {
  // The last five texts come from kFileInfo and the name fromBytes passes: 1600 and 1200 give
  // "1600 x 1200", 1234567 is grouped as "1,234,567 bytes", and 24 bits give "24 bit".
  return {make,          model,  dateTime,          flash,    fNumber,   shutter, focalLength,
          "1600 x 1200", "JPEG", "1,234,567 bytes", "24 bit", "test.jpg"};
}

// The texts when neither an Exif block nor a maker's text record is found.
const CameraInfo kNoCamera = withCamera("N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A");

// Reads the whole file in binary, so zero bytes and line ends arrive unchanged for the comparison
// with readCameraInfo.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// TIFF field type codes, as written in each entry's type field; kSignedRational's numerator and
// denominator are signed.
enum : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSignedRational = 10 };
// TIFF and Exif tag numbers. kExifIfd's value is the offset of the Exif IFD, counted from the
// block's start.
enum : uint16_t {
  kMake = 0x010F,
  kModel = 0x0110,
  kDateTime = 0x0132,
  kDateTimeOriginal = 0x9003,
  kExifIfd = 0x8769,
  kIso = 0x8827,
  kFlash = 0x9209,
  kFNumber = 0x829D,
  kExposureTime = 0x829A,
  kShutterSpeedValue = 0x9201,
  kFocalLength = 0x920A,
};

// One 12-byte directory entry as ifd() lays it out: tag, type, count, then the four-byte value
// field.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;  // an offset, or the value itself for SHORT and LONG
};

// A TIFF block written at explicit offsets in either byte order; bytes not
// written are zero.
class TiffBlock {
 public:
  // Writes the eight-byte header: the byte-order mark, 42 in that byte order, and the first IFD's
  // offset. All offsets are counted from the block's first byte, so the default 8 puts IFD0 right
  // after the header.
  explicit TiffBlock(bool bigEndian = false, uint32_t firstIfd = 8) : m_bigEndian(bigEndian) {
    put(0, bigEndian ? "MM" : "II");
    put16(2, 42);
    put32(4, firstIfd);
  }

  // Lays out one IFD at offset: a two-byte entry count, 12 bytes per entry, and a four-byte link
  // to the next IFD, which is 0 at the chain's end. One entry therefore takes 2 + 12 + 4 = 18
  // bytes. Returns the block so that calls chain.
  TiffBlock& ifd(uint32_t offset, const std::vector<Entry>& entries, uint32_t next = 0) {
    put16(offset, static_cast<uint16_t>(entries.size()));
    uint32_t e = offset + 2;
    for (const Entry& entry : entries) {
      put16(e, entry.tag);
      put16(e + 2, entry.type);
      put32(e + 4, entry.count);
      // A SHORT sits in the first two bytes of the value field.
      if (entry.type == kShort) {
        // Written as 32 bits, a SHORT would land in the last two bytes under big endian: 100 would
        // become 00 00 00 64, and a reader of the first two bytes would see 0.
        put16(e + 8, static_cast<uint16_t>(entry.value));
        put16(e + 10, 0);
      } else {
        // LONG values and every offset, in the block's byte order.
        put32(e + 8, entry.value);
      }
      e += 12;
    }
    // The link after the last entry; the default 0 ends the chain.
    put32(e, next);
    return *this;
  }

  // Writes the text and one zero byte after it. The entry's count is set separately, so tests can
  // make the two disagree.
  TiffBlock& text(uint32_t offset, std::string_view text) {
    put(offset, text);
    // The explicit length of 1 is needed, because a string_view built from that literal alone
    // would stop at the zero and be empty.
    put(offset + text.size(), std::string_view("\0", 1));
    return *this;
  }

  // Numerator then denominator, four bytes each in the block's byte order, where RATIONAL and
  // SRATIONAL entries point.
  TiffBlock& rational(uint32_t offset, uint32_t numerator, uint32_t denominator) {
    put32(offset, numerator);
    put32(offset + 4, denominator);
    return *this;
  }

  [[nodiscard]] const std::string& bytes() const { return m_bytes; }

 private:
  // Grows the buffer with zero bytes up to the end of the write, so gaps between written parts
  // stay zero and later writes may overwrite earlier ones.
  void put(size_t offset, std::string_view data) {
    if (m_bytes.size() < offset + data.size()) m_bytes.resize(offset + data.size(), '\0');
    m_bytes.replace(offset, data.size(), data);
  }
  // Splits value into length bytes, lowest first for little endian and highest first for big
  // endian: 0x0102 on two bytes gives 02 01 or 01 02.
  void putNumber(size_t offset, uint32_t value, int length) {
    std::string data(static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i) {
      const int shift = 8 * (m_bigEndian ? length - 1 - i : i);
      data[static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
    }
    put(offset, data);
  }
  void put16(size_t offset, uint16_t value) { putNumber(offset, value, 2); }
  void put32(size_t offset, uint32_t value) { putNumber(offset, value, 4); }

  bool m_bigEndian;
  std::string m_bytes;
};

// The bytes of a string literal, zero bytes included.
template <size_t N>
std::string bytesOf(const char (&text)[N]) {
  // N counts the literal's terminating zero, which is dropped. Building from a pointer and a
  // length keeps the zeros inside, so kExifSignature's literal gives six bytes, two of them zero.
  return std::string(text, N - 1);
}

// The four letters and two zero bytes; in these tests the block follows directly.
const std::string kExifSignature = bytesOf("Exif\0\0");

// A JPEG start whose APP1 holds the block: the signature at byte 6, so the
// block starts at byte 12. `trailing` zero bytes stand for the image data.
std::string exifJpeg(const TiffBlock& tiff, size_t trailing = 64) {
  // Six bytes come before the signature (the start marker, the APP1 marker and two more), so the
  // block sits at byte 12. The trailing zeros keep reads inside the block clear of the file's end.
  return bytesOf("\xFF\xD8\xFF\xE1\x12\x34") + kExifSignature + tiff.bytes() + std::string(trailing, '\0');
}

// Read from a buffer of the bytes' exact size, so that the sanitizers see
// any read past them.
CameraInfo fromBytes(const std::string& bytes) {
  // A std::string always holds a zero byte past its last character, which a one-byte over-read
  // would touch unnoticed.
  const std::vector<char> exact(bytes.begin(), bytes.end());
  // Every call uses the name test.jpg and kFileInfo, which is why withCamera can fix the last five
  // texts.
  return cameraInfoFromBytes(std::string_view(exact.data(), exact.size()), "test.jpg", kFileInfo);
}

// --- The six real files ---------------------------------------------------

struct FixtureCase {
  const char* file;
  // What the display control would report for the file; its sides and byte count feed the
  // resolution and size texts.
  ImageFileInfo fileInfo;
  // All twelve expected texts, in kFields order.
  CameraInfo expected;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.file;
}

// Parameterised over the six FixtureCase values instantiated below.
class CameraInfoFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(CameraInfoFixture, GivesTheTwelveTexts) {
  const FixtureCase& c = GetParam();
  // LUMORA_FIXTURES_DIR must expand to a string literal for this concatenation to compile.
  const std::filesystem::path path = std::filesystem::path(LUMORA_FIXTURES_DIR "/exif") / c.file;
  // Stops here if the fixture is absent, instead of comparing the N/A texts that a missing file
  // would give.
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const CameraInfo info = readCameraInfo(path, c.fileInfo);
  expectSameTexts(info, c.expected);
  // Reading only the start of a file without an Exif block changes nothing.
  EXPECT_EQ(info, cameraInfoFromBytes(fileBytes(path), path.string(), c.fileInfo));
}

// The DC240 shows its focal length without the zoom factor that DC260 and DC220 models get. Issue
// 614 and the iPhone file give N/A camera texts, and only the D70 adds an ISO to its resolution
// text.
INSTANTIATE_TEST_SUITE_P(
    Files, CameraInfoFixture,
    testing::Values(FixtureCase{"kodak-dc240.jpg",
                                jpegInfo(640, 480, 81901),
                                {"EASTMAN KODAK COMPANY", "KODAK DC240 ZOOM DIGITAL CAMERA", "1999:05:25 21:00:09",
                                 "On", "4.0", "1/32 s", "14.0 mm", "640 x 480", "JPEG", "81,901 bytes", "24 bit",
                                 "kodak-dc240.jpg"}},
                    FixtureCase{"Nikon_D70.jpg",
                                jpegInfo(100, 66, 14034),
                                {"NIKON CORPORATION", "NIKON D70", "2008:03:15 09:52:01", "Off", "6.3", "1/200 s",
                                 "100.0 mm", "100 x 66 (ISO 200)", "JPEG", "14,034 bytes", "24 bit", "Nikon_D70.jpg"}},
                    FixtureCase{"Nikon E900 (1).jpg",
                                jpegInfo(1280, 960, 273650),
                                {"NIKON", "E900", "0000:00:00 00:00:00", "On", "2.4", "1/30 s", "5.8 mm (1.0x)",
                                 "1280 x 960", "JPEG", "273,650 bytes", "24 bit", "Nikon E900 (1).jpg"}},
                    FixtureCase{"Issue 614.jpg",
                                jpegInfo(100, 100, 1445),
                                {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "100 x 100", "JPEG", "1,445 bytes",
                                 "24 bit", "Issue 614.jpg"}},
                    FixtureCase{"InfiRay.jpg",
                                jpegInfo(8, 8, 2207),
                                {"Infisense", "P2_USB_IR", "N/A", "N/A", "N/A", "N/A", "N/A", "8 x 8", "JPEG",
                                 "2,207 bytes", "24 bit", "InfiRay.jpg"}},
                    FixtureCase{"Apple iPhone 4.jpg",
                                jpegInfo(1296, 968, 338025),
                                {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "1296 x 968", "JPEG", "338,025 bytes",
                                 "24 bit", "Apple iPhone 4.jpg"}}),
    [](const testing::TestParamInfo<FixtureCase>& param) {
      // gtest test names allow only letters, digits and underscores, so everything else is
      // dropped: "Nikon E900 (1).jpg" becomes NikonE9001jpg.
      std::string name;
      for (const char c : std::string_view(param.param.file)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

// --- Finding the Exif block ----------------------------------------------

TEST(CameraInfo, TheSignatureMustEndWithinTheFirst50Bytes) {
  // A signature's spelling, the count of zero bytes before it, and the make it should produce.
  struct Case {
    const char* signature;
    size_t at;
    const char* make;
  };
  // The same file also holds text records, read only when there is no block.
  const Case cases[] = {
      {"Exif", 6, "FROM EXIF"},        // the usual place, base 12
      {"eXiF", 6, "FROM EXIF"},        // compared upper-cased
      {"Exif", 46, "FROM EXIF"},       // its "f" is byte 50, base 52
      {"Exif", 47, "OLYMPUS CAMERA"},  // one byte too far
  };
  // IFD0 holds one Make entry whose ten counted bytes are "FROM EXIF" and its zero. The header and
  // IFD end at byte 26 of the block, and the text at byte 50.
  TiffBlock tiff;
  tiff.ifd(8, {{kMake, kAscii, 10, 40}}).text(40, "FROM EXIF");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.signature << " at " << c.at);
    // Two zero bytes complete the six-byte signature before the block. The record behind the block
    // and the 64 trailing zeros are the same in every case, so only the signature's position
    // decides which make is read.
    const std::string bytes = std::string(c.at, '\0') + c.signature + std::string(2, '\0') + tiff.bytes() +
                              "OLYMPUS CAMERA\r" + std::string(64, '\0');
    EXPECT_EQ(fromBytes(bytes).make, c.make);
  }
}

TEST(CameraInfo, FilesOf50BytesOrLessAreNotSearched) {
  // The block here is 35 bytes: the signature's 6, then a header, an 18-byte IFD, and "AB" with
  // its zero ending at byte 29 of the block. Zero padding then sets the file's total size.
  TiffBlock tiff;
  tiff.ifd(8, {{kMake, kAscii, 3, 26}}).text(26, "AB");
  const std::string block = kExifSignature + tiff.bytes();
  // Needed because the padding below is size - block.size(), which would wrap around for a block
  // longer than 40 bytes.
  ASSERT_LE(block.size(), 40u);
  // With the signature always at byte 0, files of 40 and 50 bytes give N/A and a file of 51 gives
  // the block's make.
  for (const auto& [size, make] : {std::pair<size_t, const char*>{40, "N/A"}, {50, "N/A"}, {51, "AB"}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(fromBytes(block + std::string(size - block.size(), '\0')).make, make);
  }
}

// --- The IFD walk ----------------------------------------------------------

TEST(CameraInfo, TheWalkLeavesIfd0AtTheExifPointer) {
  // Both byte orders, since every number in the block, entry values included, is written in the
  // chosen order.
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "MM" : "II");
    TiffBlock tiff(bigEndian);
    // IFD0: Make, the Exif pointer, then Model and DateTime (never read),
    // linked to IFD1 (never read either). The Exif IFD links on to one more
    // IFD, which is read.
    tiff.ifd(
            8,
            {{kMake, kAscii, 6, 200}, {kExifIfd, kLong, 1, 80}, {kModel, kAscii, 5, 210}, {kDateTime, kAscii, 20, 220}},
            /*next=*/150)
        .ifd(80, {{kFlash, kShort, 1, 0}, {kDateTimeOriginal, kAscii, 20, 240}}, /*next=*/120)
        .ifd(120, {{kExposureTime, kRational, 1, 260}})
        .ifd(150, {{kModel, kAscii, 5, 280}})
        .text(200, "MAKER")
        .text(210, "CAM1")
        .text(220, "2001:01:01 01:01:01")
        .text(240, "2002:02:02 02:02:02")
        .rational(260, 1, 250)
        .text(280, "CAM2");
    // DateTimeOriginal gives the date, Flash 0 gives Off, and the 1/250 exposure from the IFD at
    // 120 gives the shutter. Neither CAM1 nor CAM2 is read, so the model stays N/A.
    expectSameTexts(fromBytes(exifJpeg(tiff)),
                    withCamera("MAKER", "N/A", "2002:02:02 02:02:02", "Off", "N/A", "1/250 s", "N/A"));
  }
}

TEST(CameraInfo, TextsEndAtTheirCountOrTheirFirstZeroByte) {
  TiffBlock tiff;
  // Make's count of 9 covers "Canon", three zeros and the text's own zero, yet the text stops at
  // the first zero. Model's count of 4 keeps three characters of a longer text.
  tiff.ifd(8, {{kMake, kAscii, 9, 100}, {kModel, kAscii, 4, 120}, {kDateTime, kAscii, 0, 140}})
      .text(100, std::string_view("Canon\0\0\0", 8))
      .text(120, "E900 and more")
      .text(140, "2001:01:01 01:01:01");
  const CameraInfo info = fromBytes(exifJpeg(tiff));
  EXPECT_EQ(info.make, "Canon");
  EXPECT_EQ(info.model, "E90");
  EXPECT_EQ(info.dateTime, "");  // a count of 0 is an empty text
}

// One entry for the Exif IFD and the single text it should set.
struct ValueCase {
  const char* name;
  const char* model;  // IFD0's Model, none when empty
  uint16_t tag;
  uint16_t type;
  uint32_t a;  // the value, or a rational's numerator
  uint32_t b;  // a rational's denominator
  // Which of CameraInfo's texts the entry should set.
  Field field;
  // That text as the reader should give it.
  const char* expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

class CameraInfoValue : public testing::TestWithParam<ValueCase> {};

// One entry in the Exif IFD, after a Model in IFD0; both byte orders.
TEST_P(CameraInfoValue, GivesItsText) {
  const ValueCase& c = GetParam();
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "MM" : "II");
    // Both rational types keep their value at offset 200, outside the entry; the other types hold
    // it in the entry's value field.
    const bool rational = c.type == kRational || c.type == kSignedRational;
    const std::string_view model = c.model;
    std::vector<Entry> ifd0;
    // The count includes the zero that text() writes after the model, so an 8-letter model is
    // counted as 9.
    if (!model.empty()) ifd0.push_back({kModel, kAscii, static_cast<uint32_t>(model.size() + 1), 300});
    // The Exif IFD sits at 100, clear of IFD0, which ends at byte 38 even with both of its
    // entries.
    ifd0.push_back({kExifIfd, kLong, 1, 100});
    TiffBlock tiff(bigEndian);
    // The rational at 200 and the model text at 300 are written in every case. For non-rational
    // entries nothing points at 200, and an empty model writes a single zero byte at 300.
    tiff.ifd(8, ifd0).ifd(100, {{c.tag, c.type, 1, rational ? 200 : c.a}}).rational(200, c.a, c.b).text(300, model);
    EXPECT_EQ(fromBytes(exifJpeg(tiff)).*c.field, c.expected);
  }
}

// The 32-bit two's-complement pattern of -magnitude, which is how a signed numerator is stored:
// kMinus(1) is 0xFFFFFFFF. Unsigned subtraction wraps by rule, so this is defined.
constexpr uint32_t kMinus(uint32_t magnitude) {
  return 0u - magnitude;
}

// A ShutterSpeedValue v gives 1/2^v seconds: 6 gives 1/64 s, 31 gives 1/2147483648 s, and -1 gives
// 2.0 s, while 32 and -1000 give N/A. An exposure of 10/25 is 0.4 s, whose inverse 2.5 is shown as
// 1/2 s. A 6/1 ShutterSpeedValue typed as an unsigned rational gives 6.0 s. ISO joins the
// resolution text, and of these models only the DC260 and DC220 add a zoom factor to the focal
// length.
INSTANTIATE_TEST_SUITE_P(
    Entries, CameraInfoValue,
    testing::Values(
        ValueCase{"ExposureTimeBelowASecond", "", kExposureTime, kRational, 1, 60, &CameraInfo::shutter, "1/60 s"},
        ValueCase{"ExposureTimeOfOneSecond", "", kExposureTime, kRational, 1, 1, &CameraInfo::shutter, "1/1 s"},
        ValueCase{"ExposureTimeOverASecond", "", kExposureTime, kRational, 2, 1, &CameraInfo::shutter, "2.0 s"},
        ValueCase{"ExposureTimeRoundsHalvesToEven", "", kExposureTime, kRational, 10, 25, &CameraInfo::shutter,
                  "1/2 s"},
        ValueCase{"ExposureTimeBeyondInt32", "", kExposureTime, kRational, 1, 4294967295u, &CameraInfo::shutter,
                  "1/4294967295 s"},
        ValueCase{"ShutterSpeedValue", "", kShutterSpeedValue, kSignedRational, 6, 1, &CameraInfo::shutter, "1/64 s"},
        ValueCase{"NegativeShutterSpeedValue", "", kShutterSpeedValue, kSignedRational, kMinus(1), 1,
                  &CameraInfo::shutter, "2.0 s"},
        ValueCase{"ShutterSpeedValueAtTheLimit", "", kShutterSpeedValue, kSignedRational, 31, 1, &CameraInfo::shutter,
                  "1/2147483648 s"},
        ValueCase{"ShutterSpeedValueAsAnUnsignedRational", "", kShutterSpeedValue, kRational, 6, 1,
                  &CameraInfo::shutter, "6.0 s"},
        ValueCase{"FNumber", "", kFNumber, kRational, 28, 10, &CameraInfo::fNumber, "2.8"},
        ValueCase{"FNumberOfAnotherTypeIsIgnored", "", kFNumber, kShort, 28, 0, &CameraInfo::fNumber, "N/A"},
        ValueCase{"Iso", "", kIso, kShort, 100, 0, &CameraInfo::resolution, "1600 x 1200 (ISO 100)"},
        ValueCase{"FlashOff", "", kFlash, kShort, 0, 0, &CameraInfo::flash, "Off"},
        ValueCase{"FlashFired", "", kFlash, kShort, 0x19, 0, &CameraInfo::flash, "On"},
        ValueCase{"FocalLengthOnADc260", "KODAK DC260 ZOOM DIGITAL CAMERA", kFocalLength, kRational, 80, 10,
                  &CameraInfo::focalLength, "8.0 mm (1.0x)"},
        ValueCase{"FocalLengthZoomedOnADc220", "DC220", kFocalLength, kRational, 132, 10, &CameraInfo::focalLength,
                  "13.2 mm (3.0x)"},
        ValueCase{"FocalLengthOnAnotherModel", "DC240", kFocalLength, kRational, 80, 10, &CameraInfo::focalLength,
                  "8.0 mm"},
        // A zero numerator or denominator, and APEX times out of reach.
        ValueCase{"ExposureTimeZero", "", kExposureTime, kRational, 0, 60, &CameraInfo::shutter, "N/A"},
        ValueCase{"ExposureTimeOverZero", "", kExposureTime, kRational, 1, 0, &CameraInfo::shutter, "N/A"},
        ValueCase{"FNumberZero", "", kFNumber, kRational, 0, 10, &CameraInfo::fNumber, "N/A"},
        ValueCase{"FNumberOverZero", "", kFNumber, kRational, 28, 0, &CameraInfo::fNumber, "N/A"},
        ValueCase{"ShutterSpeedValueZero", "", kShutterSpeedValue, kSignedRational, 0, 1, &CameraInfo::shutter, "N/A"},
        ValueCase{"ShutterSpeedValueOverZero", "", kShutterSpeedValue, kSignedRational, 6, 0, &CameraInfo::shutter,
                  "N/A"},
        ValueCase{"FocalLengthOverZeroOnADc260", "DC260", kFocalLength, kRational, 80, 0, &CameraInfo::focalLength,
                  "N/A"},
        ValueCase{"ShutterSpeedValueTooFast", "", kShutterSpeedValue, kSignedRational, 32, 1, &CameraInfo::shutter,
                  "N/A"},
        ValueCase{"ShutterSpeedValueTooSlow", "", kShutterSpeedValue, kSignedRational, kMinus(1000), 1,
                  &CameraInfo::shutter, "N/A"},
        ValueCase{"ShutterSpeedValueMostNegative", "", kShutterSpeedValue, kSignedRational, 0x80000000u, 1,
                  &CameraInfo::shutter, "N/A"},
        ValueCase{"ShutterSpeedValueOverflowing", "", kShutterSpeedValue, kSignedRational, 0x7FFFFFFFu, 1,
                  &CameraInfo::shutter, "N/A"}),
    [](const testing::TestParamInfo<ValueCase>& param) { return std::string(param.param.name); });

// --- Hostile files ---------------------------------------------------------

TEST(CameraInfo, LoopingIfdChainsAreReadOnce) {
  // A SHORT ISO of 100. Each chain below holds it once, in an IFD that the links reach again.
  const Entry iso{kIso, kShort, 1, 100};
  std::vector<std::pair<const char*, TiffBlock>> chains;
  // IFD0's link points to its own offset, 8.
  chains.emplace_back("IFD0 links to itself", TiffBlock().ifd(8, {iso}, 8));
  chains.emplace_back("the Exif IFD links back to IFD0",
                      TiffBlock().ifd(8, {iso, {kExifIfd, kLong, 1, 60}}).ifd(60, {}, 8));
  chains.emplace_back("the Exif IFD points to itself",
                      TiffBlock().ifd(8, {{kExifIfd, kLong, 1, 60}}).ifd(60, {iso, {kExifIfd, kLong, 1, 60}}));
  chains.emplace_back("two IFDs link to each other",
                      TiffBlock().ifd(8, {{kExifIfd, kLong, 1, 60}}).ifd(60, {iso}, 100).ifd(100, {}, 60));
  for (const auto& [name, tiff] : chains) {
    SCOPED_TRACE(name);
    // The exact text shows the ISO entry read once, although its IFD is reachable again.
    EXPECT_EQ(fromBytes(exifJpeg(tiff)).resolution, "1600 x 1200 (ISO 100)");
  }
}

TEST(CameraInfo, AnEndlessChainOfIfdsIsCut) {
  // 1000 distinct IFDs in a row, each adding an ISO text.
  constexpr uint32_t kChain = 1000;
  TiffBlock tiff;
  for (uint32_t i = 0; i < kChain; ++i) {
    // Each one-entry IFD takes 2 + 12 + 4 = 18 bytes, so the next one starts right after it.
    const uint32_t at = 8 + 18 * i;
    // Every IFD but the last links to the next, and the last links to 0.
    tiff.ifd(at, {{kIso, kShort, 1, 100}}, i + 1 < kChain ? at + 18 : 0);
  }
  const std::string resolution = fromBytes(exifJpeg(tiff)).resolution;
  size_t isoTexts = 0;
  // Counts every "(ISO" in the text, searching again one byte past each match.
  for (size_t at = resolution.find("(ISO"); at != std::string::npos; at = resolution.find("(ISO", at + 1)) {
    ++isoTexts;
  }
  // Some IFDs are read but fewer than all, without fixing where the walk stops.
  EXPECT_GT(isoTexts, 0u);
  EXPECT_LT(isoTexts, kChain);
}

TEST(CameraInfo, OffsetsPastTheDataReadNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    CameraInfo expected;
  };
  // IFD0 claims 65535 entries: all but the first lie past the data.
  std::string manyEntries = exifJpeg(TiffBlock().ifd(8, {{kMake, kAscii, 6, 40}}).text(40, "MAKER"), 16);
  // The block begins at byte 12, so IFD0's two-byte entry count is at bytes 20 and 21. All ones
  // reads as 65535 in either byte order.
  manyEntries[12 + 8] = manyEntries[12 + 9] = '\xFF';
  // Only 16 trailing zero bytes, so the file ends soon after the block.
  const auto file = [](const TiffBlock& tiff) { return exifJpeg(tiff, 16); };
  // Texts that cannot be read come out empty rather than N/A, while other values fall back to N/A.
  // Entries before a bad pointer, like Flash here, are still read.
  const Case cases[] = {
      {"first IFD far away", file(TiffBlock(false, 0xFFFFFFF0u)), kNoCamera},
      {"Exif pointer far away", file(TiffBlock().ifd(8, {{kFlash, kShort, 1, 1}, {kExifIfd, kLong, 1, 0xFFFFFFFFu}})),
       withCamera("N/A", "N/A", "N/A", "On", "N/A", "N/A", "N/A")},
      {"texts far away or too long",
       file(TiffBlock().ifd(8, {{kMake, kAscii, 6, 0xFFFFFFF0u}, {kModel, kAscii, 0xFFFFFFFFu, 40}}).text(40, "CAM")),
       withCamera("", "", "N/A", "N/A", "N/A", "N/A", "N/A")},
      {"rationals far away",
       file(
           TiffBlock().ifd(8, {{kFNumber, kRational, 1, 0xFFFFFFFCu}, {kShutterSpeedValue, kSignedRational, 1, 5000}})),
       kNoCamera},
      {"an IFD of 65535 entries", manyEntries, withCamera("MAKER", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameTexts(fromBytes(c.bytes), c.expected);
  }
}

TEST(CameraInfo, ReadsNearTheEndFollowTheReadersMargins) {
  // A text is read only when it ends before the file's last byte.
  TiffBlock text;
  // Make's four counted bytes are "ABC" and its zero, which becomes the file's last byte when
  // there are no trailing bytes.
  text.ifd(8, {{kMake, kAscii, 4, 40}}).text(40, "ABC");
  const std::string withZero = exifJpeg(text, 0);
  EXPECT_EQ(fromBytes(withZero).make, "ABC");
  // Without that last byte, the four counted bytes run one past the data, and the make is empty
  // rather than N/A.
  EXPECT_EQ(fromBytes(withZero.substr(0, withZero.size() - 1)).make, "");

  // A 32-bit value at offset o (from the block's start) reads 0 when
  // o + 15 >= the file's size, and whenever the data ends before it.
  struct Case {
    size_t signatureAt;  // the block starts 6 bytes later
    size_t extraBytes;   // after the rational that ends the block
    const char* fNumber;
  };
  // The denominator sits at block offset 64, and 64 + 15 = 79. With the signature at 0, the file
  // is 6 + 68 bytes plus the extra ones: 5 extra make 79 bytes and the margin stops the read,
  // while 6 make 80 and the read goes through. With the signature at 46, the file is 120 bytes and
  // the margin is far off, so only the data's end limits the read.
  const Case cases[] = {
      {6, 0, "2.8"},
      {46, 0, "2.8"},  // base 52: the data, not the margin, ends the read
      {0, 5, "N/A"},   // base 6: the margin, not the data, ends the read
      {0, 6, "2.8"},
  };
  TiffBlock tiff;
  // One F-number entry whose 28/10 sits at block offset 60, ending the block at 68.
  tiff.ifd(8, {{kFNumber, kRational, 1, 60}}).rational(60, 28, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signature at " << c.signatureAt << ", extra " << c.extraBytes);
    // No JPEG start: the signature sits at signatureAt and the block six bytes later.
    const std::string bytes = std::string(c.signatureAt, '\0') + kExifSignature + tiff.bytes();
    EXPECT_EQ(fromBytes(bytes + std::string(c.extraBytes, '\0')).fNumber, c.fNumber);
    // One byte less cuts the denominator.
    if (c.extraBytes == 0) {
      EXPECT_EQ(fromBytes(bytes.substr(0, bytes.size() - 1)).fNumber, "N/A");
    }
  }
}

// --- Text records ------------------------------------------------------------

struct RecordCase {
  const char* name;
  std::string records;
  CameraInfo expected;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class CameraInfoRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(CameraInfoRecords, GiveTheCameraTexts) {
  const RecordCase& c = GetParam();
  // An APP0 start and no Exif signature, so the records from byte 4 on are the only camera data.
  expectSameTexts(fromBytes(bytesOf("\xFF\xD8\xFF\xE0") + c.records), c.expected);
}

// TIMEDATE counts seconds from 1970 in UTC: 946684799 gives 1999:12:31 23:59:59, -1 gives the
// second before 1970, and a text that is not a number gives 1970's start. TYPE selects the model,
// in upper or lower case, and an unknown type gives N/A. Without an FNUMBER record the f-number is
// empty, not N/A. The 4-byte start plus 8182 spaces puts the key's O at byte 8186 and its U at
// 8191, the last of the first 8192 bytes; one more space pushes the U out.
INSTANTIATE_TEST_SUITE_P(
    Records, CameraInfoRecords,
    testing::Values(
        RecordCase{"D600L",
                   "OLYMPUS OPTICAL CO.,LTD\r\nTYPE=DCHT\r\nTIMEDATE=0\r\nSHUTTER=16667\r\nFNUMBER=F5.6\r\n"
                   "FLASH=1\r\nMTR1=1332\r\n",
                   withCamera("OLYMPUS OPTICAL CO.,LTD", "D-600L", "1970:01:01 00:00:00", "On", "5.6", "1/60 s",
                              "108 mm (3.0x)")},
        RecordCase{"D500LInLowerCase", "olympus\rtype=dchc\rtimedate=946684799\rshutter=1000\rflash=0\rmtr1=257\r",
                   withCamera("OLYMPUS", "D-500L", "1999:12:31 23:59:59", "Off", "", "1/1000 s", "50 mm (1.0x)")},
        RecordCase{"D300LEndedByZeroBytes", bytesOf("OLYMPUS\0TYPE=RD35\0TIMEDATE=951782400\0SHUTTER=1\0MTR1=1332\0"),
                   withCamera("OLYMPUS", "D-300L", "2000:02:29 00:00:00", "Off", "", "N/A", "N/A")},
        RecordCase{"UnknownTypeAndNoNumbers", "OLYMPUS\rTYPE=DCXX\rTIMEDATE=soon\rSHUTTER=fast\rFLASH=yes\r",
                   withCamera("OLYMPUS", "N/A", "1970:01:01 00:00:00", "Off", "", "N/A", "N/A")},
        RecordCase{"BeforeTheEpoch", "OLYMPUS\rTIMEDATE=-1\r",
                   withCamera("OLYMPUS", "N/A", "1969:12:31 23:59:59", "Off", "", "N/A", "N/A")},
        RecordCase{"NoMakerRecord", "TYPE=DCHT\rTIMEDATE=0\rFLASH=1\r", kNoCamera},
        // After a mismatch the key restarts at the next byte, so a doubled
        // first letter hides the key.
        RecordCase{"KeyAfterADoubledLetter", "OOLYMPUS\rTYPE=DCHT\r", kNoCamera},
        // Behind a 4-byte file start: the key's checked letters must lie in
        // the first 8192 bytes; its last letter and the value may not.
        RecordCase{"KeyEndingThe8192Bytes", std::string(8182, ' ') + "OLYMPUS CAMERA\r",
                   withCamera("OLYMPUS", "N/A", "1970:01:01 00:00:00", "Off", "", "N/A", "N/A")},
        RecordCase{"KeyBeyondThe8192Bytes", std::string(8183, ' ') + "OLYMPUS CAMERA\r", kNoCamera}),
    [](const testing::TestParamInfo<RecordCase>& param) { return std::string(param.param.name); });

// --- Files and the display control's fields --------------------------------

TEST(CameraInfo, ExifDataPastTheFirst8192BytesOfAFileIsRead) {
  TempDir dir;
  TiffBlock tiff;
  // The make's text at block offset 9000 lies at file byte 9012, past the 8192 bytes the record
  // search covers, yet it is still read.
  tiff.ifd(8, {{kMake, kAscii, 6, 9000}}).text(9000, "MAKER");
  const std::filesystem::path path = dir.path() / "big.jpg";
  std::ofstream(path, std::ios::binary) << exifJpeg(tiff);
  const CameraInfo info = readCameraInfo(path, kFileInfo);
  EXPECT_EQ(info.make, "MAKER");
  // The name is the file's last path component.
  EXPECT_EQ(info.name, "big.jpg");
}

TEST(CameraInfo, AMissingFileStillShowsTheDisplayControlsFields) {
  TempDir dir;
  // With a default ImageFileInfo the sides, size and depth read -1 and the type reads ERR, and a
  // file that cannot be opened gives N/A camera texts.
  const CameraInfo info = readCameraInfo(dir.path() / "absent.jpg", ImageFileInfo{});
  expectSameTexts(
      info, {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "-1 x -1", "ERR", "-1 bytes", "-1 bit", "absent.jpg"});
  // The name keeps only the last path component, spaces included, even with no bytes to read.
  EXPECT_EQ(cameraInfoFromBytes("", "/photos/2024/a b.jpg", kFileInfo).name, "a b.jpg");
}

TEST(CameraInfo, GroupedThousands) {
  // The cases cover both sides of 1000, a negative value, and both ends of int64_t, whose full
  // digits are grouped too.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {81901, "81,901"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(groupedThousands(value), text) << value;
}

}  // namespace
}  // namespace lumora::info
