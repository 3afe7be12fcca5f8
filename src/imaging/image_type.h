#pragma once

// Image types as the program names them, and the type of a file by its
// extension.

#include <optional>
#include <string>
#include <string_view>

namespace lumora::imaging {

// The first eight are the classic types; the others are read as today's
// cameras and phones write them (Raw: any camera raw file, told by name).
enum class ImageType { Bmp, Gif, Jpeg, Pcd, Pcx, Png, Tga, Tif, WebP, Heif, Avif, Jxl, Raw };

// Whether a camera raw file, by its extension: ".DNG", ".CR2", ".CR3",
// ".NEF", ".ARW", ".ORF", ".RAF", ".RW2" (case ignored).
[[nodiscard]] bool isRawFileName(std::string_view path);

// ".JPG", ".JPEG", ".THJ": Jpeg; ".BMP", ".THB": Bmp; ".TIF", ".TIFF": Tif;
// ".PNG", ".GIF", ".TGA", ".PCX", ".PCD"; ".WEBP"; ".HEIC", ".HEIF",
// ".HIF": Heif; ".AVIF"; ".JXL"; the raw extensions: Raw. Case ignored;
// std::nullopt for anything else (the file's content then decides).
[[nodiscard]] std::optional<ImageType> imageTypeOfPath(std::string_view path);

// The newer types by their signature: WebP ("RIFF" ... "WEBP"), JPEG XL
// (a bare code stream or its container), HEIF and AVIF (an "ftyp" box
// naming their brands; "mif1" or "msf1" decided by the compatible
// brands). std::nullopt for anything else.
[[nodiscard]] std::optional<ImageType> imageTypeOfSignature(std::string_view bytes);

// Whether the codec reads files of this type text at a reduced size for
// less than the whole (readScaled): JPEG, HEIF and AVIF (embedded
// thumbnails) and camera raw files (embedded previews).
[[nodiscard]] bool readsReduced(std::string_view typeText);

// The largest reduction readScaled gives files of this type text: 32 for
// HEIF, AVIF and camera raw files, whose embedded thumbnails and previews
// are far smaller than the picture (a phone's 320 x 240 thumbnail of a
// 4032 x 3024 photo); 8 for JPEG, whose decoder reduces by 8 at most; 1
// for types read whole.
[[nodiscard]] int largestReduction(std::string_view typeText);

// "BMP", "GIF", "JPEG", "PCD", "PCX", "PNG", "TGA", "TIF", "WEBP", "HEIF",
// "AVIF", "JXL", "RAW".
[[nodiscard]] std::string_view typeText(ImageType type);

}  // namespace lumora::imaging
