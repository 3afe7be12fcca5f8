#include "info/camera_info.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <unordered_set>

#include "common/numeric.h"

namespace lumora::info {

namespace {

// Only a signature ending within these first bytes introduces an Exif block,
// and only files longer than this are searched.
constexpr size_t kSignatureSpan = 50;
// The text records are looked for in the first bytes of a file only.
constexpr size_t kTextRecordSpan = 8192;
// A camera's Exif data holds two or three IFDs and a few hundred entries; a
// walk that goes further is a damaged or hostile file and ends there.
constexpr size_t kMaxIfds = 64;
constexpr size_t kMaxEntries = 10000;
// The longest time a 32-bit rational can state (2^32 - 1 seconds, or that
// fraction of a second); a shutter speed value beyond it is no time at all.
constexpr double kMaxShutterTime = 4294967295.0;

enum Tag : uint16_t {
  kMake = 0x010F,
  kModel = 0x0110,
  kDateTime = 0x0132,
  kDateTimeOriginal = 0x9003,
  kExifIfd = 0x8769,
  kIsoSpeed = 0x8827,
  kFlash = 0x9209,
  kFNumber = 0x829D,
  kApertureValue = 0x9202,
  kExposureTime = 0x829A,
  kShutterSpeedValue = 0x9201,
  kFocalLength = 0x920A,
};

enum Type : uint16_t {
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSignedRational = 10,
};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string fileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The offset of the TIFF block: after the first "EXIF" (compared upper-cased)
// whose last letter is one of the first 50 bytes, past the two (zero) bytes
// that follow it. Files of 50 bytes or less are not searched.
std::optional<uint64_t> exifBase(std::string_view bytes) {
  if (bytes.size() <= kSignatureSpan) return std::nullopt;
  for (size_t end = 4; end <= kSignatureSpan; ++end) {
    const std::string_view four = bytes.substr(end - 4, 4);
    if (upper(four[0]) == 'E' && upper(four[1]) == 'X' && upper(four[2]) == 'I' && upper(four[3]) == 'F') {
      return end + 2;
    }
  }
  return std::nullopt;
}

struct Rational {
  uint32_t numerator = 0;
  uint32_t denominator = 0;
};

// Reads of the TIFF block. Offsets are relative to its first byte. A read the
// data cannot satisfy gives 0 (numbers) or an empty text; the reader's own
// limits (o + 15 >= size for 32 bits, o + 13 >= size for 16 bits, with `size`
// the whole file's length) also give 0 where the data would reach.
class TiffReader {
 public:
  TiffReader(std::string_view bytes, uint64_t base) : m_bytes(bytes), m_base(base) {
    m_bigEndian = inData(0, 2) && bytes[base] == 'M' && bytes[base + 1] == 'M';
  }

  [[nodiscard]] uint32_t u32(uint64_t offset) const {
    if (offset + 15 >= m_bytes.size() || !inData(offset, 4)) return 0;
    return static_cast<uint32_t>(number(offset, 4));
  }

  [[nodiscard]] uint16_t u16(uint64_t offset) const {
    if (offset + 13 >= m_bytes.size() || !inData(offset, 2)) return 0;
    return static_cast<uint16_t>(number(offset, 2));
  }

  [[nodiscard]] Rational rational(uint64_t offset) const { return {u32(offset), u32(offset + 4)}; }

  // The `count` - 1 characters of an ASCII entry, up to its first zero byte.
  // Read only when they end before the last byte of the file.
  [[nodiscard]] std::string_view text(uint64_t offset, uint32_t count) const {
    if (count <= 1) return {};
    const uint64_t length = uint64_t{count} - 1;
    if (m_base + offset + length >= m_bytes.size()) return {};
    const std::string_view text = m_bytes.substr(m_base + offset, length);
    return text.substr(0, text.find('\0'));
  }

 private:
  [[nodiscard]] bool inData(uint64_t offset, uint64_t length) const {
    return m_base + offset + length <= m_bytes.size();
  }

  [[nodiscard]] uint64_t number(uint64_t offset, int length) const {
    uint64_t value = 0;
    for (int i = 0; i < length; ++i) {
      const int at = m_bigEndian ? i : length - 1 - i;
      value = (value << 8) | static_cast<uint8_t>(m_bytes[m_base + offset + at]);
    }
    return value;
  }

