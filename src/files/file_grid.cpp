/*
 * Turns the type checkboxes into a ";"-separated wildcard mask and matches bare file names against
 * it without regard to ASCII case. It lists a folder's matching files and subfolders in
 * case-ignoring name order, and does the arithmetic of the four-column grid, where each file takes
 * a picture row and the name row below it. GridSelection bounds every index by its flag vector, so
 * reset must size it to the file count before clicks mean anything.
 */
#include "files/file_grid.h"

#include <algorithm>
#include <cstdlib>

#include "common/line_file.h"
#include "common/numeric.h"

namespace lumora::files {

namespace {
// Index i pairs with checkbox i; each pattern carries its own trailing ";" so plain concatenation
// builds a list.
constexpr std::array<std::string_view, 8> kPatterns{"*.bmp;", "*.gif;", "*.jpg;", "*.pcd;",
                                                    "*.pcx;", "*.png;", "*.tga;", "*.tif;"};
}

std::string typeFilterMask(const std::array<bool, 8>& checked) {
  std::string mask;
  for (size_t i = 0; i < kPatterns.size(); ++i) {
    if (checked[i]) mask += kPatterns[i];
  }
  return mask;
}

// One newer filter can add several patterns at once: the raw entry adds eight.
std::string typeFilterMask(const std::array<bool, 8>& checked, const NewTypeFilters& newer) {
  static constexpr std::array<std::string_view, kNewTypeFilterCount> kNewPatterns{
      "*.webp;", "*.heic;*.heif;*.hif;", "*.avif;", "*.jxl;", "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;"};
  std::string mask = typeFilterMask(checked);
  for (size_t i = 0; i < kNewPatterns.size(); ++i) {
    if (newer[i]) mask += kNewPatterns[i];
  }
  return mask;
}

// Both sides are upper-cased first, so "*.jpg" and "DSC0001.JPG" compare letter for letter; an
// empty list matches nothing.
bool matchesPattern(std::string_view fileName, std::string_view patterns) {
  const std::string name = toUpperAscii(fileName);
  const std::string upper = toUpperAscii(patterns);
  // "*" and "?" by backtracking to the last star.
  const auto matches = [](std::string_view text, std::string_view pattern) {
    size_t t = 0;
    size_t p = 0;
    size_t star = std::string_view::npos;
    size_t resume = 0;
    while (t < text.size()) {
      if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
        ++t;
        ++p;
      } else if (p < pattern.size() && pattern[p] == '*') {
        // A star first matches nothing; its place and the text position are kept for backtracking.
        star = p++;
        resume = t;
      } else if (star != std::string_view::npos) {
        p = star + 1;
        t = ++resume;
      } else {
        return false;
      }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
  };
  // The short-name form: ".JPEG" as ".JPG", ".TIFF" as ".TIF".
  std::string shortName = name;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (extension == "JPEG") shortName.replace(dot + 1, std::string::npos, "JPG");
    if (extension == "TIFF") shortName.replace(dot + 1, std::string::npos, "TIF");
  }
  size_t start = 0;
  // "<=" reads the text after the last ";"; a trailing ";" yields an empty pattern that is
  // skipped: "*.BMP;*.GIF;" gives "*.BMP", "*.GIF" and "".
  while (start <= upper.size()) {
    size_t end = upper.find(';', start);
    if (end == std::string::npos) end = upper.size();
    std::string_view pattern = std::string_view(upper).substr(start, end - start);
    // Made a lone star so that names without any dot match too.
    if (pattern == "*.*") pattern = "*";
    // "IMG.JPEG" fails "*.JPG" by its own name but passes by its short form "IMG.JPG".
    if (!pattern.empty() && (matches(name, pattern) || matches(shortName, pattern))) return true;
    start = end + 1;
  }
  return false;
}

bool isImageFileName(std::string_view fileName) {
  std::array<bool, 8> every{};
  every.fill(true);
  NewTypeFilters everyNewer{};
  everyNewer.fill(true);
  return matchesMask(fileName, typeFilterMask(every, everyNewer));
}

bool matchesMask(std::string_view fileName, std::string_view mask) {
  return matchesPattern(fileName, mask);
}

namespace {
// Equal upper-cased names fall back to byte order, so "A.jpg" always precedes "a.jpg".
void sortIgnoringCase(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string upperA = toUpperAscii(a);
    const std::string upperB = toUpperAscii(b);
    return upperA != upperB ? upperA < upperB : a < b;
  });
}
}  // namespace

// A folder that cannot be opened gives an empty list, and an entry whose type cannot be read is
// skipped; is_regular_file follows links, so a link to a file is listed under its own name.
std::vector<std::filesystem::path> matchingFiles(const std::filesystem::path& folder, std::string_view patterns) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;
    std::string name = entry.path().filename().string();
    if (matchesPattern(name, patterns)) names.push_back(std::move(name));
  }
  sortIgnoringCase(names);
  std::vector<std::filesystem::path> files;
  files.reserve(names.size());
  for (const std::string& name : names) files.push_back(folder / name);
  return files;
}

std::vector<std::string> listImageFiles(const std::filesystem::path& folder, const std::array<bool, 8>& typeFilters,
                                        const NewTypeFilters& newTypeFilters) {
  std::vector<std::string> names;
  for (const std::filesystem::path& file : matchingFiles(folder, typeFilterMask(typeFilters, newTypeFilters))) {
    names.push_back(file.filename().string());
  }
  return names;
}

// Directories, links to them included, in the same order; an unreadable folder gives none.
std::vector<std::string> listSubfolders(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code typeError;
    if (entry.is_directory(typeError)) names.push_back(entry.path().filename().string());
  }
  sortIgnoringCase(names);
  return names;
}

