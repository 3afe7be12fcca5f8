#pragma once

// Image types as the program names them, and the type of a file by its
// extension.

#include <optional>
#include <string>
#include <string_view>

namespace lumora::imaging {

enum class ImageType { Bmp, Gif, Jpeg, Pcd, Pcx, Png, Tga, Tif };

// ".JPG", ".JPEG", ".THJ": Jpeg; ".BMP", ".THB": Bmp; ".TIF", ".TIFF": Tif;
// ".PNG", ".GIF", ".TGA", ".PCX", ".PCD". Case ignored; std::nullopt for
// anything else (the file's content then decides).
[[nodiscard]] std::optional<ImageType> imageTypeOfPath(std::string_view path);

// "BMP", "GIF", "JPEG", "PCD", "PCX", "PNG", "TGA", "TIF".
[[nodiscard]] std::string_view typeText(ImageType type);

}  // namespace lumora::imaging
