/*
 * Tells an image's type from its file name's extension or from its first bytes, names each type as
 * the codec reports it, and says which types decode reduced and by how much. Extensions are
 * compared after toUpperAscii against upper-case lists. Signature checks read only the bytes
 * passed in, so a short prefix of the file is enough.
 */
#include "imaging/image_type.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "common/line_file.h"

namespace lumora::imaging {

bool isRawFileName(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory, as in "a.b/photo", so the name has no
  // extension; only '/' counts as a separator.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  const std::string extension = toUpperAscii(path.substr(dot));
  for (const std::string_view raw : {".DNG", ".CR2", ".CR3", ".NEF", ".ARW", ".ORF", ".RAF", ".RW2"}) {
    if (extension == raw) return true;
  }
  return false;
}

std::optional<ImageType> imageTypeOfPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  const std::string extension = toUpperAscii(path.substr(dot));
  static constexpr std::array<std::pair<std::string_view, ImageType>, 18> kExtensions{{
      {".JPG", ImageType::Jpeg},
      {".JPEG", ImageType::Jpeg},
      {".THJ", ImageType::Jpeg},
      {".BMP", ImageType::Bmp},
      {".THB", ImageType::Bmp},
      {".TIF", ImageType::Tif},
      {".TIFF", ImageType::Tif},
      {".PNG", ImageType::Png},
      {".GIF", ImageType::Gif},
      {".TGA", ImageType::Tga},
      {".PCX", ImageType::Pcx},
      {".PCD", ImageType::Pcd},
      {".WEBP", ImageType::WebP},
      {".HEIC", ImageType::Heif},
      {".HEIF", ImageType::Heif},
      {".HIF", ImageType::Heif},
      {".AVIF", ImageType::Avif},
      {".JXL", ImageType::Jxl},
  }};
  // Raw names are decided by isRawFileName's list alone; the table holds no raw extension.
  if (isRawFileName(path)) return ImageType::Raw;
  for (const auto& [text, type] : kExtensions) {
    if (extension == text) return type;
  }
  return std::nullopt;
}

namespace {

uint32_t bigEndian32(std::string_view bytes, size_t at) {
  // Too few bytes give 0, which leaves the compatible-brand scan in imageTypeOfSignature with
  // nothing to read.
  if (at + 4 > bytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool heicBrand(std::string_view brand) {
  return brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" ||
         brand == "hevx" || brand == "hevm" || brand == "hevs";
}

}  // namespace

std::optional<ImageType> imageTypeOfSignature(std::string_view bytes) {
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return ImageType::WebP;
  // substr on a shorter view returns what is there, so empty or one-byte input simply fails to
  // match.
  if (bytes.substr(0, 2) == "\xFF\x0A") return ImageType::Jxl;
  if (bytes.substr(0, 12) == std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12)) return ImageType::Jxl;
  // From here the bytes must open with an ftyp box: its size at offset 0, "ftyp" at 4, the major
  // brand at 8 and the minor version at 12, so compatible brands start at 16.
  if (bytes.size() < 16 || bytes.substr(4, 4) != "ftyp") return std::nullopt;
  const std::string_view major = bytes.substr(8, 4);
  if (major == "avif" || major == "avis") return ImageType::Avif;
  if (heicBrand(major)) return ImageType::Heif;
  if (major != "mif1" && major != "msf1") return std::nullopt;
  // A general brand: the compatible brands tell the codec.
  const size_t boxEnd = std::min<size_t>({bigEndian32(bytes, 0), bytes.size(), 4096});
  std::optional<ImageType> found;
  for (size_t at = 16; at + 4 <= boxEnd; at += 4) {
    const std::string_view brand = bytes.substr(at, 4);
    // An AVIF brand returns at once, even after a HEIC brand.
    if (brand == "avif" || brand == "avis") return ImageType::Avif;
    if (heicBrand(brand)) found = ImageType::Heif;
  }
  // A general brand gives HEIF whether or not a HEIC brand was listed.
  return found ? found : ImageType::Heif;
}

// Exact, case-sensitive match against upper-case names; raw files appear by their extension names.
bool readsReduced(std::string_view typeText) {
  for (const std::string_view type :
       {"JPEG", "JPG", "HEIF", "AVIF", "DNG", "CR2", "CR3", "NEF", "ARW", "ORF", "RAF", "RW2"}) {
    if (typeText == type) return true;
  }
  return false;
}

int largestReduction(std::string_view typeText) {
  if (!readsReduced(typeText)) return 1;
  // For example "JPEG" gives 8, "CR3" gives 32, and "PNG" gives 1 from the check above.
  return typeText == "JPEG" || typeText == "JPG" ? 8 : 32;
}

std::string_view typeText(ImageType type) {
  switch (type) {
    case ImageType::Bmp: return "BMP";
    case ImageType::Gif: return "GIF";
    case ImageType::Jpeg: return "JPEG";
    case ImageType::Pcd: return "PCD";
    case ImageType::Pcx: return "PCX";
    case ImageType::Png: return "PNG";
    case ImageType::Tga: return "TGA";
    case ImageType::Tif: return "TIF";
    case ImageType::WebP: return "WEBP";
    case ImageType::Heif: return "HEIF";
    case ImageType::Avif: return "AVIF";
    case ImageType::Jxl: return "JXL";
    case ImageType::Raw: return "RAW";
  }
  // Reached only for a value outside the listed enumerators.
  return "ERR";
}

}  // namespace lumora::imaging
