// The codec's road for the types cameras and phones write today: HEIF and
// AVIF through libheif, camera raw files through libraw, each in its module
// (imaging/heif_raw_modules.h; WebP and JPEG XL take the general decoder's
// road), and reduced reads of each.

#include <algorithm>
#include <string>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "imaging/codec_modules.h"
#include "imaging/heif_raw_modules.h"
#include "imaging/image_type.h"
#include "imaging/magick_codec.h"
#include "imaging/picture_scale.h"

namespace lumora::imaging {

namespace fs = std::filesystem;

namespace {

// "NEF" of "DSC_0001.nef": a raw file's type text is its kind.
std::string rawTypeText(std::string_view path) {
  const size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? "RAW" : toUpperAscii(path.substr(dot + 1));
}

bool isHeif(std::string_view bytes) {
  const std::optional<ImageType> type = imageTypeOfSignature(bytes);
  return type == ImageType::Heif || type == ImageType::Avif;
}

const CodecModule<HeifReader>& heifModule() {
  static const CodecModule<HeifReader> module = openCodecModuleOf<HeifReader>(kHeifModuleFile, kHeifModuleEntry);
  return module;
}

const CodecModule<RawReader>& rawModule() {
  static const CodecModule<RawReader> module = openCodecModuleOf<RawReader>(kRawModuleFile, kRawModuleEntry);
  return module;
}

// What the module's reader gives, or Unreadable naming why the module is
// missing.
template <typename Result, typename Reader, typename Call>
Result withReader(const CodecModule<Reader>& module, Call&& call) {
  if (module.codec == nullptr) return unreadable<Result>(missingModuleMessage(module.error));
  return call(*module.codec);
}

// `read` brought to exactly `width` x `height`.
ReadResult sizedTo(ReadResult read, int32_t width, int32_t height) {
  if (read.ok() && (read.image.width() != width || read.image.height() != height)) {
    read.image = scaledPicture(read.image, width, height);
  }
  return read;
}

}  // namespace

std::optional<ReadResult> CodecBackend::readOwnDecoderType(std::string_view bytes,
                                                           std::optional<ImageType> byName) const {
  if (byName == ImageType::Raw) {
    return withReader<ReadResult>(rawModule(),
                                  [&](RawReader& raw) { return raw.develop(bytes, cameraOrientation(), false); });
  }
  if (isHeif(bytes)) return withReader<ReadResult>(heifModule(), [&](HeifReader& heif) { return heif.decode(bytes); });
  return std::nullopt;
}

namespace {

// What an unreadable file's information keeps: its size.
void keepOnlySize(ImageFileInfo& info) {
  const int64_t fileSize = info.fileSize;
  info = ImageFileInfo{};
  info.fileSize = fileSize;
}

}  // namespace

bool CodecBackend::readOwnDecoderInfo(std::string_view bytes, const fs::path& file, ImageFileInfo& info) const {
  if (readRawFileInfo(file, info)) return true;
  if (!isHeif(bytes)) return false;
  const CodecResult read =
      withReader<CodecResult>(heifModule(), [&](HeifReader& heif) { return heif.readInfo(bytes, info); });
  if (!read.ok()) keepOnlySize(info);
  return true;
}

bool CodecBackend::readRawFileInfo(const fs::path& file, ImageFileInfo& info) const {
  const std::string path = file.string();
  if (!isRawFileName(path)) return false;
  const CodecResult read = withReader<CodecResult>(
      rawModule(), [&](RawReader& raw) { return raw.readInfo(file, rawTypeText(path), cameraOrientation(), info); });
  if (!read.ok()) keepOnlySize(info);
  return true;
}

ReadResult CodecBackend::readScaled(const fs::path& file, int scale) {
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8 && scale != 16 && scale != 32) {
    return unreadable<ReadResult>("reduction must be 1, 2, 4, 8, 16 or 32 (was " + std::to_string(scale) + ")");
  }
  const ImageFileInfo info = readFileInfo(file);
  if (scale > largestReduction(info.typeText) && scale > 8) {
    return unreadable<ReadResult>(file.string() + ": " + info.typeText + " files are read reduced by 8 at most (was " +
                                  std::to_string(scale) + ")");
  }
  if (info.typeText == "JPEG") return decodeJpeg(file, scale);
  if (info.width <= 0 || info.height <= 0) return readImage(file);
  const int32_t width = (info.width + scale - 1) / scale;
  const int32_t height = (info.height + scale - 1) / scale;
  const std::string path = file.string();
  const bool rawFile = isRawFileName(path);
  if (!rawFile && info.typeText != "HEIF" && info.typeText != "AVIF") {
    return sizedTo(readImage(file), width, height);
  }
  ReadResult read;
  // The preview is read where it lies: the raw data, most of the file, is
  // read only when no preview serves.
  if (rawFile && rawModule().codec != nullptr) {
    if (std::optional<Image> preview = rawModule().codec->previewAtLeast(file, cameraOrientation(), width, height)) {
      read.image = std::move(*preview);
      return sizedTo(std::move(read), width, height);
    }
  }
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return unreadable<ReadResult>(path + ": cannot be read");
  if (rawFile) {
    // No preview serves: develop, at half size when that still covers.
    read = withReader<ReadResult>(rawModule(),
                                  [&](RawReader& raw) { return raw.develop(*bytes, cameraOrientation(), scale >= 2); });
  } else {
    read = withReader<ReadResult>(heifModule(),
                                  [&](HeifReader& heif) { return heif.decodeAtLeast(*bytes, width, height); });
  }
  if (read.failure == FailureKind::Unreadable) read.message = path + ": " + read.message;
  return sizedTo(std::move(read), width, height);
}

std::optional<CameraFacts> CodecBackend::readCameraFacts(const fs::path& file) {
  const std::string path = file.string();
  const std::optional<ImageType> byName = imageTypeOfPath(path);
  if (byName != ImageType::Raw && byName != ImageType::Heif && byName != ImageType::Avif) return std::nullopt;
  if (byName == ImageType::Raw) {
    // Read where the file lies: the facts are in its first kilobytes.
    if (rawModule().codec == nullptr) return std::nullopt;
    const std::optional<raw::ShotFacts> shot = rawModule().codec->shotFacts(file);
    if (!shot) return std::nullopt;
    CameraFacts facts;
    facts.make = shot->make;
    facts.model = shot->model;
    facts.dateTime = shot->dateTime;
    facts.exposureSeconds = shot->exposureSeconds;
    facts.fNumber = shot->fNumber;
    facts.iso = shot->iso;
    facts.focalLengthMm = shot->focalLengthMm;
    return facts;
  }
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes || !isHeif(*bytes) || heifModule().codec == nullptr) return std::nullopt;
  std::optional<std::string> block = heifModule().codec->exifBlock(*bytes);
  if (!block) return std::nullopt;
  CameraFacts facts;
  facts.exifBlock = std::move(*block);
  return facts;
}

}  // namespace lumora::imaging
