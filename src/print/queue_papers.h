#pragma once

// The paper sizes of a printer queue, asked of the print scheduler: its PPD
// (which the scheduler serves to every user, though the file itself is
// readable by root alone) read by parsePpdSizes, or, for a queue without a
// PPD, the sizes and margins of its IPP media ("media-col-database").

#include <string>
#include <vector>

#include "print/ppd_sizes.h"

namespace lumora::print {

enum class PaperSource { None, Ppd, Ipp };

struct QueuePapers {
  std::vector<PaperSize> sizes;
  PaperSource source = PaperSource::None;
  // Why no size is known: the scheduler does not answer, there is no such
  // queue, or the queue tells no sizes. Empty when sizes were read.
  std::string failure;
  // Lines of the PPD that could not be read (the other sizes still count).
  std::vector<std::string> problems;
};

// Asks the scheduler (a few seconds at most); never throws.
[[nodiscard]] QueuePapers queuePapers(const std::string& printer);

// The queue's IPP media alone, as the scheduler reports them: for a queue
// with a PPD, the same sheets and margins. Names are the standard size
// names ("4x6", "A4"), ".Borderless" added to those without margins.
[[nodiscard]] QueuePapers ippQueuePapers(const std::string& printer);

}  // namespace lumora::print
