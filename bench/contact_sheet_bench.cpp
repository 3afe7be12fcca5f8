// A contact sheet of many photos made as a PDF file, as lumora-cli
// contact-sheet makes it: the time a photo and the peak memory, with the
// cells' thumbnails in the thumbnail cache and without them (each photo
// then decoded reduced). Every photo is a 12-megapixel JPEG (hard links of
// one file, each its own path and so its own cache entry). Each run is a
// process of its own, so its peak memory is its own; the same sheet of a
// tenth of the photos shows whether memory grows with the photos.
//
//   contact_sheet_bench [PHOTOS] [UNCACHED]
//
// PHOTOS (2000) go on a Letter sheet at 150 dpi, 8 photos across; UNCACHED
// (200) of them are made a second time without a cache.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_photo.h"
#include "files/contact_sheet_pictures.h"
#include "files/thumbnail_cache.h"
#include "imaging/codec_backend.h"
#include "print/contact_sheet.h"
#include "print/pdf_surface.h"

namespace {

namespace fs = std::filesystem;
using namespace lumora;

constexpr int32_t kDpi = 150;
constexpr int kColumns = 8;
constexpr double kCaptionPoints = 7;

struct Run {
  double seconds = 0;
  int pages = 0;
  int pictures = 0;
  int fromThumbnails = 0;
  long peakKib = 0;
};

print::ContactSheetLayout sheetLayout() {
  const std::optional<print::ContactSheetLayout> layout =
      print::contactSheetLayout({static_cast<int32_t>(8.5 * kDpi), 11 * kDpi}, kDpi, kDpi,
                                static_cast<int32_t>(kCaptionPoints * kDpi / 72), {kColumns, true});
  if (!layout) std::abort();
  return *layout;
}

// The sheet of `photos` into `pdf`, in a child process: its time and its
// own peak memory.
Run runSheet(const std::vector<std::string>& photos, const fs::path& cacheFolder, const fs::path& pdf) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const print::ContactSheetLayout layout = sheetLayout();
    const files::ThumbnailCache cache(cacheFolder);
    imaging::CodecBackend codec;
    const auto start = std::chrono::steady_clock::now();
    print::PdfSurface surface(pdf, static_cast<int32_t>(8.5 * kDpi), 11 * kDpi, kDpi, kDpi, kCaptionPoints,
                              print::printJpegEncoder(imaging::CodecBackend::factory()()));
    const print::ContactSheetResult result = print::printContactSheet(
        photos, layout, {kColumns, true}, files::contactSheetSource(cache, codec, {}, nullptr, kDpi, kDpi), surface);
    if (!surface.finish().ok()) std::_Exit(1);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.pages = result.pages;
    run.pictures = result.pictures;
    run.fromThumbnails = result.fromThumbnails;
    if (::write(pipeEnds[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(pipeEnds[1]);
  Run run;
  const bool read = ::read(pipeEnds[0], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the sheet could not be made\n");
    std::exit(1);
  }
  run.peakKib = usage.ru_maxrss;
  return run;
}

void report(const char* what, size_t photos, const Run& run) {
  std::printf("%-42s %5zu photos %3d pages  %6.2f s  %6.2f ms a photo  peak %6.1f MB  %zu from thumbnails\n", what,
              photos, run.pages, run.seconds, 1000 * run.seconds / static_cast<double>(photos),
              static_cast<double>(run.peakKib) / 1024.0, static_cast<size_t>(run.fromThumbnails));
  if (run.pictures != static_cast<int>(photos)) std::printf("  only %d pictures drawn\n", run.pictures);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
  const size_t uncached = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
  if (count < 10 || uncached > count) {
    std::fprintf(stderr, "usage: contact_sheet_bench [PHOTOS >= 10] [UNCACHED <= PHOTOS]\n");
    return 2;
  }
  const fs::path scratch = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path work = scratch / ("lumora-contact-sheet-bench-" + std::to_string(::getpid()));
  fs::create_directories(work / "photos");
  // Made in the temporary folder, linked from the work folder's file system.
  const fs::path made = bench::twelveMegapixelJpeg("lumora-contact-sheet-bench-" + std::to_string(::getpid()) + ".jpg");
  const fs::path photo = work / "photo.jpg";
  fs::copy_file(made, photo);
  fs::remove(made);
  std::vector<std::string> photos;
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%05zu.jpg", i + 1);
    const fs::path linked = work / "photos" / name;
    fs::create_hard_link(photo, linked);
    photos.push_back(linked.string());
  }

  // The cache as the grid leaves it with cells of the sheet's box size: one
  // thumbnail made, then copied under every photo's name (the links share
  // the file's time, which makes each copy valid for its photo).
  const print::ContactSheetLayout layout = sheetLayout();
  const files::ThumbnailCache cache(work / "thumbs");
  imaging::CodecBackend codec;
  const int32_t box = layout.cellWidth;
  if (!files::thumbnailFor(cache, photos.front(), box, box, false, true,
                           files::filteredPictureLoader(codec, 1.0, enhance::GlobalFilter{}))) {
    std::fprintf(stderr, "the thumbnail could not be made\n");
    return 1;
  }
  for (size_t i = 1; i < photos.size(); ++i) fs::copy_file(cache.cacheFileOf(photos[0]), cache.cacheFileOf(photos[i]));

  std::printf("Letter at %d dpi, %d across, %d rows a page; 12-megapixel JPEGs; picture boxes %d x %d pixels\n", kDpi,
              layout.columns, layout.rows, layout.cellWidth, layout.boxHeight);
  const std::vector<std::string> tenth(photos.begin(), photos.begin() + static_cast<long>(count / 10));
  report("thumbnails cached (goal < 50 ms a photo)", photos.size(), runSheet(photos, work / "thumbs", work / "a.pdf"));
  report("thumbnails cached, a tenth of the photos", tenth.size(), runSheet(tenth, work / "thumbs", work / "b.pdf"));
  if (uncached > 0) {
    const std::vector<std::string> some(photos.begin(), photos.begin() + static_cast<long>(uncached));
    report("no thumbnails: each photo decoded at 1/8", some.size(), runSheet(some, work / "none", work / "c.pdf"));
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
