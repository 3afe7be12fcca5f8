#include "queue/layout_engine.h"

#include <algorithm>
#include <utility>

#include "common/numeric.h"
#include "queue/bound_fitting.h"
#include "queue/print_finishing.h"
#include "queue/units.h"

namespace lumora::queue {

namespace {

// Positions come from files and devices; working in 64 bits keeps every sum
// defined, and results are saturated back into the model's 32 bits.
using Px = int64_t;

Placement makePlacement(Px left, Px top, Px right, Px bottom) {
  return {saturate(left), saturate(top), saturate(right), saturate(bottom)};
}

int32_t withSign(int32_t oldPage, int32_t magnitude) {
  return oldPage < 0 ? -magnitude : magnitude;
}

bool isFilteredLine(const std::string& line) {
  static constexpr std::string_view kMark = " - filtered>";
  return line.size() >= kMark.size() && line.compare(line.size() - kMark.size(), kMark.size(), kMark) == 0;
}

// A rectangle turned on its side keeps its label in step with its size.
void rebuildLine(QueueEntry& entry, const LayoutState& state, const PrinterMetrics& metrics) {
  entry.line =
      queueLine(entry.fileName, entry.placement, metrics.dpiX, metrics.dpiY, state.unit, isFilteredLine(entry.line));
}

// The "Optimize" height sort: for each i, every later j whose height span
// is larger is exchanged with i. Equal heights stay. The exchanges are done
// on a permutation first and the entries moved once.
void sortByHeight(PrintQueue& queue) {
  const int count = queue.entryCount();
  std::vector<std::pair<int32_t, int>> keyed(count);
  for (int k = 0; k < count; ++k) keyed[k] = {queue.entries()[k].placement.spanY(), k};
  for (int i = 0; i + 1 < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (keyed[i].first < keyed[j].first) std::swap(keyed[i], keyed[j]);
    }
  }
  std::vector<int> order(count);
  for (int k = 0; k < count; ++k) order[k] = keyed[k].second + 1;
  queue.reorder(order);
}

// Spreads the rows of entries first..last across and down the usable area.
// The gutters between them count as taken, so they stay.
void centerEntries(PrintQueue& queue, int first, int last, const PrinterMetrics& metrics, Point gutter) {
  if (first == 0 || last < first) return;

  // Rows are runs of consecutive entries with equal top.
  struct Row {
    int first;
    int last;
  };
  std::vector<Row> rows;
  for (int i = first; i <= last; ++i) {
    if (rows.empty() || queue.entry(i).placement.top != queue.entry(rows.back().last).placement.top) {
      rows.push_back({i, i});
    } else {
      rows.back().last = i;
    }
  }

  Px tallest = 0;
  for (const Row& row : rows) {
    Px widths = 0;
    Px rowHeight = 0;
    for (int i = row.first; i <= row.last; ++i) {
      widths += queue.entry(i).placement.width();
      rowHeight = std::max<Px>(rowHeight, queue.entry(i).placement.spanY());
    }
    tallest += rowHeight;
    const Px n = row.last - row.first + 1;
    widths += (n - 1) * gutter.x;
    const Px step = (metrics.usableWidth - widths - 2) / (n + 1);
    for (int i = row.first; i <= row.last; ++i) {
      Placement& p = queue.entry(i).placement;
      const Px shift = (i - row.first + 1) * step;
      p = makePlacement(p.left + shift, p.top, p.right + shift, p.bottom);
    }
  }
  tallest += (static_cast<Px>(rows.size()) - 1) * gutter.y;
  const Px stepY = (metrics.usableHeight - tallest - 2) / (static_cast<Px>(rows.size()) + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    const Px shift = static_cast<Px>(r + 1) * stepY;
    for (int i = rows[r].first; i <= rows[r].last; ++i) {
      Placement& p = queue.entry(i).placement;
      p = makePlacement(p.left, p.top + shift, p.right, p.bottom + shift);
    }
  }
}

// Centres every page 1..pageCount. A page's entries run from the lowest
// position whose page is at least p to the highest whose page is at most
// p; both bounds of all pages are found in one pass each way.
void centerAllPages(PrintQueue& queue, const PrinterMetrics& metrics, Point gutter) {
  const int32_t pages = queue.pageCount();
  const int count = queue.entryCount();
  std::vector<int> first(pages + 2, 0);
  std::vector<int> last(pages + 2, 0);
  int32_t highest = 0;
  for (int i = 1; i <= count; ++i) {
    const int32_t magnitude = std::min(queue.entry(i).pageNumber(), pages + 1);
    for (int32_t p = highest + 1; p <= magnitude; ++p) first[p] = i;
    highest = std::max(highest, magnitude);
  }
  int32_t lowest = pages + 1;
  for (int i = count; i >= 1; --i) {
    const int32_t magnitude = std::min(queue.entry(i).pageNumber(), pages + 1);
    for (int32_t p = std::max(magnitude, 1); p < lowest; ++p) last[p] = i;
    lowest = std::min(lowest, std::max(magnitude, 1));
  }
  for (int32_t p = 1; p <= pages; ++p) centerEntries(queue, first[p], last[p], metrics, gutter);
}

class FlowPlacer {
 public:
  FlowPlacer(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics)
      : m_queue(queue),
        m_state(state),
        m_metrics(metrics),
        m_optimize(state.layoutMode == LayoutMode::Optimize),
        m_gutter(gutterPixels(state, metrics)) {}

