// Any bytes as an image file of each type: decoded through the program's
// codec (both decoders), and as a JPEG also transformed losslessly and
// walked for its layout (where the image ends, whether its data can be placed
// in a PDF as it is), its camera orientation read and marked upright, and its
// Exif data and profile given to a new picture. Nothing may crash, hang or
// leak; failures must come back as results.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "imaging/codec_backend.h"
#include "imaging/exif_data.h"
#include "imaging/jpeg_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::imaging;
  static CodecBackend codec;
  static constexpr std::string_view kNames[] = {"a.jpg", "a.png", "a.gif", "a.bmp", "a.tif", "a.tga", "a.pcx", "a.pcd"};
  if (size < 1) return 0;
  // The first byte picks the name the file goes by; the rest is the file.
  const std::string_view name = kNames[data[0] % 8];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const ReadResult read = codec.readImageBytes(bytes, name);
  if (read.ok() && read.image.empty()) std::abort();
  if (name == "a.jpg") {
    (void)codec.transformJpeg(bytes, JpegTransform::Rotate90);
    const JpegLayout layout = jpegLayout(bytes);
    if (layout.imageEnd > bytes.size()) std::abort();
    (void)placeableJpegFrame(bytes);
    (void)recordedOrientation(bytes);
    std::string marked(bytes);
    (void)markJpegUpright(marked);
    // Marking changes bytes in place, never the file's length.
    if (marked.size() != bytes.size()) std::abort();
    (void)withSourceMetadata(std::string_view("\xFF\xD8\xFF\xD9", 4), bytes, 640, 480, true);
  } else if (name == "a.tif") {
    (void)recordedOrientation(bytes);
  }
  return 0;
}
