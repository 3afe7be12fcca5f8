// Decoding a 12-megapixel JPEG at 1/8 scale through the program's codec,
// beside TurboJPEG's own 1/8 decode of the same bytes (the floor). Prints
// the ratio at the end; the goal is at most 1.2.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_photo.h"
#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "recording_reporter.h"

namespace {

namespace fs = std::filesystem;
using lumora::imaging::CodecBackend;
using lumora::imaging::Image;

const fs::path& photo() {
  static const fs::path file = lumora::bench::twelveMegapixelJpeg("lumora-bench-12mp.jpg");
  return file;
}

void ourDecodeAtOneEighth(benchmark::State& state) {
  CodecBackend codec;
  for (auto _ : state) {
    const lumora::imaging::ReadResult read = codec.decodeJpeg(photo(), 8);
    benchmark::DoNotOptimize(read.image.data());
  }
}

void turboDecodeAtOneEighth(benchmark::State& state) {
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    // The same work as the codec: read the file, read the header, decode.
    const std::string bytes = lumora::readWholeFile(photo()).value();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(handle, data, bytes.size(), &width, &height, &subsampling, &colorspace);
    const tjscalingfactor eighth{1, 8};
    const int w = TJSCALED(width, eighth);
    const int h = TJSCALED(height, eighth);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * 3 * h);
    tjDecompress2(handle, data, bytes.size(), pixels.data(), w, 0, h, TJPF_BGR, 0);
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(handle);
}

BENCHMARK(ourDecodeAtOneEighth)->Unit(benchmark::kMillisecond);
BENCHMARK(turboDecodeAtOneEighth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lumora::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double floor = reporter.time("turboDecodeAtOneEighth");
  if (floor > 0) {
    std::printf("\n12 MP JPEG at 1/8: codec / TurboJPEG floor = %.2f (goal <= 1.2)\n",
                reporter.time("ourDecodeAtOneEighth") / floor);
  }
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove(photo(), ignored);
  return 0;
}
