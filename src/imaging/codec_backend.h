#pragma once

// The program's image codec: GraphicsMagick for the eight file formats,
// TurboJPEG for JPEG decoding at 1/1 to 1/8 scale, JPEG writing and the
// lossless transforms, libtiff for TIFF tags and information. Nothing else
// in the program calls these libraries.

#include <memory>

#include "imaging/image_codec.h"
#include "imaging/image_type.h"

namespace lumora::imaging {

class CodecBackend final : public ImageCodec {
 public:
  CodecBackend();
  ~CodecBackend() override;
  // Codecs of this kind, one per call.
  [[nodiscard]] static CodecFactory factory();

  [[nodiscard]] ImageFileInfo readFileInfo(const std::filesystem::path& file) override;
  [[nodiscard]] ReadResult readImage(const std::filesystem::path& file) override;
  [[nodiscard]] ReadResult decodeJpeg(const std::filesystem::path& file, int scale) override;
  [[nodiscard]] ReadResult readScaled(const std::filesystem::path& file, int scale) override;
  [[nodiscard]] std::optional<CameraFacts> readCameraFacts(const std::filesystem::path& file) override;
  [[nodiscard]] CodecResult writeBmp(const std::filesystem::path& file, const Image& image) override;
  [[nodiscard]] CodecResult writeJpeg(const std::filesystem::path& file, const Image& image, int quality) override;
  [[nodiscard]] CodecResult writeTiff(const std::filesystem::path& file, const Image& image) override;
  [[nodiscard]] CodecResult writePng(const std::filesystem::path& file, const Image& image) override;
  [[nodiscard]] std::optional<TiffTags> readTiffTags(const std::filesystem::path& file) override;
  [[nodiscard]] TransformResult transformJpeg(std::string_view jpeg, JpegTransform transform) override;

  [[nodiscard]] std::optional<std::string> encodeJpeg(const Image& image, int quality) override;

  // Decoding from bytes already in memory (fuzzing, tests).
  [[nodiscard]] ReadResult readImageBytes(std::string_view bytes, std::string_view nameForType);

 private:
  // The read picture turned upright by the orientation `bytes` record,
  // while the codec turns pictures upright.
  [[nodiscard]] ReadResult upright(ReadResult read, std::string_view bytes) const;

  // readFileInfo's reading, for a file of `fileSize` bytes.
  [[nodiscard]] ImageFileInfo readFileInfoOf(const std::filesystem::path& file, int64_t fileSize);

  // HEIF, AVIF and camera raw files, which their own libraries read
  // (codec_new_types.cpp): std::nullopt and false for other files.
  [[nodiscard]] std::optional<ReadResult> readOwnDecoderType(std::string_view bytes,
                                                             std::optional<ImageType> byName) const;
  [[nodiscard]] bool readOwnDecoderInfo(std::string_view bytes, const std::filesystem::path& file,
                                        ImageFileInfo& info) const;
  // A camera raw file's information, read where the file lies (it runs to
  // tens of megabytes; its header takes a few kilobytes): false for files
  // of other names.
  [[nodiscard]] bool readRawFileInfo(const std::filesystem::path& file, ImageFileInfo& info) const;

  struct TurboHandles;
  std::unique_ptr<TurboHandles> m_turbo;
  // The last file's information with what identified the file then: a
  // thumbnail or a print asks for it several times, and a HEIF or raw file
  // would be opened and parsed each time.
  struct RememberedInfo;
  std::unique_ptr<RememberedInfo> m_lastInfo;
};

}  // namespace lumora::imaging
