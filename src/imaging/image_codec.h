#pragma once

// The image codec: everything that reads or writes image files goes
// through this interface. The program's implementation sits on the codec
// libraries (imaging/codec_backend.h); core code and its tests need only
// this header.
//
// Every call reports failure instead of throwing. Two kinds of failure are
// kept apart: the file could not be read or written (the codec's own text
// explains why), and a fault inside a codec library, which the caller
// reports once with libraryFaultMessage() and which leaves everything as it
// was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/camera_facts.h"
#include "imaging/image.h"
#include "imaging/image_info.h"

namespace lumora::imaging {

// Largest image the codec accepts, in pixels (a 24-bit image of this size
// takes 600 MB); larger headers are refused before any allocation.
inline constexpr int64_t kMaxImagePixels = 200'000'000;

// Sides of at most a million pixels and at most kMaxImagePixels in all.
[[nodiscard]] inline bool fitsImageLimits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 1'000'000 && height <= 1'000'000 && width * height <= kMaxImagePixels;
}

// Files shorter than this are refused without asking a codec.
inline constexpr int64_t kMinimumImageFileSize = 50;

// "An exception error occured in the imagelib dll. We recommend to exit the
// application and to restart it by clicking its icon!"
[[nodiscard]] std::string_view libraryFaultMessage();

enum class FailureKind {
  None,
  Unreadable,    // missing, too short, corrupt, unsupported: `message` says which
  LibraryFault,  // an exception escaped a codec library
};

struct CodecResult {
  FailureKind failure = FailureKind::None;
  std::string message;  // the codec's text for Unreadable
  [[nodiscard]] bool ok() const { return failure == FailureKind::None; }
};

struct ReadResult : CodecResult {
  Image image;
  // The decoder's warning with the file's name, empty when it had none. A
  // warning (a truncated or damaged file) still gives a picture, decoded as
  // far as the file goes: callers show it but mark it damaged.
  std::string warning;
  [[nodiscard]] bool damaged() const { return !warning.empty(); }
};

struct TiffTags {
  bool hasExtraSamples = false;            // tag 338: mask or alpha
  std::optional<uint32_t> newSubfileType;  // tag 254, when present
};

// Transpose mirrors across the diagonal from top left to bottom right,
// Transverse across the other one.
enum class JpegTransform {
  Rotate90,
  Rotate270,
  Rotate180,
  FlipHorizontal,
  FlipVertical,
  Transpose,
  Transverse,
  Progressive
};

struct TransformResult : CodecResult {
  // The transformed file's bytes, in a buffer the codec allocated.
  std::shared_ptr<const unsigned char> data;
  size_t size = 0;
  [[nodiscard]] std::string_view jpeg() const { return {reinterpret_cast<const char*>(data.get()), size}; }
};

class ImageCodec {
 public:
  virtual ~ImageCodec() = default;

  // Whether pictures come turned upright by the orientation their camera
  // recorded (the Exif orientation of a JPEG, the orientation tag of a
  // TIFF): readImage, decodeJpeg and readFileInfo then give the upright
  // picture and its size, as every reader after them sees it. On unless
  // turned off.
  void setCameraOrientation(bool on) { m_cameraOrientation = on; }
  [[nodiscard]] bool cameraOrientation() const { return m_cameraOrientation; }

  // The file's type, size, depth and compression without decoding pixels.
  // A missing or unreadable file gives typeText "ERR" and -1 numbers.
  [[nodiscard]] virtual ImageFileInfo readFileInfo(const std::filesystem::path& file) = 0;

  // Any of the eight formats into a 24-bit image (transparent areas on
  // white; the first page or frame of multi-image files).
  [[nodiscard]] virtual ReadResult readImage(const std::filesystem::path& file) = 0;

  // A JPEG decoded at 1/scale of its size (scale 1, 2, 4 or 8; the size
  // rounds up as the decoder's scaling does).
  [[nodiscard]] virtual ReadResult decodeJpeg(const std::filesystem::path& file, int scale) = 0;

  // The picture at 1/scale of readFileInfo's size (scale 1, 2, 4 or 8, and
  // 16 or 32 up to largestReduction of its type; sides rounded up), from
  // the cheapest source that gives it: a JPEG decoded reduced, a camera raw
  // file's embedded preview or a HEIF file's thumbnail when one is that
  // large, else the whole picture reduced.
  [[nodiscard]] virtual ReadResult readScaled(const std::filesystem::path& file, int scale) {
    return decodeJpeg(file, scale);
  }

  // Camera information the program's own Exif reader cannot reach (a HEIF
  // file's Exif block, a camera raw file's facts); std::nullopt for other
  // files and files without it.
  [[nodiscard]] virtual std::optional<CameraFacts> readCameraFacts(const std::filesystem::path&) {
    return std::nullopt;
  }

  [[nodiscard]] virtual CodecResult writeBmp(const std::filesystem::path& file, const Image& image) = 0;
  // `quality` 0..100; values outside are clamped.
  [[nodiscard]] virtual CodecResult writeJpeg(const std::filesystem::path& file, const Image& image, int quality) = 0;
  [[nodiscard]] virtual CodecResult writeTiff(const std::filesystem::path& file, const Image& image) = 0;
  // A JPEG file's bytes for `image` (quality clamped to 0..100);
  // std::nullopt when the encoder fails or the codec has none.
  [[nodiscard]] virtual std::optional<std::string> encodeJpeg(const Image&, int) { return std::nullopt; }
  // An 8-bit RGB PNG file. Codecs without a PNG writer refuse (Unreadable).
  [[nodiscard]] virtual CodecResult writePng(const std::filesystem::path&, const Image&) {
    CodecResult refused;
    refused.failure = FailureKind::Unreadable;
    refused.message = "this codec writes no PNG files";
    return refused;
  }

  // Tags of a TIFF file's first image directory; std::nullopt when it is no
  // readable TIFF.
  [[nodiscard]] virtual std::optional<TiffTags> readTiffTags(const std::filesystem::path& file) = 0;

  // A lossless transform of a JPEG file's bytes, as the command-line
  // transformer does it with "-copy all" and without "-trim".
  [[nodiscard]] virtual TransformResult transformJpeg(std::string_view jpeg, JpegTransform transform) = 0;

 private:
  bool m_cameraOrientation = true;
};

// Makes a codec for one thread: decoders are not shared between threads,
// so every worker asks for its own.
using CodecFactory = std::function<std::unique_ptr<ImageCodec>()>;

}  // namespace lumora::imaging
