/*
 * Reads camera raw files through libraw: the size and orientation, the developed picture, the
 * embedded preview and the shooting facts. Each public entry opens a LibRaw object over bytes or a
 * file into an Opened, which carries the object and the first failing status through the size
 * check. The helpers return early on a failed status. Bitmaps are copied from libraw's RGB into
 * the codec's BGR Image, and the preview is turned upright here, since it comes as stored.
 */
#include "imaging/raw_codec.h"

#include <libraw/libraw.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>

#include "imaging/magick_codec.h"
#include "imaging/orientation.h"
#include "imaging/picture_scale.h"

namespace lumora::imaging::raw {

namespace fs = std::filesystem;

namespace {

std::string textOf(int code) {
  const char* text = libraw_strerror(code);
  return std::string("camera raw data cannot be read (") + (text != nullptr ? text : "unknown error") + ")";
}

// libraw's turn of the sensor's picture: 3 half a turn, 5 a quarter turn
// anticlockwise, 6 a quarter turn clockwise.
Orientation orientationOfFlip(int flip) {
  // Other flip values, 0 among them, give Normal, so the picture is shown as stored.
  switch (flip) {
    case 3: return Orientation::Rotate180;
    case 5: return Orientation::Rotate270;
    case 6: return Orientation::Rotate90;
    default: return Orientation::Normal;
  }
}

// Owns the LibRaw object and the status of the last step; later steps are skipped once the status
// is not LIBRAW_SUCCESS.
struct Opened {
  std::unique_ptr<LibRaw> raw;
  int code = LIBRAW_SUCCESS;
};

// libraw set to develop with the camera's white balance into 8-bit sRGB.
Opened prepared(bool upright) {
  Opened opened;
  opened.raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  libraw_output_params_t& params = opened.raw->imgdata.params;
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB
  params.output_bps = 8;
  // -1 lets libraw turn the developed picture and its sizes by the file's own flip; 0 keeps them
  // as stored.
  params.user_flip = upright ? -1 : 0;
  return opened;
}

// The size checked against the codec's limits before anything is unpacked.
void checkLimits(Opened& opened) {
  if (opened.code != LIBRAW_SUCCESS) return;
  const libraw_image_sizes_t& sizes = opened.raw->imgdata.sizes;
  // Both the sensor's raw size and the picture size it yields are checked, and either one too
  // large fails the open.
  if (!fitsImageLimits(sizes.raw_width, sizes.raw_height) || !fitsImageLimits(sizes.width, sizes.height)) {
    opened.code = LIBRAW_TOO_BIG;
  }
}

// The file opened over `bytes`, which must outlive it (libraw reads them
// in place).
Opened open(std::string_view bytes, bool upright) {
  Opened opened = prepared(upright);
  opened.code = opened.raw->open_buffer(const_cast<char*>(bytes.data()), bytes.size());
  checkLimits(opened);
  return opened;
}

// The file opened where it lies: libraw reads the parts it needs as it
// goes (the header, later the preview or the raw data), not the whole file.
// Only a regular file is opened: a named pipe would wait for a writer.
Opened open(const fs::path& file, bool upright) {
  Opened opened = prepared(upright);
  struct stat info {};
  // A missing file, or a directory, device or pipe, reports LIBRAW_IO_ERROR, which callers turn
  // into an unreadable result or no preview.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    opened.code = LIBRAW_IO_ERROR;
    return opened;
  }
  opened.code = opened.raw->open_file(file.c_str());
  checkLimits(opened);
  return opened;
}

struct ProcessedFree {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedFree>;

// An RGB bitmap from libraw as 24-bit BGR; an empty image for any other form.
Image imageOfBitmap(const libraw_processed_image_t& bitmap) {
  // The data_size check keeps the copy below within the data block, which is read as packed rows
  // of width * 3 bytes.
  if (bitmap.type != LIBRAW_IMAGE_BITMAP || bitmap.colors != 3 || bitmap.bits != 8 ||
      !fitsImageLimits(bitmap.width, bitmap.height) || bitmap.data_size < size_t{bitmap.width} * bitmap.height * 3) {
    return {};
  }
  Image image(bitmap.width, bitmap.height);
  for (int32_t y = 0; y < image.height(); ++y) {
    const uint8_t* source = bitmap.data + static_cast<size_t>(y) * bitmap.width * 3;
    uint8_t* target = image.row(y);
    for (int32_t x = 0; x < image.width(); ++x, source += 3, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
  }
  return image;
}

struct TurboDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// A preview JPEG decoded at the smallest of 1/8, 1/4, 1/2, 1/1 whose sides
// are at least `width` x `height` (in the stored, unturned orientation).
Image decodePreviewJpeg(const unsigned char* jpeg, size_t size, int32_t width, int32_t height) {
  const std::unique_ptr<void, TurboDestroy> handle(tjInitDecompress());
  if (!handle) return {};
  int fullWidth = 0;
  int fullHeight = 0;
  int subsampling = 0;
  int colourspace = 0;
  if (tjDecompressHeader3(handle.get(), jpeg, static_cast<unsigned long>(size), &fullWidth, &fullHeight, &subsampling,
                          &colourspace) != 0 ||
      !fitsImageLimits(fullWidth, fullHeight) || colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
    return {};
  }
  int scale = 1;
  // Sides are rounded up as TJSCALED rounds them. A 4000 x 3000 preview wanted at 480 x 360
  // decodes at 1/8 (500 x 375), and wanted at 1200 x 900 it falls to 1/2 (2000 x 1500).
  for (const int candidate : {8, 4, 2}) {
    if ((fullWidth + candidate - 1) / candidate >= width && (fullHeight + candidate - 1) / candidate >= height) {
      scale = candidate;
      break;
    }
  }
  const tjscalingfactor factor{1, scale};
  Image image(TJSCALED(fullWidth, factor), TJSCALED(fullHeight, factor));
  // The pitch is the Image's stride, so padded rows are filled in place, and a mere warning about
  // damaged but decodable data still keeps the image.
  if (tjDecompress2(handle.get(), jpeg, static_cast<unsigned long>(size), image.data(), image.width(),
                    static_cast<int>(image.stride()), image.height(), TJPF_BGR, 0) != 0 &&
      tjGetErrorCode(handle.get()) != TJERR_WARNING) {
    return {};
  }
  return image;
}

}  // namespace

namespace {

CodecResult infoOf(Opened opened, std::string_view typeText, bool upright, ImageFileInfo& info) {
  if (opened.code != LIBRAW_SUCCESS) return unreadable<CodecResult>(textOf(opened.code));
  opened.raw->adjust_sizes_info_only();
  const libraw_image_sizes_t& sizes = opened.raw->imgdata.sizes;
  info.typeText = std::string(typeText);
  info.width = sizes.iwidth;
  info.height = sizes.iheight;
  info.bitsPerPixel = 48;
  info.colourType = "RGB";
  info.compressionText = "RAW";
  const Orientation turn = orientationOfFlip(opened.raw->imgdata.sizes.flip);
  // The sizes above are already turned when upright.
  info.recordedOrientation = turn;
  // recordedOrientation always reports the camera's turn, while orientation is the turn the
  // returned sizes already include: Normal when libraw was told not to turn.
  info.orientation = upright ? turn : Orientation::Normal;
  return CodecResult{};
}

std::optional<Image> previewOf(Opened opened, bool upright, int32_t width, int32_t height) {
  if (opened.code != LIBRAW_SUCCESS) return std::nullopt;
  const Orientation turn = upright ? orientationOfFlip(opened.raw->imgdata.sizes.flip) : Orientation::Normal;
  if (opened.raw->unpack_thumb() != LIBRAW_SUCCESS) return std::nullopt;
  const libraw_thumbnail_t& thumbnail = opened.raw->imgdata.thumbnail;
  // The preview lies as the sensor does; its sides as they will stand.
  const bool swap = swapsSides(turn);
  // A 1616 x 1080 preview with flip 6 stands 1080 x 1616 once turned, and is compared with the
  // wanted size that way.
  const int32_t shownWidth = swap ? thumbnail.theight : thumbnail.twidth;
  const int32_t shownHeight = swap ? thumbnail.twidth : thumbnail.theight;
  // The wanted size has the developed picture's shape, so a preview cut
  // to another shape is refused here.
  if (!covers(shownWidth, shownHeight, width, height)) return std::nullopt;
  Image image;
  if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG && thumbnail.thumb != nullptr) {
    // The JPEG is decoded unturned, so the wanted sides are swapped back to the stored orientation
    // before the scale is chosen.
    image = decodePreviewJpeg(reinterpret_cast<const unsigned char*>(thumbnail.thumb), thumbnail.tlength,
                              swap ? height : width, swap ? width : height);
  } else {
    int code = LIBRAW_SUCCESS;
    // A preview that is not a JPEG is made into an RGB bitmap by libraw, and any form other than
    // 8-bit RGB leaves the image empty.
    const Processed bitmap(opened.raw->dcraw_make_mem_thumb(&code));
    if (bitmap && code == LIBRAW_SUCCESS) image = imageOfBitmap(*bitmap);
  }
  if (image.empty()) return std::nullopt;
  turnUprightInPlace(image, turn);
  // The decoded size comes from the JPEG or bitmap itself, which need not match the sides the
  // thumbnail record stated.
  if (!covers(image.width(), image.height(), width, height)) return std::nullopt;
  return image;
}

std::optional<ShotFacts> factsOf(const Opened& opened) {
  if (opened.code != LIBRAW_SUCCESS) return std::nullopt;
  const libraw_data_t& data = opened.raw->imgdata;
  ShotFacts facts;
  facts.make = data.idata.make;
  facts.model = data.idata.model;
  // A timestamp of 0 or less leaves dateTime empty, as does a time that localtime_r or strftime
  // cannot convert; the text is in the local time zone.
  if (data.other.timestamp > 0) {
    const std::time_t stamp = data.other.timestamp;
    std::tm local{};
    char text[32] = {};
    if (localtime_r(&stamp, &local) != nullptr && std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local) > 0) {
      facts.dateTime = text;
    }
  }
  facts.exposureSeconds = data.other.shutter;
  facts.fNumber = data.other.aperture;
  facts.iso = data.other.iso_speed;
  facts.focalLengthMm = data.other.focal_len;
  return facts;
}

}  // namespace

