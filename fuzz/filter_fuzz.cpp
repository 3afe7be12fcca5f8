// Any bytes as a filter file: read, parsed, written and read back to the
// same filter.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "enhance/filter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  using namespace lumora::enhance;
  LineReader reader(std::string(reinterpret_cast<const char*>(data), size));
  FilterParams params;
  clearFilterParams(params);
  readFilterLines(reader, params);
  (void)isNeutral(params);
  const std::string written = filterFileContent(params);
  LineReader again(written);
  FilterParams reread;
  clearFilterParams(reread);
  readFilterLines(again, reread);
  if (filterFileContent(reread) != written) std::abort();
  return 0;
}
