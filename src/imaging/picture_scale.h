#pragma once

// Bringing a decoder's picture to the exact size a caller asked for: the
// embedded previews of camera raw and HEIF files rarely have the size of
// the image they stand for.

#include <cstdint>

#include "imaging/image.h"

namespace lumora::imaging {

// `picture` resampled to exactly `width` x `height` (both at least 1): each
// target pixel is the mean of the source pixels it covers, so reductions
// do not alias; an enlargement repeats the nearest source pixel.
[[nodiscard]] Image scaledPicture(const Image& picture, int32_t width, int32_t height);

// Whether a picture of `width` x `height` may stand for one of
// `wantedWidth` x `wantedHeight` once scaled: it is at least that large
// and its sides' ratio differs by at most 2% (a preview cut to another
// shape, or left lying on its side, is refused).
[[nodiscard]] bool covers(int32_t width, int32_t height, int32_t wantedWidth, int32_t wantedHeight);

}  // namespace lumora::imaging
