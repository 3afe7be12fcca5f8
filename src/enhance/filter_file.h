#pragma once

// Filter files: one per image, named from the image path by filterStem()
// plus ".flt", in the image's own folder; and the global filter
// "{L}global.flt" in the start-up folder, which stands in for images with no
// filter file of their own while the "Global Filter" option is on.
//
// Lines, CR LF ended:
//   1      "v5.5"
//   2-11   brightness, contrast, sharpen, red, green, blue, yellow, magenta,
//          cyan, rotation: the editor's texts
//   12-15  cropLeft, cropTop, cropRight, cropBottom: 23-character reals
//   16-19  dark current fix, high ISO noise filter, blemish corrector,
//          mirror: "TRUE" or "FALSE"
//   only with the blemish corrector on: the mode, the spot count N, then
//          x, y, radius of each of the N spots
//   last   exposure correction: "TRUE" or "FALSE"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/line_file.h"
#include "enhance/filter_params.h"
#include "queue/print_queue.h"

namespace lumora::enhance {

inline constexpr std::string_view kFilterVersion = "v5.5";
inline constexpr std::string_view kGlobalFilterName = "{L}global.flt";

// "/photos/img_0001.jpg" -> "/photos/img_0001_.jpg": "_" before the last "."
// of the whole path, or appended when there is none.
[[nodiscard]] std::string filterStem(std::string_view imagePath);
// The stem + ".flt".
[[nodiscard]] std::string filterFileOf(std::string_view imagePath);

// The filter choice every reader of a picture is handed: the "Global
// Filter" option and where its file lives, or no filter at all.
struct GlobalFilter {
  bool on = false;
  std::filesystem::path file;  // "{L}global.flt" in the start-up folder
  // Pictures as they are: neither their own filter files nor the global
  // filter apply, for their size as for their pixels.
  bool noFilters = false;
};

[[nodiscard]] std::filesystem::path globalFilterFile(const std::filesystem::path& startupFolder);

// The file's lines for `params`; the spot count is that of the last parse.
[[nodiscard]] std::string filterFileContent(const FilterParams& params);

// Reads filter lines over `params` as the editor does: the crop and the five
// switches are reset first; every field whose line is missing keeps its
// value. A file ending inside the spot list keeps the complete spots read.
// Ends with parseFilterParams.
void readFilterLines(LineReader& reader, FilterParams& params);

// Reads `filterFile`, or the global filter when the file does not exist and
// the option is on and its file exists. Returns false, changing nothing
// but `snapshot`, when neither is there (or cannot be read). `snapshot`
// takes appliedFilterOf(params) in both cases.
bool readFilterFile(const std::filesystem::path& filterFile, FilterParams& params, const GlobalFilter& global,
                    AppliedFilter& snapshot);

// Writes the file whole or not at all: false leaves any previous file as it
// was and no partial file behind.
[[nodiscard]] bool writeFilterFile(const std::filesystem::path& filterFile, const FilterParams& params);

// image or filter file name + " could not be saved." + line break +
// "Write access denied."
[[nodiscard]] std::string filterSaveFailedMessage(std::string_view fileName);

// The filter of an image as bound fitting needs it: its own file, else the
// global filter; std::nullopt when neither applies or `global` says no
// filters.
[[nodiscard]] std::optional<queue::FilterGeometry> filterGeometryFor(std::string_view imagePath,
                                                                     const GlobalFilter& global);

// Whether an image has its own filter file (the global filter does not
// count).
[[nodiscard]] bool hasFilterFile(std::string_view imagePath);
using FilterFileProbe = std::function<bool(const std::string& imagePath)>;

// Rebuilds every queue line from its file name, placement and whether its
// filter file exists: " - filtered>" or ">".
void remarkQueueLines(queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY, queue::Unit unit,
                      const FilterFileProbe& probe = hasFilterFile);

// "Delete Filter(s)": deletes the filter file of every selected entry that
// has one (never the global filter), then remarks every line. Returns the
// files that could not be deleted.
[[nodiscard]] std::vector<std::string> deleteSelectedFilters(queue::PrintQueue& queue, int32_t dpiX, int32_t dpiY,
                                                             queue::Unit unit, const GlobalFilter& global);

}  // namespace lumora::enhance
