/*
 * Reads HEIF and AVIF files through libheif: their type and size, the primary image as 24-bit BGR
 * pixels, a thumbnail large enough for a requested size, and the Exif block. Every entry point
 * starts with open. It refuses files through declaredSizeRefusal, reads the caller's bytes into a
 * libheif context without copying them, and fetches the primary image handle, so those bytes must
 * outlive the Opened result. decodeHandle turns a handle into an Image, flattening any alpha onto
 * white. Failures come back as unreadable results carrying libheif's message, and allocation
 * failures as libraryFault.
 */
#include "imaging/heif_codec.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "imaging/heif_items.h"
#include "imaging/image_type.h"
#include "imaging/magick_codec.h"
#include "imaging/picture_scale.h"

namespace lumora::imaging::heif {

namespace {

// Reads four bytes, most significant first; 0 when fewer than four remain.
uint32_t bigEndian32(std::string_view bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void initialize() {
  // call_once makes heif_init run once, even when several threads open files at the same time.
  static std::once_flag once;
  // Never undone: the decoders' plug-ins stay loaded for the process.
  std::call_once(once, [] { (void)heif_init(nullptr); });
}

// Deleters that let each unique_ptr alias release its libheif object with the matching call on
// every return path.
struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Picture = std::unique_ptr<heif_image, ImageRelease>;

// Fixed text stands in when libheif gives no message or an empty one.
std::string textOf(const heif_error& error) {
  return error.message != nullptr && *error.message != '\0' ? std::string(error.message) : "damaged HEIF file";
}

// The file opened for reading; the bytes must outlive it (no copy).
struct Opened {
  // Declared before primary, so primary is destroyed first, while its context still exists.
  Context context;
  Handle primary;
  // Empty on success; callers check it before using context or primary.
  std::string error;
};

Opened open(std::string_view bytes) {
  initialize();
  Opened opened;
  if (std::optional<std::string> refusal = declaredSizeRefusal(bytes)) {
    opened.error = std::move(*refusal);
    return opened;
  }
  opened.context.reset(heif_context_alloc());
  if (!opened.context) {
    opened.error = "the HEIF reader could not start";
    return opened;
  }
  // Pictures beyond the codec's limits are refused before any decoding.
  heif_context_set_maximum_image_size_limit(opened.context.get(), 1'000'000);
  heif_error error =
      heif_context_read_from_memory_without_copy(opened.context.get(), bytes.data(), bytes.size(), nullptr);
  if (error.code != heif_error_Ok) {
    opened.error = textOf(error);
    return opened;
  }
  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(opened.context.get(), &primary);
  // Handed to its owner before the error test, so a handle is released even when an error is
  // reported.
  opened.primary.reset(primary);
  if (error.code != heif_error_Ok || primary == nullptr) opened.error = textOf(error);
  return opened;
}

std::optional<std::string> sizeRefusal(const heif_image_handle* handle) {
  const int width = heif_image_handle_get_width(handle);
  const int height = heif_image_handle_get_height(handle);
  if (fitsImageLimits(width, height)) return std::nullopt;
  return "image too large or empty (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)";
}

// One image of the file as 24-bit BGR, alpha flattened onto white.
ReadResult decodeHandle(const heif_image_handle* handle) {
  if (const std::optional<std::string> refusal = sizeRefusal(handle)) return unreadable<ReadResult>(*refusal);
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  heif_image* decoded = nullptr;
  // Asks for interleaved RGB, with an alpha byte only when the handle has alpha, so each pixel is
  // 3 or 4 bytes.
  const heif_error error =
      heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  // Owned at once, so the decoded image is released on every path below.
  const Picture picture(decoded);
  if (error.code != heif_error_Ok || !picture) return unreadable<ReadResult>(textOf(error));
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(picture.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(picture.get(), heif_channel_interleaved);
  // Only 8 bits per channel are accepted; deeper output becomes an unreadable result.
  const int bits = heif_image_get_bits_per_pixel_range(picture.get(), heif_channel_interleaved);
  if (plane == nullptr || !fitsImageLimits(width, height) || bits != 8) {
    return unreadable<ReadResult>("HEIF picture in an unexpected form (" + std::to_string(bits) + " bits)");
  }
  ReadResult result;
  try {
    result.image = Image(width, height);
  } catch (const std::bad_alloc&) {
    return libraryFault<ReadResult>();
  }
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    // Each row starts at the plane's stride, which may exceed width × channels.
    const uint8_t* source = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* target = result.image.row(y);
    if (!alpha) {
      for (int x = 0; x < width; ++x, source += 3, target += 3) {
        // Swapping the first and third bytes turns RGB into BGR.
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
      }
      continue;
    }
    for (int x = 0; x < width; ++x, source += channels, target += 3) {
      // Only the alpha path reaches this loop, so opacity is source[3].
      const unsigned opacity = alpha ? source[3] : 255u;
      const auto over = [opacity](unsigned value) {
        // Blends over white with rounding: (value·a + 255·(255 − a) + 127) / 255. Example: value
        // 0, opacity 128 → (32385 + 127) / 255 = 127.
        return static_cast<uint8_t>((value * opacity + 255u * (255u - opacity) + 127u) / 255u);
      };
      target[0] = over(source[2]);
      target[1] = over(source[1]);
      target[2] = over(source[0]);
    }
  }
  return result;
}

}  // namespace

// Fills info from the primary handle without decoding any pixels.
CodecResult readInfo(std::string_view bytes, ImageFileInfo& info) {
  try {
    const Opened opened = open(bytes);
    if (!opened.error.empty()) return unreadable<CodecResult>(opened.error);
    const heif_image_handle* handle = opened.primary.get();
    // A picture of no pixels (its size box missing or zero) is no picture.
    if (const std::optional<std::string> refusal = sizeRefusal(handle)) return unreadable<CodecResult>(*refusal);
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    // Below 8 counts as 8; bitsPerPixel is that times 3 or 4 channels. Example: 10 bits with alpha
    // gives 40.
    const int bits = std::max(heif_image_handle_get_luma_bits_per_pixel(handle), 8);
    // The signature decides AVIF or HEIF, and the compression text follows from that type.
    info.typeText = imageTypeOfSignature(bytes) == ImageType::Avif ? "AVIF" : "HEIF";
    info.width = heif_image_handle_get_width(handle);
    info.height = heif_image_handle_get_height(handle);
    info.bitsPerPixel = (alpha ? 4 : 3) * bits;
    info.colourType = "RGB";
    info.compressionText = info.typeText == "AVIF" ? "AV1" : "HEVC";
    return CodecResult{};
  } catch (const std::bad_alloc&) {
    return libraryFault<CodecResult>();
  }
}

ReadResult decode(std::string_view bytes) {
  try {
    const Opened opened = open(bytes);
    if (!opened.error.empty()) return unreadable<ReadResult>(opened.error);
    return decodeHandle(opened.primary.get());
  } catch (const std::bad_alloc&) {
    return libraryFault<ReadResult>();
  }
}

ReadResult decodeAtLeast(std::string_view bytes, int32_t width, int32_t height) {
  try {
    const Opened opened = open(bytes);
    if (!opened.error.empty()) return unreadable<ReadResult>(opened.error);
    const heif_image_handle* primary = opened.primary.get();
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    // At most 64 thumbnail IDs are listed; a negative count gives none.
    std::vector<heif_item_id> ids(static_cast<size_t>(std::clamp(count, 0, 64)));
    const int listed =
        ids.empty() ? 0
                    : heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), static_cast<int>(ids.size()));
    Handle best;
    int64_t bestPixels = 0;
    for (int i = 0; i < listed; ++i) {
      heif_image_handle* thumbnail = nullptr;
      if (heif_image_handle_get_thumbnail(primary, ids[static_cast<size_t>(i)], &thumbnail).code != heif_error_Ok) {
        continue;
      }
      // Owned at once; a thumbnail not chosen is released when held leaves scope at the end of the
      // iteration.
      Handle held(thumbnail);
      const int w = heif_image_handle_get_width(thumbnail);
      const int h = heif_image_handle_get_height(thumbnail);
      const int64_t pixels = int64_t{w} * h;
      // Keeps the smallest thumbnail that covers the requested size; ties keep the earlier one,
      // since pixels must be strictly fewer.
      if (covers(w, h, width, height) && (!best || pixels < bestPixels)) {
        best = std::move(held);
        bestPixels = pixels;
      }
    }
    if (best) {
      ReadResult thumbnail = decodeHandle(best.get());
      if (thumbnail.ok()) return thumbnail;
    }
    // The primary image is decoded when no thumbnail covers the size or the chosen one fails to
    // decode.
    return decodeHandle(primary);
  } catch (const std::bad_alloc&) {
    return libraryFault<ReadResult>();
  }
}

