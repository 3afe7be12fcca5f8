#include "imaging/codec_backend.h"

#include <Magick++.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>

#include "common/line_file.h"
#include "imaging/bmp_file.h"
#include "imaging/image_type.h"
#include "imaging/jpeg_frame.h"

namespace lumora::imaging {

namespace fs = std::filesystem;

std::string_view libraryFaultMessage() {
  return "An exception error occured in the imagelib dll. We recommend to exit the application and to restart it "
         "by clicking its icon!";
}

namespace {

template <typename Result>
Result unreadable(std::string message) {
  Result result;
  result.failure = FailureKind::Unreadable;
  result.message = std::move(message);
  return result;
}

template <typename Result>
Result libraryFault() {
  Result result;
  result.failure = FailureKind::LibraryFault;
  result.message = std::string(libraryFaultMessage());
  return result;
}

// Runs a codec call; a library error becomes Unreadable with the library's
// own text, any other exception a LibraryFault.
template <typename Result, typename Call>
Result guarded(Call&& call) {
  try {
    return call();
  } catch (const Magick::Error& error) {
    return unreadable<Result>(error.what());
  } catch (const std::exception&) {
    return libraryFault<Result>();
  } catch (...) {
    // Nothing to tell beyond the fault itself: a foreign exception has no text.
    return libraryFault<Result>();
  }
}

void initializeLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    // Refuse decompression bombs before they allocate.
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxImagePixels);
    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, 1000000);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, 1000000);
    // libtiff would print to the terminal; the callers report failures.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
  });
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

bool fitsLimits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 1'000'000 && height <= 1'000'000 && width * height <= kMaxImagePixels;
}

std::string typeTextOfMagick(const std::string& magick) {
  if (magick == "JPEG" || magick == "JPG") return "JPEG";
  if (magick.rfind("BMP", 0) == 0) return "BMP";
  if (magick.rfind("GIF", 0) == 0) return "GIF";
  if (magick.rfind("PNG", 0) == 0) return "PNG";
  if (magick.rfind("TIF", 0) == 0 || magick == "PTIF") return "TIF";
  if (magick == "TGA" || magick == "ICB" || magick == "VDA" || magick == "VST") return "TGA";
  if (magick.rfind("PCD", 0) == 0) return "PCD";
  if (magick == "PCX" || magick == "DCX") return "PCX";
  return magick;
}

std::string compressionTextOfMagick(Magick::CompressionType type) {
  switch (type) {
    case MagickLib::NoCompression: return "NONE";
    case MagickLib::JPEGCompression: return "JPEG";
    case MagickLib::LZWCompression: return "LZW";
    case MagickLib::RLECompression: return "RLE";
    case MagickLib::ZipCompression: return "ZIP";
    default: return "UNKNOWN";
  }
}

std::string tiffCompressionText(uint16_t code) {
  switch (code) {
    case 1: return "NONE";
    case 2: return "CCITT3";
    case 3: return "FAXCCITT3";
    case 4: return "FAXCCITT4";
    case 5: return "LZW";
    case 32773: return "PACKBITS";
    default: return "UNKNOWN";
  }
}

// libtiff reading from memory, so no file name is ever interpreted.
struct MemoryTiff {
  std::string_view bytes;
  toff_t position = 0;

  static tsize_t read(thandle_t handle, tdata_t buffer, tsize_t size) {
    auto* self = static_cast<MemoryTiff*>(handle);
    if (self->position >= self->bytes.size() || size <= 0) return 0;
    const auto count = std::min<toff_t>(static_cast<toff_t>(size), self->bytes.size() - self->position);
    std::memcpy(buffer, self->bytes.data() + self->position, count);
    self->position += count;
    return static_cast<tsize_t>(count);
  }
  static tsize_t write(thandle_t, tdata_t, tsize_t) { return -1; }
  static toff_t seek(thandle_t handle, toff_t offset, int whence) {
    auto* self = static_cast<MemoryTiff*>(handle);
    const auto size = static_cast<toff_t>(self->bytes.size());
    toff_t base = 0;
    if (whence == SEEK_CUR) base = self->position;
    if (whence == SEEK_END) base = size;
    self->position = base + offset;
    return self->position;
  }
  static int close(thandle_t) { return 0; }
  static toff_t size(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->bytes.size(); }
  static int map(thandle_t, tdata_t*, toff_t*) { return 0; }
  static void unmap(thandle_t, tdata_t, toff_t) {}

