/*
 * Reads what a JPEG's markers reveal without decoding it. readJpegFrame scans for the first
 * start-of-frame segment and carries along an Adobe colour transform seen before it. jpegLayout
 * walks every segment and the coded data of each scan, recording where the end-of-image marker
 * ends and the first damage it meets. placeableJpegFrame runs cheap checks on the first and last
 * two bytes, then jpegLayout, then readJpegFrame, and accepts only frames within the program's
 * decoder limits.
 */
#include "imaging/jpeg_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "imaging/image_codec.h"

namespace lumora::imaging {

// Starts at offset 2, past the start-of-image marker the caller guarantees; each step of the loop
// needs a marker and its two length bytes.
std::optional<JpegFrame> readJpegFrame(std::string_view bytes) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  size_t at = 2;
  int adobeTransform = -1;
  while (at + 4 <= bytes.size()) {
    // The decoder skips stray bytes up to the next marker; so does this.
    if (byte(at) != 0xFF) {
      ++at;
      continue;
    }
    const unsigned char marker = byte(at + 1);
    // A repeated 0xFF is fill and 0x00 is a stuffed byte: neither starts a segment.
    if (marker == 0xFF || marker == 0x00) {
      ++at;
      continue;
    }
    const size_t length = (static_cast<size_t>(byte(at + 2)) << 8) | byte(at + 3);
    // Start-of-frame markers run from 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC, which hold Huffman
    // tables, a reserved code and arithmetic conditioning.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 10 > bytes.size()) return std::nullopt;
      JpegFrame result;
      result.precision = byte(at + 4);
      result.height = (static_cast<int64_t>(byte(at + 5)) << 8) | byte(at + 6);
      result.width = (static_cast<int64_t>(byte(at + 7)) << 8) | byte(at + 8);
      result.components = byte(at + 9);
      result.marker = marker;
      result.adobeTransform = adobeTransform;
      // Three component specifications of three bytes each follow.
      if (result.components == 3 && at + 19 <= bytes.size()) {
        result.namedRgb = byte(at + 10) == 'R' && byte(at + 13) == 'G' && byte(at + 16) == 'B';
      }
      return result;
    }
    if (marker == 0xDA) return std::nullopt;
    // APP14 "Adobe": version (2 bytes), flags (4), then the transform.
    if (marker == 0xEE && length >= 14 && at + 16 <= bytes.size() && bytes.substr(at + 4, 5) == "Adobe") {
      adobeTransform = byte(at + 15);
    }
    // The length counts its own two bytes but not the marker, so a segment with length 14 advances
    // at by 16; a length below 2 still steps past the marker and the length.
    at += 2 + std::max<size_t>(length, 2);
  }
  return std::nullopt;
}

