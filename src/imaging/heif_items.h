#pragma once

// The sizes a HEIF file declares for its pictures, read from its boxes
// before any decoder sees the file. A grid or overlay picture states its
// own output size in its item data, apart from the size box ("ispe") the
// decoder reports for it, and the decoder allocates the output size
// unchecked: a few hundred damaged bytes can ask for gigabytes. Reading both
// here lets the codec refuse such a file with a message instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::imaging::heif {

// Why the file must not be decoded: a size box beyond the picture limits, a
// grid or overlay larger than its own size box or beyond the limits, or
// such an item whose data or size cannot be found. std::nullopt when every
// declared size is sound or the file has no item boxes to check (the
// decoder then refuses it itself).
[[nodiscard]] std::optional<std::string> declaredSizeRefusal(std::string_view bytes);

}  // namespace lumora::imaging::heif
