#pragma once

// A file sent to a printer queue with `lp`, with the options chosen for the
// printer.

#include <filesystem>
#include <string>
#include <vector>

#include "common/status.h"

namespace lumora::print {

struct PrinterQueueJob {
  std::string printer;  // the queue's name
  int copies = 1;
  std::vector<std::string> options;  // "-o" values: "sides=two-sided-long-edge", "media=A4", ...
  std::string title = "Lumora";      // the job's title in the queue
};

// Sends `file` to the queue as a job titled `jobTitle`; the failure,
// naming the queue, otherwise.
[[nodiscard]] Status sendToPrinterQueue(const PrinterQueueJob& job, const std::string& jobTitle,
                                        const std::filesystem::path& file);

}  // namespace lumora::print
