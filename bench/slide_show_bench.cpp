// Stepping the slide show to the next 12-megapixel JPEG: the picture the
// window shows (filtered, decoded at the scale its area allows, with the
// monitor gamma), windowed (1200 x 900) and full screen (1920 x 1080), made
// when the step comes, and taken from the prefetch that made it on the other
// core while the previous picture was shown.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bench_photo.h"
#include "imaging/codec_backend.h"
#include "viewer/slide_prefetch.h"

namespace {

namespace fs = std::filesystem;
using lumora::imaging::CodecBackend;
using lumora::imaging::Image;
using lumora::viewer::SlidePrefetch;
using lumora::viewer::SlideRequest;

const fs::path& photo() {
  static const fs::path file = lumora::bench::twelveMegapixelJpeg("lumora-bench-slide-12mp.jpg");
  return file;
}

SlideRequest request(benchmark::State& state) {
  return {photo().string(),
          {static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))},
          1.8,
          {},
          {},
          true};
}

// The step when nothing was prepared: the picture is made there and then.
void BM_StepMadeOnShow(benchmark::State& state) {
  CodecBackend codec;
  const SlideRequest wanted = request(state);
  for (auto _ : state) {
    Image shown = lumora::viewer::slidePicture(codec, wanted);
    benchmark::DoNotOptimize(shown.data());
  }
}
BENCHMARK(BM_StepMadeOnShow)->Args({1200, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The step when the prefetch had the time the previous slide was shown
// (at least 300 ms, not timed): taking the picture is all that is left.
void BM_StepPrefetched(benchmark::State& state) {
  SlidePrefetch prefetch(std::make_unique<CodecBackend>());
  const SlideRequest wanted = request(state);
  for (auto _ : state) {
    state.PauseTiming();
    prefetch.start(wanted);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    state.ResumeTiming();
    std::optional<Image> shown = prefetch.take(wanted);
    benchmark::DoNotOptimize(shown->data());
  }
}
BENCHMARK(BM_StepPrefetched)->Args({1200, 900})->Args({1920, 1080})->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