  std::string_view m_bytes;
  uint64_t m_base;
  bool m_bigEndian = false;
};

// Every rational below with a zero numerator or a zero denominator gives no
// text (the field shows "N/A"): either it would divide by zero, or it states
// an F-number, time or length of nothing.
bool hasZero(Rational r) {
  return r.numerator == 0 || r.denominator == 0;
}

std::optional<std::string> oneDecimal(Rational r) {
  if (hasZero(r)) return std::nullopt;
  return formatFixed(static_cast<double>(r.numerator) / r.denominator, 1);
}

// "1/60" for times up to a second (the denominator over the numerator,
// rounded halves to even), "2.0" above.
std::optional<std::string> exposure(Rational r) {
  if (hasZero(r)) return std::nullopt;
  if (r.denominator >= r.numerator) return "1/" + std::to_string(divideRoundHalfEven(r.denominator, r.numerator));
  return formatFixed(static_cast<double>(r.numerator) / r.denominator, 1);
}

// An APEX shutter speed value: 2^(num / den) is the denominator of a short
// time ("1/64"); a negative value gives a time in seconds ("2.0").
std::optional<std::string> apexShutter(int32_t numerator, uint32_t denominator) {
  if (numerator == 0 || denominator == 0) return std::nullopt;
  const double time = std::exp2(std::fabs(static_cast<double>(numerator)) / denominator);
  if (!std::isfinite(time) || time > kMaxShutterTime) return std::nullopt;
  if (numerator > 0) return "1/" + formatFixed(time, 0);
  return formatFixed(time, 1);
}

// The text followed by its unit, or "N/A" when there is no text.
std::string withUnit(const std::optional<std::string>& text, std::string_view unit) {
  return text ? *text + std::string(unit) : std::string(kNotAvailable);
}

// The zoom of the cameras whose shortest focal length is known, as
// " (3.0x)"; empty for other models.
std::string zoomSuffix(std::string_view model, Rational focal) {
  struct Lens {
    std::string_view model;
    double shortestMm;
  };
  static constexpr Lens kLenses[] = {{"DC260", 8.0}, {"DC220", 4.4}, {"DC120", 7.0}, {"E900", 5.8}};
  for (const Lens& lens : kLenses) {
    if (model.find(lens.model) == std::string_view::npos) continue;
    const double focalMm = static_cast<double>(focal.numerator) / focal.denominator;
    return " (" + formatFixed(focalMm / lens.shortestMm, 1) + "x)";
  }
  return {};
}

// Walks the IFDs of the Exif block at `base` into `info`.
void readExif(std::string_view bytes, uint64_t base, CameraInfo& info) {
  const TiffReader tiff(bytes, base);
  // The texts stay views into the data until the walk ends, so a file
  // repeating a long text in many entries costs nothing per entry.
  std::optional<std::string_view> make;
  std::optional<std::string_view> model;
  std::optional<std::string_view> dateTime;
  std::unordered_set<uint64_t> visited;
  size_t entries = 0;

  uint64_t ifd = tiff.u32(4);
  while (ifd != 0 && visited.size() < kMaxIfds && visited.insert(ifd).second) {
    const uint16_t count = tiff.u16(ifd);
    std::optional<uint64_t> exifIfd;
    for (uint32_t k = 0; k < count && !exifIfd; ++k) {
      if (++entries > kMaxEntries) break;
      const uint64_t e = ifd + 2 + 12 * uint64_t{k};
      const uint16_t tag = tiff.u16(e);
      const uint16_t type = tiff.u16(e + 2);
      const uint32_t n = tiff.u32(e + 4);
      const uint32_t value = tiff.u32(e + 8);
      switch (type) {
        case kAscii:
          if (tag == kMake) make = tiff.text(value, n);
          if (tag == kModel) model = tiff.text(value, n);
          if (tag == kDateTime || tag == kDateTimeOriginal) dateTime = tiff.text(value, n);
          break;
        case kLong:
          // The Exif IFD is read at once; the rest of this IFD never is.
          if (tag == kExifIfd) exifIfd = value;
          break;
        case kShort:
          if (tag == kIsoSpeed) info.resolution += " (ISO " + std::to_string(tiff.u16(e + 8)) + ")";
          // The whole 32-bit field decides: a big-endian SHORT 1 reads 65536.
          if (tag == kFlash) info.flash = value == 0 ? "Off" : "On";
          break;
        case kRational: {
          const Rational r = tiff.rational(value);
          if (tag == kFNumber || tag == kApertureValue) info.fNumber = withUnit(oneDecimal(r), "");
          if (tag == kExposureTime || tag == kShutterSpeedValue) info.shutter = withUnit(exposure(r), " s");
          if (tag == kFocalLength) {
            const std::optional<std::string> length = exposure(r);
            info.focalLength = withUnit(length, length ? " mm" + zoomSuffix(model.value_or(kNotAvailable), r) : "");
          }
          break;
        }
        case kSignedRational:
          if (tag == kShutterSpeedValue) {
            const Rational r = tiff.rational(value);
            info.shutter = withUnit(apexShutter(static_cast<int32_t>(r.numerator), r.denominator), " s");
          }
          break;
        default: break;
      }
    }
    if (entries > kMaxEntries) break;
    ifd = exifIfd ? *exifIfd : tiff.u32(ifd + 2 + 12 * uint64_t{count});
  }

  if (make) info.make = *make;
  if (model) info.model = *model;
  if (dateTime) info.dateTime = *dateTime;
}

// The text after `key` in the records: the key's characters but its last
// must match in order (file letters upper-cased; a mismatch restarts the
// key at the next byte), the last is skipped unchecked, and the value runs
// to a carriage return, a zero byte or the end, upper-cased. A key without
// "=" is part of its own result ("OLYMPUS" + value). Empty when not found.
std::string lookup(std::string_view records, std::string_view key) {
  const size_t needed = key.size() - 1;
  size_t matched = 0;
  size_t at = 0;
  for (; at < records.size() && matched < needed; ++at) {
    matched = upper(records[at]) == key[matched] ? matched + 1 : 0;
  }
  if (matched < needed) return {};
  std::string value = key.find('=') == std::string_view::npos ? std::string(key) : std::string();
  for (size_t i = at + 1; i < records.size() && records[i] != '\r' && records[i] != '\0'; ++i) {
    value += upper(records[i]);
  }
  return value;
}

// "yyyy:mm:dd hh:nn:ss" (UTC) of a count of seconds since 1970-01-01
// 00:00:00; std::nullopt outside the years 1 to 9999.
std::optional<std::string> formatTimestamp(double seconds) {
  constexpr double kFirst = -62135596800.0;  // 0001-01-01 00:00:00
  constexpr double kLast = 253402300799.0;   // 9999-12-31 23:59:59
  const double whole = std::floor(seconds);
  if (!(whole >= kFirst && whole <= kLast)) return std::nullopt;
  using namespace std::chrono;
  const sys_seconds moment{std::chrono::seconds{static_cast<int64_t>(whole)}};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss time{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d:%02u:%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

// The key=value records of cameras that write no Exif block.
void readTextRecords(std::string_view bytes, CameraInfo& info) {
  const std::string_view records = bytes.substr(0, kTextRecordSpan);
  std::string make = lookup(records, "OLYMPUS");
  if (make.empty()) return;
  info.make = std::move(make);

  const std::string type = lookup(records, "TYPE=");
  if (type == "DCHC") info.model = "D-500L";
  if (type == "DCHT") info.model = "D-600L";
  if (type == "RD35") info.model = "D-300L";

  if (std::optional<std::string> date = formatTimestamp(readLeadingReal(lookup(records, "TIMEDATE=")))) {
    info.dateTime = std::move(*date);
  }

  // The shutter time in microseconds.
  const double shutterUs = readLeadingReal(lookup(records, "SHUTTER="));
  if (shutterUs > 1.0) info.shutter = "1/" + std::to_string(roundToInt(1 / (shutterUs / 1000000))) + " s";

  info.fNumber = lookup(records, "FNUMBER=F");
  info.flash = lookup(records, "FLASH=") == "1" ? "On" : "Off";

  // The zoom motor's position: 257 is the wide end, 1332 the long end (3x).
  const double motor = readLeadingReal(lookup(records, "MTR1="));
  const double zoom = (motor - 257) / 1075 * 2 + 1;
  const double wideMm = info.model == "D-600L" ? 36 : info.model == "D-500L" ? 50 : 0;
  const long double focalMm = roundHalfEven(zoom * wideMm);
  if (wideMm > 0 && std::fabs(focalMm) <= INT32_MAX) {
    info.focalLength = std::to_string(roundToInt(focalMm)) + " mm (" + formatFixed(zoom, 1) + "x)";
  }
}

// Up to `limit` bytes from the start of `file`; what could be read when it
// ends early or fails, std::nullopt when it cannot be opened.
std::optional<std::string> readStart(const std::filesystem::path& file, uint64_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[1 << 16];
  while (bytes.size() < limit) {
    in.read(chunk, static_cast<std::streamsize>(std::min<uint64_t>(sizeof chunk, limit - bytes.size())));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

}  // namespace

std::string groupedThousands(int64_t value) {
  // The magnitude as unsigned, so the most negative value has one too.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string text = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

CameraInfo cameraInfoFromBytes(std::string_view bytes, std::string_view fileName,
                               const imaging::ImageFileInfo& fileInfo) {
  CameraInfo info;
  // The file's own fields, as the display control gives them.
  info.resolution = std::to_string(fileInfo.width) + " x " + std::to_string(fileInfo.height);
  info.imageType = fileInfo.typeText;
  info.imageSize = groupedThousands(fileInfo.fileSize) + " bytes";
  info.depth = std::to_string(fileInfo.bitsPerPixel) + " bit";
  info.name = fileNameOf(fileName);

  if (const std::optional<uint64_t> base = exifBase(bytes)) {
    readExif(bytes, *base, info);
  } else {
    readTextRecords(bytes, info);
  }
  return info;
}

CameraInfo readCameraInfo(const std::filesystem::path& file, const imaging::ImageFileInfo& fileInfo) {
  // The signature and the text records both lie in the first 8192 bytes;
  // only an Exif block, whose offsets may point anywhere, needs the rest.
  std::optional<std::string> bytes = readStart(file, kTextRecordSpan);
  if (!bytes) return cameraInfoFromBytes({}, file.string(), fileInfo);
  if (exifBase(*bytes)) {
    if (std::optional<std::string> whole = readStart(file, UINT64_MAX)) bytes = std::move(whole);
  }
  return cameraInfoFromBytes(*bytes, file.string(), fileInfo);
}

namespace {

// A measured value as a rational of the precision cameras record.
Rational rationalOf(double value, uint32_t denominator) {
  if (!(value > 0) || value * denominator > 4294967295.0) return {0, 0};
  return {static_cast<uint32_t>(std::nearbyint(value * denominator)), denominator};
}

void readFacts(const imaging::CameraFacts& facts, CameraInfo& info) {
  if (!facts.make.empty()) info.make = facts.make;
  if (!facts.model.empty()) info.model = facts.model;
  if (!facts.dateTime.empty()) info.dateTime = facts.dateTime;
  if (facts.fNumber > 0) info.fNumber = withUnit(oneDecimal(rationalOf(facts.fNumber, 10)), "");
  // Times under a second as the fraction they are set as ("1/60"), longer
  // ones in tenths.
  if (facts.exposureSeconds > 0) {
    const Rational time =
        facts.exposureSeconds < 1
            ? Rational{1, static_cast<uint32_t>(std::min(std::nearbyint(1 / facts.exposureSeconds), 4294967295.0))}
            : rationalOf(facts.exposureSeconds, 10);
    info.shutter = withUnit(exposure(time), " s");
  }
  if (facts.focalLengthMm > 0) info.focalLength = withUnit(oneDecimal(rationalOf(facts.focalLengthMm, 10)), " mm");
  if (facts.iso > 0 && facts.iso < 1e7) {
    info.resolution += " (ISO " + std::to_string(static_cast<int64_t>(std::nearbyint(facts.iso))) + ")";
  }
}

}  // namespace

CameraInfo readCameraInfo(const std::filesystem::path& file, const imaging::ImageFileInfo& fileInfo,
                          const std::optional<imaging::CameraFacts>& facts) {
  if (!facts) return readCameraInfo(file, fileInfo);
  CameraInfo info = cameraInfoFromBytes({}, file.string(), fileInfo);
  if (!facts->exifBlock.empty()) {
    // Reads near the end of the data count as past it (as they do in a
    // file); the block's last entries are kept by padding it.
    readExif(facts->exifBlock + std::string(16, '\0'), 0, info);
  } else {
    readFacts(*facts, info);
  }
  return info;
}

}  // namespace lumora::info
