// Any bytes as a layout file, applied in both units.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/line_file.h"
#include "persist/layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const persist::LayoutFileRead file = persist::parseLayout(std::string(reinterpret_cast<const char*>(data), size));
  // A refused file gives nothing to apply.
  if (file.refusal && (file.layout.boundXText || file.layout.orientation)) std::abort();
  const persist::LayoutRead& read = file.layout;
  for (queue::Unit unit : {queue::Unit::English, queue::Unit::Metric}) {
    queue::LayoutState state;
    state.unit = unit;
    persist::applyLayout(read, state);
    (void)persist::standardSizeAfterLoad(read);
    (void)persist::layoutFileContent(persist::layoutLinesOf(state));
  }
  return 0;
}
