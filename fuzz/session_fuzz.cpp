// Any bytes as a session file, loaded and laid out in every mode as the
// program would; placements must come out well formed, and what the reader
// says must agree with what it read:
//
//  - A file holding a NUL byte, or starting with a UTF-16 byte order mark,
//    is refused (after one UTF-8 byte order mark is dropped).
//  - A refused file yields no layout line, no entry and no problem.
//  - A file read without any problem is well formed: either it holds no
//    entry, or it has exactly 8 + 7 x entries + 2 lines, every entry's
//    first line is "path <...>", its five number lines are whole numbers,
//    its text lines and numbers are the file's own, and both resolutions
//    are positive. So no entry is ever invented from a foreign file
//    without a problem saying so.
//  - Loading never puts more than the queue's capacity in the queue, and
//    entries past it are reported.

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persist/layout_file.h"
#include "queue/layout_engine.h"

namespace {

// The lines of `text` as a line file splits them: on CR LF, LF or CR; a
// final line end starts no further line.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

// The value of a whole-number line, when it fits in 32 bits.
std::optional<int32_t> smallValue(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return value;
}

bool allDigits(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) line.remove_prefix(1);
  if (line.empty()) return false;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  using namespace lumora::queue;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const persist::SessionRead session = persist::parseSession(bytes, "f.ses");

  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const bool utf16Mark = text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
  if ((text.find('\0') != std::string_view::npos || utf16Mark) && !session.refusal) std::abort();
  if (session.refusal) {
    if (!session.entries.empty() || !session.problems.empty() || session.layout.boundXText) std::abort();
    // A layout file of the same bytes is refused alike, unless the session
    // was refused only for holding no queue (an empty or layout-only file).
    const bool noQueue = session.refusal->find("it is empty") != std::string::npos ||
                         session.refusal->find("no print queue") != std::string::npos;
    if (!noQueue && !persist::parseLayout(bytes, "f.lay").refusal) std::abort();
  }
  if (!session.refusal && session.problems.empty() && !session.entries.empty()) {
    const std::vector<std::string_view> lines = linesOf(text);
    const size_t n = session.entries.size();
    if (lines.size() != 8 + 7 * n + 2) std::abort();
    for (size_t k = 0; k < n; ++k) {
      const persist::SessionEntry& entry = session.entries[k];
      const size_t at = 8 + 7 * k;
      if (entry.line != lines[at] || entry.annotation != lines[at + 1]) std::abort();
      if (entry.line.find(" <") == std::string::npos || entry.line.back() != '>') std::abort();
      const int32_t values[5] = {entry.placement.left, entry.placement.top, entry.placement.right,
                                 entry.placement.bottom, entry.page};
      for (int i = 0; i < 5; ++i) {
        const std::string_view line = lines[at + 2 + static_cast<size_t>(i)];
        if (!allDigits(line)) std::abort();
        const std::optional<int32_t> value = smallValue(line);
        if (value && *value != values[i]) std::abort();
      }
    }
    if (session.savedDpiX <= 0 || session.savedDpiY <= 0) std::abort();
  }

  for (LayoutMode mode : kLayoutModes) {
    LayoutState state;
    persist::applyLayout(session.layout, state);
    state.layoutMode = mode;
    FixedPrintDevice device(300, 600, {2400, 6300});
    PrinterMetrics metrics;
    PageTemplate grid;
    (void)computeTemplate(state, device, PrinterFont{}, metrics, grid);
    PrintQueue queue;
    const std::vector<std::string> problems = persist::loadSessionEntries(session, queue, metrics);
    if (queue.entryCount() > PrintQueue::kCapacity) std::abort();
    const size_t kept = static_cast<size_t>(queue.entryCount());
    if (kept != session.entries.size() && problems.empty()) std::abort();
    (void)layoutQueue(queue, state, metrics, grid);
    for (const QueueEntry& entry : queue.entries()) {
      if (entry.placement.right < entry.placement.left || entry.placement.bottom < entry.placement.top) std::abort();
      if (entry.pageNumber() < 1) std::abort();
    }
    (void)persist::sessionFileContent(persist::layoutLinesOf(state), queue, metrics.dpiX, metrics.dpiY);
  }
  return 0;
}
