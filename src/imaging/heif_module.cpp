// The module that holds libheif for the codec (see
// imaging/heif_raw_modules.h); built as liblumora_heif.so.

#include "imaging/heif_codec.h"
#include "imaging/heif_raw_modules.h"

namespace lumora::imaging {

namespace {

// Forwards each call to the heif:: function of the same name and keeps no state of its own.
class Reader final : public HeifReader {
 public:
  CodecResult readInfo(std::string_view bytes, ImageFileInfo& info) override { return heif::readInfo(bytes, info); }
  ReadResult decode(std::string_view bytes) override { return heif::decode(bytes); }
  ReadResult decodeAtLeast(std::string_view bytes, int32_t width, int32_t height) override {
    return heif::decodeAtLeast(bytes, width, height);
  }
  std::optional<std::string> exifBlock(std::string_view bytes) override { return heif::exifBlock(bytes); }
};

}  // namespace

}  // namespace lumora::imaging

// Exported with C linkage and default visibility under the name kHeifModuleEntry gives. Every call
// returns the same function-local static, built on the first call, and the module keeps ownership
// of it.
extern "C" __attribute__((visibility("default"))) lumora::imaging::HeifReader* lumoraCreateHeifReader() {
  static lumora::imaging::Reader reader;
  return &reader;
}
