// Any bytes as "lumora-paper.txt": what is read is in range and, written
// again, reads back the same with nothing passed over.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "print/paper_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::print;
  const PaperSettingsRead read = parsePaperSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = read.settings.text();
  const PaperSettingsRead again = parsePaperSettings(text);
  if (!again.problems.empty() || again.settings.text() != text) std::abort();
  return 0;
}
