// The pixel engine on photo-sized pictures: each filter operation on a
// 24-megapixel picture, the whole filter with every switch on, and the
// resampler's two print enlargements, each beside the same work done by
// the GraphicsMagick library in the same process on the same picture (no
// start-up, no files). Prints the ratios at the end; the goal is at most
// 0.5. bench/pixel_engine_vs_gm.sh compares whole commands.

#include <Magick++.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "enhance/blemish_corrector.h"
#include "enhance/filtered_pipeline.h"
#include "enhance/geometry_ops.h"
#include "enhance/noise_correction.h"
#include "enhance/tone_colour.h"
#include "print/resample.h"
#include "recording_reporter.h"

namespace {

using lumora::imaging::Image;
namespace enhance = lumora::enhance;
namespace print = lumora::print;

// Smooth gradients with fine detail and a little noise, like a photo.
Image photo(int32_t width, int32_t height) {
  Image picture(width, height);
  // The seed is fixed, so every call with the same size gives the same picture. Our engine and
  // GraphicsMagick are therefore fed identical pixels.
  uint32_t noise = 12345;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = picture.row(y);
    for (int32_t x = 0; x < width; ++x) {
      // This is a linear congruential step. Because noise is uint32_t, it wraps modulo 2^32.
      noise = noise * 1664525u + 1013904223u;
      // The top four bits give a jitter from 0 to 15.
      const int jitter = static_cast<int>(noise >> 28);
      // The cast wraps modulo 256. For example, x = 6000 gives x/24 = 250; with jitter 10 and no
      // detail term the sum is 260, which stores 4. That wrap gives the gradient its repeated
      // bands.
      row[3 * x] = static_cast<uint8_t>(x / 24 + ((x * y) & 7) + jitter);
      row[3 * x + 1] = static_cast<uint8_t>(y / 16 + ((x ^ y) & 15));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40 + jitter);
    }
  }
  return picture;
}

const Image& photo24() {
  // Built once, on the first call: 6000 x 4000 is 24 million pixels, about 72 MB at three bytes a
  // pixel.
  static const Image picture = photo(6000, 4000);
  return picture;
}

enhance::FilterParams everySwitch() {
  enhance::FilterParams p;
  p.texts.brightness = "10";
  p.texts.contrast = "20";
  p.texts.sharpen = "3";
  p.texts.red = "20";
  p.texts.blue = "-10";
  p.texts.yellow = "15";
  p.texts.rotation = "3";
  p.darkCurrentFix = p.highIsoNoiseFilter = p.blemishCorrector = p.mirror = p.exposureCorrection = true;
  p.blemishes = {{"1000", "1000", "8"}, {"3000", "2000", "15"}, {"5000", "3000", "-12"}};
  // The filter settings are given as texts, and parsing turns them into the working values the
  // filter steps read. The channels benchmark uses those working values.
  enhance::parseFilterParams(p);
  return p;
}

template <typename Operation>
void onPhoto(benchmark::State& state, Operation operation) {
  for (auto _ : state) {
    // The clone is made with timing paused, so only the operation is measured, on a fresh copy
    // each time.
    state.PauseTiming();
    Image image = photo24().clone();
    state.ResumeTiming();
    operation(image);
    benchmark::DoNotOptimize(image.data());
  }
}

void wholeFilter(benchmark::State& state) {
  const enhance::FilterParams params = everySwitch();
  onPhoto(state, [&](Image& image) { enhance::applyFilter(image, params, enhance::FilterScope::Whole); });
}
void blemishes(benchmark::State& state) {
  const enhance::FilterParams params = everySwitch();
  onPhoto(state, [&](Image& image) {
    enhance::correctBlemishes(image, enhance::blemishMarksOf(params), enhance::BlemishMode::Always);
  });
}
void rotate3(benchmark::State& state) {
  // rotateImage returns a new image, which replaces the copy.
  onPhoto(state, [](Image& image) { image = enhance::rotateImage(image, 3); });
}
void rotate90(benchmark::State& state) {
  onPhoto(state, [](Image& image) { image = enhance::rotateImage(image, 90); });
}
void darkCurrent(benchmark::State& state) {
  onPhoto(state, [](Image& image) { enhance::fixDarkCurrent(image); });
}
void highIsoNoise(benchmark::State& state) {
  onPhoto(state, [](Image& image) { enhance::filterHighIsoNoise(image); });
}
void exposure(benchmark::State& state) {
  onPhoto(state, [](Image& image) { enhance::correctExposure(image); });
}
void brightnessContrast(benchmark::State& state) {
  onPhoto(state, [](Image& image) { enhance::adjustBrightnessContrast(image, 26, 51); });
}
void sharpen(benchmark::State& state) {
  onPhoto(state, [](Image& image) { enhance::sharpenOrSmooth(image, 3); });
}
void channels(benchmark::State& state) {
  // everySwitch is called inside the timed lambda, so building and parsing the parameters is
  // counted in every iteration.
  onPhoto(state, [](Image& image) { enhance::applyColourChannels(image, everySwitch().working); });
}
void mirror(benchmark::State& state) {
  onPhoto(state, [](Image& image) { enhance::mirrorImage(image); });
}

