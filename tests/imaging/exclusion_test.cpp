/*
 * Checks exclusionReason against one fixture file per reason, and checks the exact text of
 * exclusionMessage. The fixtures are written with the project codec, turbojpeg, libtiff, the
 * general codec library or by hand, so each file reaches the check in the shape its name
 * describes.
 */
#include "files/exclusion.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "imaging/codec_backend.h"
#include "support/temp_dir.h"

namespace lumora::files {
namespace {

namespace fs = std::filesystem;

// The tests write their fixtures with the general codec library directly.
const bool kMagickReady = [] {
  // Runs once during static initialisation, so the library is ready before tiffWithAlpha first
  // builds a picture.
  Magick::InitializeMagick(nullptr);
  return true;
}();
using imaging::CodecBackend;
using imaging::Image;
using test_support::TempDir;

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string cmykJpeg() {
  // Sixteen by sixteen pixels of four channels, every byte 40; a pitch of 0 tells turbojpeg the
  // rows are tightly packed.
  std::vector<unsigned char> cmyk(16 * 16 * 4, 40);
  tjhandle handle = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, cmyk.data(), 16, 0, 16, TJPF_CMYK, &buffer, &size, TJSAMP_444, 90, 0);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  tjFree(buffer);
  tjDestroy(handle);
  return bytes;
}

std::string tiffWithAlpha() {
  // An alpha of half of MaxRGB makes the picture half transparent, and matte(true) keeps that
  // channel when it is written as TIFF.
  Magick::Image picture(Magick::Geometry(8, 8), Magick::Color(10, 20, 30, MaxRGB / 2));
  picture.matte(true);
  picture.magick("TIFF");
  Magick::Blob blob;
  picture.write(&blob);
  return {static_cast<const char*>(blob.data()), blob.length()};
}

// A small RGB TIFF with the NewSubfileType tag set to `subfileType`.
void writeTiffWithSubfileType(const fs::path& file, uint32_t subfileType) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  // Only this tag differs between the three TIFF fixtures; the pixels are the same flat 90s.
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subfileType);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
  std::vector<uint8_t> row(12, 90);
  for (uint32_t y = 0; y < 4; ++y) TIFFWriteScanline(tiff, row.data(), y, 0);
  TIFFClose(tiff);
}

// A 24-bit BMP header that claims a width of 0.
std::string zeroWidthBmp() {
  // put32 appends a value little-endian, low byte first. The header comes to 54 bytes, so the
  // stated file size is those plus the 64 zero bytes appended at the end.
  std::string bmp = "BM";
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(54 + 64);
  put32(0);
  put32(54);
  put32(40);
  put32(0);  // width
  put32(4);  // height
  bmp += '\x01';
  bmp += '\0';
  bmp += '\x18';
  bmp += '\0';
  for (int i = 0; i < 6; ++i) put32(0);
  bmp += std::string(64, '\0');
  return bmp;
}

TEST(Exclusion, ReasonsForEachKindOfFile) {
  CodecBackend codec;
  TempDir dir;
  const Image picture(16, 16);
  ASSERT_TRUE(codec.writeJpeg(dir.path() / "good.jpg", picture, 90).ok());
  ASSERT_TRUE(codec.writeTiff(dir.path() / "good.tif", picture).ok());
  writeBytes(dir.path() / "empty.jpg", "");
  writeBytes(dir.path() / "cmyk.jpg", cmykJpeg());
  writeBytes(dir.path() / "alpha.tif", tiffWithAlpha());
  writeBytes(dir.path() / "zero.bmp", zeroWidthBmp());
  // A directory named like a JPEG, and missing.png which is never created, must both count as
  // CannotOpen.
  fs::create_directory(dir.path() / "folder.jpg");
  writeTiffWithSubfileType(dir.path() / "main.tif", 0);
  // A reduced-resolution subfile is still accepted, while subfile type 4 must be reported as a
  // mask.
  writeTiffWithSubfileType(dir.path() / "reduced.tif", 1);
  writeTiffWithSubfileType(dir.path() / "mask.tif", 4);

  struct Case {
    const char* name;
    ExclusionReason reason;
  };
  const Case cases[] = {
      {"good.jpg", ExclusionReason::None},         {"good.tif", ExclusionReason::None},
      {"empty.jpg", ExclusionReason::ZeroLength},  {"cmyk.jpg", ExclusionReason::CmykJpeg},
      {"alpha.tif", ExclusionReason::TiffAlpha},   {"zero.bmp", ExclusionReason::NoPixels},
      {"folder.jpg", ExclusionReason::CannotOpen}, {"missing.png", ExclusionReason::CannotOpen},
      {"main.tif", ExclusionReason::None},         {"reduced.tif", ExclusionReason::None},
      {"mask.tif", ExclusionReason::TiffMask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On failure the message shows the text of the reason actually returned, not only its enum
    // value.
    EXPECT_EQ(exclusionReason(dir.path() / c.name, codec), c.reason)
        << exclusionReasonText(exclusionReason(dir.path() / c.name, codec));
  }
}

TEST(Exclusion, Message) {
  // The count passed in appears on the second line; the rest of the text is fixed.
  EXPECT_EQ(exclusionMessage(3),
            "Note: Files of unsupported format will not display.\nNumber of files excluded: 3\n\n"
            "Files will be excluded if they:\n- Contain a mask or alpha channel (TIF only)\n"
            "- Are CMYK encoded JPEG images\n- Are zero bytes in length\n- Report zero pixels as height or width\n"
            "- Could not be opened (access denied)");
}

}  // namespace
}  // namespace lumora::files
