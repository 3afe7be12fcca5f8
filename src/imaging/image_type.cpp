#include "imaging/image_type.h"

#include <array>
#include <utility>

#include "common/line_file.h"

namespace lumora::imaging {

std::optional<ImageType> imageTypeOfPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  const std::string extension = toUpperAscii(path.substr(dot));
  static constexpr std::array<std::pair<std::string_view, ImageType>, 12> kExtensions{{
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
  }};
  for (const auto& [text, type] : kExtensions) {
    if (extension == text) return type;
  }
  return std::nullopt;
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
  }
  return "ERR";
}

}  // namespace lumora::imaging
