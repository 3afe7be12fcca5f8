/*
 * Turns a PPD's text into paper sizes and looks sizes up in the result. parsePpdSizes walks the
 * text line by line and skips PostScript values that run over several lines. It gathers the
 * *PageSize, *PaperDimension and *ImageableArea lines of each option name, keeping names in the
 * order they are first seen. It then keeps each name that has both a sheet and an area as a
 * PaperSize, turning the area into four margins, and records the lines and sizes it drops as
 * problems. The lookup helpers scan the resulting list in its order and return the first size that
 * qualifies.
 */
#include "print/ppd_sizes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace lumora::print {

namespace {

// Each margin must be strictly below this, so negative margins also count as zero.
constexpr double kZeroMarginPoints = 0.5;
// Inclusive tolerance: sides of 288 and 288.9 points are the same sheet.
constexpr double kSameSheetPoints = 1.0;
// Far more than any printer offers; a larger file is not a PPD to trust.
constexpr size_t kMostSizes = 5000;
// 350 metres: no roll is longer.
constexpr double kLargestSheetPoints = 1e6;

// Accepts ASCII and lead bytes 0xc2–0xf4 followed by their count of bytes of the form 10xxxxxx;
// lead bytes 0x80–0xc1 and 0xf5 and up fail at once.
bool validUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t follow = 0;
    if (c < 0x80) {
      follow = 0;
    } else if (c >= 0xc2 && c <= 0xdf) {
      follow = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
      follow = 2;
    } else if (c >= 0xf0 && c <= 0xf4) {
      follow = 3;
    } else {
      return false;
    }
    // Fails a sequence cut off by the end: a lone trailing 0xc3 gives i=0, follow=1, and 1 >= 1.
    if (follow > 0 && i + follow >= text.size()) return false;
    for (size_t k = 1; k <= follow; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

// PPD texts are Latin-1 unless they say otherwise; valid UTF-8 is kept.
std::string toUtf8(std::string_view text) {
  // All or nothing: one invalid byte makes every byte of 0x80 and up be read as Latin-1.
  if (validUtf8(text)) return std::string(text);
  std::string utf8;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      // A Latin-1 byte is its own code point, so 0xe9 becomes 0xc3 0xa9.
      utf8 += static_cast<char>(0xc0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return utf8;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  // A non-blank character exists here, so `last` is found too.
  return text.substr(first, last - first + 1);
}

// The numbers of a quoted value ("288 432"); std::nullopt unless it holds
// exactly `count` finite numbers.
std::optional<std::vector<double>> numbers(std::string_view value, size_t count) {
  value = trimmed(value);
  // Quotes must sit at both ends once blanks are trimmed; `288 432` without quotes is rejected.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
  value = value.substr(1, value.size() - 2);
  std::vector<double> found;
  size_t at = 0;
  while (at < value.size()) {
    at = value.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    size_t end = value.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = value.size();
    double number = 0;
    const char* first = value.data() + at;
    const char* last = value.data() + end;
    const auto [stop, error] = std::from_chars(first, last, number);
    // stop != last rejects a token with trailing characters, such as "288pt".
    if (error != std::errc() || stop != last || !std::isfinite(number)) return std::nullopt;
    found.push_back(number);
    at = end;
  }
  if (found.size() != count) return std::nullopt;
  return found;
}

// The lines read for one option name; an optional left empty means that line was absent or its
// numbers could not be read.
struct SizeLines {
  std::string text;
  std::optional<std::vector<double>> dimension;
  std::optional<std::vector<double>> area;
};

}  // namespace

bool PaperSize::borderless() const {
  return leftPoints < kZeroMarginPoints && bottomPoints < kZeroMarginPoints && rightPoints < kZeroMarginPoints &&
         topPoints < kZeroMarginPoints;
}

bool PaperSize::sameSheet(double otherWidthPoints, double otherHeightPoints) const {
  // Either way round, so a 4x6 sheet matches a 6x4 request.
  const auto near = [](double a, double b) { return std::abs(a - b) <= kSameSheetPoints; };
  return (near(widthPoints, otherWidthPoints) && near(heightPoints, otherHeightPoints)) ||
         (near(widthPoints, otherHeightPoints) && near(heightPoints, otherWidthPoints));
}

PpdSizesRead parsePpdSizes(std::string_view ppd) {
  PpdSizesRead read;
  std::vector<std::string> order;
  std::map<std::string, SizeLines> lines;
  bool insideQuote = false;  // a value that goes on over the next lines
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < ppd.size()) {
    size_t end = ppd.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = ppd.size();
    const std::string_view line = ppd.substr(start, end - start);
    // A CR LF pair counts as one break; at the end of the text, start passes ppd.size() and the
    // loop ends.
    start = end + (ppd.substr(end, 2) == "\r\n" ? 2 : 1);
    ++lineNumber;
    if (insideQuote) {
      // The rest of a long value (PostScript code); its closing quote ends it.
      if (std::count(line.begin(), line.end(), '"') % 2 == 1) insideQuote = false;
      continue;
    }
    // Keeps only "*Keyword" lines; "*%" comments and other text are skipped.
    if (line.size() < 2 || line[0] != '*' || line[1] == '%') continue;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view value = line.substr(colon + 1);
    // This is checked before the keyword filter, so multi-line values of any keyword are skipped
    // over.
    if (std::count(value.begin(), value.end(), '"') % 2 == 1) insideQuote = true;
    // "*Keyword Option/Translation: value"
    const std::string_view key = line.substr(1, colon - 1);
    const size_t space = key.find_first_of(" \t");
    // A keyword with no option, such as "*DefaultPageSize: Letter", has no size name.
    if (space == std::string_view::npos) continue;
    const std::string_view keyword = key.substr(0, space);
    if (keyword != "PageSize" && keyword != "PaperDimension" && keyword != "ImageableArea") continue;
    const std::string_view option = trimmed(key.substr(space + 1));
    const size_t slash = option.find('/');
    // With no slash, substr(0, npos) takes the whole option as the name.
    const std::string name(trimmed(option.substr(0, slash)));
    const std::string_view translation =
        slash == std::string_view::npos ? std::string_view() : option.substr(slash + 1);
    if (name.empty() || name == "Custom" || name.rfind("Custom.", 0) == 0) continue;
    auto [found, added] = lines.try_emplace(name);
    if (added) {
      // New names beyond kMostSizes are dropped, but lines for names already known are still read.
      if (order.size() >= kMostSizes) {
        lines.erase(found);
        continue;
      }
      order.push_back(name);
    }
    SizeLines& size = found->second;
    // The page size's own text is the one the queue shows.
    if (!translation.empty() && (size.text.empty() || keyword == "PageSize")) size.text = toUtf8(trimmed(translation));
    if (keyword == "PaperDimension") {
      // A later line for the same name replaces this one, so a bad repeat discards an earlier good
      // value.
      size.dimension = numbers(value, 2);
      if (!size.dimension) {
        read.problems.push_back("line " + std::to_string(lineNumber) + ": *PaperDimension " + name +
                                ": expected two numbers");
      }
    } else if (keyword == "ImageableArea") {
      size.area = numbers(value, 4);
      if (!size.area) {
        read.problems.push_back("line " + std::to_string(lineNumber) + ": *ImageableArea " + name +
                                ": expected four numbers");
      }
    }
  }
  for (const std::string& name : order) {
    const SizeLines& size = lines.at(name);
    // A name without both a sheet and an area cannot be laid out and produces no PaperSize.
    if (!size.dimension || !size.area) {
      // A page size line alone is only a choice; without its sheet and
      // area it cannot be laid out.
      if (size.dimension || size.area) {
        // Only a half-described size is reported; a *PageSize line alone is dropped silently.
        read.problems.push_back(name + ": no " + (size.dimension ? "*ImageableArea" : "*PaperDimension"));
      }
      continue;
    }
    const std::vector<double>& sheet = *size.dimension;
    const std::vector<double>& area = *size.area;
    // Bounds every number, area corners included, before the subtractions below.
    const auto inRange = [](double points) { return std::abs(points) <= kLargestSheetPoints; };
    if (!std::all_of(sheet.begin(), sheet.end(), inRange) || !std::all_of(area.begin(), area.end(), inRange)) {
      read.problems.push_back(name + ": a sheet larger than any printer's");
      continue;
    }
    // At least a point printable each way.
    if (sheet[0] <= 0 || sheet[1] <= 0 || area[2] - area[0] < 1 || area[3] - area[1] < 1) {
      read.problems.push_back(name + ": a sheet or printable area of no size");
      continue;
    }
    PaperSize paper;
    paper.name = name;
    paper.text = size.text.empty() ? name : size.text;
    paper.widthPoints = sheet[0];
    paper.heightPoints = sheet[1];
    // The area is lower left and upper right, from the sheet's lower left.
    paper.leftPoints = area[0];
    paper.bottomPoints = area[1];
    // Sheet 612 x 792 with area 18 36 594 756 gives margins of 18 left, 36 bottom, 18 right and 36
    // top.
    paper.rightPoints = sheet[0] - area[2];
    paper.topPoints = sheet[1] - area[3];
    read.sizes.push_back(std::move(paper));
  }
  return read;
}

std::vector<PaperSize> borderlessSizes(const std::vector<PaperSize>& sizes) {
  std::vector<PaperSize> borderless;
  // The order is kept, so the first borderless size stays first.
  std::copy_if(sizes.begin(), sizes.end(), std::back_inserter(borderless),
               [](const PaperSize& size) { return size.borderless(); });
  return borderless;
}

const PaperSize* paperNamed(const std::vector<PaperSize>& sizes, std::string_view name) {
  const auto found =
      std::find_if(sizes.begin(), sizes.end(), [name](const PaperSize& size) { return size.name == name; });
  return found == sizes.end() ? nullptr : &*found;
}

const PaperSize* borderlessSizeOf(const std::vector<PaperSize>& sizes, double widthPoints, double heightPoints,
                                  std::string_view preferred) {
  const PaperSize* named = paperNamed(sizes, preferred);
  // The preferred size wins only if it also qualifies; otherwise the search continues in list
  // order.
  if (named && named->borderless() && named->sameSheet(widthPoints, heightPoints)) return named;
  for (const PaperSize& size : sizes) {
    if (size.borderless() && size.sameSheet(widthPoints, heightPoints)) return &size;
  }
  return nullptr;
}

const PaperSize* borderedSizeOf(const std::vector<PaperSize>& sizes, double widthPoints, double heightPoints) {
  for (const PaperSize& size : sizes) {
    // The first bordered size of that sheet, in list order.
    if (!size.borderless() && size.sameSheet(widthPoints, heightPoints)) return &size;
  }
  return nullptr;
}

std::string sizeTexts(const std::vector<PaperSize>& sizes) {
  std::string texts;
  // Texts are joined with ", "; an empty list gives an empty string.
  for (const PaperSize& size : sizes) texts += (texts.empty() ? "" : ", ") + size.text;
  return texts;
}

}  // namespace lumora::print
