// What a camera's orientation costs: one 12-megapixel JPEG stored as the
// camera wrote it, untagged (1), turned half round (3) and a quarter (6),
// side by side. The grid's thumbnail (a 1/8 decode, then the turn of that
// small picture), the print's JPEG placed as it is (the turn is the
// placement's), and the whole picture decoded, where the turn of every
// pixel shows on its own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "bench_photo.h"
#include "common/line_file.h"
#include "document/print_document.h"
#include "files/thumbnail_cache.h"
#include "imaging/codec_backend.h"
#include "print/pdf_surface.h"

namespace {

namespace fs = std::filesystem;
using lumora::imaging::CodecBackend;

// The bench photo with an Exif segment recording `orientation` (none for 1).
const fs::path& photo(int orientation) {
  static std::map<int, fs::path> made;
  auto found = made.find(orientation);
  if (found != made.end()) return found->second;
  static const fs::path plain = lumora::bench::twelveMegapixelJpeg("lumora-bench-orientation-1.jpg");
  if (orientation == 1) return made.emplace(1, plain).first->second;
  std::string jpeg = lumora::readWholeFile(plain).value();
  // IFD0 with the orientation alone, little-endian.
  std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
  tiff += static_cast<char>(orientation);
  tiff += std::string(7, '\0');
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>((payload.size() + 2) >> 8) +
                              static_cast<char>((payload.size() + 2) & 0xFF) + payload;
  const fs::path file =
      fs::temp_directory_path() / ("lumora-bench-orientation-" + std::to_string(orientation) + ".jpg");
  if (!lumora::writeFileAtomically(file, jpeg.substr(0, 2) + segment + jpeg.substr(2)).ok()) std::abort();
  return made.emplace(orientation, file).first->second;
}

void BM_GridThumbnail(benchmark::State& state) {
  CodecBackend codec;
  const fs::path& file = photo(static_cast<int>(state.range(0)));
  const lumora::files::ThumbnailCache cache(fs::temp_directory_path() / "lumora-bench-orientation-thumbs");
  const lumora::files::PictureLoader loader = lumora::files::filteredPictureLoader(codec, 1.0, {});
  for (auto _ : state) {
    std::optional<lumora::imaging::Image> made =
        lumora::files::thumbnailFor(cache, file.string(), 160, 120, true, false, loader);
    benchmark::DoNotOptimize(made->data());
  }
}
BENCHMARK(BM_GridThumbnail)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// One page holding the photo at 6 x 4 inches, printed to a PDF file from
// the JPEG data as it is.
void BM_PrintPassThrough(benchmark::State& state) {
  CodecBackend codec;
  lumora::queue::FixedPrintDevice device(300, 300, {2550, 3300});
  lumora::document::PrintDocument doc(device, codec, fs::temp_directory_path());
  doc.changeSettings([](lumora::persist::Settings& s) { s.interpolationThreshold = 0; });
  (void)doc.setBounds(6, 4);
  (void)doc.addFiles({photo(static_cast<int>(state.range(0))).string()}, 1);
  const fs::path pdf = fs::temp_directory_path() / "lumora-bench-orientation.pdf";
  for (auto _ : state) {
    lumora::print::PdfSurface surface(pdf, doc.metrics().pageWidth, doc.metrics().pageHeight, 300, 300, 8,
                                      [](const lumora::imaging::Image&) { return std::string(); });
    benchmark::DoNotOptimize(doc.print(surface, {}));
    if (!surface.finish().ok()) std::abort();
  }
}
BENCHMARK(BM_PrintPassThrough)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_DecodeWhole(benchmark::State& state) {
  CodecBackend codec;
  const fs::path& file = photo(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    lumora::imaging::ReadResult read = codec.readImage(file);
    benchmark::DoNotOptimize(read.image.data());
  }
}
BENCHMARK(BM_DecodeWhole)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
