// Any bytes as a camera raw file: its information, the embedded preview at
// two sizes, the raw data developed at half size, and the shot facts.
// Nothing may crash, hang or leak; failures must come back as results.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "imaging/raw_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::imaging;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ImageFileInfo info;
  const CodecResult read = raw::readInfo(bytes, "DNG", true, info);
  if (read.ok() && (info.width <= 0 || info.height <= 0)) std::abort();
  for (const int32_t side : {8, 160}) {
    if (const std::optional<Image> preview = raw::previewAtLeast(bytes, true, side, side * 3 / 4)) {
      // A preview is given only when it covers the size asked for.
      if (preview->width() < side || preview->height() < side * 3 / 4) std::abort();
    }
  }
  // Developing is the costly part: only files that describe a picture.
  if (read.ok()) {
    const ReadResult developed = raw::develop(bytes, true, true);
    if (developed.ok() && developed.image.empty()) std::abort();
  }
  (void)raw::shotFacts(bytes);
  return 0;
}
