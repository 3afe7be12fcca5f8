#pragma once

// An image's filter: the enhancement parameters kept in a small text file
// beside the image. The editor holds most fields as texts; parseFilterParams
// derives the working values the pixel operations use.

#include <array>
#include <string>
#include <vector>

#include "queue/bound_fitting.h"

namespace lumora::enhance {

// One blemish or bad pixel to repair: image pixels, held as the editor's
// texts.
struct BlemishSpot {
  std::string x;
  std::string y;
  std::string radius;
  friend bool operator==(const BlemishSpot&, const BlemishSpot&) = default;
};

inline constexpr std::string_view kBlemishAlways = "Always";
inline constexpr std::string_view kBlemishOnlyWhenBad = "Only when bad";

// The editor's texts, in file order.
struct FilterTexts {
  std::string brightness = "0";  // percent, -100..100
  std::string contrast = "0";    // percent, -100..100
  std::string sharpen = "0";     // -9..9: positive sharpens, negative smooths
  std::string red = "0";
  std::string green = "0";
  std::string blue = "0";
  std::string yellow = "0";
  std::string magenta = "0";
  std::string cyan = "0";
  std::string rotation = "0";  // whole degrees, positive clockwise
  friend bool operator==(const FilterTexts&, const FilterTexts&) = default;
};

// Working values: brightness and contrast in -255..255, sharpen in -9..9,
// channels in -100..100, rotation as entered.
struct FilterWorking {
  int brightness = 0;
  int contrast = 0;
  int sharpen = 0;
  int red = 0;
  int green = 0;
  int blue = 0;
  int yellow = 0;
  int magenta = 0;
  int cyan = 0;
  int rotation = 0;
  friend bool operator==(const FilterWorking&, const FilterWorking&) = default;
};

struct FilterParams {
  FilterTexts texts;
  FilterWorking working;  // from the last parseFilterParams
  // Fractions (0..1) of the width (left, right) and height (top, bottom) of
  // the image after rotation. Left == right and top == bottom: no crop.
  double cropLeft = 0;
  double cropTop = 0;
  double cropRight = 0;
  double cropBottom = 0;
  bool darkCurrentFix = false;
  bool highIsoNoiseFilter = false;
  bool blemishCorrector = false;
  bool mirror = false;
  bool exposureCorrection = false;
  std::string blemishMode = std::string(kBlemishAlways);
  // The editor's rows; the spots in force are those before the first row
  // whose x and y are both empty.
  std::vector<BlemishSpot> blemishes;
  int spotCount = 0;  // from the last parseFilterParams

  [[nodiscard]] bool cropInForce() const { return cropLeft != cropRight || cropTop != cropBottom; }
  // Spots the operations repair: none unless the corrector is on.
  [[nodiscard]] int blemishCount() const { return blemishCorrector ? spotCount : 0; }
};

// Working values from the texts: leading digits of each text (0 without),
// brightness and contrast round(percent / 100 * 255) halves to even, then
// the clamps; the spots recounted.
void parseFilterParams(FilterParams& params);

// Every text "0", no crop, the switches off, no spots; then parsed.
void clearFilterParams(FilterParams& params);

// The neutral filter changes nothing: tone, colour, sharpness and rotation
// 0, no crop, the five switches off. It is never written for an image.
[[nodiscard]] bool isNeutral(const FilterParams& params);

// What was last applied or looked up; the editor compares it with its
// current state to tell unapplied changes.
struct AppliedFilter {
  FilterWorking working;
  int blemishCount = 0;
  std::array<double, 4> crop{};    // left, top, right, bottom
  std::array<bool, 5> switches{};  // dark current, high ISO, blemish, mirror, exposure
  friend bool operator==(const AppliedFilter&, const AppliedFilter&) = default;
};
[[nodiscard]] AppliedFilter appliedFilterOf(const FilterParams& params);

// The shape-changing part, as bound fitting needs it.
[[nodiscard]] queue::FilterGeometry geometryOf(const FilterParams& params);

}  // namespace lumora::enhance