namespace {

struct ComponentSampling {
  int id = 0;
  int64_t h = 1;
  int64_t v = 1;
};

// Rounds up for positive operands: ceilDiv(17, 8) is 3.
int64_t ceilDiv(int64_t a, int64_t b) {
  return (a + b - 1) / b;
}

std::string hex2(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

std::string markerName(unsigned marker) {
  return "0xFF" + hex2(marker);
}

// Markers that may end a scan's coded data: tables, restart interval,
// comments, application data, the next scan or frame, the line count and
// the end of the image.
bool mayFollowScan(unsigned marker) {
  return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xD9 && marker <= 0xDF) ||
         (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

}  // namespace

// Keeps walking past damage it can step over and records only the first; it returns on the
// end-of-image marker, when the bytes run out, or when a segment overruns them.
JpegLayout jpegLayout(std::string_view bytes) {
  JpegLayout layout;
  const size_t size = bytes.size();
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const auto damaged = [&](const std::string& what, size_t at) {
    if (layout.damage.empty()) layout.damage = what + " at offset " + std::to_string(at);
  };
  if (size < 2 || byte(0) != 0xFF || byte(1) != 0xD8) {
    layout.damage = "no start-of-image marker";
    return layout;
  }
  int64_t width = 0;
  int64_t height = 0;
  std::vector<ComponentSampling> components;
  int64_t restartInterval = 0;
  size_t at = 2;
  while (true) {
    if (at >= size) {
      damaged("the file ends before its end-of-image marker", size);
      return layout;
    }
    // Jumps to the next 0xFF, or to the end, where the next pass reports the file as cut short.
    if (byte(at) != 0xFF) {
      damaged("stray bytes between segments", at);
      const void* next = std::memchr(bytes.data() + at, 0xFF, size - at);
      at = next ? static_cast<size_t>(static_cast<const char*>(next) - bytes.data()) : size;
      continue;
    }
    // Any number of fill bytes may stand before a marker.
    while (at + 1 < size && byte(at + 1) == 0xFF) ++at;
    if (at + 1 >= size) {
      damaged("the file ends before its end-of-image marker", size);
      return layout;
    }
    const unsigned marker = byte(at + 1);
    if (marker == 0xD9) {
      layout.imageEnd = at + 2;
      return layout;
    }
    // These markers carry no length and cannot open a segment here; each is reported and stepped
    // over.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      damaged("marker " + markerName(marker) + " out of place", at);
      at += 2;
      continue;
    }
    if (at + 4 > size) {
      damaged("the file ends inside marker " + markerName(marker), at);
      return layout;
    }
    const size_t length = (static_cast<size_t>(byte(at + 2)) << 8) | byte(at + 3);
    // For at 100 and length 16, the body starts at 104 and the next marker is looked for at 118.
    if (length < 2 || at + 2 + length > size) {
      damaged("segment " + markerName(marker) + " runs past the end of the file", at);
      return layout;
    }
    const size_t body = at + 4;
    const size_t end = at + 2 + length;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // The body holds precision, height, width and component count, then per component an id, a
    // sampling byte (horizontal in the high nibble, vertical in the low, 0 read as 1) and a table
    // number; a later frame replaces the earlier components.
    if (frame && body + 6 <= end) {
      height = (static_cast<int64_t>(byte(body + 1)) << 8) | byte(body + 2);
      width = (static_cast<int64_t>(byte(body + 3)) << 8) | byte(body + 4);
      const size_t count = byte(body + 5);
      components.clear();
      for (size_t i = 0; i < count && body + 6 + 3 * i + 2 < end; ++i) {
        const unsigned sampling = byte(body + 7 + 3 * i);
        components.push_back(
            {byte(body + 6 + 3 * i), std::max<int64_t>(sampling >> 4, 1), std::max<int64_t>(sampling & 0x0F, 1)});
      }
    }
    // The restart interval holds for every later scan until another one replaces it; 0 leaves
    // restarts unchecked.
    if (marker == 0xDD && length >= 4) restartInterval = (static_cast<int64_t>(byte(body)) << 8) | byte(body + 1);
    at = end;
    if (marker != 0xDA) continue;

    // The scan's MCUs: one block of its component, or of all interleaved.
    int64_t hMax = 1;
    int64_t vMax = 1;
    for (const ComponentSampling& c : components) {
      hMax = std::max(hMax, c.h);
      vMax = std::max(vMax, c.v);
    }
    int64_t mcus = 0;
    const size_t inScan = length >= 3 ? byte(body) : 0;
    // With one component in the scan, an MCU is one 8 x 8 block of that component at its own
    // resolution: with 2 x 2 luma and 1 x 1 chroma at 1000 x 750, a chroma scan has ceil(500 / 8)
    // x ceil(375 / 8) = 63 x 47 = 2961 MCUs.
    if (width > 0 && height > 0 && inScan == 1 && length >= 4) {
      const auto found = std::find_if(components.begin(), components.end(),
                                      [&](const ComponentSampling& c) { return c.id == byte(body + 1); });
      if (found != components.end()) {
        mcus = ceilDiv(ceilDiv(width * found->h, hMax), 8) * ceilDiv(ceilDiv(height * found->v, vMax), 8);
      }
    } else if (width > 0 && height > 0 && inScan > 1) {
      // Interleaved, an MCU covers 8 hMax by 8 vMax pixels: the same picture gives ceil(1000 / 16)
      // x ceil(750 / 16) = 2961.
      mcus = ceilDiv(width, 8 * hMax) * ceilDiv(height, 8 * vMax);
    }
    // The coded data: a 0xFF in it is followed by 0x00, by a restart
    // marker in turn, or by the marker that ends it.
    int64_t restarts = 0;
    while (at < size) {
      const void* found = std::memchr(bytes.data() + at, 0xFF, size - at);
      if (!found) {
        at = size;
        break;
      }
      const size_t ff = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
      if (ff + 1 >= size) {
        at = size;
        break;
      }
      const unsigned next = byte(ff + 1);
      // A following 0x00 makes the 0xFF a data byte; a fill 0xFF steps only one byte, so the
      // search resumes on it.
      if (next == 0x00 || next == 0xFF) {
        at = ff + (next == 0x00 ? 2 : 1);
      } else if (next >= 0xD0 && next <= 0xD7) {
        // Restart markers count from 0xD0 to 0xD7 and then wrap.
        if (next != 0xD0 + static_cast<unsigned>(restarts % 8)) damaged("restart marker out of order", ff);
        ++restarts;
        at = ff + 2;
      } else if (mayFollowScan(next)) {
        // The ending marker is left at at, for the outer loop to read as the next segment.
        at = ff;
        break;
      } else {
        damaged("marker " + markerName(next) + " inside the coded data", ff);
        at = ff + 2;
      }
    }
    // Checked only when the scan ended on a marker; an interval of 100 over 2961 MCUs expects
    // ceil(2961 / 100) - 1 = 29 restart markers, since none follows the last interval.
    if (restartInterval > 0 && mcus > 0 && at < size) {
      const int64_t expected = ceilDiv(mcus, restartInterval) - 1;
      if (restarts != expected) {
        damaged(std::to_string(restarts) + " restart markers in a scan that has " + std::to_string(expected), at);
      }
    }
  }
}

std::optional<JpegFrame> placeableJpegFrame(std::string_view bytes) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
  if (byte(bytes.size() - 2) != 0xFF || byte(bytes.size() - 1) != 0xD9) return std::nullopt;
  const JpegLayout layout = jpegLayout(bytes);
  if (layout.imageEnd != bytes.size() || !layout.damage.empty()) return std::nullopt;
  const std::optional<JpegFrame> frame = readJpegFrame(bytes);
  if (!frame || frame->precision != 8 || frame->width <= 0 || frame->height <= 0) return std::nullopt;
  // What the decoder would refuse is not placed either.
  if (frame->width * frame->height > kMaxImagePixels) return std::nullopt;
  // Only Huffman-coded baseline, extended and progressive frames pass.
  if (frame->marker != 0xC0 && frame->marker != 0xC1 && frame->marker != 0xC2) return std::nullopt;
  if (frame->components != 1 && frame->components != 3) return std::nullopt;
  // Components named R, G and B, or an Adobe transform of 0, hold RGB rather than YCbCr samples.
  if (frame->components == 3 && (frame->namedRgb || frame->adobeTransform == 0)) return std::nullopt;
  return frame;
}

}  // namespace lumora::imaging
