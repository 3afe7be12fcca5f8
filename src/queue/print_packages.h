#pragma once

// Print packages: named sets of print sizes, each with a count ("one 5 x 7,
// two 3.5 x 5 and eight wallets"), that put a photo into the queue in every
// size of the set at once.
//
// The packages are kept in a small text file in the settings folder:
//
//   # comment lines, and blank lines, are passed over
//   [Portrait]
//   1 of 5 x 7
//   2 of 3.5 x 5
//   8 of 2.5 x 3.5
//
// A "[name]" line starts a package; each line after it is COUNT of WIDTH x
// HEIGHT, the size in inches across x down (the fit mode turns it to the
// photo as it turns the bounds). Lines end in CR LF; any line ends are read.
// A damaged file is read as far as it goes: a line that cannot be read is
// passed over and named among the problems, and every other line still
// counts. Nothing a file holds can make the reader fail.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "queue/bound_fitting.h"
#include "queue/layout_options.h"
#include "queue/print_device.h"
#include "queue/print_queue.h"
#include "queue/queue_operations.h"
#include "queue/units.h"

namespace lumora::queue {

inline constexpr const char* kPrintPackagesFileName = "lumora-packages.txt";

inline constexpr int kMaxPackages = 100;
inline constexpr int kMaxPackageSizes = 20;
inline constexpr int kMaxPackageCount = 999;  // prints of one size
inline constexpr size_t kMaxPackageNameBytes = 80;
// Sizes of a package, inches; the layout limits them to the page further.
inline constexpr double kMinPackageInches = kMinimumBound;
inline constexpr double kMaxPackageInches = 100.0;

struct PackageSize {
  int count = 1;
  double widthInches = 4;
  double heightInches = 6;
  friend bool operator==(const PackageSize&, const PackageSize&) = default;
};

struct PrintPackage {
  std::string name;
  std::vector<PackageSize> sizes;
  friend bool operator==(const PrintPackage&, const PrintPackage&) = default;
};

struct PackagesRead {
  std::vector<PrintPackage> packages;
  // What was passed over, one line each ("line 4: ..."); empty for a sound
  // file and for a missing one.
  std::vector<std::string> problems;
};

// The packages of a file's content. Problems name their line.
[[nodiscard]] PackagesRead parsePrintPackages(std::string_view content);
// The packages of the file; a missing file has none and no problem. A file
// that cannot be read, or is no regular file, gives one problem naming it;
// problems of its lines name it too. Only its first MiB is read.
[[nodiscard]] PackagesRead readPrintPackages(const std::filesystem::path& file);

// Why the packages cannot be kept as they are (a name empty or given
// twice, a package without sizes, a count or size out of range, too many
// of anything), naming the package; std::nullopt when they can.
[[nodiscard]] std::optional<std::string> packagesRefusal(const std::vector<PrintPackage>& packages);
// The file's content for the packages (lengths written so that they read
// back exactly).
[[nodiscard]] std::string printPackagesContent(const std::vector<PrintPackage>& packages);
// Writes the file whole or not at all; packages that packagesRefusal
// refuses are not written.
[[nodiscard]] Status writePrintPackages(const std::filesystem::path& file, const std::vector<PrintPackage>& packages);

// A length as the package texts show it: inches with up to 2 decimals
// ("3.5", "5"), or whole millimetres.
[[nodiscard]] std::string packageLengthText(double inches, Unit unit);
// "1 of 5 x 7, 2 of 3.5 x 5, 8 of 2.5 x 3.5 in." in the display unit.
[[nodiscard]] std::string packageSummary(const PrintPackage& package, Unit unit);
// Prints the package makes of one photo.
[[nodiscard]] int packagePrintCount(const PrintPackage& package);
// The sizes in the order they are added: largest print first (the queue's
// flow then fills the room around them with the small ones), sizes of one
// area as the package lists them.
[[nodiscard]] std::vector<PackageSize> sizesInAddingOrder(const PrintPackage& package);

// Adds each file of `request` once as the package: for every file in turn,
// each size its count of times in a row (sizesInAddingOrder), fitted to
// that size, limited to the page, with `state.fitMode`, as addImages fits
// to the bounds; the bounds themselves stay. Insertion, Freehand places and
// pages follow addImages; `request.copies` is not used. A file whose header
// cannot be read is passed over; one that cannot be fitted, or a full
// queue, stops the add there.
AddOutcome addPackage(PrintQueue& queue, LayoutState& state, const PrinterMetrics& metrics, const AddRequest& request,
                      const PrintPackage& package, const ImageFactsLookup& lookup);

}  // namespace lumora::queue
