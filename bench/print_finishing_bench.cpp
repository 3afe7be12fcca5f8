// The cost of what a page prints to come out right on paper:
//
//   SharpenPage     print sharpening of a Letter page's worth of picture
//                   (8 x 10 inches) at 150, 300 and 600 pixels per inch,
//                   glossy and matte (the 3 x 3 sharpen does 150 ppi
//                   glossy);
//   PrintPage       a print job's page of three 4 x 6 inch prints at
//                   300 dpi, the pictures already decoded, onto a surface
//                   that draws nothing: sharpening off beside glossy and
//                   matte standard, so the difference is sharpening's cost
//                   a page;
//   PageFinishing   the cut marks and bleed of a page of 4 to 80 prints.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "print/print_job.h"
#include "print/print_sharpening.h"
#include "queue/print_finishing.h"

namespace {

using namespace lumora;
using persist::SharpeningChoice;
using persist::SharpeningPaper;
using persist::SharpeningStrength;

imaging::Image photoLike(int32_t width, int32_t height) {
  imaging::Image picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = picture.row(y);
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x / 24 + ((x * y) & 7));
      row[3 * x + 1] = static_cast<uint8_t>(y / 16 + ((x ^ y) & 15));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
    }
  }
  return picture;
}

SharpeningChoice standard(int64_t paper) {
  return {true, paper == 0 ? SharpeningPaper::Glossy : SharpeningPaper::Matte, SharpeningStrength::Standard};
}

void SharpenPage(benchmark::State& state) {
  const auto ppi = static_cast<int32_t>(state.range(0));
  const SharpeningChoice choice = standard(state.range(1));
  const imaging::Image page = photoLike(8 * ppi, 10 * ppi);
  // Stretched onto 8 x 10 inches of a printer of the same resolution.
  const queue::Placement rect{0, 0, 8 * ppi - 1, 10 * ppi - 1};
  const print::SharpeningMask mask = print::sharpeningMask(ppi, choice.paper, choice.strength);
  state.SetLabel(std::string(persist::paperText(choice.paper)) + ", radius " + std::to_string(mask.radius) +
                 (mask.threeByThree ? " (3 x 3)" : ""));
  for (auto _ : state) {
    state.PauseTiming();
    imaging::Image picture = page.clone();
    state.ResumeTiming();
    benchmark::DoNotOptimize(print::sharpenForPrint(picture, choice, rect, ppi, ppi));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{page.width()} * page.height());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SharpenPage)
    ->ArgsProduct({{150, 300, 600}, {0, 1}})
    ->ArgNames({"ppi", "matte"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class NullSurface : public print::PrintSurface {
 public:
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const imaging::Image& picture, const queue::Placement&) override {
    benchmark::DoNotOptimize(picture.data());
  }
  void drawText(int32_t, int32_t, const std::string&) override {}
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const queue::Placement&) override {}
};

// Argument: 0 off, 1 glossy standard, 2 matte standard.
void PrintPage(benchmark::State& state) {
  queue::PrintQueue queue;
  for (int i = 0; i < 3; ++i) {
    queue::QueueEntry entry;
    entry.fileName = "/p/" + std::to_string(i) + ".jpg";
    entry.placement = {i * 1250, 0, i * 1250 + 1199, 1799};
    (void)queue.addEntry(0, entry);
  }
  print::PrintJobSettings settings;
  if (state.range(0) > 0) settings.sharpening = standard(state.range(0) - 1);
  const imaging::Image photo = photoLike(1200, 1800);
  print::PrintJobEvents events;
  events.load = [&photo](const std::string&) {
    return std::optional<print::LoadedPicture>({photo.clone(), photo.width(), photo.height(), {}});
  };
  state.SetLabel(persist::sharpeningText(settings.sharpening));
  NullSurface surface;
  for (auto _ : state) benchmark::DoNotOptimize(print::runPrintJob(queue, settings, surface, events));
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PrintPage)->DenseRange(0, 2)->ArgName("sharpening")->Unit(benchmark::kMillisecond)->UseRealTime();

void PageFinishing(benchmark::State& state) {
  const auto prints = static_cast<int32_t>(state.range(0));
  queue::PrintQueue queue;
  // A grid of prints a quarter inch apart on a page.
  const int32_t columns = prints <= 4 ? 2 : prints <= 20 ? 4 : 8;
  for (int32_t i = 0; i < prints; ++i) {
    queue::QueueEntry entry;
    const int32_t x = (i % columns) * 300;
    const int32_t y = (i / columns) * 300;
    entry.placement = {x, y, x + 224, y + 224};
    (void)queue.addEntry(0, entry);
  }
  queue::FinishingFrame frame;
  frame.finishing = {true, 0.25, 0.0625};
  frame.cropImage = true;
  frame.pageWidth = 2550;
  frame.pageHeight = 3300;
  for (auto _ : state) benchmark::DoNotOptimize(queue::pageFinishing(queue, 1, frame));
}
BENCHMARK(PageFinishing)->Arg(4)->Arg(20)->Arg(80)->ArgName("prints")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
