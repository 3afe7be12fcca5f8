// The module that holds libraw for the codec (see
// imaging/heif_raw_modules.h); built as liblumora_raw.so.

#include "imaging/heif_raw_modules.h"
#include "imaging/raw_codec.h"

namespace lumora::imaging {

namespace {

// Forwards each RawReader call to the raw codec: the reading of the info, the preview and the
// facts by file path, and development over bytes already in memory.
class Reader final : public RawReader {
 public:
  CodecResult readInfo(const std::filesystem::path& file, std::string_view typeText, bool upright,
                       ImageFileInfo& info) override {
    return raw::readInfo(file, typeText, upright, info);
  }
  ReadResult develop(std::string_view bytes, bool upright, bool halfSize) override {
    return raw::develop(bytes, upright, halfSize);
  }
  std::optional<Image> previewAtLeast(const std::filesystem::path& file, bool upright, int32_t width,
                                      int32_t height) override {
    return raw::previewAtLeast(file, upright, width, height);
  }
  std::optional<raw::ShotFacts> shotFacts(const std::filesystem::path& file) override { return raw::shotFacts(file); }
};

}  // namespace

}  // namespace lumora::imaging

// Exported with C linkage and default visibility so it can be looked up by this plain name. Each
// call returns the same function-local Reader, built on the first call; it must not be deleted.
extern "C" __attribute__((visibility("default"))) lumora::imaging::RawReader* lumoraCreateRawReader() {
  static lumora::imaging::Reader reader;
  return &reader;
}
