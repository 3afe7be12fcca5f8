// The cost of reading a printer's papers and of printing calibrated:
//
//   ParsePpd             a PPD of 60 to 1,200 paper sizes (each with its
//                        page size code, sheet and printable area), as
//                        Printer Setup reads it for every printer chosen;
//   PlacePhotos          a page of 30 photos placed on a surface that draws
//                        nothing, as laid out, then through a calibration
//                        and an overspray: the difference is what
//                        calibrated printing costs a page;
//   CalibrationSheetPdf  the calibration sheet of Letter written as a PDF
//                        file at 300 and 1,200 dpi (its size as a counter).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "print/calibration.h"
#include "print/paper_adjustment.h"
#include "print/pdf_surface.h"
#include "print/ppd_sizes.h"

namespace {

using namespace lumora;

// `sizes` paper sizes, half of them borderless twins, with the long
// PostScript of a real driver's page size choices.
std::string ppdOf(int sizes) {
  std::string ppd = "*PPD-Adobe: \"4.3\"\n*OpenUI *PageSize/Page Size: PickOne\n";
  std::string areas;
  std::string dimensions;
  for (int i = 0; i < sizes; ++i) {
    const std::string name =
        "w" + std::to_string(200 + i) + "h" + std::to_string(300 + i) + (i % 2 == 1 ? ".Fullbleed" : "");
    const std::string sheet = std::to_string(200 + i) + " " + std::to_string(300 + i);
    ppd += "*PageSize " + name + "/Size " + std::to_string(i) + ": \"<</PageSize[" + sheet +
           "]/ImagingBBox null\n/MediaType null>>setpagedevice\"\n*End\n";
    areas += "*ImageableArea " + name + "/Size " + std::to_string(i) + ": \"" +
             (i % 2 == 1 ? "0 0 " + sheet : "9 9 " + std::to_string(191 + i) + " " + std::to_string(291 + i)) + "\"\n";
    dimensions += "*PaperDimension " + name + "/Size " + std::to_string(i) + ": \"" + sheet + "\"\n";
  }
  return ppd + "*CloseUI: *PageSize\n" + areas + dimensions;
}

void ParsePpd(benchmark::State& state) {
  const std::string ppd = ppdOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    print::PpdSizesRead read = print::parsePpdSizes(ppd);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ppd.size()));
}
BENCHMARK(ParsePpd)->Arg(60)->Arg(300)->Arg(1200);

class NullSurface : public print::PrintSurface {
 public:
  bool beginDocument() override { return true; }
  void endDocument() override {}
  void drawPicture(const imaging::Image&, const queue::Placement& rect) override { benchmark::DoNotOptimize(rect); }
  [[nodiscard]] bool placesJpeg() const override { return true; }
  void drawJpeg(const print::JpegData&, const print::PictureFit& fit, const queue::Placement& rect) override {
    benchmark::DoNotOptimize(fit);
    benchmark::DoNotOptimize(rect);
  }
  void drawText(int32_t x, int32_t, const std::string&) override { benchmark::DoNotOptimize(x); }
  [[nodiscard]] int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const queue::Placement& rect) override { benchmark::DoNotOptimize(rect); }
};

// 0: as laid out; 1: through a calibration and an overspray.
void PlacePhotos(benchmark::State& state) {
  print::PageOnPaper page;  // Letter, borderless, 300 dpi
  NullSurface plain;
  print::AdjustedSurface adjusted(plain, page, {0.02, -0.01, 1.004, 0.997}, 1.5 / 25.4);
  print::PrintSurface& surface = state.range(0) == 0 ? static_cast<print::PrintSurface&>(plain) : adjusted;
  print::JpegData jpeg;
  jpeg.key = "photo.jpg";
  jpeg.width = 3000;
  jpeg.height = 2000;
  print::PictureFit fit;
  fit.whole = fit.prepared = {3000, 2000};
  fit.part = {0, 0, 3000, 2000};
  for (auto _ : state) {
    // Five columns of six, the outer ones reaching the sheet's edges.
    for (int32_t i = 0; i < 30; ++i) {
      const int32_t left = (i % 5) * 510;
      const int32_t top = (i / 5) * 550;
      surface.drawJpeg(jpeg, fit, {left, top, left + 509, top + 549});
      surface.drawText(left, top + 540, "photo.jpg");
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 30);
}
BENCHMARK(PlacePhotos)->Arg(0)->Arg(1);

void CalibrationSheetPdf(benchmark::State& state) {
  const auto dpi = static_cast<int32_t>(state.range(0));
  print::PageOnPaper page;
  page.dpiX = page.dpiY = dpi;
  const std::optional<print::CalibrationSheet> sheet = print::calibrationSheet(page, {0.25, 0.25, 0.25, 0.5});
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("lumora-sheet-bench-" + std::to_string(::getpid()) + ".pdf");
  for (auto _ : state) {
    print::PdfSurface surface(file, static_cast<int32_t>(8.5 * dpi), 11 * dpi, dpi, dpi, 7,
                              [](const imaging::Image&) { return std::string(); });
    (void)print::drawCalibrationSheet(surface, *sheet, "Bench, Letter, portrait");
    if (!surface.finish().ok()) state.SkipWithError("the sheet could not be written");
  }
  std::error_code error;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, error));
  std::filesystem::remove(file, error);
}
BENCHMARK(CalibrationSheetPdf)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
