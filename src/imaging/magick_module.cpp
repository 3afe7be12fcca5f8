// The module that holds GraphicsMagick and libtiff for the codec (see
// imaging/magick_codec.h); built as liblumora_magick.so.

#include <Magick++.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "imaging/magick_codec.h"

namespace lumora::imaging {

namespace {

// Runs a codec call; a library error becomes Unreadable with the library's
// own text, any other exception a LibraryFault.
template <typename Result, typename Call>
Result guarded(Call&& call) {
  // Magick::Error is caught ahead of std::exception, from which it derives, so the library's
  // errors keep their own text.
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

// Runs once per process, safely across threads; the TIFF-only calls need nothing more, so they
// never start GraphicsMagick.
void initializeTiff() {
  static std::once_flag once;
  std::call_once(once, [] {
    // libtiff would print to the terminal; the callers report failures.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
  });
}

// Every GraphicsMagick path calls this first; libtiff's handlers are silenced before
// GraphicsMagick starts, and the limits are set before any picture is read.
void initializeLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    initializeTiff();
    Magick::InitializeMagick(nullptr);
    // Refuse decompression bombs before they allocate.
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxImagePixels);
    // Each side is also limited to 1,000,000 pixels on its own.
    MagickLib::SetMagickResourceLimit(MagickLib::WidthResource, 1000000);
    MagickLib::SetMagickResourceLimit(MagickLib::HeightResource, 1000000);
  });
}

// The library's format names. (The program's own names, typeText, differ
// for TIFF; image_type.cpp is not part of this module.)
const char* magickName(ImageType type) {
  // Every camera raw file is handed to the library as DNG.
  switch (type) {
    case ImageType::Bmp: return "BMP";
    case ImageType::Gif: return "GIF";
    case ImageType::Jpeg: return "JPEG";
    case ImageType::Pcd: return "PCD";
    case ImageType::Pcx: return "PCX";
    case ImageType::Png: return "PNG";
    case ImageType::Tga: return "TGA";
    case ImageType::Tif: return "TIFF";
    case ImageType::WebP: return "WEBP";
    case ImageType::Heif: return "HEIF";
    case ImageType::Avif: return "AVIF";
    case ImageType::Jxl: return "JXL";
    case ImageType::Raw: return "DNG";
  }
  // Reached only for a value outside the enumeration.
  return "BMP";
}

// Folds the library's format names, including variants sharing a prefix, into the program's type
// texts: "TIFF" gives "TIF" and "DCX" gives "PCX"; names not listed, such as "WEBP", pass
// unchanged.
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

// Takes raw values of the TIFF compression tag; codes not listed, such as 7 or 8, read as UNKNOWN.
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
  // Not owned: the bytes must outlive the open TIFF handle.
  std::string_view bytes;
  toff_t position = 0;

  // Copies at most what remains past position; at or past the end, or for a size of 0 or less, it
  // gives 0.
  static tsize_t read(thandle_t handle, tdata_t buffer, tsize_t size) {
    auto* self = static_cast<MemoryTiff*>(handle);
    if (self->position >= self->bytes.size() || size <= 0) return 0;
    const auto count = std::min<toff_t>(static_cast<toff_t>(size), self->bytes.size() - self->position);
    std::memcpy(buffer, self->bytes.data() + self->position, count);
    self->position += count;
    return static_cast<tsize_t>(count);
  }
  // Writing always fails, because the file is only read.
  static tsize_t write(thandle_t, tdata_t, tsize_t) { return -1; }
  // The new position is taken from the start, the current position or the end, as whence says, and
  // may lie past the end, where read then gives 0.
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
  // Returning 0 declines mapping, so every read goes through read.
  static int map(thandle_t, tdata_t*, toff_t*) { return 0; }
  static void unmap(thandle_t, tdata_t, toff_t) {}

  // Mode "r" opens for reading and "m" turns off mapping; libtiff reads the header and first
  // directory here and returns null when that fails, and "memory" is only the name in its
  // messages.
  TIFF* open() { return TIFFClientOpen("memory", "rm", this, read, write, seek, close, size, map, unmap); }
};

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

