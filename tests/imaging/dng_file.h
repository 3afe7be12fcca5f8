/*
 * Writes a two-directory linear DNG fixture with libtiff: the first directory holds the 8-bit grey
 * preview and reserves one SubIFD slot, and the next directory written fills that slot with the
 * 16-bit raw image. The preview's size, orientation and date come from DngShape, while the raw
 * image is always 64 x 48. The ASSERT macros return from writeDng as soon as the open or a
 * directory write fails, leaving the file unfinished and the calling test failed.
 */
#pragma once

// A small linear DNG written with libtiff, for the tests of camera raw
// files: 64 x 48 pixels in four coloured quarters (red, green / blue,
// yellow, 16 bits a sample) behind a flat grey preview, so a test tells
// which of the two it was given.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumora::test_support {

// The parts of the fixture a test may vary; the defaults give an upright 32 x 24 preview with a
// date.
struct DngShape {
  uint16_t orientation = 1;  // the orientation tag the camera wrote
  int32_t previewWidth = 32;
  int32_t previewHeight = 24;
  std::string dateTime = "2023:01:02 03:04:05";  // none written when empty
};

inline void writeDng(const std::filesystem::path& file, const DngShape& shape = {}) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  static const uint8_t kVersion[4] = {1, 4, 0, 0};
  // Setting SUBIFD with one entry makes libtiff write the next directory as that sub-IFD and fill
  // in its offset here.
  toff_t subIfd[1] = {0};
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, shape.previewWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, shape.previewHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, shape.previewHeight);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, shape.orientation);
  TIFFSetField(tiff, TIFFTAG_MAKE, "Lumora");
  TIFFSetField(tiff, TIFFTAG_MODEL, "Test Raw 1");
  if (!shape.dateTime.empty()) TIFFSetField(tiff, TIFFTAG_DATETIME, shape.dateTime.c_str());
  TIFFSetField(tiff, TIFFTAG_DNGVERSION, kVersion);
  TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Lumora Test Raw 1");
  TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, subIfd);
  std::vector<uint8_t> grey(static_cast<size_t>(shape.previewWidth) * 3, 128);
  // Every preview row is the same buffer of 128s, previewWidth times three bytes long.
  for (int32_t y = 0; y < shape.previewHeight; ++y) TIFFWriteScanline(tiff, grey.data(), static_cast<uint32_t>(y), 0);
  ASSERT_TRUE(TIFFWriteDirectory(tiff));

  constexpr int32_t kWidth = 64;
  constexpr int32_t kHeight = 48;
  // Subfile type 0 marks this directory as the full-resolution image, unlike the reduced preview
  // before it.
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 34892 /* linear raw */);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
  struct Rgb {
    int r, g, b;
  };
  std::vector<uint16_t> row(kWidth * 3);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool top = y < kHeight / 2;
      const bool left = x < kWidth / 2;
      const Rgb colour = top ? (left ? Rgb{255, 0, 0} : Rgb{0, 255, 0}) : (left ? Rgb{0, 0, 255} : Rgb{255, 255, 0});
      // Multiplying by 257 spreads 0..255 over the whole 16-bit range, so 255 becomes 65535.
      row[x * 3] = static_cast<uint16_t>(colour.r * 257);
      row[x * 3 + 1] = static_cast<uint16_t>(colour.g * 257);
      row[x * 3 + 2] = static_cast<uint16_t>(colour.b * 257);
    }
    TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
  }
  ASSERT_TRUE(TIFFWriteDirectory(tiff));
  TIFFClose(tiff);
}

}  // namespace lumora::test_support
