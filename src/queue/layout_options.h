#pragma once

// The queue-wide options that every layout reads, with the texts under
// which the windows and the files show them.

#include <array>
#include <string>
#include <string_view>

namespace lumora::queue {

enum class Unit { English, Metric };

enum class FitMode { RotateImage, RotateBounds, CropImage };

enum class LayoutMode { Center, Compact, Template, Optimize, Manual, Freehand };

enum class Orientation { Portrait, Landscape };

// "Rotate Image", "Rotate Bounds", "Crop Image".
[[nodiscard]] std::string_view fitModeText(FitMode mode);
// Any other text gives "Rotate Image".
[[nodiscard]] FitMode fitModeFromText(std::string_view text);

// "Center", "Compact", "Template", "Optimize", "Manual", "Freehand".
[[nodiscard]] std::string_view layoutModeText(LayoutMode mode);
// Any other text gives "Center", the default mode.
[[nodiscard]] LayoutMode layoutModeFromText(std::string_view text);

// "Portrait", "Landscape".
[[nodiscard]] std::string_view orientationText(Orientation orientation);
// Any other text gives "Portrait".
[[nodiscard]] Orientation orientationFromText(std::string_view text);

inline constexpr std::array kFitModes{FitMode::RotateImage, FitMode::RotateBounds, FitMode::CropImage};
inline constexpr std::array kLayoutModes{LayoutMode::Center,   LayoutMode::Compact, LayoutMode::Template,
                                         LayoutMode::Optimize, LayoutMode::Manual,  LayoutMode::Freehand};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// What a page prints to be cut apart: hairline cut marks at the corners of
// every print, kept in the gutters between prints, and the bleed, by which
// the picture of a "Crop Image" print runs on past its cut line. Inches.
// All at 0 and off, a page prints as it always did.
struct Finishing {
  bool cutMarks = false;
  double gutter = 0.0;  // the least room between prints; 0..kMaxGutter
  double bleed = 0.0;   // 0..kMaxBleed
  friend bool operator==(const Finishing&, const Finishing&) = default;
};
inline constexpr double kMaxGutter = 2.0;
inline constexpr double kMaxBleed = 0.5;

// The lengths held to their ranges; a value that is not a number is 0.
[[nodiscard]] Finishing heldFinishing(Finishing finishing);

// Queue-wide state read by bound fitting, layout, preview and printing.
// Lengths are inches in both units; only display and entry change with
// `unit`.
struct LayoutState {
  double boundX = 4.0;
  double boundY = 6.0;
  FitMode fitMode = FitMode::RotateImage;
  LayoutMode layoutMode = LayoutMode::Center;
  Orientation orientation = Orientation::Portrait;
  // What the printer reported at the last template step; detects a change.
  Orientation previousOrientation = Orientation::Portrait;
  double manualX = 0.0;
  double manualY = 0.0;
  double marginLeft = 0.0;
  double marginRight = 0.0;
  double marginTop = 0.0;
  double marginBottom = 0.0;
  Unit unit = Unit::English;
  int copies = 1;
  // Last drop point on the sample page, preview pixels.
  Point freehandDrop;
  // Queue position after which Freehand adds insert new entries.
  int freehandInsertAfter = 0;
  // Caption option ("Print image/file information"), kept with the layout.
  bool printInformation = false;
  Finishing finishing;
  friend bool operator==(const LayoutState&, const LayoutState&) = default;
};

// Copies are held to 1..999.
[[nodiscard]] int clampCopies(int copies);

}  // namespace lumora::queue
