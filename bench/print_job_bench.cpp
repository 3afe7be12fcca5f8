// Printing filtered photos to a PDF file, the pictures prepared one at a
// time on the job's thread beside the same job preparing the coming
// pictures on workers, in the same run: 6 and 30 twelve-megapixel JPEG
// photos with a filter with every switch on, laid out as 4 x 6 inch prints
// three to a Letter page at 300 dpi (as bench/print_vs_img2pdf.sh lays
// them). Prints the cost of a page ((30-photo job - 6-photo job) / 8
// pages) of each (goal for the job as it runs: at most 0.18 s, half of
// what a page cost when the pictures were prepared one at a time with the
// slower filter steps), their ratio, the CPU use of the 30-photo jobs and
// their peak memory, each in a process of its own.
// The photos live in /dev/shm when there is one and are removed at the end.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "common/process_setup.h"
#include "document/print_document.h"
#include "imaging/codec_backend.h"
#include "persist/layout_file.h"
#include "persist/settings_file.h"
#include "print/pdf_surface.h"
#include "queue/print_device.h"

namespace {

namespace fs = std::filesystem;
using namespace lumora;

constexpr int kFewPhotos = 6;
constexpr int kManyPhotos = 30;

fs::path scratchFolder() {
  std::error_code error;
  fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / "lumora-print-job-bench";
}

void writeLines(const fs::path& file, std::initializer_list<std::string> lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// 30 photos, each with the filter of the side-by-side script, and the two
// sessions.
struct Photos {
  fs::path folder = scratchFolder();
  Photos() {
    fs::create_directories(folder);
    const fs::path base = folder / "base.jpg";
    imaging::Image picture(4000, 3000);
    for (int32_t y = 0; y < picture.height(); ++y) {
      uint8_t* row = picture.row(y);
      for (int32_t x = 0; x < picture.width(); ++x) {
        row[3 * x] = static_cast<uint8_t>(x / 24 + ((x * y) & 7));
        row[3 * x + 1] = static_cast<uint8_t>(y / 16 + ((x ^ y) & 15));
        row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
      }
    }
    imaging::CodecBackend codec;
    if (!codec.writeJpeg(base, picture, 90).ok()) std::abort();
    for (int i = 1; i <= kManyPhotos; ++i) {
      const fs::path photo = folder / photoName(i);
      fs::copy_file(base, photo, fs::copy_options::overwrite_existing);
      // Brightness, contrast, sharpen, channels, rotation 3 degrees, the
      // noise corrections, three blemish spots, mirror and exposure.
      writeLines(folder / ("p" + number(i) + "_.jpg.flt"), {"v5.5",
                                                            "10",
                                                            "20",
                                                            "3",
                                                            "20",
                                                            "0",
                                                            "-10",
                                                            "15",
                                                            "0",
                                                            "0",
                                                            "3",
                                                            " 0.00000000000000E+0000",
                                                            " 0.00000000000000E+0000",
                                                            " 0.00000000000000E+0000",
                                                            " 0.00000000000000E+0000",
                                                            "TRUE",
                                                            "TRUE",
                                                            "TRUE",
                                                            "TRUE",
                                                            "Always",
                                                            "3",
                                                            "1000",
                                                            "1000",
                                                            "8",
                                                            "3000",
                                                            "2000",
                                                            "15",
                                                            "5000",
                                                            "3000",
                                                            "-12",
                                                            "TRUE"});
    }
    writeSession(kFewPhotos);
    writeSession(kManyPhotos);
  }
  ~Photos() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static std::string number(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
  static std::string photoName(int i) { return "p" + number(i) + ".jpg"; }
  [[nodiscard]] fs::path session(int count) const { return folder / (std::to_string(count) + ".ses"); }

  // Two upright prints side by side and one across below them on each
  // page, as Compact lays them out (the upright ones turn the photo).
  void writeSession(int count) const {
    std::ofstream out(session(count), std::ios::binary);
    for (const char* line : {" 4.00", " 6.00", "Portrait", "Rotate Image", "FALSE", "Compact", "0.00", "0.00"}) {
      out << line << "\r\n";
    }
    const char* rects[3] = {"0\r\n0\r\n1199\r\n1799", "1200\r\n0\r\n2399\r\n1799", "0\r\n1800\r\n1799\r\n2999"};
    for (int n = 0; n < count; ++n) {
      out << (folder / photoName(n + 1)).string() << " <4.00 x 6.00>\r\n\r\n"
          << rects[n % 3] << "\r\n"
          << n / 3 + 1 << "\r\n";
    }
    out << "300\r\n300\r\n";
  }
};

// Keeps each run's real and process CPU time by name.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0;  // milliseconds
    double cpu = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        m_times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] Times times(const std::string& name) const {
    const auto found = m_times.find(name);
    return found == m_times.end() ? Times{} : found->second;
  }

 private:
  std::map<std::string, Times> m_times;
};

const Photos& photos() {
  static const Photos made;
  return made;
}

// One job: the session printed into a PDF file, as lumora-cli prints it.
int printSession(int count, bool ahead) {
  const std::optional<persist::SessionRead> session = persist::readSessionFile(photos().session(count));
  if (!session) std::abort();
  queue::FixedPrintDevice device(300, 300, {2550, 3300});
  imaging::CodecBackend codec;
  document::PrintDocument doc(device, codec, photos().folder,
                              ahead ? imaging::CodecBackend::factory() : imaging::CodecFactory{});
  persist::Settings settings = persist::defaultSettings(photos().folder);
  settings.globalFilter = false;
  doc.applySettings(settings);
  (void)doc.openSession(*session);
  const queue::PrinterMetrics& metrics = doc.metrics();
  print::PdfSurface surface(photos().folder / "out.pdf", metrics.pageWidth, metrics.pageHeight, metrics.dpiX,
                            metrics.dpiY, 7, print::printJpegEncoder(imaging::CodecBackend::factory()()));
  const std::optional<print::PrintJobResult> result = doc.print(surface, {});
  if (!result || !result->unreadable.empty() || !surface.finish().ok()) std::abort();
  return surface.pageCount();
}

// The peak memory of one job in a child process of its own, in MiB.
double peakMib(int count, bool ahead) {
  const pid_t child = ::fork();
  if (child == 0) {
    (void)printSession(count, ahead);
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void printFiltered(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool ahead = state.range(1) != 0;
  int pages = 0;
  for (auto _ : state) pages = printSession(count, ahead);
  state.counters["pages"] = pages;
  state.SetLabel(ahead ? "prepared ahead" : "one at a time");
}

BENCHMARK(printFiltered)
    ->ArgsProduct({{kFewPhotos, kManyPhotos}, {0, 1}})
    ->ArgNames({"photos", "ahead"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  // As the programs run: one malloc arena.
  setUpProcess();
  benchmark::Initialize(&argc, argv);
  (void)photos();
  // Before the benchmarks, so the children start from a small process.
  const double peakAlone = peakMib(kManyPhotos, false);
  const double peakAhead = peakMib(kManyPhotos, true);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto times = [&](int count, int ahead) {
    return reporter.times("printFiltered/photos:" + std::to_string(count) + "/ahead:" + std::to_string(ahead) +
                          "/iterations:3/process_time/real_time");
  };
  // Three photos a page.
  const double pages = (kManyPhotos - kFewPhotos) / 3.0;
  const auto perPage = [&](int ahead) {
    return (times(kManyPhotos, ahead).real - times(kFewPhotos, ahead).real) / pages / 1000.0;
  };
  const auto cpuUse = [&](int ahead) {
    const TimesReporter::Times many = times(kManyPhotos, ahead);
    return many.real > 0 ? 100.0 * many.cpu / many.real : 0.0;
  };
  const double alone = perPage(0);
  const double ahead = perPage(1);
  if (alone > 0 && ahead > 0) {
    std::printf(
        "\nA page of three filtered photos: %.3f s one at a time (CPU %.0f%%), %.3f s prepared ahead (CPU "
        "%.0f%%; goal <= 0.18 s)\n",
        alone, cpuUse(0), ahead, cpuUse(1));
    std::printf("prepared ahead / one at a time = %.2f\n", ahead / alone);
  }
  std::printf(
      "Peak memory of the %d-photo job: %.1f MiB one at a time, %.1f MiB prepared ahead: ratio %.2f (goal <= 1.3)\n",
      kManyPhotos, peakAlone, peakAhead, peakAhead / peakAlone);
  return 0;
}