  void run() {
    const Px usableW = m_metrics.usableWidth;
    const Px usableH = m_metrics.usableHeight;
    // A new row starts a gutter below the last; its room is what is left
    // under that.
    const auto newRowTop = [&] { return m_rowBottom + 1 + m_gutter.y; };
    for (int i = 1; i <= m_queue.entryCount(); ++i) {
      Px w = 0;
      Px h = 0;
      bool turned = false;
      Placement placement;
      // Each case first sizes the entry for its room (which in "Optimize" may
      // bring another entry to i), then tests the entry now at i.
      const auto sizedUnmarked = [&](Px roomW, Px roomH) {
        size(i, roomW, roomH, w, h);
        return !m_queue.entry(i).startsNewPage();
      };

      if (sizedUnmarked(usableW - m_cursorX, usableH - m_rowTop) && usableW - m_cursorX > w && usableH - m_rowTop > h) {
        // Same row, upright.
        placement = makePlacement(m_cursorX, m_rowTop, m_cursorX + w, m_rowTop + h);
        m_cursorX += w + 1 + m_gutter.x;
      } else if (sizedUnmarked(m_rowBottom - m_rowTop, usableW - m_cursorX) && usableW - m_cursorX > h &&
                 m_rowTop + w <= m_rowBottom) {
        // Same row, turned on its side within the row's height.
        placement = makePlacement(m_cursorX, m_rowTop, m_cursorX + h, m_rowTop + w);
        m_cursorX += h + 1 + m_gutter.x;
        turned = true;
      } else if (sizedUnmarked(usableW, usableH - (newRowTop() - 1)) && w < usableW &&
                 usableH - (newRowTop() - 1) > h) {
        // New row, upright.
        placement = makePlacement(0, newRowTop(), w, newRowTop() + h);
        m_cursorX = w + 1 + m_gutter.x;
        m_rowTop = newRowTop();
      } else if (sizedUnmarked(usableH - (newRowTop() - 1), usableW) && h < usableW &&
                 usableH - (newRowTop() - 1) > w) {
        // New row, turned.
        placement = makePlacement(0, newRowTop(), h, newRowTop() + w);
        m_cursorX = h + 1 + m_gutter.x;
        m_rowTop = newRowTop();
        turned = true;
      } else {
        // New page; a marked entry always lands here.
        ++m_pageCount;
        placement = makePlacement(0, 0, w, h);
        m_cursorX = w + 1 + m_gutter.x;
        m_rowTop = 0;
        m_rowBottom = 0;
      }
      QueueEntry& entry = m_queue.entry(i);
      entry.placement = placement;
      entry.page = withSign(entry.page, saturate(m_pageCount));
      if (turned) rebuildLine(entry, m_state, m_metrics);
      m_rowBottom = std::max<Px>(m_rowBottom, placement.bottom);
    }
    m_queue.setPageCount(saturate(m_pageCount));
  }

