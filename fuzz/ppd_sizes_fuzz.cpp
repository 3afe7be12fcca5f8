// Any bytes as a printer's PPD text: every size read has a sheet and a
// printable area inside reason, and the borderless look-ups never fail.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "print/ppd_sizes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::print;
  const PpdSizesRead read = parsePpdSizes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.sizes.size() > 5000) std::abort();
  for (const PaperSize& paper : read.sizes) {
    if (paper.name.empty() || !(paper.widthPoints > 0) || !(paper.heightPoints > 0)) std::abort();
    if (!std::isfinite(paper.leftPoints + paper.rightPoints + paper.topPoints + paper.bottomPoints)) std::abort();
    // The printable area is never of no size.
    if (!(paper.leftPoints + paper.rightPoints < paper.widthPoints)) std::abort();
    if (!(paper.bottomPoints + paper.topPoints < paper.heightPoints)) std::abort();
    if (paperNamed(read.sizes, paper.name) == nullptr) std::abort();
    (void)borderlessSizeOf(read.sizes, paper.widthPoints, paper.heightPoints, paper.name);
    (void)borderedSizeOf(read.sizes, paper.heightPoints, paper.widthPoints);
  }
  (void)sizeTexts(borderlessSizes(read.sizes));
  return 0;
}
