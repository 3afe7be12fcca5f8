#include "imaging/codec_backend.h"

#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "common/line_file.h"
#include "imaging/bmp_file.h"
#include "imaging/codec_modules.h"
#include "imaging/exif_data.h"
#include "imaging/icc_profile.h"
#include "imaging/icc_transform.h"
#include "imaging/image_type.h"
#include "imaging/jpeg_frame.h"
#include "imaging/magick_codec.h"

namespace lumora::imaging {

namespace fs = std::filesystem;

namespace {

// The general codec library's module, opened on first use.
const CodecModule<MagickCodec>& magickModule() {
  static const CodecModule<MagickCodec> module = openCodecModuleOf<MagickCodec>(kMagickModuleFile, kMagickModuleEntry);
  return module;
}

// The module's codec, or an Unreadable result naming why it is missing.
template <typename Result>
Result withMagick(const std::function<Result(MagickCodec&)>& call) {
  const CodecModule<MagickCodec>& module = magickModule();
  if (module.codec == nullptr) return unreadable<Result>(missingModuleMessage(module.error));
  return call(*module.codec);
}

struct FileBytes {
  std::string bytes;
  std::string error;
};

FileBytes readImageFile(const fs::path& file) {
  FileBytes result;
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) {
    result.error = file.string() + ": " + error.message();
    return result;
  }
  if (static_cast<int64_t>(size) < kMinimumImageFileSize) {
    result.error = file.string() + ": too short to be an image (" + std::to_string(size) + " bytes)";
    return result;
  }
  std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) {
    result.error = file.string() + ": cannot be read";
    return result;
  }
  result.bytes = std::move(*bytes);
  return result;
}

struct TurboFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

struct CodecBackend::TurboHandles {
  tjhandle decompressor = tjInitDecompress();
  tjhandle compressor = tjInitCompress();
  tjhandle transformer = tjInitTransform();
  ~TurboHandles() {
    if (decompressor) tjDestroy(decompressor);
    if (compressor) tjDestroy(compressor);
    if (transformer) tjDestroy(transformer);
  }
};

namespace {

// What tells one version of a file from another without reading it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

}  // namespace

struct CodecBackend::RememberedInfo {
  std::string path;
  FileIdentity identity;
  bool cameraOrientation = true;
  ImageFileInfo info;
};

// The general codec library starts on first use: commands that need only
// TurboJPEG (the lossless transforms) do not pay for it.
CodecBackend::CodecBackend() : m_turbo(std::make_unique<TurboHandles>()) {}

CodecFactory CodecBackend::factory() {
  return [] { return std::make_unique<CodecBackend>(); };
}

CodecBackend::~CodecBackend() = default;

namespace {

struct JpegHeader {
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
};

std::optional<JpegHeader> jpegHeader(tjhandle handle, std::string_view bytes) {
  JpegHeader header;
  if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()), &header.width, &header.height, &header.subsampling,
                          &header.colorspace) != 0) {
    return std::nullopt;
  }
  return header;
}

// What decoding a JPEG may take; beyond this budget the file is refused
// before the decoder allocates (a hostile header can ask for many GB).
constexpr int64_t kJpegDecodeBudget = 1'500'000'000;

std::optional<std::string> jpegTooDemanding(std::string_view bytes) {
  const std::optional<JpegFrame> frame = readJpegFrame(bytes);
  if (!frame) return std::nullopt;  // the decoder will say what is wrong
  const int64_t samples = frame->width * frame->height * std::max(frame->components, 1);
  const int64_t bytesNeeded = frame->progressive() ? samples * 2 : samples;
  if (frame->components > 4 || bytesNeeded > kJpegDecodeBudget || !fitsImageLimits(frame->width, frame->height)) {
    return "image too large to decode (" + std::to_string(frame->width) + " x " + std::to_string(frame->height) +
           " pixels, " + std::to_string(frame->components) + " components" +
           (frame->progressive() ? ", progressive)" : ")");
  }
  return std::nullopt;
}

