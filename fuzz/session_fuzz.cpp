// Any bytes as a session file, loaded and laid out in every mode as the
// program would; placements must come out well formed.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "persist/layout_file.h"
#include "queue/layout_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  using namespace lumora::queue;
  const persist::SessionRead session = persist::parseSession(std::string(reinterpret_cast<const char*>(data), size));
  for (LayoutMode mode : kLayoutModes) {
    LayoutState state;
    persist::applyLayout(session.layout, state);
    state.layoutMode = mode;
    FixedPrintDevice device(300, 600, {2400, 6300});
    PrinterMetrics metrics;
    PageTemplate grid;
    (void)computeTemplate(state, device, PrinterFont{}, metrics, grid);
    PrintQueue queue;
    (void)persist::loadSessionEntries(session, queue, metrics);
    (void)layoutQueue(queue, state, metrics, grid);
    for (const QueueEntry& entry : queue.entries()) {
      if (entry.placement.right < entry.placement.left || entry.placement.bottom < entry.placement.top) std::abort();
      if (entry.pageNumber() < 1) std::abort();
    }
    (void)persist::sessionFileContent(persist::layoutLinesOf(state), queue, metrics.dpiX, metrics.dpiY);
  }
  return 0;
}
