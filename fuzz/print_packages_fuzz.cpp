// Any bytes as a print packages file: what is read can always be kept, and
// written again it reads back the same, with nothing passed over.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "queue/print_packages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora;
  const queue::PackagesRead read = queue::parsePrintPackages(std::string(reinterpret_cast<const char*>(data), size));
  if (read.problems.size() > 21) std::abort();
  if (queue::packagesRefusal(read.packages)) std::abort();
  const queue::PackagesRead again = queue::parsePrintPackages(queue::printPackagesContent(read.packages));
  if (again.packages != read.packages || !again.problems.empty()) std::abort();
  for (const queue::PrintPackage& package : read.packages) {
    (void)queue::packageSummary(package, queue::Unit::Metric);
    (void)queue::sizesInAddingOrder(package);
  }
  return 0;
}
