// A slider move in the filter editor on a 24-megapixel photo: the picture
// shown is refiltered at the size it is shown (1200 x 900 windowed, 1920 x
// 1080 on a large screen), with every operation of the filter in force.
// The goal is a refresh within 100 ms. The picture's first load, which
// happens once per photo, is timed beside it.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_photo.h"
#include "enhance/filtered_pipeline.h"
#include "imaging/codec_backend.h"
#include "viewer/filter_editor.h"

namespace {

namespace fs = std::filesystem;
using lumora::enhance::FilterParams;
using lumora::imaging::CodecBackend;
using lumora::imaging::Image;

const fs::path& photo() {
  static const fs::path file = lumora::bench::benchJpeg("lumora-bench-editor-24mp.jpg", 6000, 4000);
  return file;
}

// Every switch on, tone, colour, sharpness, a small turn and three spots.
FilterParams everything() {
  FilterParams params;
  params.texts = {"10", "20", "3", "20", "0", "-10", "15", "0", "0", "3"};
  params.darkCurrentFix = true;
  params.highIsoNoiseFilter = true;
  params.exposureCorrection = true;
  params.mirror = true;
  params.blemishCorrector = true;
  params.blemishes = {{"1000", "1000", "8"}, {"3000", "2000", "15"}, {"5000", "3000", "-12"}};
  lumora::enhance::parseFilterParams(params);
  return params;
}

lumora::queue::ImageSize wanted(const benchmark::State& state) {
  return {static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))};
}

void BM_SliderRefresh(benchmark::State& state) {
  CodecBackend codec;
  const lumora::viewer::EditorPicture loaded = lumora::viewer::loadEditorPicture(codec, photo(), wanted(state), 1.8);
  if (!loaded.ok()) state.SkipWithError(loaded.message.c_str());
  const FilterParams params = everything();
  for (auto _ : state) {
    const FilterParams shown = lumora::viewer::displayFilterParams(
        params, loaded.imageSize, {loaded.reference.width(), loaded.reference.height()});
    Image picture = loaded.reference.clone();
    lumora::enhance::applyFilter(picture, shown, lumora::enhance::FilterScope::WithoutCrop);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_SliderRefresh)->Args({1200, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_EditorPictureLoad(benchmark::State& state) {
  CodecBackend codec;
  for (auto _ : state) {
    lumora::viewer::EditorPicture loaded = lumora::viewer::loadEditorPicture(codec, photo(), wanted(state), 1.8);
    benchmark::DoNotOptimize(loaded.reference.data());
  }
}
BENCHMARK(BM_EditorPictureLoad)->Args({1200, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
