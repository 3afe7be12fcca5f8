/*
 * Serves pictures registered under a path from memory in place of a real codec. decodeJpeg shrinks
 * a picture by keeping every scale-th pixel in each direction and records each scale other than 1
 * in decodeScales. readImage is that decode at scale 1, so full-size reads leave no record. Writes
 * and lossless transforms fail, and TIFF tags are absent.
 */
#pragma once

// An in-memory ImageCodec for pipeline tests: pictures registered by path,
// JPEG "decoding" at a scale by taking every scale-th pixel, and a record
// of the scales asked for.

#include <map>
#include <string>
#include <vector>

#include "imaging/image_codec.h"

namespace lumora::test_support {

class FakeCodec final : public imaging::ImageCodec {
 public:
  // A second add under the same path replaces the first; lookups compare file.string() with this
  // text, so paths must match exactly.
  void add(const std::string& path, imaging::Image image, std::string typeText = "BMP") {
    m_pictures[path] = {std::move(image), std::move(typeText)};
  }
  std::vector<int> decodeScales;

  imaging::ImageFileInfo readFileInfo(const std::filesystem::path& file) override {
    imaging::ImageFileInfo info;
    const auto found = m_pictures.find(file.string());
    // An unknown path gives a default-constructed info.
    if (found == m_pictures.end()) return info;
    info.typeText = found->second.typeText;
    info.width = found->second.image.width();
    info.height = found->second.image.height();
    info.bitsPerPixel = 24;
    return info;
  }
  imaging::ReadResult readImage(const std::filesystem::path& file) override { return decodeJpeg(file, 1); }
  imaging::ReadResult decodeJpeg(const std::filesystem::path& file, int scale) override {
    imaging::ReadResult result;
    const auto found = m_pictures.find(file.string());
    if (found == m_pictures.end()) {
      result.failure = imaging::FailureKind::Unreadable;
      result.message = file.string() + ": no such picture";
      return result;
    }
    if (scale != 1) decodeScales.push_back(scale);
    const imaging::Image& image = found->second.image;
    // Sizes round up: a 41-pixel width at scale 2 gives 21 pixels, the last taken from x = 40.
    result.image = imaging::Image((image.width() + scale - 1) / scale, (image.height() + scale - 1) / scale);
    for (int32_t y = 0; y < result.image.height(); ++y) {
      for (int32_t x = 0; x < result.image.width(); ++x) result.image.setPixel(x, y, image.pixel(x * scale, y * scale));
    }
    return result;
  }
  // Every write fails with Unreadable, so no file is ever produced.
  imaging::CodecResult writeBmp(const std::filesystem::path&, const imaging::Image&) override { return refused(); }
  imaging::CodecResult writeJpeg(const std::filesystem::path&, const imaging::Image&, int) override {
    return refused();
  }
  imaging::CodecResult writeTiff(const std::filesystem::path&, const imaging::Image&) override { return refused(); }
  std::optional<imaging::TiffTags> readTiffTags(const std::filesystem::path&) override { return std::nullopt; }
  imaging::TransformResult transformJpeg(std::string_view, imaging::JpegTransform) override {
    imaging::TransformResult result;
    result.failure = imaging::FailureKind::Unreadable;
    return result;
  }

 private:
  static imaging::CodecResult refused() {
    imaging::CodecResult result;
    result.failure = imaging::FailureKind::Unreadable;
    result.message = "the fake codec writes nothing";
    return result;
  }
  struct Picture {
    imaging::Image image;
    std::string typeText;
  };
  std::map<std::string, Picture> m_pictures;
};

}  // namespace lumora::test_support