CodecResult readInfo(std::string_view bytes, std::string_view typeText, bool upright, ImageFileInfo& info) {
  try {
    // The Opened is a temporary handed to infoOf, so libraw is destroyed before this returns,
    // while `bytes` is still alive.
    return infoOf(open(bytes, upright), typeText, upright, info);
  } catch (const std::bad_alloc&) {
    return libraryFault<CodecResult>();
  }
}

CodecResult readInfo(const fs::path& file, std::string_view typeText, bool upright, ImageFileInfo& info) {
  try {
    return infoOf(open(file, upright), typeText, upright, info);
  } catch (const std::bad_alloc&) {
    return libraryFault<CodecResult>();
  }
}

ReadResult develop(std::string_view bytes, bool upright, bool halfSize) {
  try {
    Opened opened = open(bytes, upright);
    if (opened.code != LIBRAW_SUCCESS) return unreadable<ReadResult>(textOf(opened.code));
    // Set after the open and before unpack and dcraw_process, so that the development below runs
    // at half size.
    opened.raw->imgdata.params.half_size = halfSize ? 1 : 0;
    int code = opened.raw->unpack();
    if (code == LIBRAW_SUCCESS) code = opened.raw->dcraw_process();
    if (code != LIBRAW_SUCCESS) return unreadable<ReadResult>(textOf(code));
    // Declared after `opened`, so the bitmap is released first, once its pixels have been copied
    // into the Image.
    const Processed bitmap(opened.raw->dcraw_make_mem_image(&code));
    if (!bitmap || code != LIBRAW_SUCCESS) return unreadable<ReadResult>(textOf(code));
    ReadResult result;
    result.image = imageOfBitmap(*bitmap);
    if (result.image.empty()) return unreadable<ReadResult>("camera raw data developed into an unexpected form");
    return result;
  } catch (const std::bad_alloc&) {
    return libraryFault<ReadResult>();
  }
}

std::optional<Image> previewAtLeast(std::string_view bytes, bool upright, int32_t width, int32_t height) {
  try {
    return previewOf(open(bytes, upright), upright, width, height);
  } catch (const std::bad_alloc&) {
    // An allocation failure means no preview, as a missing or small one does, rather than a fault.
    return std::nullopt;
  }
}

std::optional<Image> previewAtLeast(const fs::path& file, bool upright, int32_t width, int32_t height) {
  try {
    return previewOf(open(file, upright), upright, width, height);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<ShotFacts> shotFacts(std::string_view bytes) {
  try {
    return factsOf(open(bytes, true));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<ShotFacts> shotFacts(const fs::path& file) {
  try {
    return factsOf(open(file, true));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace lumora::imaging::raw
