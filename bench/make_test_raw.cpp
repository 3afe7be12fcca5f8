// Writes a synthetic camera raw file (DNG) for the side-by-side timing
// scripts: a 16-bit Bayer mosaic of WIDTH x HEIGHT with the camera's
// embedded JPEG preview of the same picture, PREVIEW_WIDTH wide, in the
// first directory, as cameras store it for quick viewing.
//   make_test_raw OUT.dng WIDTH HEIGHT PREVIEW_WIDTH [yyyy:mm:dd hh:nn:ss]

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "imaging/codec_backend.h"

namespace {

// The scene both pictures show: smooth gradients with a little texture.
void sceneAt(int x, int y, int width, int height, int& r, int& g, int& b) {
  // Channel values stay within 0 to 255. Red is at most 40 + 179 + 7 = 226 and green at most 30 +
  // 159 + 15 = 204. Blue is at least 51, since x + y never reaches width + height.
  r = 40 + 180 * x / width + ((x * y) & 7);
  g = 30 + 160 * y / height + ((x ^ y) & 15);
  b = 200 - 150 * (x + y) / (width + height);
}

// Prints the reason and returns false, so callers can report and fail in one return statement.
bool fail(const char* why) {
  std::fprintf(stderr, "make_test_raw: %s\n", why);
  return false;
}

bool write(const char* path, int width, int height, int previewWidth, const char* dateTime) {
  // The product is taken in long long so large sizes don't overflow int. For example, 6000 x 4000
  // with a 1600 preview gives 4000 * 1600 / 6000 = 1066 rows, rounded down.
  const int previewHeight = static_cast<int>(static_cast<long long>(height) * previewWidth / width);
  lumora::imaging::Image preview(previewWidth, previewHeight);
  for (int y = 0; y < previewHeight; ++y) {
    uint8_t* row = preview.row(y);
    for (int x = 0; x < previewWidth; ++x) {
      int r = 0, g = 0, b = 0;
      sceneAt(x, y, previewWidth, previewHeight, r, g, b);
      row[3 * x] = static_cast<uint8_t>(b);
      row[3 * x + 1] = static_cast<uint8_t>(g);
      row[3 * x + 2] = static_cast<uint8_t>(r);
    }
  }
  lumora::imaging::CodecBackend codec;
  const std::optional<std::string> jpeg = codec.encodeJpeg(preview, 90);
  if (!jpeg) return fail("the preview could not be encoded");

  TIFF* tiff = TIFFOpen(path, "w");
  if (tiff == nullptr) return fail("the file cannot be written");
  static const uint8_t kVersion[4] = {1, 4, 0, 0};
  // With one sub-directory announced, libtiff writes the next directory as that sub-directory and
  // fills in its offset in the file.
  toff_t subIfd[1] = {0};
  // First directory: the preview, one strip holding the whole JPEG file.
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, previewWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, previewHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, previewHeight);
  TIFFSetField(tiff, TIFFTAG_MAKE, "Lumora");
  TIFFSetField(tiff, TIFFTAG_MODEL, "Bench Raw 24");
  if (dateTime != nullptr) TIFFSetField(tiff, TIFFTAG_DATETIME, dateTime);
  TIFFSetField(tiff, TIFFTAG_DNGVERSION, kVersion);
  TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Lumora Bench Raw 24");
  TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, subIfd);
  // TIFFWriteRawStrip stores the JPEG bytes as they are, so the compression tag only labels them.
  // A failure closes the file before returning.
  if (TIFFWriteRawStrip(tiff, 0, const_cast<char*>(jpeg->data()), static_cast<tmsize_t>(jpeg->size())) < 0 ||
      !TIFFWriteDirectory(tiff)) {
    TIFFClose(tiff);
    return fail("the preview directory could not be written");
  }

  // The raw data: an RGGB mosaic of the same scene, 16 bits a sample.
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803 /* colour filter array */);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  constexpr int kStripRows = 256;
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kStripRows);
  // A 2 x 2 pattern of indexes into red, green and blue: 0, 1 on even rows and 1, 2 on odd rows.
  static const uint16_t kRepeat[2] = {2, 2};
  static const uint8_t kPattern[4] = {0, 1, 1, 2};
  TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, kRepeat);
  TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, kPattern);
  // One buffer of 256 full rows is reused for every strip; the last strip may fill only part of
  // it.
  std::vector<uint16_t> strip(static_cast<size_t>(width) * kStripRows);
  for (int top = 0, index = 0; top < height; top += kStripRows, ++index) {
    const int rows = std::min(kStripRows, height - top);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        int rgb[3] = {0, 0, 0};
        sceneAt(x, top + y, width, height, rgb[0], rgb[1], rgb[2]);
        // The pattern index, (row parity) * 2 + column parity, picks each site's channel: at row
        // 1, column 0 it is 1, which is green. The 8-bit value times 64 uses at most 226 * 64 =
        // 14464 of the 16 bits.
        strip[static_cast<size_t>(y) * width + x] =
            static_cast<uint16_t>(rgb[kPattern[((top + y) & 1) * 2 + (x & 1)]] * 64);
      }
    }
    // Only the rows filled are written, at two bytes a sample. A 1000-row picture gives strips at
    // 0, 256, 512 and 768, the last of 232 rows.
    if (TIFFWriteRawStrip(tiff, static_cast<uint32_t>(index), strip.data(),
                          static_cast<tmsize_t>(static_cast<size_t>(width) * rows * 2)) < 0) {
      TIFFClose(tiff);
      return fail("the raw data could not be written");
    }
  }
  const bool written = TIFFWriteDirectory(tiff) != 0;
  TIFFClose(tiff);
  // fail runs only when the directory write failed, printing its reason and turning the result
  // false.
  return written || fail("the raw directory could not be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: make_test_raw OUT.dng WIDTH HEIGHT PREVIEW_WIDTH [yyyy:mm:dd hh:nn:ss]\n");
    return 2;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int previewWidth = std::atoi(argv[4]);
  // atoi's 0 for a non-number fails these checks. The preview can be no wider than the picture,
  // and the optional sixth argument becomes the DateTime tag.
  if (width < 32 || height < 32 || previewWidth < 8 || previewWidth > width) {
    std::fprintf(stderr, "make_test_raw: WIDTH and HEIGHT must be at least 32, PREVIEW_WIDTH 8 to WIDTH\n");
    return 2;
  }
  return write(argv[1], width, height, previewWidth, argc == 6 ? argv[5] : nullptr) ? 0 : 1;
}