 private:
  // The spans of the entry to place at i. In "Optimize" the first entry from
  // i on that fits the room strictly is brought to i first; the exchange
  // stands even when the case's own test then fails.
  void size(int i, Px roomW, Px roomH, Px& w, Px& h) {
    if (m_optimize) {
      for (int j = i; j <= m_queue.entryCount(); ++j) {
        const Placement& candidate = m_queue.entry(j).placement;
        if (candidate.spanX() < roomW && candidate.spanY() < roomH) {
          if (j > i) m_queue.swapEntries(i, j);
          break;
        }
      }
    }
    const Placement& placement = m_queue.entry(i).placement;
    w = placement.spanX();
    h = placement.spanY();
  }

  PrintQueue& m_queue;
  const LayoutState& m_state;
  const PrinterMetrics& m_metrics;
  const bool m_optimize;
  const Point m_gutter;
  Px m_pageCount = 1;
  Px m_cursorX = 0;
  Px m_rowTop = 0;
  Px m_rowBottom = 0;
};

void placeInTemplate(PrintQueue& queue, const PrinterMetrics& metrics, const PageTemplate& grid) {
  const int count = queue.entryCount();
  // Without a whole cell there is only the first cell's corner.
  const Px firstX = grid.hasCells() ? grid.colX[0] : 0;
  const Px firstY = grid.hasCells() ? grid.rowY[0] : 0;
  const int32_t rows = grid.hasCells() ? grid.placementRows() : 0;
  const int32_t cols = grid.hasCells() ? grid.cols : 0;

  Px pageCount = 0;
  int i = 1;
  const auto place = [&](int position, Px x, Px y) {
    QueueEntry& entry = queue.entry(position);
    const Placement& old = entry.placement;
    entry.placement = makePlacement(x, y, x + old.spanX(), y + old.spanY());
    entry.page = withSign(entry.page, saturate(pageCount));
  };
  while (i <= count) {
    ++pageCount;
    int pageStart = i;
    bool restart = true;
    while (restart && i <= count) {
      restart = false;
      for (int32_t r = 0; r < rows && i <= count && !restart; ++r) {
        for (int32_t c = 0; c < cols && i <= count && !restart; ++c) {
          const Placement& span = queue.entry(i).placement;
          const Px x = grid.colX[c];
          const Px y = grid.rowY[r];
          const Placement candidate = makePlacement(x, y, x + span.spanX(), y + span.spanY());
          bool fits = x + span.spanX() <= metrics.usableWidth && y + span.spanY() <= metrics.usableHeight;
          for (int k = pageStart; fits && k < i; ++k) fits = !overlaps(candidate, queue.entry(k).placement);
          if (!fits) continue;
          if (queue.entry(i).startsNewPage() && i != pageStart) {
            // A page break: the entry opens the next page at its first cell.
            ++pageCount;
            place(i, firstX, firstY);
            pageStart = i;
            ++i;
            restart = true;
          } else {
            place(i, x, y);
            ++i;
          }
        }
      }
    }
    // An entry that fits no cell even on an empty page (fitted under larger
    // bounds) sits alone at the first cell of its own page.
    if (i == pageStart) {
      place(i, firstX, firstY);
      ++i;
    }
  }
  queue.setPageCount(saturate(std::max<Px>(pageCount, 1)));
}

void placeManually(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics) {
  const Px left = roundToInt(static_cast<long double>(metrics.dpiX) * state.manualX);
  const Px top = roundToInt(static_cast<long double>(metrics.dpiY) * state.manualY);
  for (int i = 1; i <= queue.entryCount(); ++i) {
    QueueEntry& entry = queue.entry(i);
    const Px w = entry.placement.spanX();
    const Px h = entry.placement.spanY();
    Px x = left;
    Px y = top;
    if (x + w > metrics.usableWidth - 1) x = metrics.usableWidth - 1 - w;
    if (y + h > metrics.usableHeight - 1) y = metrics.usableHeight - 1 - h;
    entry.placement = makePlacement(x, y, x + w, y + h);
    entry.page = withSign(entry.page, i);
  }
  queue.setPageCount(std::max(queue.entryCount(), 1));
}

void offsetByMargins(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics) {
  if (state.marginLeft == 0 && state.marginTop == 0) return;
  const Point offset = marginOffset(state, metrics);
  for (int i = 1; i <= queue.entryCount(); ++i) {
    Placement& p = queue.entry(i).placement;
    p = makePlacement(Px{p.left} + offset.x, Px{p.top} + offset.y, Px{p.right} + offset.x, Px{p.bottom} + offset.y);
  }
}

// Freehand keeps the pages the user made, including an empty last page
// added with "next page"; it only grows to cover every entry's page.
void keepFreehandPages(PrintQueue& queue) {
  int32_t pages = std::max(queue.pageCount(), 1);
  for (const QueueEntry& entry : queue.entries()) pages = std::max(pages, entry.pageNumber());
  queue.setPageCount(pages);
}

}  // namespace