  TIFF* open() {
    return TIFFClientOpen("memory", "rm", this, read, write, seek, close, size, map, unmap);
  }
};

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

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

// The general codec library starts on first use: commands that need only
// TurboJPEG (the lossless transforms) do not pay for it.
CodecBackend::CodecBackend() : m_turbo(std::make_unique<TurboHandles>()) {}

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
                          static_cast<unsigned long>(bytes.size()), &header.width, &header.height,
                          &header.subsampling, &header.colorspace) != 0) {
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
  if (frame->components > 4 || bytesNeeded > kJpegDecodeBudget || !fitsLimits(frame->width, frame->height)) {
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
  if (starts("\x89PNG\r\n\x1A\n")) return ImageType::Png;
  if (starts("GIF87a") || starts("GIF89a")) return ImageType::Gif;
  if (starts("BM")) return ImageType::Bmp;
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return ImageType::Tif;
  if (bytes.size() > 2055 && bytes.substr(2048, 7) == "PCD_IPI") return ImageType::Pcd;
  if (byName == ImageType::Tga || byName == ImageType::Pcd) return byName;
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0x0A && byName == ImageType::Pcx) return ImageType::Pcx;
  return std::nullopt;
}

const char* magickName(ImageType type) {
  switch (type) {
    case ImageType::Bmp: return "BMP";
    case ImageType::Gif: return "GIF";
    case ImageType::Jpeg: return "JPEG";
    case ImageType::Pcd: return "PCD";
    case ImageType::Pcx: return "PCX";
    case ImageType::Png: return "PNG";
    case ImageType::Tga: return "TGA";
    case ImageType::Tif: return "TIFF";
  }
  return "BMP";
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
  if (!fitsLimits(header->width, header->height)) {
    return unreadable<ReadResult>("image too large (" + std::to_string(header->width) + " x " +
                                  std::to_string(header->height) + " pixels)");
  }
  const tjscalingfactor factor{1, scale};
  const int width = TJSCALED(header->width, factor);
  const int height = TJSCALED(header->height, factor);
  ReadResult result;
  try {
    result.image = Image(width, height);
  } catch (const std::bad_alloc&) {
    return libraryFault<ReadResult>();
  }
  if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), result.image.data(), width,
                    static_cast<int>(result.image.stride()), height, TJPF_BGR, 0) != 0) {
    // A warning (a truncated or slightly damaged file) still leaves the
    // decoded part in place: the picture is shown as far as it goes.
    if (tjGetErrorCode(handle) == TJERR_WARNING) {
      result.warning = tjGetErrorStr2(handle);
      return result;
    }
    return unreadable<ReadResult>(tjGetErrorStr2(handle));
  }
  return result;
}

// One of the eight types through GraphicsMagick, flattened onto white, as
// 24-bit BGR.
ReadResult decodeWithMagick(std::string_view bytes, std::optional<ImageType> byName) {
  const std::optional<ImageType> type = typeOfContent(bytes, byName);
  if (!type) return unreadable<ReadResult>("not an image of a supported type");
  if (*type == ImageType::Jpeg) {
    if (const std::optional<std::string> refusal = jpegTooDemanding(bytes)) return unreadable<ReadResult>(*refusal);
  }
  initializeLibraries();
  return guarded<ReadResult>([&] {
    Magick::Image picture;
    // Warnings are thrown too, after the picture is in place: a damaged
    // file still shows what could be decoded, and its warning is passed on.
    // Other warnings (an unknown TIFF tag, say) leave the picture whole.
    picture.quiet(false);
    picture.subRange(1);
    picture.magick(magickName(*type));
    std::string warning;
    try {
      picture.read(Magick::Blob(bytes.data(), bytes.size()));
    } catch (const Magick::WarningCorruptImage& caught) {
      warning = caught.what();
    } catch (const Magick::Warning&) {
    }
    if (!fitsLimits(picture.columns(), picture.rows())) {
      return unreadable<ReadResult>("image too large or empty (" + std::to_string(picture.columns()) + " x " +
                                    std::to_string(picture.rows()) + " pixels)");
    }
    if (picture.matte()) {
      Magick::Image white(Magick::Geometry(picture.columns(), picture.rows()), Magick::Color("white"));
      white.composite(picture, 0, 0, MagickLib::OverCompositeOp);
      picture = white;
    }
    ReadResult result;
    result.warning = std::move(warning);
    result.image = Image(static_cast<int32_t>(picture.columns()), static_cast<int32_t>(picture.rows()));
    for (int32_t y = 0; y < result.image.height(); ++y) {
      picture.write(0, y, picture.columns(), 1, "BGR", Magick::CharPixel, result.image.row(y));
    }
    return result;
  });
}

}  // namespace