// The type of an image by its content; TGA and PCD files, which carry no
// signature at their start, by their name. Only these eight types reach
// the general decoder, so it never hands a file to an outside program.
std::optional<ImageType> typeOfContent(std::string_view bytes, std::optional<ImageType> byName) {
  const auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
  if (starts("\xFF\xD8\xFF")) return ImageType::Jpeg;
  if (const std::optional<ImageType> newer = imageTypeOfSignature(bytes)) return newer;
  if (starts("\x89PNG\r\n\x1A\n")) return ImageType::Png;
  if (starts("GIF87a") || starts("GIF89a")) return ImageType::Gif;
  if (starts("BM")) return ImageType::Bmp;
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return ImageType::Tif;
  if (bytes.size() > 2055 && bytes.substr(2048, 7) == "PCD_IPI") return ImageType::Pcd;
  if (byName == ImageType::Tga || byName == ImageType::Pcd) return byName;
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0x0A && byName == ImageType::Pcx) return ImageType::Pcx;
  return std::nullopt;
}

// A JPEG starts with the start-of-image marker and the next marker's lead
// byte; anything else is refused before its bytes are read as markers.
std::optional<std::string> notJpeg(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return std::nullopt;
  if (bytes.empty()) return "not a JPEG file (empty)";
  std::string found;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t at = 0; at < std::min<size_t>(bytes.size(), 3); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    found += kHex[byte >> 4];
    found += kHex[byte & 0x0F];
  }
  return "not a JPEG file, start of image marker doesn't match (was 0x" + found + ")";
}

// Decodes with TurboJPEG straight into the image's padded rows.
ReadResult decodeJpegBytes(tjhandle handle, std::string_view bytes, int scale) {
  if (const std::optional<std::string> refusal = notJpeg(bytes)) return unreadable<ReadResult>(*refusal);
  if (const std::optional<std::string> refusal = jpegTooDemanding(bytes)) return unreadable<ReadResult>(*refusal);
  const std::optional<JpegHeader> header = jpegHeader(handle, bytes);
  if (!header) return unreadable<ReadResult>(tjGetErrorStr2(handle));
  if (!fitsImageLimits(header->width, header->height)) {
    return unreadable<ReadResult>("image too large (" + std::to_string(header->width) + " x " +
                                  std::to_string(header->height) + " pixels)");
  }
  const tjscalingfactor factor{1, scale};
  const int width = TJSCALED(header->width, factor);
  const int height = TJSCALED(header->height, factor);
  // CMYK (and YCCK, which the decoder turns into CMYK) comes out as its
  // inks, which only a colour conversion turns into a picture.
  const bool cmyk = header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK;
  ReadResult result;
  std::vector<unsigned char> inks;
  try {
    result.image = Image(width, height);
    if (cmyk) inks.resize(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return libraryFault<ReadResult>();
  }
  unsigned char* target = cmyk ? inks.data() : result.image.data();
  const int pitch = cmyk ? width * 4 : static_cast<int>(result.image.stride());
  if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), target, width, pitch, height, cmyk ? TJPF_CMYK : TJPF_BGR,
                    0) != 0) {
    // A warning (a truncated or slightly damaged file) still leaves the
    // decoded part in place: the picture is shown as far as it goes.
    if (tjGetErrorCode(handle) != TJERR_WARNING) return unreadable<ReadResult>(tjGetErrorStr2(handle));
    result.warning = tjGetErrorStr2(handle);
  }
  if (cmyk) {
    // An Adobe marker means the inks are stored inverted (0 is full ink),
    // as the program that brought CMYK JPEGs about writes them all.
    const std::optional<JpegFrame> frame = readJpegFrame(bytes);
    const bool inverted = frame && frame->adobeTransform >= 0;
    cmykToSrgb(inks.data(), static_cast<size_t>(pitch), inverted, jpegProfile(bytes), result.image);
  }
  return result;
}

// Whether the JPEG holds four components (CMYK or YCCK): the general
// decoder would give their inks as a colour negative.
bool fourComponents(std::string_view bytes) {
  const std::optional<JpegFrame> frame = readJpegFrame(bytes);
  return frame && frame->components == 4;
}

