// The hot folder when many photos are dropped in at once: 25 and then 200
// six-megapixel JPEG photos appear in the watched folder together, and the
// engine prints them all as 4 x 6 inch prints, three to a Letter page at
// 300 dpi, as PDF files in a folder. Each count runs in a process of its own
// and prints:
//   - the pages and photos printed and the time they took;
//   - the peak resident memory of the process (flat: 200 photos should
//     need no more than 25), and the resident memory after the first and
//     the last page;
//   - the longest time between two of the engine's calls to let the
//     window's events run (the window calls processEvents there), and the
//     95th percentile: how long the window could go without answering.
// Twice: photos without a filter (placed in the PDF as their own JPEG
// data) and photos each with a filter file (decoded, filtered and encoded
// again). The photos are hard links to one file in /dev/shm when there is
// one; everything is removed at the end.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_photo.h"
#include "document/hot_folder.h"
#include "enhance/filter_file.h"
#include "enhance/filter_params.h"
#include "imaging/codec_backend.h"
#include "persist/settings_file.h"

namespace {

namespace fs = std::filesystem;
using namespace lumora;
using Clock = document::HotFolder::Clock;

fs::path scratchFolder() {
  std::error_code error;
  const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("lumora-hot-folder-bench-" + std::to_string(::getpid()));
}

// Resident memory now, in MiB, from /proc.
double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

double peakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One drop of `count` photos, printed to `pdfs`; in the calling process.
void runDrop(const fs::path& source, int count, bool filtered, const fs::path& work) {
  const fs::path incoming = work / "incoming";
  const fs::path pdfs = work / "pdf";
  const fs::path state = work / "state";
  for (const fs::path& folder : {incoming, pdfs, state}) fs::create_directories(folder);
  enhance::FilterParams brighter;
  enhance::clearFilterParams(brighter);
  brighter.texts.brightness = "10";
  brighter.texts.sharpen = "2";
  enhance::parseFilterParams(brighter);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%04d.jpg", i);
    fs::create_hard_link(source, incoming / name);
    if (filtered && !enhance::writeFilterFile(enhance::filterFileOf((incoming / name).string()), brighter)) {
      std::abort();
    }
  }

  queue::FixedPrintDevice letter(300, 300, {2550, 3300});
  imaging::CodecBackend codec;
  document::PrintLog log(state / document::PrintLog::kFileName);
  document::PdfFolderOutput output(pdfs);
  document::HotFolderOptions options;
  options.folder = incoming;
  options.quiet = std::chrono::seconds(30);
  options.settle = std::chrono::seconds(2);
  persist::Settings settings = persist::defaultSettings(state);
  settings.printerFont = persist::fontSettingOf(queue::PrinterFont{"Courier", 7, false});
  document::HotFolder hotFolder(letter, codec, imaging::CodecBackend::factory(), state, settings, options, log, output);

  // Started on an empty folder: the drop comes after.
  const Clock::time_point t0 = Clock::now();
  hotFolder.start({}, t0);
  const document::FolderLook look = document::lookAtFolder(incoming);
  (void)hotFolder.tick(look.files, t0);
  (void)hotFolder.tick(look.files, t0 + options.settle);

  std::vector<double> gapsMs;
  Clock::time_point last = Clock::now();
  double afterFirstPage = 0;
  double afterLastPage = 0;
  int pages = 0;
  document::HotFolderEvents events;
  events.interrupted = [&] {
    const Clock::time_point now = Clock::now();
    gapsMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    return false;
  };
  events.pagePrinted = [&](const document::PrintedPage&) {
    ++pages;
    if (pages == 1) afterFirstPage = residentMiB();
    afterLastPage = residentMiB();
  };
  const Clock::time_point started = Clock::now();
  last = started;
  (void)hotFolder.tick(look.files, t0 + options.settle + options.quiet, events);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::sort(gapsMs.begin(), gapsMs.end());
  const double longest = gapsMs.empty() ? 0 : gapsMs.back();
  const double p95 = gapsMs.empty() ? 0 : gapsMs[gapsMs.size() * 95 / 100];
  std::printf("%-10s %6d %6d %7d %8.1f %9.1f %9.1f %9.1f %10.1f %10.1f\n", filtered ? "filtered" : "as is", count,
              pages, hotFolder.printedCount(), seconds, peakMiB(), afterFirstPage, afterLastPage, p95, longest);
  std::fflush(stdout);
  if (hotFolder.printedCount() != count)
    std::fprintf(stderr, "only %d of %d printed\n", hotFolder.printedCount(), count);
}

}  // namespace

int main() {
  const fs::path work = scratchFolder();
  fs::create_directories(work);
  // A six-megapixel photo, the drop's every file.
  const fs::path made = bench::benchJpeg("lumora-hot-folder-photo.jpg", 3000, 2000);
  const fs::path source = work / "photo.jpg";
  fs::copy_file(made, source);
  fs::remove(made);
  std::printf("%-10s %6s %6s %7s %8s %9s %9s %9s %10s %10s\n", "photos", "count", "pages", "printed", "seconds",
              "peak MiB", "1st page", "last page", "p95 gap ms", "max gap ms");
  for (const bool filtered : {false, true}) {
    for (const int count : {25, 200}) {
      const fs::path run = work / ("run-" + std::to_string(count) + (filtered ? "-filtered" : ""));
      // A process of its own, so its peak memory is its own; nothing of
      // this one's output waits in the buffer it inherits.
      std::fflush(stdout);
      const pid_t child = ::fork();
      if (child == 0) {
        runDrop(source, count, filtered, run);
        std::fflush(stdout);
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      std::error_code ignored;
      fs::remove_all(run, ignored);
    }
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
