/*
 * Finds, reads and edits in place the Exif TIFF block of a JPEG or TIFF file, and copies whole
 * metadata segments from one JPEG into another. TiffView gives bounds-checked reads in the block's
 * byte order. firstIfd and findEntry locate a directory entry, and inlineNumber and
 * setInlineNumber read or write the value held inside that 12-byte entry, so edits only overwrite
 * existing bytes. walkSegments visits the marker segments before the first scan and serves
 * jpegExifBlock, markJpegUpright, jpegMetadata and withSegments. withSourceMetadata chains these
 * steps: it lifts the source's Exif and ICC segments, adjusts its copy of the Exif block, and
 * inserts the segments into the new JPEG.
 */
#include "imaging/exif_data.h"

#include <array>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace lumora::imaging {

namespace {

constexpr uint16_t kImageWidthTag = 256;
constexpr uint16_t kImageLengthTag = 257;
constexpr uint16_t kOrientationTag = 274;
constexpr uint16_t kExifIfdTag = 0x8769;
constexpr uint16_t kPixelXDimensionTag = 0xA002;
constexpr uint16_t kPixelYDimensionTag = 0xA003;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
// Camera directories hold a few hundred entries; more is no Exif data.
constexpr uint32_t kMaxEntries = 4096;
// Signatures that open an Exif, XMP or ICC payload. Each length is given explicitly so the
// trailing NUL bytes take part in the comparison; a view built from the literal alone would stop
// at the first NUL.
constexpr std::string_view kExifSignature{"Exif\0\0", 6};
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kIccSignature{"ICC_PROFILE\0", 12};

// Returns the byte as unsigned so comparisons with 0xFF and shifts work; the caller must already
// have checked `at` against the size.
uint8_t byteAt(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

// Reads and writes inside one TIFF block, in its byte order. Offsets are
// from the block's first byte; a read the block cannot satisfy gives
// std::nullopt.
class TiffView {
 public:
  // Valid only for at least 8 bytes that start with the little-endian ('II') or big-endian ('MM')
  // TIFF header; those 8 bytes include the first directory offset that firstIfd reads at 4.
  explicit TiffView(std::string_view block) : m_block(block) {
    m_valid = block.size() >= 8 && ((block.substr(0, 4) == std::string_view("II*\0", 4)) ||
                                    (block.substr(0, 4) == std::string_view("MM\0*", 4)));
    // Stays false for an invalid block, so reads on one fall back to little-endian order.
    m_bigEndian = m_valid && block[0] == 'M';
  }
  [[nodiscard]] bool valid() const { return m_valid; }
  [[nodiscard]] bool bigEndian() const { return m_bigEndian; }

  // Builds the value most significant byte first: forward through the bytes for big-endian,
  // backward for little-endian. Example: bytes 06 00 at offset 8 of an 'II' block are taken at 9
  // then 8, giving 6. The bound is summed in 64 bits, so offsets made from 32-bit values plus
  // entry sizes cannot wrap.
  [[nodiscard]] std::optional<uint32_t> number(uint64_t offset, int length) const {
    if (offset + static_cast<uint64_t>(length) > m_block.size()) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
      const int at = m_bigEndian ? i : length - 1 - i;
      value = (value << 8) | byteAt(m_block, static_cast<size_t>(offset) + static_cast<size_t>(at));
    }
    return value;
  }
  [[nodiscard]] std::optional<uint32_t> u16(uint64_t offset) const { return number(offset, 2); }
  [[nodiscard]] std::optional<uint32_t> u32(uint64_t offset) const { return number(offset, 4); }

 private:
  std::string_view m_block;
  bool m_valid = false;
  bool m_bigEndian = false;
};

// Where one directory entry lies, with its type and count; its 4-byte value field at offset + 8 is
// read only through inlineNumber.
struct Entry {
  uint64_t offset = 0;  // of the 12-byte entry in the block
  uint16_t type = 0;
  uint32_t count = 0;
};

// The entry of `tag` in the directory at `ifd`.
std::optional<Entry> findEntry(const TiffView& tiff, uint64_t ifd, uint16_t tag) {
  // A directory is a 2-byte entry count followed by 12-byte entries: tag, type, count, then the
  // value or its offset.
  const std::optional<uint32_t> count = tiff.u16(ifd);
  if (!count || *count > kMaxEntries) return std::nullopt;
  for (uint32_t k = 0; k < *count; ++k) {
    const uint64_t at = ifd + 2 + 12 * uint64_t{k};
    const std::optional<uint32_t> found = tiff.u16(at);
    const std::optional<uint32_t> type = tiff.u16(at + 2);
    const std::optional<uint32_t> n = tiff.u32(at + 4);
    // An entry cut short by the block's end ends the search with no result. Checking the value
    // field here lets callers read or write at offset + 8 knowing those 4 bytes exist.
    if (!found || !type || !n || !tiff.u32(at + 8)) return std::nullopt;
    // The first entry with the tag wins; later duplicates are never looked at.
    if (*found == tag) return Entry{at, static_cast<uint16_t>(*type), *n};
  }
  return std::nullopt;
}

std::optional<uint64_t> firstIfd(const TiffView& tiff) {
  if (!tiff.valid()) return std::nullopt;
  const std::optional<uint32_t> ifd = tiff.u32(4);
  // An offset below 8 would overlap the header itself.
  if (!ifd || *ifd < 8) return std::nullopt;
  return *ifd;
}

// A SHORT or LONG entry of count 1: the value sits in the entry itself.
std::optional<uint32_t> inlineNumber(const TiffView& tiff, const Entry& entry) {
  // With count 1 the value fits in the entry's 4-byte field; a SHORT takes its first 2 bytes in
  // either byte order.
  if (entry.count != 1) return std::nullopt;
  if (entry.type == kShort) return tiff.u16(entry.offset + 8);
  if (entry.type == kLong) return tiff.u32(entry.offset + 8);
  return std::nullopt;
}

// Writes the low `length` bytes of value in the given order, without a bounds check, at places
// already read through TiffView. Example: 0x0102 as 2 big-endian bytes uses shift 8, then 0,
// writing 01 02.
void put(std::string& bytes, size_t at, uint32_t value, int length, bool bigEndian) {
  for (int i = 0; i < length; ++i) {
    const int shift = 8 * (bigEndian ? length - 1 - i : i);
    bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// Writes `value` into an inline SHORT or LONG entry of count 1; false when
// the entry is of another kind or a SHORT cannot hold the value.
bool setInlineNumber(std::string& bytes, const TiffBlockPlace& place, const TiffView& tiff, const Entry& entry,
                     uint32_t value) {
  if (entry.count != 1) return false;
  // entry.offset counts from the block, so the block's place in `bytes` is added; +8 reaches the
  // value field.
  const size_t at = place.offset + static_cast<size_t>(entry.offset) + 8;
  if (entry.type == kShort) {
    // A value over 0xFFFF would be cut short in a SHORT, so the entry is left as it was.
    if (value > 0xFFFF) return false;
    put(bytes, at, value, 2, tiff.bigEndian());
    return true;
  }
  if (entry.type == kLong) {
    put(bytes, at, value, 4, tiff.bigEndian());
    return true;
  }
  return false;
}

// The segments of a JPEG before its first scan, each as where its marker
// starts, the marker, and where its payload (after the length) starts and
// ends. The walk stops at the first scan, at the end of the image, or at a
// segment that runs past the data.
struct Segment {
  size_t start = 0;
  uint8_t marker = 0;
  size_t payload = 0;
  size_t end = 0;
};

template <typename Visit>
void walkSegments(std::string_view jpeg, Visit visit) {
  // visit returns false to stop early. Data that does not begin with FF D8 yields no segments.
  if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) return;
  size_t at = 2;
  // Four bytes leave room for a marker and its two length bytes.
  while (at + 4 <= jpeg.size()) {
    if (byteAt(jpeg, at) != 0xFF) return;
    const size_t start = at;
    // Fill bytes may stand before a marker.
    while (at < jpeg.size() && byteAt(jpeg, at) == 0xFF) ++at;
    if (at + 3 > jpeg.size()) return;
    const uint8_t marker = byteAt(jpeg, at);
    // Start of scan and end of image end the walk; entropy-coded data, not segments, follow a
    // scan.
    if (marker == 0xDA || marker == 0xD9) return;
    ++at;
    // Restart and TEM markers stand alone with no length, so the walk moves straight on to the
    // next marker.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    // The big-endian length counts its own two bytes but not the marker. Example: 00 10 gives 16,
    // a payload from at + 2 to at + 16.
    const size_t length = (size_t{byteAt(jpeg, at)} << 8) | byteAt(jpeg, at + 1);
    if (length < 2 || at + length > jpeg.size()) return;
    // start is the first 0xFF, fill bytes included, so jpegMetadata copies a segment whole from
    // there.
    if (!visit(Segment{start, marker, at + 2, at + length})) return;
    at += length;
  }
}

// The length test keeps substr from comparing a payload shorter than the signature.
bool startsWith(std::string_view bytes, const Segment& segment, std::string_view signature) {
  return segment.end - segment.payload >= signature.size() &&
         bytes.substr(segment.payload, signature.size()) == signature;
}

// tiff:Orientation in an XMP packet, as an attribute ="6" or an element
// >6<; the digit's place.
std::optional<size_t> xmpOrientationDigit(std::string_view xmp) {
  constexpr std::string_view kName = "tiff:Orientation";
  // Each occurrence of the name is tried in turn until one is followed by a digit in an accepted
  // form.
  for (size_t at = xmp.find(kName); at != std::string_view::npos; at = xmp.find(kName, at + 1)) {
    size_t digit = at + kName.size();
    // An optional '=' and then an optional quote or '>' may stand before the digit. Example:
    // tiff:Orientation="6" steps past = and ", finds 6, and accepts it because '"' follows.
    if (digit < xmp.size() && xmp[digit] == '=') ++digit;
    if (digit < xmp.size() && (xmp[digit] == '"' || xmp[digit] == '\'' || xmp[digit] == '>')) ++digit;
    // Only one digit from 1 to 8 directly followed by a quote or '<' counts, so writing '1' over
    // it keeps the packet's length.
    if (digit + 1 < xmp.size() && xmp[digit] >= '1' && xmp[digit] <= '8' &&
        (xmp[digit + 1] == '"' || xmp[digit + 1] == '\'' || xmp[digit + 1] == '<')) {
      return digit;
    }
  }
  return std::nullopt;
}

}  // namespace

// The first APP1 segment with the Exif signature gives the block: from just after the signature to
// the segment's end, as offsets into jpeg.
std::optional<TiffBlockPlace> jpegExifBlock(std::string_view jpeg) {
  std::optional<TiffBlockPlace> found;
  walkSegments(jpeg, [&](const Segment& segment) {
    if (segment.marker == 0xE1 && startsWith(jpeg, segment, kExifSignature)) {
      const size_t offset = segment.payload + kExifSignature.size();
      found = TiffBlockPlace{offset, segment.end - offset};
      return false;
    }
    return true;
  });
  return found;
}

// The first two bytes decide: a JPEG start marker leads to its segments; otherwise a valid TIFF
// header makes the whole file the block.
std::optional<TiffBlockPlace> exifBlockOf(std::string_view fileBytes) {
  if (fileBytes.size() >= 2 && byteAt(fileBytes, 0) == 0xFF && byteAt(fileBytes, 1) == 0xD8) {
    return jpegExifBlock(fileBytes);
  }
  if (TiffView(fileBytes).valid()) return TiffBlockPlace{0, fileBytes.size()};
  return std::nullopt;
}

// Reads only a SHORT of count 1 in the first directory; orientationOfTag maps the value, and its
// none passes through.
std::optional<Orientation> tiffOrientation(std::string_view tiff) {
  const TiffView view(tiff);
  const std::optional<uint64_t> ifd = firstIfd(view);
  if (!ifd) return std::nullopt;
  const std::optional<Entry> entry = findEntry(view, *ifd, kOrientationTag);
  if (!entry || entry->type != kShort) return std::nullopt;
  const std::optional<uint32_t> value = inlineNumber(view, *entry);
  return value ? orientationOfTag(*value) : std::nullopt;
}

Orientation recordedOrientation(std::string_view fileBytes) {
  const std::optional<TiffBlockPlace> block = exifBlockOf(fileBytes);
  if (!block) return Orientation::Normal;
  return tiffOrientation(fileBytes.substr(block->offset, block->size)).value_or(Orientation::Normal);
}

// Reads only what it needs instead of the whole file: the 8-byte head, then JPEG segment headers
// or the TIFF's first directory.
Orientation recordedOrientationOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Orientation::Normal;
  // clear() resets the failure flags left by an earlier short read, so the seek and the next read
  // can work; a read shorter than length gives none.
  const auto readAt = [&](uint64_t offset, size_t length) -> std::optional<std::string> {
    std::string bytes(length, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
    return bytes;
  };
  // Eight bytes cover both the JPEG marker test and a full TIFF header.
  const std::optional<std::string> head = readAt(0, 8);
  if (!head) return Orientation::Normal;
  if (byteAt(*head, 0) == 0xFF && byteAt(*head, 1) == 0xD8) {
    // Segment by segment up to the first scan: the Exif segment is near
    // the start, and nothing but its length is read of the others.
    uint64_t at = 2;
    // At most 256 markers are examined, which bounds the work on a file that keeps chaining
    // segments.
    for (int segments = 0; segments < 256; ++segments) {
      const std::optional<std::string> marker = readAt(at, 4);
      if (!marker || byteAt(*marker, 0) != 0xFF) break;
      const uint8_t kind = byteAt(*marker, 1);
      if (kind == 0xDA || kind == 0xD9) break;
      // A second 0xFF is a fill byte: move one byte on and read the marker again from there.
      if (kind == 0xFF) {
        ++at;  // a fill byte
        continue;
      }
      // The length includes its own two bytes, so the next marker is at at + 2 + length. Example:
      // at 2 with length 16 moves to 20.
      const size_t length = (size_t{byteAt(*marker, 2)} << 8) | byteAt(*marker, 3);
      if (length < 2) break;
      // Only APP1 segments long enough for the signature are read, and only their payload after
      // the length bytes.
      if (kind == 0xE1 && length >= 2 + kExifSignature.size()) {
        const std::optional<std::string> payload = readAt(at + 4, length - 2);
        if (!payload) break;
        // An APP1 that is not Exif is passed over and the walk goes on.
        if (payload->compare(0, kExifSignature.size(), kExifSignature) == 0) {
          return tiffOrientation(std::string_view(*payload).substr(kExifSignature.size()))
              .value_or(Orientation::Normal);
        }
      }
      at += 2 + length;
    }
    return Orientation::Normal;
  }
  // A TIFF file: its first directory, wherever it lies.
  const TiffView header(*head);
  const std::optional<uint64_t> ifd = firstIfd(header);
  if (!ifd) return Orientation::Normal;
  const std::optional<std::string> countBytes = readAt(*ifd, 2);
  if (!countBytes) return Orientation::Normal;
  // The count is decoded in the header's byte order, as TiffView would do.
  const uint32_t count = header.bigEndian() ? (uint32_t{byteAt(*countBytes, 0)} << 8) | byteAt(*countBytes, 1)
                                            : (uint32_t{byteAt(*countBytes, 1)} << 8) | byteAt(*countBytes, 0);
  // The same limit as findEntry, checked before reading 12 × count bytes.
  if (count > kMaxEntries) return Orientation::Normal;
  const std::optional<std::string> entries = readAt(*ifd + 2, 12 * size_t{count});
  if (!entries) return Orientation::Normal;
  // The directory alone, as a block of its own whose first directory
  // follows the 8-byte header.
  std::string block = head->substr(0, 4);
  // The new first-directory offset is 8 in the header's byte order, so the copied count and
  // entries follow the header directly.
  block += header.bigEndian() ? std::string("\0\0\0\x08", 4) : std::string("\x08\0\0\0", 4);
  // Four zero bytes stand as the next-directory link. Only inline values are read, so offsets in
  // the entries that point elsewhere in the file play no part.
  block += *countBytes + *entries + std::string(4, '\0');
  return tiffOrientation(block).value_or(Orientation::Normal);
}

// A place running past bytes is refused. The view reads the current bytes, and setInlineNumber
// writes into them at place.offset plus the entry's offset. Only an existing SHORT entry is
// changed; none is added.
bool setTiffOrientation(std::string& bytes, const TiffBlockPlace& place, Orientation orientation) {
  if (place.offset + place.size > bytes.size()) return false;
  const TiffView view(std::string_view(bytes).substr(place.offset, place.size));
  const std::optional<uint64_t> ifd = firstIfd(view);
  if (!ifd) return false;
  const std::optional<Entry> entry = findEntry(view, *ifd, kOrientationTag);
  return entry && entry->type == kShort && setInlineNumber(bytes, place, view, *entry, tagOf(orientation));
}

bool setTiffPixelSize(std::string& bytes, const TiffBlockPlace& place, uint32_t width, uint32_t height) {
  if (place.offset + place.size > bytes.size()) return false;
  const TiffView view(std::string_view(bytes).substr(place.offset, place.size));
  const std::optional<uint64_t> ifd = firstIfd(view);
  if (!ifd) return false;
  // Starts true and turns false only when a present entry refuses its value; a missing entry does
  // not count against it.
  bool all = true;
  const auto set = [&](uint64_t directory, uint16_t tag, uint32_t value) {
    if (const std::optional<Entry> entry = findEntry(view, directory, tag)) {
      // setInlineNumber is evaluated first, so every entry is tried even after an earlier one has
      // failed.
      all = setInlineNumber(bytes, place, view, *entry, value) && all;
    }
  };
  set(*ifd, kImageWidthTag, width);
  set(*ifd, kImageLengthTag, height);
  if (const std::optional<Entry> pointer = findEntry(view, *ifd, kExifIfdTag)) {
    // The Exif directory's offset is taken only from an inline count-1 pointer; a pointer back to
    // the first directory is ignored.
    const std::optional<uint32_t> exifIfd = inlineNumber(view, *pointer);
    if (exifIfd && *exifIfd != *ifd) {
      set(*exifIfd, kPixelXDimensionTag, width);
      set(*exifIfd, kPixelYDimensionTag, height);
    }
  }
  return all;
}

void unlinkTiffThumbnail(std::string& bytes, const TiffBlockPlace& place) {
  if (place.offset + place.size > bytes.size()) return;
  const TiffView view(std::string_view(bytes).substr(place.offset, place.size));
  const std::optional<uint64_t> ifd = firstIfd(view);
  if (!ifd) return;
  const std::optional<uint32_t> count = view.u16(*ifd);
  if (!count || *count > kMaxEntries) return;
  // The next-directory link follows the last entry. Example: a first directory at 8 with 10
  // entries puts it at 8 + 2 + 120 = 130.
  const uint64_t link = *ifd + 2 + 12 * uint64_t{*count};
  // Writes only when all four link bytes lie inside the block; zero ends the directory chain.
  if (!view.u32(link)) return;
  put(bytes, place.offset + static_cast<size_t>(link), 0, 4, view.bigEndian());
}

bool markJpegUpright(std::string& jpeg) {
  bool changed = false;
  std::vector<Segment> segments;
  // Collects the APP1 segments first and edits jpeg afterwards. No edit changes a length, so the
  // collected offsets stay right.
  walkSegments(jpeg, [&](const Segment& segment) {
    if (segment.marker == 0xE1) segments.push_back(segment);
    return true;
  });
  bool exifSeen = false;
  for (const Segment& segment : segments) {
    // Only the first Exif segment is edited, as jpegExifBlock finds it; every other APP1 is tested
    // for an XMP packet.
    if (!exifSeen && startsWith(jpeg, segment, kExifSignature)) {
      exifSeen = true;
      const size_t offset = segment.payload + kExifSignature.size();
      const TiffBlockPlace place{offset, segment.end - offset};
      const std::optional<Orientation> now = tiffOrientation(std::string_view(jpeg).substr(place.offset, place.size));
      // Written only when something other than Normal is recorded, so changed reports real edits.
      if (now && *now != Orientation::Normal) changed = setTiffOrientation(jpeg, place, Orientation::Normal) || changed;
    } else if (startsWith(jpeg, segment, kXmpSignature)) {
      const size_t offset = segment.payload + kXmpSignature.size();
      if (const std::optional<size_t> digit =
              xmpOrientationDigit(std::string_view(jpeg).substr(offset, segment.end - offset))) {
        // The digit's place counts from the packet's start, hence offset + digit.
        if (jpeg[offset + *digit] != '1') {
          jpeg[offset + *digit] = '1';
          changed = true;
        }
      }
    }
  }
  return changed;
}

// Keeps the first Exif APP1 whole and appends every ICC APP2 in order, so a profile split across
// several segments stays together.
JpegMetadata jpegMetadata(std::string_view jpeg) {
  JpegMetadata metadata;
  walkSegments(jpeg, [&](const Segment& segment) {
    const std::string_view whole = jpeg.substr(segment.start, segment.end - segment.start);
    if (segment.marker == 0xE1 && metadata.exif.empty() && startsWith(jpeg, segment, kExifSignature)) {
      metadata.exif = whole;
    } else if (segment.marker == 0xE2 && startsWith(jpeg, segment, kIccSignature)) {
      metadata.icc += whole;
    }
    return true;
  });
  return metadata;
}

std::string withSegments(std::string_view jpeg, std::string_view segments) {
  size_t at = 2;
  // The visitor returns false at once, so only the first segment is examined; otherwise `at` stays
  // 2, just after the start marker.
  walkSegments(jpeg, [&](const Segment& segment) {
    // A JFIF segment that opens the file keeps its place.
    if (segment.start == 2 && segment.marker == 0xE0) at = segment.end;
    return false;
  });
  std::string result;
  result.reserve(jpeg.size() + segments.size());
  result.append(jpeg.substr(0, at));
  result.append(segments);
  result.append(jpeg.substr(at));
  return result;
}

std::string withSourceMetadata(std::string_view newJpeg, std::string_view source, uint32_t width, uint32_t height,
                               bool upright) {
  JpegMetadata metadata = jpegMetadata(source);
  if (!metadata.exif.empty()) {
    // walkSegments needs the start-of-image bytes first, so they are put in front of the lone Exif
    // segment.
    const std::optional<TiffBlockPlace> block = jpegExifBlock("\xFF\xD8" + metadata.exif);
    if (block) {
      // The place found in the segment preceded by the two marker bytes.
      const TiffBlockPlace place{block->offset - 2, block->size};
      (void)setTiffPixelSize(metadata.exif, place, width, height);
      // Each edit changes the copy in metadata.exif, never source. Results are ignored, so an
      // entry that refuses a value is carried over unchanged.
      unlinkTiffThumbnail(metadata.exif, place);
      if (upright) (void)setTiffOrientation(metadata.exif, place, Orientation::Normal);
    }
  }
  if (!metadata.icc.empty()) {
    // The profile's colour space: bytes 16..19 of its header, which the
    // first segment carries after its signature and two sequence bytes.
    const size_t space = 4 + kIccSignature.size() + 2 + 16;
    // Example of the offset: 4 (marker and length) + 12 (signature) + 2 + 16 = 34. A profile too
    // short to hold it, or of another space, is dropped whole.
    if (metadata.icc.size() < space + 4 || metadata.icc.compare(space, 4, "RGB ") != 0) metadata.icc.clear();
  }
  // With nothing to carry, the new JPEG comes back unaltered.
  if (metadata.exif.empty() && metadata.icc.empty()) return std::string(newJpeg);
  // The Exif segment goes before the ICC segments.
  return withSegments(newJpeg, metadata.exif + metadata.icc);
}

}  // namespace lumora::imaging