std::optional<std::string> exifBlock(std::string_view bytes) {
  const Opened opened = open(bytes);
  if (!opened.error.empty()) return std::nullopt;
  heif_item_id id = 0;
  // Only the first Exif metadata block of the primary image is requested.
  if (heif_image_handle_get_list_of_metadata_block_IDs(opened.primary.get(), "Exif", &id, 1) < 1) return std::nullopt;
  const size_t size = heif_image_handle_get_metadata_size(opened.primary.get(), id);
  // Needs the 4-byte distance plus an 8-byte TIFF header; 64 MiB is the most accepted.
  if (size < 4 + 8 || size > (64u << 20)) return std::nullopt;
  std::string block(size, '\0');
  if (heif_image_handle_get_metadata(opened.primary.get(), id, block.data()).code != heif_error_Ok) return std::nullopt;
  // The block starts with the distance from its fifth byte to the TIFF
  // header (which an "Exif\0\0" signature usually precedes).
  const uint32_t skip = bigEndian32(block, 0);
  // size is at least 12 here, so size − 12 cannot wrap; the skip must leave 8 bytes. Example: size
  // 100, skip 6 → bytes 10 to 99.
  if (skip > size - 4 - 8) return std::nullopt;
  return block.substr(4 + skip);
}

}  // namespace lumora::imaging::heif
