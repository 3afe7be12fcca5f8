/*
 * Tests the orientation reader, the upright rewriter and the metadata copier on hand-built JPEG
 * and TIFF bytes. jpegWith wraps segments into a minimal JPEG, segment frames a marker payload,
 * and the shared fixture builds the Exif segments and TIFF blocks. Each orientation case is read
 * both from memory and from a file, and the two results must agree.
 */
#include "imaging/exif_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/exif_fixture.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace lumora::imaging {
namespace {

namespace fs = std::filesystem;
using test_support::ExifFixture;
using test_support::exifSegment;
using test_support::exifTiffBlock;

// The start of a JPEG: its start-of-image marker, `segments`, then a frame
// header and the first scan's marker, which end the search.
std::string jpegWith(const std::string& segments) {
  return std::string("\xFF\xD8", 2) + segments +
         std::string("\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 13) +
         std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + std::string(40, '\0') + "\xFF\xD9";
}

std::string segment(uint8_t marker, const std::string& payload) {
  // The stated length counts its own two bytes plus the payload, high byte first; kJfif's 14-byte
  // payload gives 16.
  const size_t length = payload.size() + 2;
  return std::string(1, '\xFF') + static_cast<char>(marker) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + payload;
}

const std::string kJfif = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));

// A TIFF file whose only directory (with the orientation) lies at its end,
// after the pixel data.
std::string tiffWithDirectoryAtTheEnd(uint16_t orientation) {
  // A little-endian header whose directory offset stays zero until the pixel bytes are in place.
  std::string tiff("II*\0\x00\x00\x00\x00", 8);
  tiff += std::string(1000, '\x55');  // the pixels
  const auto offset = static_cast<uint32_t>(tiff.size());
  // Patches the offset in: 8 header bytes plus 1000 pixel bytes put the directory at 1008.
  for (int i = 0; i < 4; ++i) tiff[4 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  tiff += std::string("\x01\x00", 2);  // one entry
  // One entry for tag 0x0112, type SHORT, count 1, its value in the low byte of the four-byte
  // value field.
  tiff += std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8) + static_cast<char>(orientation) + std::string(3, '\0');
  // A zero next-directory offset ends the chain.
  tiff += std::string(4, '\0');
  return tiff;
}

struct OrientationCase {
  const char* name;
  std::string bytes;
  Orientation expected;
};

TEST(ExifData, ReadsTheRecordedOrientationAndAnythingElseIsNormal) {
  std::string farDirectory = exifTiffBlock({6});
  // Overwrites the first directory offset with a value far beyond the block, so the reader has to
  // check it against the size.
  farDirectory.replace(4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  // IFD0 cut short after its first entry, before the orientation.
  const std::string cutShort = segment(0xE1, std::string("Exif\0\0", 6) + exifTiffBlock({6}).substr(0, 8 + 2 + 12));
  // Values past 8, and 0x0106 whose low byte alone would be 6, must read as Normal; an Exif
  // segment after the scan lies past where the search stops.
  const OrientationCase cases[] = {
      {"little-endian", jpegWith(exifSegment({6})), Orientation::Rotate90},
      {"big-endian", jpegWith(exifSegment({8, true})), Orientation::Rotate270},
      {"after JFIF and a profile", jpegWith(kJfif + segment(0xE2, std::string(3000, 'p')) + exifSegment({3})),
       Orientation::Rotate180},
      {"no orientation entry", jpegWith(exifSegment({0})), Orientation::Normal},
      {"value out of range", jpegWith(exifSegment({9})), Orientation::Normal},
      {"value beyond a byte", jpegWith(exifSegment({0x0106})), Orientation::Normal},
      {"directory cut short", jpegWith(cutShort), Orientation::Normal},
      {"no Exif", jpegWith(kJfif), Orientation::Normal},
      {"Exif after the first scan", jpegWith("") + exifSegment({6}), Orientation::Normal},
      {"a TIFF file", tiffWithDirectoryAtTheEnd(5), Orientation::Transpose},
      {"a TIFF file whose directory lies past its end", farDirectory, Orientation::Normal},
      {"not an image", std::string(100, 'x'), Orientation::Normal},
      {"empty", "", Orientation::Normal},
  };
  test_support::TempDir folder;
  for (const OrientationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recordedOrientation(c.bytes), c.expected);
    // Read from the file segment by segment, the same.
    const fs::path file = folder.path() / "photo";
    // Every case overwrites the same file.
    test_support::writeFile(file, c.bytes);
    EXPECT_EQ(recordedOrientationOfFile(file), c.expected);
  }
  // A file that cannot be opened also reads as Normal.
  EXPECT_EQ(recordedOrientationOfFile(folder.path() / "missing.jpg"), Orientation::Normal);
}