class Codec final : public MagickCodec {
 public:
  ReadResult decode(std::string_view bytes, ImageType type, std::vector<uint8_t>& inks) override {
    initializeLibraries();
    return guarded<ReadResult>([&] {
      Magick::Image picture;
      // Warnings are thrown too, after the picture is in place: a damaged
      // file still shows what could be decoded, and its warning is passed
      // on. Other warnings (an unknown TIFF tag, say) leave the picture
      // whole.
      picture.quiet(false);
      // Only the first image of a multi-image file is read.
      picture.subRange(1);
      picture.magick(magickName(type));
      std::string warning;
      // A corrupt-image warning keeps its text for the result and any other warning is dropped;
      // errors leave through guarded as Unreadable.
      try {
        picture.read(Magick::Blob(bytes.data(), bytes.size()));
      } catch (const Magick::WarningCorruptImage& caught) {
        warning = caught.what();
      } catch (const Magick::Warning&) {
      }
      // The size is checked after reading, so a read that left no picture is reported here too.
      if (!fitsImageLimits(picture.columns(), picture.rows())) {
        return unreadable<ReadResult>("image too large or empty (" + std::to_string(picture.columns()) + " x " +
                                      std::to_string(picture.rows()) + " pixels)");
      }
      // Cleared first, so a picture that is not CMYK returns no inks.
      inks.clear();
      // The image is only sized here, not filled; inks hold 4 bytes a pixel, so 100 x 50 pixels
      // give 20,000 bytes.
      if (picture.colorSpace() == MagickLib::CMYKColorspace) {
        ReadResult result;
        result.warning = std::move(warning);
        result.image = Image(static_cast<int32_t>(picture.columns()), static_cast<int32_t>(picture.rows()));
        inks.resize(picture.columns() * 4 * picture.rows());
        picture.write(0, 0, picture.columns(), picture.rows(), "CMYK", Magick::CharPixel, inks.data());
        return result;
      }
      // A picture with an alpha channel is laid over a white one of its size, so transparent
      // pixels turn white.
      if (picture.matte()) {
        Magick::Image white(Magick::Geometry(picture.columns(), picture.rows()), Magick::Color("white"));
        white.composite(picture, 0, 0, MagickLib::OverCompositeOp);
        picture = white;
      }
      ReadResult result;
      result.warning = std::move(warning);
      result.image = Image(static_cast<int32_t>(picture.columns()), static_cast<int32_t>(picture.rows()));
      // Written row by row through row(y), so the image's own row stride is kept.
      for (int32_t y = 0; y < result.image.height(); ++y) {
        picture.write(0, y, picture.columns(), 1, "BGR", Magick::CharPixel, result.image.row(y));
      }
      return result;
    });
  }

  CodecResult ping(std::string_view bytes, ImageType type, ImageFileInfo& info) override {
    initializeLibraries();
    return guarded<CodecResult>([&] {
      Magick::Image picture;
      // Warnings are not thrown when only the header is read.
      picture.quiet(true);
      picture.subRange(1);
      picture.magick(magickName(type));
      picture.ping(Magick::Blob(bytes.data(), bytes.size()));
      info.typeText = typeTextOfMagick(picture.magick());
      // Sizes beyond INT32_MAX are clamped to it.
      info.width = static_cast<int32_t>(std::min<size_t>(picture.columns(), INT32_MAX));
      info.height = static_cast<int32_t>(std::min<size_t>(picture.rows(), INT32_MAX));
      const int depth = static_cast<int>(picture.depth());
      const bool palette = picture.classType() == MagickLib::PseudoClass;
      const bool gray = picture.colorSpace() == MagickLib::GRAYColorspace;
      const bool cmyk = picture.colorSpace() == MagickLib::CMYKColorspace;
      // A palette picture counts 8 bits whatever its depth; otherwise it is samples per pixel
      // times depth, so 8-bit RGB with alpha gives 4 x 8 = 32.
      info.bitsPerPixel = palette ? 8 : gray ? depth : cmyk ? 4 * depth : (picture.matte() ? 4 : 3) * depth;
      info.colourType = palette ? "Palette" : gray ? "Gray" : cmyk ? "CMYK" : "RGB";
      info.compressionText = compressionTextOfMagick(picture.compressType());
      return CodecResult{};
    });
  }

