// Where the time of a filtered print goes, stage by stage, for one photo as
// the print job handles it: a 12-megapixel JPEG decoded at half size (the
// smallest scale that still gives a 4 x 6 inch print at 300 dpi a pixel for
// every printer pixel), each step of a filter with every switch on, and the
// JPEG encoding that puts the picture into the PDF page. Each stage runs as
// the job runs it, on both cores where the step splits its rows.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_photo.h"
#include "enhance/filtered_pipeline.h"
#include "enhance/tone_colour.h"
#include "imaging/codec_backend.h"
#include "recording_reporter.h"

namespace {

using lumora::imaging::Image;
namespace enhance = lumora::enhance;

// The filter of bench/print_vs_img2pdf.sh, at half scale: brightness 10,
// contrast 20, sharpen 3, channels red 20 blue -10 yellow 15, rotation 3,
// the three noise corrections, three blemish spots and the mirror.
enhance::FilterParams everySwitch() {
  enhance::FilterParams p;
  enhance::clearFilterParams(p);
  p.texts.brightness = "10";
  p.texts.contrast = "20";
  p.texts.sharpen = "3";
  p.texts.red = "20";
  p.texts.blue = "-10";
  p.texts.yellow = "15";
  p.texts.rotation = "3";
  p.darkCurrentFix = p.highIsoNoiseFilter = p.blemishCorrector = p.mirror = p.exposureCorrection = true;
  p.blemishMode = "Always";
  p.blemishes = {{"500", "500", "4"}, {"1500", "1000", "7"}, {"2500", "1500", "-6"}};
  enhance::parseFilterParams(p);
  return p;
}

const std::string& photoPath() {
  static const std::string path = lumora::bench::twelveMegapixelJpeg("lumora-print-stages.jpg").string();
  return path;
}

// The photo decoded at half size, and the picture before each filter step.
struct Stages {
  Image decoded;
  std::vector<enhance::FilterStep> plan;
  std::vector<Image> before;  // before[i]: the input of plan[i]; before.back(): the filtered picture
};

const Stages& stages() {
  static const Stages made = [] {
    Stages s;
    lumora::imaging::CodecBackend codec;
    s.decoded = codec.readScaled(photoPath(), 2).image;
    s.plan = enhance::filterPlan(everySwitch(), enhance::FilterScope::Whole);
    Image picture = s.decoded.clone();
    const enhance::FilterParams params = everySwitch();
    for (const enhance::FilterStep& step : s.plan) {
      s.before.push_back(picture.clone());
      enhance::applyFilterStep(picture, step, params);
    }
    s.before.push_back(std::move(picture));
    return s;
  }();
  return made;
}

const char* stepName(enhance::FilterOp op) {
  switch (op) {
    case enhance::FilterOp::Blemishes: return "blemishes";
    case enhance::FilterOp::Rotate: return "rotate 3";
    case enhance::FilterOp::Crop: return "crop";
    case enhance::FilterOp::DarkCurrent: return "dark current";
    case enhance::FilterOp::HighIsoNoise: return "high ISO noise";
    case enhance::FilterOp::Exposure: return "exposure";
    case enhance::FilterOp::BrightnessContrast: return "brightness/contrast";
    case enhance::FilterOp::Sharpen: return "sharpen";
    case enhance::FilterOp::Channels: return "channel";
    case enhance::FilterOp::Mirror: return "mirror";
  }
  return "?";
}

void decodeHalf(benchmark::State& state) {
  lumora::imaging::CodecBackend codec;
  for (auto _ : state) {
    const lumora::imaging::ReadResult read = codec.readScaled(photoPath(), 2);
    benchmark::DoNotOptimize(read.image.data());
  }
}

void filterStep(benchmark::State& state) {
  const Stages& s = stages();
  const auto index = static_cast<size_t>(state.range(0));
  const enhance::FilterParams params = everySwitch();
  state.SetLabel(stepName(s.plan[index].op));
  for (auto _ : state) {
    state.PauseTiming();
    Image image = s.before[index].clone();
    state.ResumeTiming();
    enhance::applyFilterStep(image, s.plan[index], params);
    benchmark::DoNotOptimize(image.data());
  }
}

void wholeFilter(benchmark::State& state) {
  const enhance::FilterParams params = everySwitch();
  for (auto _ : state) {
    state.PauseTiming();
    Image image = stages().decoded.clone();
    state.ResumeTiming();
    enhance::applyFilter(image, params, enhance::FilterScope::Whole);
    benchmark::DoNotOptimize(image.data());
  }
}

// The three channel steps, which the filter runs in one pass.
void channelsTogether(benchmark::State& state) {
  const Stages& s = stages();
  size_t first = 0;
  while (first < s.plan.size() && s.plan[first].op != enhance::FilterOp::Channels) ++first;
  const enhance::FilterParams params = everySwitch();
  for (auto _ : state) {
    state.PauseTiming();
    Image image = s.before.at(first).clone();
    state.ResumeTiming();
    enhance::applyColourChannels(image, params.working);
    benchmark::DoNotOptimize(image.data());
  }
}

// The PDF surface's encoding of the filtered picture (quality 92).
void encodeForPdf(benchmark::State& state) {
  lumora::imaging::CodecBackend codec;
  const Image& filtered = stages().before.back();
  for (auto _ : state) {
    const std::string jpeg = codec.encodeJpeg(filtered, 92).value_or(std::string());
    benchmark::DoNotOptimize(jpeg.data());
  }
}

void registerSteps() {
  const Stages& s = stages();
  for (size_t i = 0; i < s.plan.size(); ++i) {
    benchmark::RegisterBenchmark("filterStep", filterStep)
        ->Arg(static_cast<int64_t>(i))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
  }
}

BENCHMARK(decodeHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(wholeFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(channelsTogether)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(encodeForPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerSteps();
  lumora::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nPicture filtered: %d x %d\n", stages().decoded.width(), stages().decoded.height());
  return 0;
}