std::optional<PageTemplate> computeGrid(double boundX, double boundY, const PrinterMetrics& metrics, LayoutMode mode,
                                        Point gutter) {
  PageTemplate grid;
  grid.cellWidth = roundToInt(static_cast<long double>(metrics.dpiX) * boundX);
  grid.cellHeight = roundToInt(static_cast<long double>(metrics.dpiY) * boundY);
  const Px usableW = metrics.usableWidth;
  const Px usableH = metrics.usableHeight;
  const Px gutterX = std::max<Px>(gutter.x, 0);
  const Px gutterY = std::max<Px>(gutter.y, 0);
  // Margins may leave less than one cell, or nothing at all.
  if (grid.cellWidth <= 0 || grid.cellHeight <= 0 || usableW <= 0 || usableH <= 0) return std::nullopt;
  const Px cols = std::min<Px>((usableW + gutterX) / (grid.cellWidth + gutterX), kMaxTemplateCells);
  const Px rows = std::min<Px>((usableH + gutterY) / (grid.cellHeight + gutterY), kMaxTemplateCells);
  if (cols == 0 || rows == 0) return std::nullopt;
  grid.cols = static_cast<int32_t>(cols);
  grid.rows = static_cast<int32_t>(rows);
  grid.gapX = saturate((usableW - Px{grid.cellWidth} * cols - 1) / (cols + 1));
  grid.gapY = saturate((usableH - Px{grid.cellHeight} * rows - 1) / (rows + 1));

  // The sideways row takes the height left under the rows, a gutter below
  // the last.
  const Px heightLeft = usableH - Px{grid.cellHeight} * rows - gutterY * rows;
  Px columnContent = Px{grid.cellHeight} * rows;
  if (mode != LayoutMode::Template && heightLeft >= grid.cellWidth) {
    const Px normalRows = rows;
    grid.rows = static_cast<int32_t>(rows + 1);
    grid.sidewaysRow = true;
    grid.sidewaysX = saturate((usableW - grid.cellHeight) / 2);
    grid.gapY = saturate((usableH - Px{grid.cellHeight} * normalRows - grid.cellWidth - 1) / (grid.rows + 1));
    columnContent = Px{grid.cellHeight} * normalRows + grid.cellWidth;
  }
  if (mode == LayoutMode::Compact) {
    grid.gapX = 0;
    grid.gapY = 0;
  }
  // Cells spread evenly, unless that leaves less than the gutter between
  // them: then they stand the gutter apart, the rest shared before and after
  // ("Compact": all of it after).
  const auto place = [&](std::vector<int32_t>& at, int32_t count, int32_t cell, Px content, Px usable, Px gutterPx,
                         int32_t& gap) {
    at.resize(static_cast<size_t>(count) + 1);
    const bool apart = count > 1 && gap < gutterPx;
    const Px edge =
        mode == LayoutMode::Compact ? 0 : std::max<Px>(0, (usable - content - gutterPx * (count - 1) - 1) / 2);
    for (int32_t k = 0; k < count; ++k) {
      at[k] = apart ? saturate(edge + Px{k} * (cell + gutterPx)) : saturate(Px{k + 1} * gap + Px{cell} * k);
    }
    if (apart) gap = saturate(gutterPx);
    at[count] = saturate(usable);
  };
  place(grid.colX, grid.cols, grid.cellWidth, Px{grid.cellWidth} * grid.cols, usableW, gutterX, grid.gapX);
  place(grid.rowY, grid.rows, grid.cellHeight, columnContent, usableH, gutterY, grid.gapY);
  return grid;
}