CellSize gridCellSize(int32_t gridWidth) {
  // The height comes from the rounded width: a 590-wide grid gives width 136 and height round(136
  // * 50 / 68) = 100.
  const int32_t width = roundToInt(68.0L * gridWidth / 295);
  return {width, roundToInt(static_cast<long double>(width) * 50 / 68)};
}

int32_t nameRowHeight(int32_t fontHeight) {
  // The sign is dropped: a font height of -16 gives round(16 * 13 / 8) = 26.
  return roundToInt(std::abs(static_cast<long double>(fontHeight)) * 13 / 8);
}

GridShape gridShape(int32_t fileCount) {
  // No files still yields a one-by-one grid.
  if (fileCount <= 0) return {1, 1};
  // Two grid rows per row of files: 5 files give ((5 - 1) / 4 + 1) * 2 = 4 rows and min(5, 4) = 4
  // columns.
  return {((fileCount - 1) / kGridColumns + 1) * 2, std::min(fileCount, kGridColumns)};
}

GridCell pictureCell(int32_t file) {
  // File 6 has its picture at row 2, column 2, and its name at row 3.
  return {(file / kGridColumns) * 2, file % kGridColumns};
}

std::optional<int32_t> fileAtCell(GridCell cell, int32_t fileCount) {
  if (cell.row < 0 || cell.column < 0 || cell.column >= kGridColumns) return std::nullopt;
  // Halving the row maps a picture row and its name row to the same files: row 3, column 1 is file
  // 5.
  const int32_t file = (cell.row / 2) * kGridColumns + cell.column;
  if (file >= fileCount) return std::nullopt;
  return file;
}

std::optional<int32_t> movedFile(std::optional<int32_t> current, GridMove move, int32_t fileCount, int32_t pageRows) {
  if (fileCount <= 0) return std::nullopt;
  const int32_t last = fileCount - 1;
  // With no current file every move, End included, lands on the first file.
  if (!current) return 0;
  const int32_t from = std::clamp(*current, 0, last);
  const int32_t page = std::max(pageRows, 1) * kGridColumns;
  switch (move) {
    case GridMove::Left: return std::max(from - 1, 0);
    case GridMove::Right: return std::min(from + 1, last);
    // Above the first row the column stays where it is.
    case GridMove::Up: return from >= kGridColumns ? from - kGridColumns : from;
    // Too near the top for a full page: the same column of the first row, so file 5 with a page of
    // 8 goes to file 1.
    case GridMove::PageUp: return from - page >= 0 ? from - page : from % kGridColumns;
    case GridMove::Down:
      // From file 6 of 10 (last 9) the rows differ, so Down gives min(10, 9) = 9.
      if (from / kGridColumns == last / kGridColumns) return from;
      return std::min(from + kGridColumns, last);
    case GridMove::PageDown: return std::min(from + page, last);
    case GridMove::Home: return 0;
    case GridMove::End: return last;
  }
  return from;
}

void GridSelection::reset(int32_t fileCount) {
  // A negative count gives no flags; all start cleared, the anchor at file 0 and no current file.
  m_selected.assign(static_cast<size_t>(std::max(fileCount, 0)), false);
  m_anchor = 0;
  m_current.reset();
}

int32_t GridSelection::selectedCount() const {
  return static_cast<int32_t>(std::count(m_selected.begin(), m_selected.end(), true));
}

void GridSelection::click(int32_t file, ClickKind kind) {
  // Clicks outside the flags are ignored, every click before reset included.
  if (file < 0 || file >= fileCount()) return;
  switch (kind) {
    // Returns before the anchor update, so a right-click leaves range selection where it was.
    case ClickKind::Right: m_current = file; return;
    case ClickKind::Ctrl: m_selected[file] = !m_selected[file]; break;
    case ClickKind::Shift: {
      const int32_t anchor = std::clamp(m_anchor, 0, fileCount() - 1);
      m_selected[file] = true;
      m_selected[anchor] = true;
      const int32_t step = anchor > file ? 1 : -1;
      // Anchor 2 and a Shift click on 6 give step -1, selecting 5, 4 and 3 until one already
      // selected stops the walk; a click on the anchor walks nothing.
      for (int32_t i = file + step; file != anchor && i != anchor; i += step) {
        if (m_selected[i]) break;
        m_selected[i] = true;
      }
      break;
    }
    case ClickKind::Plain:
      std::fill(m_selected.begin(), m_selected.end(), false);
      m_selected[file] = true;
      break;
  }
  m_anchor = file;
}

void GridSelection::startDrag(int32_t file) {
  // Pressing on a selected file keeps the whole selection, so several files can be dragged.
  if (file < 0 || file >= fileCount() || m_selected[file]) return;
  std::fill(m_selected.begin(), m_selected.end(), false);
  m_selected[file] = true;
}

void GridSelection::toggleAll() {
  if (m_selected.empty()) return;
  // A mixed selection whose first file is unselected becomes fully selected.
  const bool select = !m_selected.front();
  std::fill(m_selected.begin(), m_selected.end(), select);
}

void GridSelection::selectAll() {
  std::fill(m_selected.begin(), m_selected.end(), true);
}

void GridSelection::extendTo(int32_t file) {
  if (file < 0 || file >= fileCount()) return;
  const int32_t anchor = std::clamp(m_anchor, 0, fileCount() - 1);
  // Files outside the range are cleared: anchor 3 and file 1 leave exactly files 1 to 3 selected.
  for (int32_t i = 0; i < fileCount(); ++i) m_selected[i] = i >= std::min(anchor, file) && i <= std::max(anchor, file);
}

std::string folderCountText(int32_t fileCount) {
  return std::to_string(fileCount) + " image(s) in folder.";
}

}  // namespace lumora::files