ReadResult CodecBackend::readImageBytes(std::string_view bytes, std::string_view nameForType) {
  if (static_cast<int64_t>(bytes.size()) < kMinimumImageFileSize) {
    return unreadable<ReadResult>("too short to be an image (" + std::to_string(bytes.size()) + " bytes)");
  }
  const std::optional<ImageType> type = imageTypeOfPath(nameForType);
  const bool looksJpeg = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                         static_cast<unsigned char>(bytes[1]) == 0xD8 &&
                         static_cast<unsigned char>(bytes[2]) == 0xFF;
  if (looksJpeg && m_turbo->decompressor) {
    ReadResult turbo = decodeJpegBytes(m_turbo->decompressor, bytes, 1);
    if (turbo.ok()) return turbo;
    // CMYK and other JPEG flavours TurboJPEG cannot convert go to the
    // general decoder.
  }
  return decodeWithMagick(bytes, type);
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
  ReadResult result = decodeJpegBytes(m_turbo->decompressor, data.bytes, scale);
  if (result.failure == FailureKind::Unreadable) {
    // Not decodable by TurboJPEG (a CMYK JPEG, say): decode whole, then the
    // caller scales as it would any other picture.
    if (scale == 1) result = readImageBytes(data.bytes, file.string());
    if (result.failure == FailureKind::Unreadable) result.message = file.string() + ": " + result.message;
  }
  if (result.damaged()) result.warning = file.string() + ": " + result.warning;
  return result;
}