// One of the eight types through the general codec library.
ReadResult decodeWithMagick(std::string_view bytes, std::optional<ImageType> byName) {
  const std::optional<ImageType> type = typeOfContent(bytes, byName);
  if (!type) return unreadable<ReadResult>("not an image of a supported type");
  if (*type == ImageType::Jpeg) {
    if (const std::optional<std::string> refusal = jpegTooDemanding(bytes)) return unreadable<ReadResult>(*refusal);
  }
  std::vector<uint8_t> inks;
  ReadResult result = withMagick<ReadResult>([&](MagickCodec& codec) { return codec.decode(bytes, *type, inks); });
  if (result.ok() && !inks.empty()) {
    const std::optional<IccProfile> profile = *type == ImageType::Tif ? tiffProfile(bytes) : std::nullopt;
    cmykToSrgb(inks.data(), static_cast<size_t>(result.image.width()) * 4, false, profile, result.image);
  }
  return result;
}

}  // namespace

ReadResult CodecBackend::readImageBytes(std::string_view bytes, std::string_view nameForType) {
  if (static_cast<int64_t>(bytes.size()) < kMinimumImageFileSize) {
    return unreadable<ReadResult>("too short to be an image (" + std::to_string(bytes.size()) + " bytes)");
  }
  const std::optional<ImageType> type = imageTypeOfPath(nameForType);
  if (std::optional<ReadResult> own = readOwnDecoderType(bytes, type)) return std::move(*own);
  const bool looksJpeg = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
  if (looksJpeg && m_turbo->decompressor) {
    ReadResult turbo = decodeJpegBytes(m_turbo->decompressor, bytes, 1);
    if (turbo.ok() || fourComponents(bytes)) return upright(std::move(turbo), bytes);
    // JPEG flavours TurboJPEG cannot decode go to the general decoder.
  }
  return upright(decodeWithMagick(bytes, type), bytes);
}

ReadResult CodecBackend::upright(ReadResult read, std::string_view bytes) const {
  if (read.ok() && cameraOrientation()) turnUprightInPlace(read.image, recordedOrientation(bytes));
  return read;
}

ReadResult CodecBackend::readImage(const fs::path& file) {
  FileBytes data = readImageFile(file);
  if (!data.error.empty()) return unreadable<ReadResult>(data.error);
  ReadResult result = readImageBytes(data.bytes, file.string());
  if (result.failure == FailureKind::Unreadable) result.message = file.string() + ": " + result.message;
  if (result.damaged()) result.warning = file.string() + ": " + result.warning;
  return result;
}

ReadResult CodecBackend::decodeJpeg(const fs::path& file, int scale) {
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8) {
    return unreadable<ReadResult>("JPEG scale must be 1, 2, 4 or 8 (was " + std::to_string(scale) + ")");
  }
  FileBytes data = readImageFile(file);
  if (!data.error.empty()) return unreadable<ReadResult>(data.error);
  if (!m_turbo->decompressor) return libraryFault<ReadResult>();
  ReadResult result = upright(decodeJpegBytes(m_turbo->decompressor, data.bytes, scale), data.bytes);
  if (result.failure == FailureKind::Unreadable) {
    // Not decodable by TurboJPEG: the general decoder decodes it whole, and
    // the caller scales it as it would any other picture.
    if (scale == 1) result = readImageBytes(data.bytes, file.string());
    if (result.failure == FailureKind::Unreadable) result.message = file.string() + ": " + result.message;
  }
  if (result.damaged()) result.warning = file.string() + ": " + result.warning;
  return result;
}

ImageFileInfo CodecBackend::readFileInfo(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return ImageFileInfo{};
  const FileIdentity identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
  if (m_lastInfo && m_lastInfo->path == file.native() && m_lastInfo->identity == identity &&
      m_lastInfo->cameraOrientation == cameraOrientation()) {
    return m_lastInfo->info;
  }
  ImageFileInfo info = readFileInfoOf(file, status.st_size);
  if (!m_lastInfo) m_lastInfo = std::make_unique<RememberedInfo>();
  *m_lastInfo = RememberedInfo{file.native(), identity, cameraOrientation(), info};
  return info;
}