TEST(ExifData, MarkingUprightChangesTheOrientationBytesAlone) {
  // XMP can state the orientation as an attribute or as an element, and both forms must be
  // rewritten in place.
  const std::string xmpAttribute = segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                                                     R"(<rdf:Description tiff:Orientation="6" tiff:Make="x"/>)");
  const std::string xmpElement =
      segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<tiff:Orientation>8</tiff:Orientation>");
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string before = jpegWith(kJfif + exifSegment({6, bigEndian}) + xmpAttribute + xmpElement);
    std::string after = before;
    ASSERT_TRUE(markJpegUpright(after));
    // The rewrite must not add or drop bytes, so every segment length and offset stays valid.
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    // The SHORT's low byte and the two XMP digits.
    EXPECT_EQ(changed, 3u);
    EXPECT_EQ(recordedOrientation(after), Orientation::Normal);
    EXPECT_NE(after.find(R"(tiff:Orientation="1")"), std::string::npos);
    EXPECT_NE(after.find("<tiff:Orientation>1<"), std::string::npos);
    // Upright already: nothing to change.
    std::string again = after;
    // Returns false when nothing needs changing, and leaves the bytes exactly as they were.
    EXPECT_FALSE(markJpegUpright(again));
    EXPECT_EQ(again, after);
  }
}

TEST(ExifData, ANewJpegTakesTheSourcesExifAndRgbProfileAfterItsJfifSegment) {
  const std::string exif = exifSegment({6, false, 4000, 3000});
  // Sixteen filler bytes put the colour-space signature at byte 16 of the profile, the only
  // difference between the RGB and CMYK segments.
  const std::string rgbProfile =
      segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(16, 'h') + "RGB " + std::string(100, 'p'));
  const std::string cmykProfile =
      segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(16, 'h') + "CMYK" + std::string(100, 'p'));
  const std::string made = jpegWith(kJfif);
  for (const bool upright : {true, false}) {
    SCOPED_TRACE(upright ? "turned upright" : "as stored");
    const std::string result = withSourceMetadata(made, jpegWith(exif + rgbProfile), 300, 200, upright);
    // JFIF first, then the Exif data where readers look for it.
    EXPECT_EQ(result.substr(0, 2 + kJfif.size()), made.substr(0, 2 + kJfif.size()));
    // Compares the Exif segment's marker and length bytes, which must follow the start marker and
    // JFIF directly.
    EXPECT_EQ(result.compare(2 + kJfif.size(), 4, exif, 0, 4), 0);
    EXPECT_NE(result.find(rgbProfile), std::string::npos);
    EXPECT_EQ(recordedOrientation(result), upright ? Orientation::Normal : Orientation::Rotate90);
    // Locates the TIFF block inside the result so it can be compared byte for byte with a freshly
    // built one.
    const std::optional<TiffBlockPlace> block = jpegExifBlock(result);
    ASSERT_TRUE(block.has_value());
    // The new size where the old one was stated, the date kept.
    const std::string expected = exifTiffBlock({static_cast<uint16_t>(upright ? 1 : 6), false, 300, 200});
    EXPECT_EQ(result.substr(block->offset, block->size), expected);
  }
  // A profile the decoder converted from stays behind; no metadata, no change.
  EXPECT_EQ(withSourceMetadata(made, jpegWith(cmykProfile), 300, 200, true), made);
}

}  // namespace
}  // namespace lumora::imaging
