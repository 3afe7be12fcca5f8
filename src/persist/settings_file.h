#pragma once

// The settings file "lumora.ini" in the start-up folder: 81 lines, one value
// each, in a fixed order, read once at start-up and written once at the end
// of the run. Settings holds the values as the windows show them after
// start-up; the main window applies them and fills them back before writing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "persist/sharpening_choice.h"
#include "queue/layout_options.h"
#include "queue/print_device.h"

namespace lumora::persist {

inline constexpr std::string_view kSettingsFileName = "lumora.ini";
inline constexpr std::string_view kPrinterSetupFileName = "lumora.prn";
inline constexpr int kSettingsLineCount = 81;

struct FontSetting {
  std::string name = "Small Fonts";
  int32_t pointSize = 7;
  bool bold = false;  // the line reads "bold" (case matters) or "normal"
  friend bool operator==(const FontSetting&, const FontSetting&) = default;
};

struct WindowGeometry {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;  // 0: never saved
  int32_t height = 0;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// One size of the bound drop box, in the display unit.
struct DropSize {
  double first = 0;
  double second = 0;
  friend bool operator==(const DropSize&, const DropSize&) = default;
};

inline constexpr std::array<DropSize, 9> kDefaultDropSizes{
    {{8, 10}, {5, 7}, {4, 6}, {4, 5}, {3, 5}, {3.5, 5}, {3, 4}, {3.5, 2}, {3, 2}}};

inline constexpr std::array<std::string_view, 8> kTypeFilterNames{"bmp", "gif", "jpg", "pcd",
                                                                  "pcx", "png", "tga", "tif"};

// The type filters of today's files, kept after the 81 lines as
// "TypeFilter_webp=TRUE" and so on, in the file panel's order.
inline constexpr std::array<std::string_view, 5> kNewTypeFilterNames{"webp", "heic", "avif", "jxl", "raw"};

inline constexpr std::array<std::string_view, 4> kPageEditorDisplays{"Templates Only", "Selected Image",
                                                                     "Thumbs/Small Images", "All Images"};

enum class InterpolationFilter { BicubicSpline, Mitchell };

struct Settings {
  std::string browseFolder;                                                      // 1
  double boundX = 4.0;                                                           // 2, inches
  double boundY = 6.0;                                                           // 3, inches
  queue::Orientation orientation = queue::Orientation::Portrait;                 // 4
  queue::FitMode fitMode = queue::FitMode::RotateImage;                          // 5
  bool printInformation = false;                                                 // 6
  double monitorGamma = 1.0;                                                     // 7
  queue::LayoutMode layoutMode = queue::LayoutMode::Center;                      // 8
  double manualX = 0;                                                            // 9, inches
  double manualY = 0;                                                            // 10
  std::string fileManager = "xdg-open";                                          // 11
  std::string pageEditorDisplay = "All Images";                                  // 12
  bool thumbnailView = true;                                                     // 13: "Thumbnails", else "Names Only"
  queue::Unit unit = queue::Unit::English;                                       // 14
  double screenAspect = 1.33;                                                    // 15
  bool slideShowImages = true;                                                   // 16: "Images", else "Thumbs"
  bool saveThumbnails = true;                                                    // 17
  std::string flashFrom;                                                         // 18
  std::string flashTo;                                                           // 19
  std::string flashPattern = "*.jpg";                                            // 20
  WindowGeometry mainWindow;                                                     // 21-24: top, left, width, height
  std::array<DropSize, 9> dropSizes = kDefaultDropSizes;                         // 25-42
  InterpolationFilter interpolationFilter = InterpolationFilter::BicubicSpline;  // 43
  int32_t interpolationThreshold = 160;                                          // 44, dpi; 0 or less: off
  FontSetting printerFont;                                                       // 45-47
  double marginLeft = 0;                                                         // 48-51, inches
  double marginRight = 0;
  double marginTop = 0;
  double marginBottom = 0;
  FontSetting thumbnailFont;        // 52-54
  bool printPrescaling = false;     // 55
  WindowGeometry pageEditorWindow;  // 56-59: left, top, width, height
  bool globalFilter = false;        // 60
  // 61 holds "<not used>".
  int32_t infoWindowTop = 0;                                                        // 62
  int32_t infoWindowLeft = 0;                                                       // 63
  std::string renameTemplate = "?y-?m-?d ?h.?n.?s";                                 // 64
  int32_t filePanelHeight = 0;                                                      // 65, pixels; 0 or less: not saved
  std::array<bool, 8> typeFilters{true, true, true, true, true, true, true, true};  // 66-73
  bool slideShowFullScreen = false;  // 74: "Full Screen", else "Windowed"
  bool stampSlideNumber = true;      // 75
  bool stampDateTime = false;        // 76
  bool userAdvance = true;           // 77: "User advance", else "Auto advance"
  bool nextSlideOrder = true;        // 78: "Next slide", else "Random"
  std::string displayForText = "5";  // 79, seconds
  bool showSlideShowOptions = true;  // 80
  bool hairlineBorder = false;       // 81

