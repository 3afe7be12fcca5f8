/*
 * Checks the sizes a HEIF file declares before any decoder runs, by parsing only the boxes that
 * hold them. declaredSizeRefusal takes the first top-level meta box and walks its children: iinf
 * gives item types by id, iloc gives where each item's data lies, iprp gives the ordered property
 * list with its ispe sizes and which properties each item uses, and idat gives the payload some
 * items point into. Every ispe is then held against the picture limits. Each grid or overlay
 * item's own output size is read from its first data bytes and compared with the last ispe tied to
 * it. All reads go through Fields, so a short field reads as 0 rather than past the end.
 */
#include "imaging/heif_items.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "imaging/image_codec.h"

namespace lumora::imaging::heif {

namespace {

// Reads big-endian fields from a byte range; a read past its end sets
// `failed` and yields 0, so a parse checks once at the end.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : m_bytes(bytes) {}

  // A width of 0 consumes nothing and gives 0, which readLocations relies on for fields whose
  // declared size is 0. A width above 8 cannot fit the result and fails like a read past the end.
  // Example: over bytes 01 02, read(2) gives 0x0102.
  uint64_t read(size_t width) {
    if (width > 8 || m_at + width > m_bytes.size()) {
      failed = true;
      m_at = m_bytes.size();
      return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(m_bytes[m_at + i]);
    m_at += width;
    return value;
  }
  std::string_view rest() const { return m_bytes.substr(m_at); }
  // Compares against what remains instead of adding to m_at, so a huge count cannot wrap; a failed
  // skip parks at the end like a failed read.
  void skip(size_t count) { m_at = count > m_bytes.size() - m_at ? (failed = true, m_bytes.size()) : m_at + count; }

  // Once set it stays set: m_at then sits at the end, so every later read of one byte or more
  // fails too.
  bool failed = false;

 private:
  std::string_view m_bytes;
  size_t m_at = 0;
};

// Calls `visit(type, payload)` for each whole box in `bytes`; false when a
// box runs past the end.
bool forEachBox(std::string_view bytes, const std::function<void(std::string_view, std::string_view)>& visit) {
  Fields fields(bytes);
  while (!fields.rest().empty()) {
    // `at` runs from this box's first byte; the type and payload are cut from it directly, not
    // through `fields`.
    const std::string_view at = fields.rest();
    uint64_t size = fields.read(4);
    fields.skip(4);
    size_t header = 8;
    // A size of 1 means a 64-bit size follows the type, making the header 16 bytes; a size of 0
    // means the box runs to the end of the bytes.
    if (size == 1) {
      size = fields.read(8);
      header = 16;
    } else if (size == 0) {
      size = at.size();
    }
    // A size smaller than its own header, such as 4, or one past the end stops the walk; boxes
    // already visited stay visited. Example: a 24-byte ftyp box yields a 16-byte payload, and the
    // next box starts at byte 24.
    if (fields.failed || size < header || size > at.size()) return false;
    visit(at.substr(4, 4), at.substr(header, static_cast<size_t>(size) - header));
    fields = Fields(at.substr(static_cast<size_t>(size)));
  }
  return true;
}

// The offset counts from Location::baseOffset in the source its constructionMethod picks; a length
// of 0 means up to that source's end.
struct Extent {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// A constructionMethod of 0 reads from the file and 1 from the idat payload; leadingData yields
// nothing for any other value.
struct Location {
  int constructionMethod = 0;
  uint64_t baseOffset = 0;
  std::vector<Extent> extents;
};

struct Size {
  uint64_t width = 0;
  uint64_t height = 0;
};

// The maps are keyed by item id, and a repeated id keeps its last entry. properties and isSize are
// always pushed together, so they have the same length, and the index checks in
// declaredSizeRefusal depend on that.
struct Items {
  std::map<uint32_t, std::string> types;
  std::map<uint32_t, Location> locations;
  std::vector<Size> properties;  // a size box's size, else none, by property index - 1
  std::vector<bool> isSize;
  std::map<uint32_t, std::vector<uint32_t>> associations;  // item -> property indexes (from 1)
  std::string_view itemData;                               // the idat box's payload
};

void readItemInfo(std::string_view payload, Items& items) {
  Fields fields(payload);
  const uint64_t version = fields.read(1);
  fields.skip(3);
  // After the version and flags comes the entry count, 16 bits in version 0 and 32 bits above. It
  // is skipped: the entries are whatever infe boxes follow.
  fields.skip(version == 0 ? 2 : 4);
  if (fields.failed) return;
  forEachBox(fields.rest(), [&](std::string_view type, std::string_view entry) {
    if (type != "infe") return;
    Fields infe(entry);
    const uint64_t infeVersion = infe.read(1);
    infe.skip(3);
    // Entries below version 2 carry no item type and are left out.
    if (infeVersion < 2) return;
    // The id is 16 bits in version 2 and 32 bits above; the 2 bytes skipped after it are the
    // protection index.
    const auto id = static_cast<uint32_t>(infe.read(infeVersion == 2 ? 2 : 4));
    infe.skip(2);
    const std::string_view itemType = infe.rest().substr(0, 4);
    if (!infe.failed && itemType.size() == 4) items.types[id] = std::string(itemType);
  });
}

void readLocations(std::string_view payload, Items& items) {
  Fields fields(payload);
  const uint64_t version = fields.read(1);
  fields.skip(3);
  const uint64_t sizes = fields.read(1);
  const uint64_t moreSizes = fields.read(1);
  // Each nibble gives a field width in bytes; for example, a byte of 0x44 means 4-byte offsets and
  // 4-byte lengths.
  const size_t offsetSize = sizes >> 4;
  const size_t lengthSize = sizes & 15;
  const size_t baseOffsetSize = moreSizes >> 4;
  // Only versions 1 and 2 carry an index size; in version 0 no extent index is read.
  const size_t indexSize = (version == 1 || version == 2) ? (moreSizes & 15) : 0;
  const uint64_t count = fields.read(version < 2 ? 2 : 4);
  for (uint64_t i = 0; i < count && !fields.failed; ++i) {
    const auto id = static_cast<uint32_t>(fields.read(version < 2 ? 2 : 4));
    Location location;
    // The low 4 bits of this 16-bit field are the construction method; version 0 keeps 0, data in
    // the file.
    if (version == 1 || version == 2) location.constructionMethod = static_cast<int>(fields.read(2) & 15);
    fields.skip(2);
    location.baseOffset = fields.read(baseOffsetSize);
    const uint64_t extentCount = fields.read(2);
    for (uint64_t e = 0; e < extentCount && !fields.failed; ++e) {
      // The extent index is read only to step over it.
      fields.read(indexSize);
      Extent extent;
      extent.offset = fields.read(offsetSize);
      extent.length = fields.read(lengthSize);
      location.extents.push_back(extent);
    }
    // An item whose entry ran short is dropped, and the loop ends there; items before it stay.
    if (!fields.failed) items.locations[id] = std::move(location);
  }
}

void readProperties(std::string_view payload, Items& items) {
  forEachBox(payload, [&](std::string_view type, std::string_view box) {
    // Every ipco property is pushed in order, ispe or not, so position i holds property index i +
    // 1.
    if (type == "ipco") {
      forEachBox(box, [&](std::string_view propertyType, std::string_view property) {
        Size size;
        const bool isSize = propertyType == "ispe";
        if (isSize) {
          Fields fields(property);
          // This skips version and flags; then width and height follow, 32 bits each. A truncated
          // ispe reads as 0 x 0.
          fields.skip(4);
          size.width = fields.read(4);
          size.height = fields.read(4);
        }
        items.properties.push_back(size);
        items.isSize.push_back(isSize);
      });
    } else if (type == "ipma") {
      Fields fields(box);
      const uint64_t version = fields.read(1);
      const uint64_t flags = fields.read(3);
      const uint64_t count = fields.read(4);
      for (uint64_t i = 0; i < count && !fields.failed; ++i) {
        const auto id = static_cast<uint32_t>(fields.read(version < 1 ? 2 : 4));
        const uint64_t associationCount = fields.read(1);
        for (uint64_t a = 0; a < associationCount && !fields.failed; ++a) {
          // Flags bit 0 picks 16-bit entries over 8-bit ones; the top bit marks the property
          // essential and is masked off. Example: with 8-bit entries, 0x83 gives index 3.
          const uint64_t index = (flags & 1) != 0 ? fields.read(2) & 0x7fff : fields.read(1) & 0x7f;
          items.associations[id].push_back(static_cast<uint32_t>(index));
        }
      }
    }
  });
}

// The first `wanted` bytes of an item's data, from the file or the idat
// box; fewer when the item is shorter or its extents point outside.
std::string leadingData(std::string_view file, const Items& items, const Location& location, size_t wanted) {
  std::string data;
  const std::string_view source = location.constructionMethod == 0 ? file : items.itemData;
  if (location.constructionMethod > 1) return data;
  for (const Extent& extent : location.extents) {
    if (data.size() >= wanted) break;
    const uint64_t start = location.baseOffset + extent.offset;
    // A start below baseOffset means the 64-bit sum wrapped.
    if (start < location.baseOffset || start > source.size()) break;
    const uint64_t available = source.size() - start;
    const uint64_t length = extent.length == 0 ? available : std::min(extent.length, available);
    // Each extent adds at most `wanted` bytes. Example: with wanted 32 and extents of 10 and 40
    // bytes, this appends 10 then 32, and the final trim leaves 32.
    data.append(source.substr(static_cast<size_t>(start), static_cast<size_t>(std::min<uint64_t>(length, wanted))));
    // An extent cut short by the source's end stops the walk, as later extents would not follow on
    // from it.
    if (length < extent.length) break;
  }
  return data.substr(0, wanted);
}

// The output size a grid or overlay item's data declares.
std::optional<Size> derivedOutputSize(std::string_view type, std::string_view data) {
  Fields fields(data);
  fields.read(1);
  const uint64_t flags = fields.read(1);
  // Flags bit 0 picks 32-bit width and height over 16-bit ones. Any type other than "grid" is read
  // as an overlay layout. Example: grid bytes 00 00 01 01 0F A0 0B B8 give 4000 x 3000.
  const size_t fieldSize = (flags & 1) != 0 ? 4 : 2;
  if (type == "grid") {
    fields.skip(2);  // rows and columns
  } else {
    fields.skip(4 * 2);  // the canvas fill colour
  }
  Size size;
  size.width = fields.read(fieldSize);
  size.height = fields.read(fieldSize);
  if (fields.failed) return std::nullopt;
  return size;
}

std::string sizeText(const Size& size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

// An empty size asks for no memory; the decoder refuses it in its turn.
bool tooLarge(const Size& size) {
  if (size.width == 0 || size.height == 0) return false;
  // Each side is clamped to 2^32 so a 64-bit value casts to int64 without turning negative while
  // staying past any limit.
  constexpr uint64_t kBeyondAnyLimit = uint64_t{1} << 32;
  return !fitsImageLimits(static_cast<int64_t>(std::min(size.width, kBeyondAnyLimit)),
                          static_cast<int64_t>(std::min(size.height, kBeyondAnyLimit)));
}

}  // namespace

std::optional<std::string> declaredSizeRefusal(std::string_view bytes) {
  std::string_view meta;
  // Boxes are read as far as they are whole, as the decoder reads them.
  forEachBox(bytes, [&](std::string_view type, std::string_view payload) {
    // Only the first meta box counts.
    if (type == "meta" && meta.empty()) meta = payload;
  });
  // meta holds 4 bytes of version and flags before its child boxes; with fewer, there is nothing
  // to check.
  if (meta.size() < 4) return std::nullopt;

  Items items;
  forEachBox(meta.substr(4), [&](std::string_view type, std::string_view payload) {
    if (type == "iinf") readItemInfo(payload, items);
    if (type == "iloc") readLocations(payload, items);
    if (type == "iprp") readProperties(payload, items);
    if (type == "idat") items.itemData = payload;
  });

  // Every ispe is checked, whether or not an item uses it.
  for (size_t i = 0; i < items.properties.size(); ++i) {
    if (items.isSize[i] && tooLarge(items.properties[i])) {
      return "image too large or empty (" + sizeText(items.properties[i]) + ")";
    }
  }
  for (const auto& [id, type] : items.types) {
    if (type != "grid" && type != "iovl") continue;
    const auto location = items.locations.find(id);
    const std::optional<Size> output = location == items.locations.end()
                                           ? std::nullopt
                                           : derivedOutputSize(type, leadingData(bytes, items, location->second, 32));
    if (!output) return "damaged HEIF file (a tiled picture without its layout)";
    if (tooLarge(*output)) return "image too large or empty (" + sizeText(*output) + ")";
    std::optional<Size> declared;
    // When an item has several ispe associated, the last one in its list counts.
    if (const auto found = items.associations.find(id); found != items.associations.end()) {
      for (const uint32_t index : found->second) {
        if (index >= 1 && index <= items.properties.size() && items.isSize[index - 1]) {
          declared = items.properties[index - 1];
        }
      }
    }
    // An output smaller than its ispe passes. One larger in either side, or one with no ispe, is
    // refused; for example, tiles making 8000 x 8000 against an ispe of 4000 x 3000.
    if (!declared || output->width > declared->width || output->height > declared->height) {
      return "damaged HEIF file (its tiles make " + sizeText(*output) + ", its size says " +
             (declared ? sizeText(*declared) : std::string("nothing")) + ")";
    }
  }
  return std::nullopt;
}

}  // namespace lumora::imaging::heif