ImageFileInfo CodecBackend::readFileInfoOf(const fs::path& file, int64_t fileSize) {
  ImageFileInfo info;
  info.fileSize = fileSize;
  if (info.fileSize < kMinimumImageFileSize) return info;
  if (readRawFileInfo(file, info)) return info;
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes || static_cast<int64_t>(bytes->size()) < kMinimumImageFileSize) return info;
  const std::optional<ImageType> type = imageTypeOfPath(file.string());
  if (readOwnDecoderInfo(*bytes, file, info)) return info;

  // JPEG: the frame header tells size and components.
  if (m_turbo->decompressor && static_cast<unsigned char>((*bytes)[0]) == 0xFF &&
      static_cast<unsigned char>((*bytes)[1]) == 0xD8) {
    if (const std::optional<JpegHeader> header = jpegHeader(m_turbo->decompressor, *bytes)) {
      info.typeText = "JPEG";
      info.width = header->width;
      info.height = header->height;
      const bool gray = header->colorspace == TJCS_GRAY;
      const bool cmyk = header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK;
      info.bitsPerPixel = gray ? 8 : cmyk ? 32 : 24;
      info.colourType = gray ? "Gray" : cmyk ? "CMYK" : "RGB";
      info.compressionText = "JPEG";
      takeOrientation(info, recordedOrientation(*bytes), cameraOrientation());
      return info;
    }
  }
  // TIFF: libtiff reads the first directory.
  if (type == ImageType::Tif || bytes->rfind("II*", 0) == 0 || bytes->rfind("MM", 0) == 0) {
    const CodecModule<MagickCodec>& module = magickModule();
    if (module.codec != nullptr && module.codec->tiffInfo(*bytes, info)) {
      takeOrientation(info, recordedOrientation(*bytes), cameraOrientation());
      return info;
    }
  }
  // Everything else: the general decoder reads the header only, of one of
  // the eight types.
  const std::optional<ImageType> contentType = typeOfContent(*bytes, type);
  if (!contentType) return info;
  const CodecResult pinged =
      withMagick<CodecResult>([&](MagickCodec& codec) { return codec.ping(*bytes, *contentType, info); });
  if (!pinged.ok()) {
    info = ImageFileInfo{};
    info.fileSize = fileSize;
  }
  return info;
}

CodecResult CodecBackend::writeBmp(const fs::path& file, const Image& image) {
  if (image.empty()) return unreadable<CodecResult>(file.string() + ": no picture to write");
  const Status written = writeFileAtomically(file, encodeBmp(image));
  return written.ok() ? CodecResult{} : unreadable<CodecResult>(written.message());
}

std::optional<std::string> CodecBackend::encodeJpeg(const Image& image, int quality) {
  if (image.empty() || !m_turbo->compressor) return std::nullopt;
  quality = std::clamp(quality, 0, 100);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Fine detail keeps full colour resolution at high qualities.
  const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
  if (tjCompress2(m_turbo->compressor, image.data(), image.width(), static_cast<int>(image.stride()), image.height(),
                  TJPF_BGR, &buffer, &size, subsampling, std::max(quality, 1), 0) != 0) {
    tjFree(buffer);
    return std::nullopt;
  }
  const std::unique_ptr<unsigned char, TurboFree> owned(buffer);
  return std::string(reinterpret_cast<char*>(buffer), size);
}

CodecResult CodecBackend::writeJpeg(const fs::path& file, const Image& image, int quality) {
  if (image.empty()) return unreadable<CodecResult>(file.string() + ": no picture to write");
  if (!m_turbo->compressor) return libraryFault<CodecResult>();
  const std::optional<std::string> jpeg = encodeJpeg(image, quality);
  if (!jpeg) return unreadable<CodecResult>(file.string() + ": " + tjGetErrorStr2(m_turbo->compressor));
  const Status written = writeFileAtomically(file, *jpeg);
  return written.ok() ? CodecResult{} : unreadable<CodecResult>(written.message());
}

namespace {

// Writes `image` through the general codec library in `format`.
CodecResult writeThroughMagick(const fs::path& file, const Image& image, ImageType format) {
  if (image.empty()) return unreadable<CodecResult>(file.string() + ": no picture to write");
  std::string bytes;
  const CodecResult encoded =
      withMagick<CodecResult>([&](MagickCodec& codec) { return codec.encode(image, format, bytes); });
  if (!encoded.ok()) {
    CodecResult failed = encoded;
    if (failed.failure == FailureKind::Unreadable) failed.message = file.string() + ": " + failed.message;
    return failed;
  }
  const Status written = writeFileAtomically(file, bytes);
  return written.ok() ? CodecResult{} : unreadable<CodecResult>(written.message());
}

}  // namespace

