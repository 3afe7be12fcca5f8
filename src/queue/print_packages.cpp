/*
 * Reads, checks and writes a plain-text list of named print packages, each a [NAME] line followed
 * by "COUNT of WIDTH x HEIGHT" lines in inches, and adds a package's prints to the queue.
 * parsePrintPackages keeps every line it can use and collects a capped list of problem texts.
 * readPrintPackages wraps it with a bounded read of the file and puts the file name before each
 * problem. packagesRefusal checks a list held in memory against the same limits, and
 * writePrintPackages writes only a list it accepts. addPackage makes one addImages call per file
 * and size, with that size's bounds, keeping each package's prints together.
 */
#include "queue/print_packages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "common/file_safety.h"
#include "common/line_file.h"
#include "common/numeric.h"
#include "queue/units.h"

namespace lumora::queue {

namespace {

// The read cap; one byte more is read so that readPrintPackages can tell that a file was cut.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
// A file of garbage names its first few lines; the rest are counted.
constexpr size_t kMaxProblemsNamed = 20;

// Only spaces and tabs count as blanks here; line breaks have already been split off by the
// caller.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return toUpperAscii(a) == toUpperAscii(b);
}

// Control characters would break the file's lines and the menus: blanks.
std::string cleanName(std::string_view text) {
  std::string name(trimmed(text));
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  // The cut steps back over UTF-8 continuation bytes (10xxxxxx), so it lands on the first byte of
  // a character; the final trim takes off any blank the cut left at the end.
  if (name.size() > kMaxPackageNameBytes) {
    size_t cut = kMaxPackageNameBytes;
    // Never inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
    name.resize(cut);
  }
  return std::string(trimmed(name));
}

// The text of a line as a problem shows it: short, one line.
std::string quoted(std::string_view line) {
  std::string text(line.substr(0, 40));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  if (line.size() > 40) text += "...";
  return "\"" + text + "\"";
}

// Skips blanks; true when `word` (any letter case) follows.
bool takeWord(std::string_view& text, std::string_view word) {
  text = trimmed(text);
  // Only a prefix is matched. Because from_chars stops at the first character it cannot use, "3 of
  // 4x6" parses as well as "3 of 4 x 6".
  if (text.size() < word.size() || !equalIgnoringCase(text.substr(0, word.size()), word)) return false;
  text.remove_prefix(word.size());
  return true;
}

bool takeInt(std::string_view& text, int& value) {
  text = trimmed(text);
  // from_chars takes a minus sign but no plus sign; a value out of int range fails here, so the
  // line is reported as no size.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool takeReal(std::string_view& text, double& value) {
  text = trimmed(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "inf" and "nan" as numbers; they are refused here like any other text.
  if (error != std::errc() || end == text.data() || !std::isfinite(value)) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool sizeInRange(double inches) {
  return inches >= kMinPackageInches && inches <= kMaxPackageInches;
}

std::string lengthOfFile(double inches) {
  // The shortest text that reads back as the same number.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, inches);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// One "COUNT of WIDTH x HEIGHT" line; the reason it is none otherwise.
std::optional<std::string> parseSize(std::string_view text, PackageSize& size) {
  const auto form = [] { return std::string(" is no size: COUNT of WIDTH x HEIGHT (inches) was expected"); };
  // "2 of 3.5 x 5" reads count 2, width 3.5 and height 5. Anything left after the height, such as
  // "in", makes the whole line no size.
  if (!takeInt(text, size.count) || !takeWord(text, "of") || !takeReal(text, size.widthInches) ||
      !takeWord(text, "x") || !takeReal(text, size.heightInches) || !trimmed(text).empty()) {
    return form();
  }
  if (size.count < 1 || size.count > kMaxPackageCount) {
    return " has a count of " + std::to_string(size.count) + " (1 to " + std::to_string(kMaxPackageCount) + ")";
  }
  if (!sizeInRange(size.widthInches) || !sizeInRange(size.heightInches)) {
    return " has a size outside " + lengthOfFile(kMinPackageInches) + " to " + lengthOfFile(kMaxPackageInches) +
           " inches";
  }
  return std::nullopt;
}

class Problems {
 public:
  void add(std::string problem) {
    // Once kMaxProblemsNamed texts are kept, further problems are only counted. With 25 problems,
    // take returns 20 texts and a closing "... and 5 more lines passed over".
    if (m_named.size() < kMaxProblemsNamed) {
      m_named.push_back(std::move(problem));
    } else {
      ++m_unnamed;
    }
  }
  std::vector<std::string> take() {
    if (m_unnamed > 0) m_named.push_back("... and " + std::to_string(m_unnamed) + " more lines passed over");
    return std::move(m_named);
  }

 private:
  std::vector<std::string> m_named;
  size_t m_unnamed = 0;
};

}  // namespace

PackagesRead parsePrintPackages(std::string_view content) {
  PackagesRead read;
  Problems problems;
  // The package the size lines go to; none before the first name, and none
  // for a package passed over (its sizes go with it, without a word each).
  PrintPackage* current = nullptr;
  // skipping is true after any bracket line that started no package, so the size lines under it
  // are dropped without a problem each; current is null then too.
  bool skipping = false;
  // tooManySizes is reset at each bracket line, so each overfull package is reported once;
  // tooManyPackages is reported once for the whole content.
  bool tooManySizes = false;
  bool tooManyPackages = false;
  int lineNumber = 0;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view raw = content.substr(start, end - start);
    // CR LF, LF or a lone CR each end one line.
    start = end < content.size() && content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n'
                ? end + 2
                : end + 1;
    // Blank and comment lines are counted too, so the numbers match the lines of the file.
    ++lineNumber;
    const std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Any line starting with [ ends the package before it, even when it names no package.
    if (line.front() == '[') {
      current = nullptr;
      skipping = true;
      tooManySizes = false;
      // rfind takes the last ], so a name may contain ], and text after the last ] is dropped:
      // "[A]x" names package A.
      const size_t close = line.rfind(']');
      if (close == std::string_view::npos || close == 0) {
        problems.add(where + quoted(line) + " is no package name: [NAME] was expected");
        continue;
      }
      const std::string name = cleanName(line.substr(1, close - 1));
      if (name.empty()) {
        problems.add(where + "a package without a name is passed over");
        continue;
      }
      const bool taken = std::any_of(read.packages.begin(), read.packages.end(),
                                     [&name](const PrintPackage& p) { return equalIgnoringCase(p.name, name); });
      if (taken) {
        problems.add(where + "a second package named \"" + name + "\" is passed over");
        continue;
      }
      // Past the limit, skipping stays true and current null, so the sizes under each further name
      // are dropped without a word.
      if (static_cast<int>(read.packages.size()) >= kMaxPackages) {
        if (!tooManyPackages) {
          problems.add(where + "more than " + std::to_string(kMaxPackages) + " packages: the rest are passed over");
        }
        tooManyPackages = true;
        continue;
      }
      read.packages.push_back({name, {}});
      // The pointer into read.packages is set right after push_back and cleared at every bracket
      // line, before any later push_back could move the vector.
      current = &read.packages.back();
      skipping = false;
      continue;
    }
    PackageSize size;
    // A size line is checked before it is known whether a package takes it, so a malformed line
    // under a passed-over package is still reported.
    if (const std::optional<std::string> why = parseSize(line, size)) {
      problems.add(where + quoted(line) + *why);
      continue;
    }
    if (current == nullptr) {
      if (!skipping) problems.add(where + "a size before any [NAME] line is passed over");
      continue;
    }
    if (static_cast<int>(current->sizes.size()) >= kMaxPackageSizes) {
      if (!tooManySizes) {
        problems.add(where + "\"" + current->name + "\" has more than " + std::to_string(kMaxPackageSizes) +
                     " sizes: the rest are passed over");
      }
      tooManySizes = true;
      continue;
    }
    current->sizes.push_back(size);
  }
  // A package left without a size cannot be added.
  std::erase_if(read.packages, [&problems](const PrintPackage& package) {
    if (!package.sizes.empty()) return false;
    problems.add("\"" + package.name + "\" has no size that could be read and is passed over");
    return true;
  });
  read.problems = problems.take();
  return read;
}

PackagesRead readPrintPackages(const std::filesystem::path& file) {
  PackagesRead read;
  std::error_code error;
  // A missing path gives an empty result and no problem. symlink_status looks at a link itself, so
  // a link, even a dangling one, counts as present and goes on to the open.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return read;
  const std::string name = file.string();
  const int fd = openRegularFile(file);
  if (fd < 0) {
    const std::optional<std::string> why = notARegularFile(file);
    read.problems.push_back(name + ": " + (why ? *why : "cannot be read (" + describeErrno(errno) + ")"));
    return read;
  }
  // Only so much is read: the file is small unless something else wrote it.
  std::string content(kMaxFileBytes + 1, '\0');
  size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int failure = errno;
      ::close(fd);
      read.problems.push_back(name + ": cannot be read (" + describeErrno(failure) + ")");
      return read;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  // A file of 2 MiB fills the buffer to kMaxFileBytes + 1, so it is marked cut and only its first
  // kMaxFileBytes are parsed.
  const bool cut = filled > kMaxFileBytes;
  content.resize(std::min(filled, kMaxFileBytes));
  read = parsePrintPackages(content);
  // Parser problems already begin "line N: ", so they read "NAME, line N: ...".
  for (std::string& problem : read.problems) problem = name + ", " + problem;
  if (cut) read.problems.push_back(name + ": larger than 1 MiB; only its first MiB was read");
  return read;
}

std::optional<std::string> packagesRefusal(const std::vector<PrintPackage>& packages) {
  if (static_cast<int>(packages.size()) > kMaxPackages) {
    return "There can be at most " + std::to_string(kMaxPackages) + " packages.";
  }
  std::set<std::string> names;
  for (const PrintPackage& package : packages) {
    // A name passes only when cleanName would leave it unchanged: no control characters, no blanks
    // at its ends, and at most kMaxPackageNameBytes bytes.
    if (package.name.empty() || cleanName(package.name) != package.name) {
      return package.name.empty()
                 ? std::string("Every package needs a name.")
                 : "The name \"" + package.name + "\" cannot be kept as it is: at most " +
                       std::to_string(kMaxPackageNameBytes) + " characters, without blanks at its ends.";
    }
    if (!names.insert(toUpperAscii(package.name)).second) {
      return "Two packages are named \"" + package.name + "\": each needs a name of its own.";
    }
    if (package.sizes.empty()) return "The package \"" + package.name + "\" has no sizes.";
    if (static_cast<int>(package.sizes.size()) > kMaxPackageSizes) {
      return "The package \"" + package.name + "\" has more than " + std::to_string(kMaxPackageSizes) + " sizes.";
    }
    for (const PackageSize& size : package.sizes) {
      if (size.count < 1 || size.count > kMaxPackageCount) {
        return "In \"" + package.name + "\", a count is " + std::to_string(size.count) + ": it must be 1 to " +
               std::to_string(kMaxPackageCount) + ".";
      }
      if (!sizeInRange(size.widthInches) || !sizeInRange(size.heightInches)) {
        return "In \"" + package.name + "\", a size is outside " + lengthOfFile(kMinPackageInches) + " to " +
               lengthOfFile(kMaxPackageInches) + " inches.";
      }
    }
  }
  return std::nullopt;
}

std::string printPackagesContent(const std::vector<PrintPackage>& packages) {
  std::string content =
      "# Lumora print packages: a [NAME] line, then a line for each size of the package:\r\n"
      "# COUNT of WIDTH x HEIGHT, in inches across x down.\r\n";
  for (const PrintPackage& package : packages) {
    content += "\r\n[" + package.name + "]\r\n";
    for (const PackageSize& size : package.sizes) {
      content += std::to_string(size.count) + " of " + lengthOfFile(size.widthInches) + " x " +
                 lengthOfFile(size.heightInches) + "\r\n";
    }
  }
  return content;
}

Status writePrintPackages(const std::filesystem::path& file, const std::vector<PrintPackage>& packages) {
  if (const std::optional<std::string> refusal = packagesRefusal(packages)) return Status::failure(*refusal);
  return writeFileAtomically(file, printPackagesContent(packages));
}

std::string packageLengthText(double inches, Unit unit) {
  // Metric shows whole millimetres: 3.5 inches is 88.9 mm, formatted with no decimals.
  if (unit == Unit::Metric) return formatFixed(inches * kMmPerInch, 0);
  std::string text = formatFixed(inches, 2);
  // "3.50" reads "3.5", "5.00" reads "5".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string packageSummary(const PrintPackage& package, Unit unit) {
  std::string summary;
  for (const PackageSize& size : package.sizes) {
    if (!summary.empty()) summary += ", ";
    summary += std::to_string(size.count) + " of " + packageLengthText(size.widthInches, unit) + " x " +
               packageLengthText(size.heightInches, unit);
  }
  // The unit is written once after the whole list: "2 of 3.5 x 5, 4 of 2.5 x 3.5 in.".
  return summary + (unit == Unit::Metric ? " mm" : " in.");
}

int packagePrintCount(const PrintPackage& package) {
  int count = 0;
  for (const PackageSize& size : package.sizes) count += size.count;
  return count;
}

std::vector<PackageSize> sizesInAddingOrder(const PrintPackage& package) {
  std::vector<PackageSize> sizes = package.sizes;
  // Largest area first, and stable, so equal areas keep the package's order: 5 x 7 (35) goes
  // before 4 x 6 (24) and 3.5 x 5 (17.5).
  std::stable_sort(sizes.begin(), sizes.end(), [](const PackageSize& a, const PackageSize& b) {
    return a.widthInches * a.heightInches > b.widthInches * b.heightInches;
  });
  return sizes;
}

AddOutcome addPackage(PrintQueue& queue, LayoutState& state, const PrinterMetrics& metrics, const AddRequest& request,
                      const PrintPackage& package, const ImageFactsLookup& lookup) {
  AddOutcome outcome;
  // Where the first print goes, decided once as addImages decides it; every
  // size after it follows the prints before it.
  int position = request.position;
  // In freehand mode, a request at position 0 is inserted after freehandInsertAfter while that
  // lies within the queue; otherwise the mark is set to the queue's end and the prints are
  // appended.
  if (state.layoutMode == LayoutMode::Freehand && position == 0) {
    if (state.freehandInsertAfter <= queue.entryCount()) {
      position = state.freehandInsertAfter + 1;
    } else {
      state.freehandInsertAfter = queue.entryCount();
    }
  }
  outcome.appended = position == 0;
  // A file's header is read once for all its sizes.
  std::string lastFile;
  std::optional<ImageFacts> lastFacts;
  // Only the last file is kept; the inner loop asks for one file several times in a row and never
  // comes back to an earlier one.
  const ImageFactsLookup once = [&](const std::string& file) {
    if (file != lastFile) {
      lastFile = file;
      lastFacts = lookup(file);
    }
    return lastFacts;
  };
  const std::vector<PackageSize> sizes = sizesInAddingOrder(package);
  for (const std::string& file : request.files) {
    for (const PackageSize& size : sizes) {
      // Each size works on a copy of the layout state whose bounds come from limitedBounds for
      // that size and the metrics; changes addImages makes to the copy do not reach state.
      LayoutState sized = state;
      const Bounds bounds = limitedBounds({size.widthInches, size.heightInches}, metrics);
      sized.boundX = bounds.x;
      sized.boundY = bounds.y;
      AddRequest one = request;
      one.files = {file};
      one.copies = size.count;
      one.position = position;
      const AddOutcome added = addImages(queue, sized, metrics, one, once, {});
      outcome.added += added.added;
      // With a fixed position, each size goes right after the prints before it: after 2 prints at
      // position 5, the next size starts at 7.
      if (position != 0) position += added.added;
      if (!added.unreadable.empty()) {
        // Its other sizes would be passed over alike.
        outcome.unreadable.push_back(file);
        break;
      }
      // A stop ends the whole package; the prints added before it stay in the queue and are
      // counted in added.
      if (added.stoppedAt) {
        outcome.stoppedAt = added.stoppedAt;
        outcome.refusal = added.refusal;
        return outcome;
      }
    }
  }
  return outcome;
}

}  // namespace lumora::queue