  // Kept after the 81 lines as "Name=VALUE" lines (settingsExtraLines), so
  // files of earlier versions still read and such versions read ours.
  bool cameraOrientation = true;  // "CameraOrientation": pictures turned upright as the camera was held
  std::array<bool, 5> newTypeFilters{true, true, true, true, true};  // "TypeFilter_webp" ... "TypeFilter_raw"
  // "CutMarks" (flag), "Gutter" and "Bleed" (reals, inches): a page option.
  queue::Finishing finishing;
  SharpeningChoice printSharpening;  // "PrintSharpening": "Off" or "Glossy:Standard" ...
  // "CopiesFollowFrame": every copy of a photo at its size follows a picture
  // slid in its "Crop Image" frame.
  bool copiesFollowFrame = true;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The layout state the settings hold (bounds, modes, manual position,
// margins, unit, captions, cut marks and bleed), and the way back: the one
// copy between the two.
[[nodiscard]] queue::LayoutState layoutStateOf(const Settings& settings);
void storeLayoutState(const queue::LayoutState& state, Settings& settings);
[[nodiscard]] queue::PrinterFont printerFontOf(const FontSetting& font);
[[nodiscard]] FontSetting fontSettingOf(const queue::PrinterFont& font);

// The defaults of a first run, browsing `startupFolder`.
[[nodiscard]] Settings defaultSettings(const std::filesystem::path& startupFolder);

struct SettingsRead {
  Settings settings;
  bool fileFound = false;
  bool earlierForm = false;  // the three-line form of old versions
  // Shift held at start-up: "Names Only" view, no printer setup file.
  bool safeStart = false;
};

// Reads the lines over the defaults: lines past the end keep their
// defaults; the earlier form; Metric bounds divided by 25.4; the 0.2 inch
// minimum; texts that name no choice replaced by the default choice.
[[nodiscard]] SettingsRead parseSettings(std::string_view content, const std::filesystem::path& startupFolder);

// Start-up reading in `startupFolder`: a missing or unreadable file gives the
// defaults; `shiftHeld` sets safeStart; a browse folder that no longer
// exists falls back to the start-up folder.
[[nodiscard]] SettingsRead readSettings(const std::filesystem::path& startupFolder, bool shiftHeld);

// The same reading from any file, with `startupFolder` as the start-up
// folder; std::nullopt when the file cannot be read.
[[nodiscard]] std::optional<SettingsRead> readSettingsFile(const std::filesystem::path& file,
                                                           const std::filesystem::path& startupFolder, bool shiftHeld);

// Whether start-up loads "lumora.prn": it exists and safeStart is off.
[[nodiscard]] bool shouldReadPrinterSetup(const std::filesystem::path& startupFolder, const SettingsRead& read);

// The 81 lines (no line ends) as the windows show the values: bound boxes
// as their text in the unit, manual position "%5.2f", and so on.
[[nodiscard]] std::vector<std::string> settingsLines(const Settings& settings);

// The lines kept after the 81: one "Name=VALUE" line for each value the
// 81 lines do not hold, flags as "TRUE" or "FALSE", reals in the
// 23-character form. A reader takes the names it knows wherever they stand
// after line 81 and passes over others; a missing one, or one whose value
// it cannot read, keeps its default.
[[nodiscard]] std::vector<std::string> settingsExtraLines(const Settings& settings);

// Writes "lumora.ini" in `startupFolder` whole, or leaves the previous file
// as it was.
[[nodiscard]] Status writeSettings(const std::filesystem::path& startupFolder, const Settings& settings);

}  // namespace lumora::persist
