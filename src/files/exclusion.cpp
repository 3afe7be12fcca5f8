#include "files/exclusion.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "common/line_file.h"
#include "imaging/jpeg_frame.h"

namespace lumora::files {

namespace fs = std::filesystem;

namespace {

// Whether the file's first bytes show a JPEG that every decoder here reads
// (8-bit Huffman coding, grey or three components, a size within the
// limits): such a file is shown, and the rest of it need not be read. A
// folder of photos is checked as it opens, so this is most of the work.
bool plainJpegByItsStart(std::ifstream& in) {
  // The frame header follows the camera's Exif block (at most 64 KB).
  constexpr std::streamsize kStart = 96 * 1024;
  std::string start(static_cast<size_t>(kStart), '\0');
  in.read(start.data(), kStart);
  start.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (start.size() < 4 || static_cast<unsigned char>(start[0]) != 0xFF ||
      static_cast<unsigned char>(start[1]) != 0xD8) {
    return false;
  }
  const std::optional<imaging::JpegFrame> frame = imaging::readJpegFrame(start);
  return frame && frame->precision == 8 && (frame->marker == 0xC0 || frame->marker == 0xC1 || frame->marker == 0xC2) &&
         (frame->components == 1 || frame->components == 3) && imaging::fitsImageLimits(frame->width, frame->height);
}

}  // namespace

ExclusionReason exclusionReason(const fs::path& file, imaging::ImageCodec& codec) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  std::ifstream in(file, std::ios::binary);
  if (error || !in) return ExclusionReason::CannotOpen;
  if (size == 0) return ExclusionReason::ZeroLength;
  if (plainJpegByItsStart(in)) return ExclusionReason::None;

  const imaging::ImageFileInfo info = codec.readFileInfo(file);
  const std::string type = toUpperAscii(info.typeText);
  if (info.colourType == "CMYK" && (type == "JPEG" || type == "JPG")) return ExclusionReason::CmykJpeg;
  if (info.width <= 0 || info.height < 1) {
    // The decoders refuse a 12-bit JPEG before its size: say which it is.
    const std::optional<std::string> bytes = readWholeFile(file);
    if (bytes && bytes->size() > 2 && static_cast<unsigned char>((*bytes)[0]) == 0xFF &&
        static_cast<unsigned char>((*bytes)[1]) == 0xD8) {
      const std::optional<imaging::JpegFrame> frame = imaging::readJpegFrame(*bytes);
      if (frame && frame->precision == 12) return ExclusionReason::TwelveBitJpeg;
    }
    return ExclusionReason::NoPixels;
  }
  if (type == "TIF" || type == "TIFF") {
    if (const std::optional<imaging::TiffTags> tags = codec.readTiffTags(file)) {
      if (tags->hasExtraSamples) return ExclusionReason::TiffAlpha;
      // NewSubfileType 0 (the main image) is what most TIFF writers store, and
      // 1 (a reduced copy) is still a picture; only a mask cannot be shown.
      if (tags->newSubfileType && (*tags->newSubfileType & 4) != 0) return ExclusionReason::TiffMask;
    }
  }
  return ExclusionReason::None;
}

std::string_view exclusionReasonText(ExclusionReason reason) {
  switch (reason) {
    case ExclusionReason::None: return "shown";
    case ExclusionReason::CannotOpen: return "could not be opened";
    case ExclusionReason::ZeroLength: return "zero bytes in length";
    case ExclusionReason::CmykJpeg: return "a CMYK encoded JPEG image";
    case ExclusionReason::TwelveBitJpeg: return "a 12-bit JPEG image, which cannot be read (only 8-bit JPEGs can)";
    case ExclusionReason::NoPixels: return "reports zero pixels as height or width";
    case ExclusionReason::TiffAlpha: return "a TIF with a mask or alpha channel";
    case ExclusionReason::TiffMask: return "a TIF whose first image is a transparency mask";
  }
  return "shown";
}

std::string exclusionMessage(int count) {
  return "Note: Files of unsupported format will not display.\nNumber of files excluded: " + std::to_string(count) +
         "\n\nFiles will be excluded if they:\n- Contain a mask or alpha channel (TIF only)\n"
         "- Are CMYK encoded JPEG images\n- Are zero bytes in length\n- Report zero pixels as height or width\n"
         "- Could not be opened (access denied)";
}

}  // namespace lumora::files