CodecResult CodecBackend::writeTiff(const fs::path& file, const Image& image) {
  return writeThroughMagick(file, image, ImageType::Tif);
}

CodecResult CodecBackend::writePng(const fs::path& file, const Image& image) {
  return writeThroughMagick(file, image, ImageType::Png);
}

std::optional<TiffTags> CodecBackend::readTiffTags(const fs::path& file) {
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return std::nullopt;
  const CodecModule<MagickCodec>& module = magickModule();
  if (module.codec == nullptr) return std::nullopt;
  return module.codec->tiffTags(*bytes);
}

TransformResult CodecBackend::transformJpeg(std::string_view jpeg, JpegTransform transform) {
  if (!m_turbo->transformer) return libraryFault<TransformResult>();
  if (const std::optional<std::string> refusal = notJpeg(jpeg)) return unreadable<TransformResult>(*refusal);
  if (const std::optional<std::string> refusal = jpegTooDemanding(jpeg)) return unreadable<TransformResult>(*refusal);
  tjtransform operation{};
  switch (transform) {
    case JpegTransform::Rotate90: operation.op = TJXOP_ROT90; break;
    case JpegTransform::Rotate270: operation.op = TJXOP_ROT270; break;
    case JpegTransform::Rotate180: operation.op = TJXOP_ROT180; break;
    case JpegTransform::FlipHorizontal: operation.op = TJXOP_HFLIP; break;
    case JpegTransform::FlipVertical: operation.op = TJXOP_VFLIP; break;
    case JpegTransform::Transpose: operation.op = TJXOP_TRANSPOSE; break;
    case JpegTransform::Transverse: operation.op = TJXOP_TRANSVERSE; break;
    case JpegTransform::Progressive:
      operation.op = TJXOP_NONE;
      operation.options = TJXOPT_PROGRESSIVE;
      break;
  }
  // Like the command-line transformer without "-trim" and with "-copy all":
  // edge blocks that cannot move stay where they are, every marker is kept.
  const auto* input = reinterpret_cast<const unsigned char*>(jpeg.data());
  const auto inputSize = static_cast<unsigned long>(jpeg.size());
  const auto run = [&](unsigned char** output, unsigned long* outputSize, int flags) {
    return tjTransform(m_turbo->transformer, input, inputSize, 1, output, outputSize, &operation, flags);
  };
  // Room for the worst case of the turned image plus every marker of the
  // source, allocated once: untouched pages cost nothing, and no growing
  // buffer is copied over and over.
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  int status = -1;
  if (const std::optional<JpegHeader> header = jpegHeader(m_turbo->transformer, jpeg)) {
    // Either way round: a quarter turn swaps the sides.
    const unsigned long bound = std::max(tjBufSize(header->width, header->height, TJSAMP_444),
                                         tjBufSize(header->height, header->width, TJSAMP_444));
    if (bound != static_cast<unsigned long>(-1) && bound <= (1UL << 40)) {
      output = tjAlloc(static_cast<int>(std::min<unsigned long>(bound + inputSize, INT32_MAX)));
      outputSize = std::min<unsigned long>(bound + inputSize, INT32_MAX);
      if (output) status = run(&output, &outputSize, TJFLAG_NOREALLOC);
    }
  }
  if (status != 0) {
    // An unusual file: let the library size its buffer itself.
    tjFree(output);
    output = nullptr;
    outputSize = 0;
    status = run(&output, &outputSize, 0);
  }
  if (status != 0) {
    tjFree(output);
    return unreadable<TransformResult>(tjGetErrorStr2(m_turbo->transformer));
  }
  TransformResult result;
  result.data = std::shared_ptr<const unsigned char>(
      output, [](const unsigned char* buffer) { tjFree(const_cast<unsigned char*>(buffer)); });
  result.size = outputSize;
  return result;
}

}  // namespace lumora::imaging
