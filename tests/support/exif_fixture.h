#pragma once

// A camera's Exif segment written by the test: IFD0 with the maker and
// the orientation, and an Exif IFD with the date taken and, when asked,
// the pixel size. Enough to tell a reader which way up the camera was held
// and to see which of its bytes a writer changed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::test_support {

inline constexpr std::string_view kFixtureMake = "Lumora Test Camera";
inline constexpr std::string_view kFixtureDate = "2024:05:01 10:20:30";

struct ExifFixture {
  uint16_t orientation = 1;  // 0: no orientation entry
  bool bigEndian = false;
  uint32_t pixelWidth = 0;  // 0: no pixel size entries
  uint32_t pixelHeight = 0;
};

// The TIFF block alone.
inline std::string exifTiffBlock(const ExifFixture& fixture) {
  struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::string data;    // values longer than 4 bytes, placed after the IFDs
    uint32_t value = 0;  // otherwise
  };
  std::string out;
  const auto put = [&](uint32_t value, int length) {
    for (int i = 0; i < length; ++i) {
      const int shift = 8 * (fixture.bigEndian ? length - 1 - i : i);
      out += static_cast<char>((value >> shift) & 0xFF);
    }
  };
  std::vector<Entry> ifd0{
      {0x010F, 2, static_cast<uint32_t>(kFixtureMake.size() + 1), std::string(kFixtureMake) + '\0'}};
  if (fixture.orientation != 0) ifd0.push_back({0x0112, 3, 1, {}, fixture.orientation});
  ifd0.push_back({0x8769, 4, 1, {}, 0});
  std::vector<Entry> exif{
      {0x9003, 2, static_cast<uint32_t>(kFixtureDate.size() + 1), std::string(kFixtureDate) + '\0'}};
  if (fixture.pixelWidth != 0) {
    exif.push_back({0xA002, 4, 1, {}, fixture.pixelWidth});
    exif.push_back({0xA003, 4, 1, {}, fixture.pixelHeight});
  }
  const auto ifdSize = [](const std::vector<Entry>& entries) { return 2 + 12 * entries.size() + 4; };
  const uint32_t exifIfd = static_cast<uint32_t>(8 + ifdSize(ifd0));
  uint32_t data = static_cast<uint32_t>(exifIfd + ifdSize(exif));
  ifd0.back().value = exifIfd;
  std::string tail;
  const auto writeIfd = [&](std::vector<Entry>& entries) {
    put(static_cast<uint32_t>(entries.size()), 2);
    for (Entry& entry : entries) {
      put(entry.tag, 2);
      put(entry.type, 2);
      put(entry.count, 4);
      if (!entry.data.empty()) {
        put(data, 4);
        data += static_cast<uint32_t>(entry.data.size());
        tail += entry.data;
      } else if (entry.type == 3) {
        put(entry.value, 2);
        put(0, 2);
      } else {
        put(entry.value, 4);
      }
    }
    put(0, 4);
  };
  out += fixture.bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
  put(8, 4);
  writeIfd(ifd0);
  writeIfd(exif);
  return out + tail;
}

// The APP1 segment, marker and length included.
inline std::string exifSegment(const ExifFixture& fixture) {
  const std::string payload = std::string("Exif\0\0", 6) + exifTiffBlock(fixture);
  const size_t length = payload.size() + 2;
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + payload;
}

// A JPEG's bytes with `segment` right after its start-of-image marker.
inline std::string withSegment(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace lumora::test_support
