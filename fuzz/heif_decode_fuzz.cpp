// Any bytes as a HEIF file (HEIC, AVIF): its information, the primary
// picture whole and through its thumbnails, and its Exif block. Nothing may
// crash, hang or leak; failures must come back as results.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "imaging/heif_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::imaging;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ImageFileInfo info;
  const CodecResult read = heif::readInfo(bytes, info);
  if (read.ok() && (info.width <= 0 || info.height <= 0)) std::abort();
  const ReadResult whole = heif::decode(bytes);
  if (whole.ok() && whole.image.empty()) std::abort();
  const ReadResult reduced = heif::decodeAtLeast(bytes, 8, 6);
  if (reduced.ok() && reduced.image.empty()) std::abort();
  if (const std::optional<std::string> exif = heif::exifBlock(bytes)) {
    // The block starts at its TIFF header, whatever came before it.
    if (exif->size() < 8) std::abort();
  }
  return 0;
}