ImageFileInfo CodecBackend::readFileInfo(const fs::path& file) {
  initializeLibraries();
  ImageFileInfo info;
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return info;
  info.fileSize = static_cast<int64_t>(size);
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes || static_cast<int64_t>(bytes->size()) < kMinimumImageFileSize) return info;
  const std::optional<ImageType> type = imageTypeOfPath(file.string());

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
      return info;
    }
  }
  // TIFF: libtiff reads the first directory.
  if (type == ImageType::Tif || bytes->rfind("II*", 0) == 0 || bytes->rfind("MM", 0) == 0) {
    MemoryTiff memory{*bytes};
    if (TiffPtr tiff{memory.open()}) {
      uint32_t width = 0;
      uint32_t height = 0;
      uint16_t bits = 1;
      uint16_t samples = 1;
      uint16_t compression = 1;
      uint16_t photometric = 0;
      TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
      TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
      TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
      TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
      TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
      TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
      info.typeText = "TIF";
      info.width = static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX));
      info.height = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
      info.bitsPerPixel = bits * samples;
      info.compressionText = tiffCompressionText(compression);
      info.colourType = photometric == PHOTOMETRIC_SEPARATED ? "CMYK"
                        : photometric <= PHOTOMETRIC_MINISBLACK ? "Gray"
                        : photometric == PHOTOMETRIC_PALETTE     ? "Palette"
                                                                 : "RGB";
      return info;
    }
  }
  // Everything else: the general decoder reads the header only, of one of
  // the eight types.
  const std::optional<ImageType> contentType = typeOfContent(*bytes, type);
  if (!contentType) return info;
  const CodecResult pinged = guarded<CodecResult>([&] {
    Magick::Image picture;
    picture.quiet(true);
    picture.subRange(1);
    picture.magick(magickName(*contentType));
    picture.ping(Magick::Blob(bytes->data(), bytes->size()));
    info.typeText = typeTextOfMagick(picture.magick());
    info.width = static_cast<int32_t>(std::min<size_t>(picture.columns(), INT32_MAX));
    info.height = static_cast<int32_t>(std::min<size_t>(picture.rows(), INT32_MAX));
    const int depth = static_cast<int>(picture.depth());
    const bool palette = picture.classType() == MagickLib::PseudoClass;
    const bool gray = picture.colorSpace() == MagickLib::GRAYColorspace;
    const bool cmyk = picture.colorSpace() == MagickLib::CMYKColorspace;
    info.bitsPerPixel = palette ? 8 : gray ? depth : cmyk ? 4 * depth : (picture.matte() ? 4 : 3) * depth;
    info.colourType = palette ? "Palette" : gray ? "Gray" : cmyk ? "CMYK" : "RGB";
    info.compressionText = compressionTextOfMagick(picture.compressType());
    return CodecResult{};
  });
  if (!pinged.ok()) {
    const int64_t fileSize = info.fileSize;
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

// Writes `image` through the general codec library in the format that
// `format` sets. The library's picture is filled row by row, so no second
// packed copy of the photo is made.
CodecResult writeThroughMagick(const fs::path& file, const Image& image,
                               const std::function<void(Magick::Image&)>& format) {
  if (image.empty()) return unreadable<CodecResult>(file.string() + ": no picture to write");
  initializeLibraries();
  Magick::Blob blob;
  const CodecResult encoded = guarded<CodecResult>([&] {
    Magick::Image picture(Magick::Geometry(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height())),
                          Magick::Color("white"));
    picture.type(Magick::TrueColorType);
    picture.modifyImage();
    constexpr unsigned kQuantumPerLevel = std::numeric_limits<MagickLib::Quantum>::max() / 255u;
    for (int32_t y = 0; y < image.height(); ++y) {
      Magick::PixelPacket* pixels = picture.getPixels(0, y, static_cast<unsigned>(image.width()), 1);
      if (pixels == nullptr) return libraryFault<CodecResult>();
      const uint8_t* row = image.row(y);
      for (int32_t x = 0; x < image.width(); ++x, row += 3) {
        pixels[x].blue = static_cast<MagickLib::Quantum>(row[0] * kQuantumPerLevel);
        pixels[x].green = static_cast<MagickLib::Quantum>(row[1] * kQuantumPerLevel);
        pixels[x].red = static_cast<MagickLib::Quantum>(row[2] * kQuantumPerLevel);
      }
      picture.syncPixels();
    }
    picture.depth(8);
    format(picture);
    picture.write(&blob);
    return CodecResult{};
  });
  if (!encoded.ok()) {
    CodecResult failed = encoded;
    if (failed.failure == FailureKind::Unreadable) failed.message = file.string() + ": " + failed.message;
    return failed;
  }
  const Status written =
      writeFileAtomically(file, std::string_view(static_cast<const char*>(blob.data()), blob.length()));
  return written.ok() ? CodecResult{} : unreadable<CodecResult>(written.message());
}

}  // namespace

CodecResult CodecBackend::writeTiff(const fs::path& file, const Image& image) {
  return writeThroughMagick(file, image, [](Magick::Image& picture) {
    picture.compressType(MagickLib::LZWCompression);
    picture.magick("TIFF");
  });
}

CodecResult CodecBackend::writePng(const fs::path& file, const Image& image) {
  return writeThroughMagick(file, image, [](Magick::Image& picture) {
    // zlib level 1 with adaptive row filters: photos compress nearly as
    // well as at the default level, several times faster.
    picture.quality(15);
    picture.magick("PNG");
  });
}

std::optional<TiffTags> CodecBackend::readTiffTags(const fs::path& file) {
  initializeLibraries();
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return std::nullopt;
  MemoryTiff memory{*bytes};
  const TiffPtr tiff{memory.open()};
  if (!tiff) return std::nullopt;
  TiffTags tags;
  uint16_t extraCount = 0;
  uint16_t* extraValues = nullptr;
  tags.hasExtraSamples = TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraValues) == 1;
  uint32_t subfileType = 0;
  if (TIFFGetField(tiff.get(), TIFFTAG_SUBFILETYPE, &subfileType) == 1) tags.newSubfileType = subfileType;
  return tags;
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
    const int side = std::max(header->width, header->height);
    const unsigned long bound = tjBufSize(side, side, TJSAMP_444);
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
  result.data = std::shared_ptr<const unsigned char>(output, [](const unsigned char* buffer) {
    tjFree(const_cast<unsigned char*>(buffer));
  });
  result.size = outputSize;
  return result;
}

}  // namespace lumora::imaging
