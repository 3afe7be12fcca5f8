// Writes a synthetic photo-like JPEG of the given size, for the
// side-by-side timing scripts: make_test_photo OUT.jpg WIDTH HEIGHT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/codec_backend.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_test_photo OUT.jpg WIDTH HEIGHT\n");
    return 2;
  }
  // atoi gives 0 for text that isn't a number, so such arguments fail the positive check below and
  // exit with 2.
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "make_test_photo: WIDTH and HEIGHT must be positive\n");
    return 2;
  }
  lumora::imaging::Image picture(width, height);
  // Each channel is cast to 8 bits, so the gradient wraps on wide pictures: at y = 0, x = 6144
  // gives 6144 / 24 = 256, which stores 0.
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x / 24 + ((x * y) & 7));
      row[3 * x + 1] = static_cast<uint8_t>(y / 16 + ((x ^ y) & 15));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
    }
  }
  lumora::imaging::CodecBackend codec;
  const auto written = codec.writeJpeg(argv[1], picture, 90);
  // Usage errors return 2, and a failed write returns 1 after printing the codec's message.
  if (!written.ok()) {
    std::fprintf(stderr, "make_test_photo: %s\n", written.message.c_str());
    return 1;
  }
  return 0;
}
