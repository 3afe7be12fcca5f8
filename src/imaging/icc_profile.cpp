/*
 * Finds the ICC profile embedded in JPEG, PNG or TIFF bytes, and writes one into a JPEG.
 * readEmbeddedProfile reads the first 256 KiB of a file and picks the format by its first bytes.
 * It rereads up to 64 MiB only when that format's headers may run past the head. Each parser walks
 * its own container (JPEG segments up to the scan, PNG chunks up to IDAT, the TIFF's first
 * directory) and hands the raw bytes to checked, which wants a plausible ICC header and trims to
 * the declared size. withJpegProfile writes the same APP2 sequence form that jpegProfile
 * assembles.
 */
#include "imaging/icc_profile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>

namespace lumora::imaging {

namespace {

// The 12 bytes include the trailing 0; each segment follows them with a 1-based sequence number
// and the total count.
constexpr std::array<uint8_t, 12> kIccMarker{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
// An ICC profile starts with its own size and has "acsp" at offset 36.
constexpr size_t kIccHeader = 128;
// Larger profiles exist only as damage; the reader stops there.
constexpr size_t kMaxProfile = 64u << 20;

// The big-endian size in the first 4 bytes must lie between 128 and the bytes present.
bool looksLikeProfile(const IccProfile& data) {
  if (data.size() < kIccHeader) return false;
  const uint32_t declared = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
  return declared <= data.size() && declared >= kIccHeader && std::memcmp(data.data() + 36, "acsp", 4) == 0;
}

// Trims any bytes past the declared size; for example, a 4096-byte buffer declaring 3144 comes
// back as 3144 bytes.
std::optional<IccProfile> checked(IccProfile data) {
  if (!looksLikeProfile(data)) return std::nullopt;
  const uint32_t declared = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
  data.resize(declared);
  return data;
}

// This allocates `limit` bytes before reading, then shrinks to what the file gave. An unopenable
// file gives an empty vector.
std::vector<uint8_t> readHead(const std::filesystem::path& file, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> bytes(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace

std::optional<IccProfile> jpegProfile(const std::vector<uint8_t>& bytes) {
  return jpegProfile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<IccProfile> jpegProfile(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  // Requires the SOI marker; a byte other than 0xFF where a marker is due gives no profile.
  if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::map<int, IccProfile> chunks;
  int count = 0;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The profile comes before the image data.
    if (marker == 0xDA || marker == 0xD9) break;
    const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    // The length counts its own 2 bytes. A segment that runs past the bytes ends the walk with
    // what was gathered.
    if (length < 2 || at + 2 + length > size) break;
    const uint8_t* body = bytes + at + 4;
    const size_t bodyLength = length - 2;
    // More than 14 body bytes means at least one profile byte follows the sequence and count.
    if (marker == 0xE2 && bodyLength > kIccMarker.size() + 2 &&
        std::equal(kIccMarker.begin(), kIccMarker.end(), body)) {
      const int sequence = body[kIccMarker.size()];
      const int total = body[kIccMarker.size() + 1];
      // Every segment must agree on the total. A repeated sequence number overwrites the earlier
      // chunk.
      if (sequence < 1 || total < 1 || sequence > total || (count != 0 && total != count)) return std::nullopt;
      count = total;
      chunks[sequence].assign(body + kIccMarker.size() + 2, body + bodyLength);
    }
    at += 2 + length;
  }
  // The map orders chunks by sequence, whatever their order in the file. Example: a total of 3
  // with only 1 and 3 present gives 2 chunks, so no profile.
  if (count == 0 || static_cast<int>(chunks.size()) != count) return std::nullopt;
  IccProfile profile;
  for (const auto& [sequence, chunk] : chunks) profile.insert(profile.end(), chunk.begin(), chunk.end());
  return checked(std::move(profile));
}

std::optional<IccProfile> tiffProfile(const std::vector<uint8_t>& bytes) {
  return tiffProfile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<IccProfile> tiffProfile(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  if (size < 8) return std::nullopt;
  const bool little = bytes[0] == 'I' && bytes[1] == 'I';
  const bool big = bytes[0] == 'M' && bytes[1] == 'M';
  if (!little && !big) return std::nullopt;
  const auto u16 = [&](size_t at) -> uint32_t {
    return little ? uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) : (uint32_t{bytes[at]} << 8) | bytes[at + 1];
  };
  const auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
  };
  // The size of at least 8 lets the magic 42 and the first directory offset be read.
  if (u16(2) != 42) return std::nullopt;
  const size_t ifd = u32(4);
  if (ifd + 2 > size) return std::nullopt;
  const uint32_t entries = u16(ifd);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = ifd + 2 + size_t{i} * 12;
    // Only the first directory is searched. An entry past the end gives no profile.
    if (entry + 12 > size) return std::nullopt;
    // Tag 34675 holds the ICC profile. Its count is a byte count, so the profile lies at the
    // offset in the value field.
    if (u16(entry) != 34675) continue;
    const uint32_t type = u16(entry + 2);
    const size_t count = u32(entry + 4);
    // UNDEFINED or BYTE data, held elsewhere in the file.
    if ((type != 7 && type != 1) || count < kIccHeader || count > kMaxProfile) return std::nullopt;
    const size_t offset = u32(entry + 8);
    // Compared as a difference so offset plus count cannot wrap.
    if (offset > size || count > size - offset) return std::nullopt;
    return checked(IccProfile(bytes + offset, bytes + offset + count));
  }
  return std::nullopt;
}

std::optional<IccProfile> pngProfile(const std::vector<uint8_t>& bytes) {
  static constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) return std::nullopt;
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const size_t length =
        (size_t{bytes[at]} << 24) | (size_t{bytes[at + 1]} << 16) | (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    const char* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
    // Each chunk is 4 length, 4 type, its data and a 4-byte CRC, hence 12 + length; at + 12 is
    // within the bytes, so the subtraction cannot wrap.
    if (length > bytes.size() - at - 12) return std::nullopt;
    // An iCCP chunk is looked for only before the image data.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return std::nullopt;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      const uint8_t* data = bytes.data() + at + 8;
      // A name of 1 to 79 bytes, its 0 byte, the method (0: zlib), the data.
      const uint8_t* nameEnd = std::find(data, data + std::min<size_t>(length, 80), uint8_t{0});
      if (nameEnd == data + std::min<size_t>(length, 80) || nameEnd + 2 > data + length || nameEnd[1] != 0) {
        return std::nullopt;
      }
      const uint8_t* compressed = nameEnd + 2;
      const size_t compressedLength = static_cast<size_t>(data + length - compressed);
      // The buffer starts at 4 times the compressed size, between 4096 and 64 MiB. Example: 1000
      // compressed bytes start at 4096.
      IccProfile profile(std::min<size_t>(std::max<size_t>(compressedLength * 4, 4096), kMaxProfile));
      z_stream stream{};
      if (inflateInit(&stream) != Z_OK) return std::nullopt;
      stream.next_in = const_cast<Bytef*>(compressed);
      stream.avail_in = static_cast<uInt>(compressedLength);
      int result = Z_OK;
      while (result == Z_OK) {
        // A full buffer doubles up to 64 MiB. A profile needing more leaves the loop with Z_OK and
        // is refused below, as is a truncated stream.
        if (stream.total_out == profile.size()) {
          if (profile.size() >= kMaxProfile) break;
          profile.resize(std::min(profile.size() * 2, kMaxProfile));
        }
        stream.next_out = profile.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(profile.size() - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
      }
      const size_t produced = stream.total_out;
      inflateEnd(&stream);
      if (result != Z_STREAM_END) return std::nullopt;
      profile.resize(produced);
      return checked(std::move(profile));
    }
    at += 12 + length;
  }
  return std::nullopt;
}

namespace {

// Whether the JPEG's segments before the image data all lie in `bytes`:
// then what jpegProfile found there is the whole answer.
bool jpegHeadersIn(const std::vector<uint8_t>& bytes) {
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    // A damaged stream counts as complete, since jpegProfile gives up on it the same way.
    if (bytes[at] != 0xFF) return true;  // damaged: more bytes will not help
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return true;
    at += 2 + ((size_t{bytes[at + 2]} << 8) | bytes[at + 3]);
  }
  // The walk ran off the head, so a segment may continue past it.
  return false;
}

bool pngChunksIn(const std::vector<uint8_t>& bytes) {
  size_t at = 8;
  while (at + 8 <= bytes.size()) {
    // Reaching an IDAT means any iCCP came earlier and lies in the head.
    if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) return true;
    at +=
        12 + ((size_t{bytes[at]} << 24) | (size_t{bytes[at + 1]} << 16) | (size_t{bytes[at + 2]} << 8) | bytes[at + 3]);
  }
  return false;
}

}  // namespace