// 640 x 480 -> 1600 x 1200 and 1500 x 1000 -> 3750 x 2500.
struct Enlargement {
  int32_t width, height, targetWidth, targetHeight;
};
const Enlargement kEnlargements[] = {{640, 480, 1600, 1200}, {1500, 1000, 3750, 2500}};

void resampleMitchell(benchmark::State& state) {
  // The registered argument, 0 or 1, picks the enlargement.
  const Enlargement& e = kEnlargements[state.range(0)];
  const Image source = photo(e.width, e.height);
  for (auto _ : state) {
    const Image target =
        print::resampleBitmap(source, e.targetWidth, e.targetHeight, print::ResampleFilter::Mitchell, 2.0);
    benchmark::DoNotOptimize(target.data());
  }
}

// The same picture as a GraphicsMagick image.
Magick::Image magickPicture(const Image& picture) {
  std::string packed;
  // Rows are copied one at a time into a buffer holding exactly width x 3 bytes a row, the packed
  // layout the constructor below reads.
  for (int32_t y = 0; y < picture.height(); ++y) {
    packed.append(reinterpret_cast<const char*>(picture.row(y)), 3 * static_cast<size_t>(picture.width()));
  }
  // The map "BGR" reads the first byte of each pixel as blue. Both libraries get the same bytes,
  // read in one fixed order.
  return Magick::Image(static_cast<unsigned>(picture.width()), static_cast<unsigned>(picture.height()), "BGR",
                       Magick::CharPixel, packed.data());
}

void magickResizeMitchell(benchmark::State& state) {
  const Enlargement& e = kEnlargements[state.range(0)];
  const Magick::Image source = magickPicture(photo(e.width, e.height));
  Magick::Geometry size(static_cast<unsigned>(e.targetWidth), static_cast<unsigned>(e.targetHeight));
  // The exact target size is forced. Both enlargements keep their proportions anyway: 640/480 and
  // 1600/1200 are both 4:3.
  size.aspect(true);
  for (auto _ : state) {
    // Copying a Magick::Image shares its pixels, and resize writes its result into target, so
    // source stays unchanged for the next iteration.
    Magick::Image target = source;
    target.filterType(MagickLib::MitchellFilter);
    target.resize(size);
    benchmark::DoNotOptimize(target.columns());
  }
}

// gm convert -modulate 110 -contrast -sharpen 0x1 -background white
// -rotate 3 -flop
void magickFilterChain(benchmark::State& state) {
  const Magick::Image base = magickPicture(photo24());
  for (auto _ : state) {
    state.PauseTiming();
    Magick::Image image = base;
    // This forces a private copy of the pixels while timing is paused. The first modifying call
    // then does not pay for copying inside the timed part.
    image.modifyImage();
    state.ResumeTiming();
    image.modulate(110, 100, 100);
    image.contrast(1);
    image.sharpen(0, 1);
    // The background colour fills the corners that the 3-degree rotation exposes.
    image.backgroundColor(Magick::Color("white"));
    image.rotate(3);
    image.flop();
    benchmark::DoNotOptimize(image.columns());
  }
}

BENCHMARK(wholeFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(blemishes)->Unit(benchmark::kMillisecond);
BENCHMARK(rotate3)->Unit(benchmark::kMillisecond);
BENCHMARK(rotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(darkCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(highIsoNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(exposure)->Unit(benchmark::kMillisecond);
BENCHMARK(brightnessContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(channels)->Unit(benchmark::kMillisecond);
BENCHMARK(mirror)->Unit(benchmark::kMillisecond);
BENCHMARK(magickFilterChain)->Unit(benchmark::kMillisecond);
// Arg gives the names "resampleMitchell/0" and "/1", which main looks up by name.
BENCHMARK(resampleMitchell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(magickResizeMitchell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // GraphicsMagick is initialized before any benchmark creates a Magick image.
  Magick::InitializeMagick(*argv);
  benchmark::Initialize(&argc, argv);
  // The reporter keeps each run's time by benchmark name, for the ratios printed below.
  lumora::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* label, const std::string& ours, const std::string& theirs) {
    const double a = reporter.time(ours);
    const double b = reporter.time(theirs);
    // A pair is skipped when either time is not positive. Otherwise, 300 ms against 900 ms, for
    // example, prints 0.33.
    if (a > 0 && b > 0) std::printf("%-40s ours / GraphicsMagick = %.2f (goal <= 0.5)\n", label, a / b);
  };
  std::printf("\n");
  ratio("24 MP filter, every switch", "wholeFilter", "magickFilterChain");
  ratio("Mitchell 640x480 -> 1600x1200", "resampleMitchell/0", "magickResizeMitchell/0");
  ratio("Mitchell 1500x1000 -> 3750x2500", "resampleMitchell/1", "magickResizeMitchell/1");
  benchmark::Shutdown();
  return 0;
}
