#pragma once

// The file panel's rules that need no window: the type filter mask, the
// thumbnail grid's geometry, its selection rules and the 30 picture slots.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pixel_size.h"

namespace lumora::files {

// "*.bmp;*.gif;..." from the eight type filters in their fixed order, each
// checked filter adding its pattern and a ";". Empty when none is checked.
[[nodiscard]] std::string typeFilterMask(const std::array<bool, 8>& checked);

// The type filters of today's files, after the eight: "*.webp;",
// "*.heic;*.heif;*.hif;", "*.avif;", "*.jxl;" and the camera raw files
// "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.orf;*.raf;*.rw2;".
inline constexpr size_t kNewTypeFilterCount = 5;
using NewTypeFilters = std::array<bool, kNewTypeFilterCount>;
// The eight's mask followed by the patterns of the checked newer filters.
[[nodiscard]] std::string typeFilterMask(const std::array<bool, 8>& checked, const NewTypeFilters& newer);

// Whether a bare file name matches a file pattern list: patterns separated
// by ";", "*" any run of characters, "?" any one, letters without regard to
// case (cameras write DSC0001.JPG, users type *.jpg). "*.*" takes every name,
// and an extension ".jpeg" or ".tiff" also matches ".jpg" or ".tif", as the
// short names of such files do on the system the patterns come from.
[[nodiscard]] bool matchesPattern(std::string_view fileName, std::string_view patterns);

// Whether a file name matches the type filter mask: matchesPattern.
[[nodiscard]] bool matchesMask(std::string_view fileName, std::string_view mask);

// Whether a file name is of an image type the file panel shows (any of the
// type filters, the newer ones included).
[[nodiscard]] bool isImageFileName(std::string_view fileName);

// The names of the regular files in `folder` that the checked type filters
// take, sorted without regard to case; subfolders are listed apart.
[[nodiscard]] std::vector<std::string> listImageFiles(const std::filesystem::path& folder,
                                                      const std::array<bool, 8>& typeFilters,
                                                      const NewTypeFilters& newTypeFilters);
// The regular files of `folder` whose names match, sorted by name (case
// ignored), so that names given in turn follow the camera's numbering.
[[nodiscard]] std::vector<std::filesystem::path> matchingFiles(const std::filesystem::path& folder,
                                                               std::string_view patterns);
[[nodiscard]] std::vector<std::string> listSubfolders(const std::filesystem::path& folder);

// Picture cells for a grid `gridWidth` pixels wide: 68 x 50 in a 295 wide grid.
using CellSize = PixelSize;
[[nodiscard]] CellSize gridCellSize(int32_t gridWidth);

// Height of a name row: round(|font height| * 13 / 8).
[[nodiscard]] int32_t nameRowHeight(int32_t fontHeight);

// Four columns; file i has its picture in column i % 4 of row (i / 4) * 2 and
// its name in the row below.
inline constexpr int32_t kGridColumns = 4;
struct GridShape {
  int32_t rows = 0;
  int32_t columns = 0;
  friend bool operator==(const GridShape&, const GridShape&) = default;
};
[[nodiscard]] GridShape gridShape(int32_t fileCount);
struct GridCell {
  int32_t row = 0;
  int32_t column = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};
[[nodiscard]] GridCell pictureCell(int32_t file);
// The file whose picture or name sits in the cell, or std::nullopt.
[[nodiscard]] std::optional<int32_t> fileAtCell(GridCell cell, int32_t fileCount);

enum class ClickKind { Plain, Shift, Ctrl, Right };

// Keyboard moves of the grid's current file.
enum class GridMove { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// The file a move leads to from `current` (std::nullopt when there is none
// yet: every move then starts at the first file) among `fileCount` files in
// kGridColumns columns, a screen showing `pageRows` rows of files (at least
// 1 counts). Left and Right step one file, Up and Down a row in the same
// column, Page Up and Page Down a screen of rows; a move never leaves the
// list: it stops at the first or last file, and Down into a short last row
// lands on its last file. std::nullopt when there are no files.
[[nodiscard]] std::optional<int32_t> movedFile(std::optional<int32_t> current, GridMove move, int32_t fileCount,
                                               int32_t pageRows);

// One selection flag per file and the anchor of range selection.
class GridSelection {
 public:
  void reset(int32_t fileCount);
  [[nodiscard]] int32_t fileCount() const { return static_cast<int32_t>(m_selected.size()); }
  [[nodiscard]] bool isSelected(int32_t file) const { return m_selected.at(file); }
  void setSelected(int32_t file, bool selected) { m_selected.at(file) = selected; }
  [[nodiscard]] int32_t anchor() const { return m_anchor; }
  [[nodiscard]] std::optional<int32_t> currentFile() const { return m_current; }
  [[nodiscard]] int32_t selectedCount() const;

  // A release over file i: Plain selects only i; Ctrl toggles i; Shift
  // selects i and the anchor, then walks from i toward the anchor selecting
  // each file and stops at the first one already selected; Right makes i the
  // current file and changes nothing else. All but Right make i the anchor.
  void click(int32_t file, ClickKind kind);
  // Starting a drag over an unselected file makes it the only selection.
  void startDrag(int32_t file);
  // "Select/Deselect All": the opposite of the first file's state for all.
  void toggleAll();
  void selectAll();
  // Shift with the keyboard: exactly the files from the anchor to `file`
  // are selected; the anchor stays.
  void extendTo(int32_t file);

 private:
  std::vector<bool> m_selected;
  int32_t m_anchor = 0;
  std::optional<int32_t> m_current;
};

// At most 30 cell pictures remembered with the file each shows; once full,
// the slot `nextSlot` is reused, round and round.
template <typename Picture>
class PictureSlots {
 public:
  static constexpr int kSlots = 30;

  [[nodiscard]] const Picture* find(int32_t file) const {
    for (size_t i = 0; i < m_files.size(); ++i) {
      if (m_files[i] == file) return &m_pictures[i];
    }
    return nullptr;
  }
  // Stores the picture of `file`; returns the slot it took.
  int store(int32_t file, Picture picture) {
    if (static_cast<int>(m_pictures.size()) < kSlots) {
      m_pictures.push_back(std::move(picture));
      m_files.push_back(file);
      m_next = 0;
      return static_cast<int>(m_pictures.size()) - 1;
    }
    const int slot = m_next;
    m_pictures[slot] = std::move(picture);
    m_files[slot] = file;
    m_next = (m_next + 1) % kSlots;
    return slot;
  }
  void clear() {
    m_pictures.clear();
    m_files.clear();
    m_next = 0;
  }
  [[nodiscard]] int size() const { return static_cast<int>(m_pictures.size()); }

 private:
  std::vector<Picture> m_pictures;
  std::vector<int32_t> m_files;
  int m_next = 0;
};

// "N image(s) in folder."
[[nodiscard]] std::string folderCountText(int32_t fileCount);

}  // namespace lumora::files
