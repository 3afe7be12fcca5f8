// layoutQueue on queues of 500 and 5000 entries of mixed sizes in every
// layout mode. After the runs, prints for each mode how much longer 5000
// entries take than 500 (10 would be linear growth).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "queue/bound_fitting.h"
#include "queue/layout_engine.h"
#include "recording_reporter.h"

namespace {

using namespace lumora::queue;

// The large queue is ten times the small one, so a growth ratio of 10 printed at the end means
// layoutQueue's time rises in step with its entries.
constexpr int kSmall = 500;
constexpr int kLarge = 5000;

// A page of 2400 x 3150 dots at 300 dpi, 8 x 10.5 inches, with the usable area set to the whole
// page.
PrinterMetrics letterAt300() {
  PrinterMetrics metrics;
  metrics.dpiX = metrics.dpiY = 300;
  metrics.pageWidth = metrics.usableWidth = 2400;
  metrics.pageHeight = metrics.usableHeight = 3150;
  return metrics;
}

// Photos of common shapes fitted to common print sizes, a few with a page
// break, in a fixed pseudo-random order.
PrintQueue mixedQueue(int count, const PrinterMetrics& metrics) {
  const ImageSize shapes[] = {{3000, 2000}, {2000, 3000}, {1600, 1200}, {1200, 1600}, {2048, 2048}, {4000, 1000}};
  const Bounds bounds[] = {{4, 6}, {5, 7}, {3.5, 5}, {2, 3}, {8, 10}, {2.5, 3.5}};
  // The fixed seed gives the same shapes, bounds and page breaks on every run, with about one
  // entry in 50 on page -1 and the rest on page 1.
  std::mt19937 random(12345);
  PrintQueue queue;
  for (int i = 0; i < count; ++i) {
    QueueEntry entry;
    entry.fileName = "/photos/img" + std::to_string(i) + ".jpg";
    entry.placement = fitWhenAdding(shapes[random() % 6], bounds[random() % 6], FitMode::RotateImage, metrics);
    entry.line = queueLine(entry.fileName, entry.placement, 300, 300, Unit::English, false);
    entry.page = random() % 50 == 0 ? -1 : 1;
    (void)queue.addEntry(0, std::move(entry));
  }
  return queue;
}

void layoutBenchmark(benchmark::State& state) {
  const auto mode = static_cast<LayoutMode>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  LayoutState options;
  options.layoutMode = mode;
  options.boundX = 4;
  options.boundY = 6;
  options.marginLeft = 0.25;
  options.marginTop = 0.25;
  const PrinterMetrics metrics = letterAt300();
  // The grid is built once, outside the loop, from the same 4 x 6 bounds and mode, so only
  // layoutQueue is timed.
  const PageTemplate grid = *computeGrid(options.boundX, options.boundY, metrics, mode);
  const PrintQueue original = mixedQueue(count, metrics);
  for (auto _ : state) {
    // Each iteration lays out a fresh copy of the original, so no change from the last run carries
    // over. The copy's cost grows with the entries, so it is kept out of the timing.
    state.PauseTiming();
    PrintQueue queue = original;
    state.ResumeTiming();
    benchmark::DoNotOptimize(layoutQueue(queue, options, metrics, grid));
  }
  state.SetLabel(std::string(layoutModeText(mode)));
}

// Six modes by two sizes make twelve runs. Each is named layoutBenchmark/mode:M/entries:N, and
// main looks up those names.
BENCHMARK(layoutBenchmark)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {kSmall, kLarge}})
    ->ArgNames({"mode", "entries"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lumora::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nGrowth of layoutQueue from %d to %d entries (10 = linear):\n", kSmall, kLarge);
  for (LayoutMode mode : kLayoutModes) {
    const auto name = [&](int entries) {
      return "layoutBenchmark/mode:" + std::to_string(static_cast<int>(mode)) + "/entries:" + std::to_string(entries);
    };
    // A mode whose 500-entry time isn't positive, as when it was not run, gets no line, which also
    // keeps the division off zero. With 40 µs for 500 entries and 400 µs for 5000, it prints 10.0.
    const double small = reporter.time(name(kSmall));
    if (small > 0)
      std::printf("  %-9s %8.1f\n", std::string(layoutModeText(mode)).c_str(), reporter.time(name(kLarge)) / small);
  }
  benchmark::Shutdown();
  return 0;
}
