#pragma once

// A file sent to a printer queue with `lp`, with the options chosen for the
// printer.

#include <filesystem>
#include <string>
#include <vector>

#include "common/status.h"
#include "queue/print_queue.h"

namespace lumora::print {

struct PrinterQueueJob {
  std::string printer;  // the queue's name
  int copies = 1;
  std::vector<std::string> options;  // "-o" values: "sides=two-sided-long-edge", "media=A4", ...
  std::string title = "Lumora";      // what the job holds, as the queue shows it
  int firstPage = 1;                 // the number of its first page
  int pageCount = 0;                 // the pages of the whole queue; 0: not known
};

// A title that tells a job apart: the first photo's file name, and how many
// more photos the queue holds ("Lumora" for an empty queue).
[[nodiscard]] std::string jobTitle(const queue::PrintQueue& queue);
// The queue title of the job's `sent`-th page (0-based): "TITLE page 2 of 5",
// or "TITLE page 2" when the page count is not known.
[[nodiscard]] std::string pageJobTitle(const PrinterQueueJob& job, int sent);

// Sends `file` to the queue as a job titled `jobTitle`; the failure,
// naming the queue, otherwise.
[[nodiscard]] Status sendToPrinterQueue(const PrinterQueueJob& job, const std::string& jobTitle,
                                        const std::filesystem::path& file);

}  // namespace lumora::print