Point gutterPixels(const LayoutState& state, const PrinterMetrics& metrics) {
  return finishingPixels(heldFinishing(state.finishing).gutter, metrics.dpiX, metrics.dpiY);
}

bool computeTemplate(LayoutState& state, PrintDevice& device, const PrinterFont& font, PrinterMetrics& metrics,
                     PageTemplate& pageTemplate) {
  device.setOrientation(state.orientation);
  state.previousOrientation = device.orientation();
  metrics = readPrinterMetrics(device, state, font);
  state.boundX = limitBound(state.boundX, metrics.usableWidth, metrics.dpiX);
  state.boundY = limitBound(state.boundY, metrics.usableHeight, metrics.dpiY);
  std::optional<PageTemplate> grid =
      computeGrid(state.boundX, state.boundY, metrics, state.layoutMode, gutterPixels(state, metrics));
  if (!grid) return false;
  pageTemplate = std::move(*grid);
  return true;
}

std::string layoutQueue(PrintQueue& queue, const LayoutState& state, const PrinterMetrics& metrics,
                        const PageTemplate& pageTemplate) {
  if (state.layoutMode == LayoutMode::Freehand) {
    keepFreehandPages(queue);
    return statusText(queue.empty(), queue.pageCount());
  }
  if (queue.empty()) {
    queue.setPageCount(1);
    return statusText(true, 1);
  }
  switch (state.layoutMode) {
    case LayoutMode::Template: placeInTemplate(queue, metrics, pageTemplate); break;
    case LayoutMode::Manual: placeManually(queue, state, metrics); break;
    case LayoutMode::Optimize: sortByHeight(queue); [[fallthrough]];
    default:
      FlowPlacer(queue, state, metrics).run();
      if (state.layoutMode == LayoutMode::Center || state.layoutMode == LayoutMode::Optimize) {
        centerAllPages(queue, metrics, gutterPixels(state, metrics));
      }
      break;
  }
  offsetByMargins(queue, state, metrics);
  return statusText(false, queue.pageCount());
}

void centerPage(PrintQueue& queue, int32_t page, const PrinterMetrics& metrics, Point gutter) {
  int first = 0;
  int last = 0;
  for (int i = 1; i <= queue.entryCount(); ++i) {
    const int32_t magnitude = queue.entry(i).pageNumber();
    if (first == 0 && magnitude >= page) first = i;
    if (magnitude <= page) last = i;
  }
  centerEntries(queue, first, last, metrics, gutter);
}

Point marginOffset(const LayoutState& state, const PrinterMetrics& metrics) {
  return {roundToInt(static_cast<long double>(metrics.dpiX) * state.marginLeft),
          roundToInt(static_cast<long double>(metrics.dpiY) * state.marginTop)};
}

std::string statusText(bool queueEmpty, int32_t pageCount) {
  if (queueEmpty) return "Queue is empty";
  if (pageCount == 1) return "1 page in the queue";
  return std::to_string(pageCount) + " pages in the queue";
}

std::vector<std::string> pageBoxItems(bool queueEmpty, int32_t pageCount) {
  std::vector<std::string> items{"Sample"};
  if (!queueEmpty) {
    for (int32_t page = 1; page <= pageCount; ++page) items.push_back(std::to_string(page));
  }
  return items;
}

PageChoice pageShownAfterLayout(PageChoice shown, bool queueEmpty, int32_t pageCount) {
  if (queueEmpty) return {true, 0};
  if (shown.sample) return {false, pageCount};
  return {false, std::clamp(shown.page, 1, std::max(pageCount, 1))};
}

}  // namespace lumora::queue