std::optional<IccProfile> readEmbeddedProfile(const std::filesystem::path& file) {
  // The profile sits among the first segments or chunks; the rest of the
  // file is read only when they run past the head.
  constexpr size_t kHead = 256u << 10;
  const std::vector<uint8_t> head = readHead(file, kHead);
  // A read shorter than kHead means the file ended, so the head is the whole file.
  const bool whole = head.size() < kHead;
  if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
    if (whole || jpegHeadersIn(head)) return jpegProfile(head);
    return jpegProfile(readHead(file, kMaxProfile));
  }
  if (head.size() >= 8 && head[0] == 0x89 && head[1] == 'P') {
    if (whole || pngChunksIn(head)) return pngProfile(head);
    return pngProfile(readHead(file, kMaxProfile));
  }
  if (head.size() >= 4 && (head[0] == 'I' || head[0] == 'M')) {
    // A TIFF may keep its directory and profile anywhere.
    if (std::optional<IccProfile> found = tiffProfile(head); found || whole) return found;
    return tiffProfile(readHead(file, kMaxProfile));
  }
  return std::nullopt;
}

std::vector<uint8_t> withJpegProfile(const std::vector<uint8_t>& jpeg, const IccProfile& profile) {
  constexpr size_t kChunk = 65519;  // 65535 - 2 length bytes - 14 marker bytes
  // Input shorter than 2 bytes comes back unchanged. Otherwise its first 2 bytes, taken as SOI,
  // are copied as they are, with the segments right after.
  if (jpeg.size() < 2) return jpeg;
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  // Example: a 150000-byte profile makes 3 segments of 65519, 65519 and 18962 bytes. An empty
  // profile makes none, and the output equals the input.
  const size_t total = (profile.size() + kChunk - 1) / kChunk;
  for (size_t i = 0; i < total; ++i) {
    const size_t begin = i * kChunk;
    const size_t size = std::min(kChunk, profile.size() - begin);
    // The length is the chunk plus 2 length bytes, 12 marker bytes, and the sequence and count; a
    // full chunk gives 65535, the largest a 16-bit length holds.
    const size_t length = size + 2 + kIccMarker.size() + 2;
    out.push_back(0xFF);
    out.push_back(0xE2);
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.insert(out.end(), kIccMarker.begin(), kIccMarker.end());
    out.push_back(static_cast<uint8_t>(i + 1));
    out.push_back(static_cast<uint8_t>(total));
    out.insert(out.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
               profile.begin() + static_cast<std::ptrdiff_t>(begin + size));
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace lumora::imaging
