#pragma once

// The eight ways a camera records which way up it was held (the Exif and
// TIFF orientation tag, 274), and turning a picture upright by them.
//
// Each value names what must be done to the stored pixels to show them
// upright, drawn as where the stored corners A B / C D land:
//
//   Normal (1)          A B     MirrorHorizontal (2)  B A
//                       C D                           D C
//   Rotate180 (3)       D C     MirrorVertical (4)    C D
//                       B A                           A B
//   Transpose (5)       A C     Rotate90 (6)          C A    (a quarter turn clockwise)
//                       B D                           D B
//   Transverse (7)      D B     Rotate270 (8)         B D    (a quarter turn anticlockwise)
//                       C A                           A C
//
// Values 5 to 8 swap the picture's width and height.

#include <cstdint>
#include <optional>

#include "imaging/image.h"

namespace lumora::imaging {

enum class Orientation : uint8_t {
  Normal = 1,
  MirrorHorizontal = 2,
  Rotate180 = 3,
  MirrorVertical = 4,
  Transpose = 5,
  Rotate90 = 6,
  Transverse = 7,
  Rotate270 = 8,
};

// The tag's value as an orientation; std::nullopt for anything but 1..8.
[[nodiscard]] std::optional<Orientation> orientationOfTag(uint32_t value);
[[nodiscard]] inline uint16_t tagOf(Orientation orientation) {
  return static_cast<uint16_t>(orientation);
}

[[nodiscard]] inline bool swapsSides(Orientation orientation) {
  return static_cast<uint8_t>(orientation) >= static_cast<uint8_t>(Orientation::Transpose);
}

// `first`, then `then`: one orientation doing both.
[[nodiscard]] Orientation compose(Orientation first, Orientation then);
// What undoes `orientation`.
[[nodiscard]] Orientation inverse(Orientation orientation);

// Where the stored picture's point (x, y) lands in the upright one, in
// coordinates where both pictures span 0..1 across and down.
struct UnitPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};
[[nodiscard]] UnitPoint uprightPoint(Orientation orientation, UnitPoint stored);

// The same in pixels of a stored picture `storedWidth` x `storedHeight`:
// upright x = xx * x + xy * y + x0, upright y = yx * x + yy * y + y0.
struct UprightMap {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
};
[[nodiscard]] UprightMap uprightMap(Orientation orientation, double storedWidth, double storedHeight);

// The upright picture of a stored one (a copy; Normal copies it as it is).
[[nodiscard]] Image turnUpright(const Image& stored, Orientation orientation);
// In place: the picture becomes its upright form.
void turnUprightInPlace(Image& picture, Orientation orientation);

}  // namespace lumora::imaging