  // The library's picture is filled row by row, so no second packed copy
  // of the photo is made.
  CodecResult encode(const Image& image, ImageType format, std::string& bytes) override {
    initializeLibraries();
    return guarded<CodecResult>([&] {
      Magick::Image picture(
          Magick::Geometry(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height())),
          Magick::Color("white"));
      // The type is set and modifyImage called before the pixels are touched: modifyImage gives
      // this picture data of its own, so writing it changes no other picture.
      picture.type(Magick::TrueColorType);
      picture.modifyImage();
      // Scales 0 to 255 onto the full quantum range: the factor is 257 for a 16-bit quantum, so
      // 255 becomes 65535, and 1 for an 8-bit one.
      constexpr unsigned kQuantumPerLevel = std::numeric_limits<MagickLib::Quantum>::max() / 255u;
      for (int32_t y = 0; y < image.height(); ++y) {
        Magick::PixelPacket* pixels = picture.getPixels(0, y, static_cast<unsigned>(image.width()), 1);
        // A row that cannot be fetched ends the encode as a LibraryFault, with no bytes written.
        if (pixels == nullptr) return libraryFault<CodecResult>();
        const uint8_t* row = image.row(y);
        for (int32_t x = 0; x < image.width(); ++x, row += 3) {
          // The source rows hold blue, green, red in that order.
          pixels[x].blue = static_cast<MagickLib::Quantum>(row[0] * kQuantumPerLevel);
          pixels[x].green = static_cast<MagickLib::Quantum>(row[1] * kQuantumPerLevel);
          pixels[x].red = static_cast<MagickLib::Quantum>(row[2] * kQuantumPerLevel);
        }
        // Each row is committed before the next is fetched.
        picture.syncPixels();
      }
      // The file stores 8 bits per sample, whatever the library's quantum size.
      picture.depth(8);
      if (format == ImageType::Png) {
        // zlib level 1 with adaptive row filters: photos compress nearly as
        // well as at the default level, several times faster.
        picture.quality(15);
        picture.magick("PNG");
      } else {
        // Anything but PNG becomes an LZW-compressed TIFF.
        picture.compressType(MagickLib::LZWCompression);
        picture.magick("TIFF");
      }
      Magick::Blob blob;
      picture.write(&blob);
      // bytes is replaced only after the write succeeds, since a failed write throws first.
      bytes.assign(static_cast<const char*>(blob.data()), blob.length());
      return CodecResult{};
    });
  }

  // Needs only the library's TIFF handlers, not GraphicsMagick.
  std::optional<TiffTags> tiffTags(std::string_view bytes) override {
    initializeTiff();
    MemoryTiff memory{bytes};
    const TiffPtr tiff{memory.open()};
    if (!tiff) return std::nullopt;
    TiffTags tags;
    uint16_t extraCount = 0;
    uint16_t* extraValues = nullptr;
    // Any ExtraSamples tag counts, whatever its values.
    tags.hasExtraSamples = TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraValues) == 1;
    uint32_t subfileType = 0;
    // newSubfileType is set only when the tag is present.
    if (TIFFGetField(tiff.get(), TIFFTAG_SUBFILETYPE, &subfileType) == 1) tags.newSubfileType = subfileType;
    return tags;
  }

  // TIFFGetField leaves a variable unchanged when its tag is missing, so width, height and
  // photometric keep 0; the Defaulted calls fill in TIFF's defaults for bits, samples and
  // compression.
  bool tiffInfo(std::string_view bytes, ImageFileInfo& info) override {
    initializeTiff();
    MemoryTiff memory{bytes};
    const TiffPtr tiff{memory.open()};
    if (!tiff) return false;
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
    // For example, 8 bits x 3 samples give 24.
    info.bitsPerPixel = bits * samples;
    info.compressionText = tiffCompressionText(compression);
    // Photometric 0 and 1 (white or black as zero) read as Gray, 3 as Palette and 5 as CMYK; every
    // other value, YCbCr included, reads as RGB, and a missing tag reads as Gray.
    info.colourType = photometric == PHOTOMETRIC_SEPARATED    ? "CMYK"
                      : photometric <= PHOTOMETRIC_MINISBLACK ? "Gray"
                      : photometric == PHOTOMETRIC_PALETTE    ? "Palette"
                                                              : "RGB";
    return true;
  }
};

}  // namespace

}  // namespace lumora::imaging

// extern "C" keeps the name unmangled for the lookup by kMagickModuleEntry; the codec is built on
// the first call as a function-local static, and each call returns that same object.
extern "C" __attribute__((visibility("default"))) lumora::imaging::MagickCodec* lumoraCreateMagickCodec() {
  static lumora::imaging::Codec codec;
  return &codec;
}
