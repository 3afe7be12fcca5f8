// Drawing a page of the page editor: 12 entries of 12-megapixel JPEGs in
// "All Images" at the editor's size (a 785-pixel page). Cold: every picture
// decoded at the scale its rectangle needs. Thumbnails cached: the saved
// thumbnails serve. Drawn again: the editor's own pictures of the page,
// kept until a change lays the queue out again.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <vector>

#include "bench_photo.h"
#include "document/print_document.h"
#include "document/ui/picture_source.h"
#include "files/thumbnail_cache.h"
#include "imaging/codec_backend.h"
#include "persist/settings_file.h"
#include "queue/page_editing.h"

namespace {

namespace fs = std::filesystem;
using namespace lumora;

struct EditorPage {
  // The device and the document are built before this body runs, and in their order of
  // declaration: folder, codec, device, document, then size. The document receives the codec and
  // the device, which are declared above it and so already exist when it is made.
  EditorPage() : device(300, 300, {2400, 3150}), document(device, codec, fs::temp_directory_path()) {
    document.applySettings(persist::defaultSettings(fs::temp_directory_path()));
    const fs::path photo = bench::twelveMegapixelJpeg("lumora-bench-editor-12mp.jpg");
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
      const fs::path copy = folder / ("photo" + std::to_string(i) + ".jpg");
      // Copies left by an earlier run are kept, because the folder is never removed. Only missing
      // copies are made, so a later run starts with less copying.
      if (!fs::exists(copy)) fs::copy_file(photo, copy);
      files.push_back(copy.string());
    }
    (void)document.typeBoundTexts("2.6", "2");
    (void)document.confirmBounds();
    (void)document.setLayoutMode(queue::LayoutMode::Compact);
    (void)document.addFiles(files, 1);
    // The size is worked out after the files have been added, from the metrics that the applied
    // settings and the bounds produced.
    size = queue::editorPageSize(document.metrics(), 700, 825);
  }

  // Every picture of page 1 drawn at its rectangle, as the editor does.
  QImage draw(const document::ui::PictureSource& pictures) const {
    QImage page(size.width, size.height, QImage::Format_RGB32);
    // The page is white before any drawing, so the gaps between rectangles stay blank, as on the
    // editor's page.
    page.fill(Qt::white);
    QPainter painter(&page);
    const queue::PrintQueue& queue = document.printQueue();
    // The range is inclusive at both ends, which is why the loop uses <= on last.
    const queue::PrintQueue::Range range = queue.pageRange(1);
    for (int position = range.first; position <= range.last; ++position) {
      const queue::PreviewRect r = queue::toPreview(queue.entry(position).placement, size, document.metrics());
      // A QRect made from two corners includes both of them, so left 10 and right 109 give a width
      // of 100 pixels. That size is what entryPicture is asked for.
      const QRect rect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
      // The picture is fetched on every draw. The time therefore depends on how the PictureSource
      // gets it: by decoding, or from a cached thumbnail.
      painter.drawImage(rect, pictures.entryPicture(queue.entry(position), rect.size()));
    }
    return page;
  }

  // Because this is a default member initializer, it runs before the constructor body that copies
  // into the folder, so the folder exists by then.
  fs::path folder = [] {
    fs::path made = fs::temp_directory_path() / "lumora-bench-editor";
    fs::create_directories(made);
    return made;
  }();
  imaging::CodecBackend codec;
  queue::FixedPrintDevice device;
  document::PrintDocument document;
  queue::Size size;
};

EditorPage& page() {
  // Built once, on the first call, and shared by all three benchmarks, so copying and adding the
  // files is never timed.
  static EditorPage made;
  return made;
}

void BM_EditorPageCold(benchmark::State& state) {
  EditorPage& editor = page();
  const fs::path empty = editor.folder / "no-thumbs";
  // The folder is emptied on each run, so the cache finds no thumbnails and every picture has to
  // be decoded.
  fs::remove_all(empty);
  const files::ThumbnailCache cache(empty);
  const document::ui::PictureSource pictures(editor.document, cache);
  // Positions start at 1, as the third benchmark's loop assumes, so last is the number of entries
  // on page 1.
  state.counters["entries"] = editor.document.printQueue().pageRange(1).last;
  for (auto _ : state) benchmark::DoNotOptimize(editor.draw(pictures).constBits());
}
BENCHMARK(BM_EditorPageCold)->Unit(benchmark::kMillisecond);

void BM_EditorPageThumbnailsCached(benchmark::State& state) {
  EditorPage& editor = page();
  const files::ThumbnailCache cache(editor.folder / "thumbs");
  // The thumbnails are made here, before timing starts, so the timed draws only read them from the
  // cache.
  const files::PictureLoader loader = files::filteredPictureLoader(editor.codec, 1.0, editor.document.globalFilter());
  for (const queue::QueueEntry& entry : editor.document.printQueue().entries()) {
    (void)files::thumbnailFor(cache, entry.fileName, 160, 160, true, true, loader);
  }
  const document::ui::PictureSource pictures(editor.document, cache);
  for (auto _ : state) benchmark::DoNotOptimize(editor.draw(pictures).constBits());
}
BENCHMARK(BM_EditorPageThumbnailsCached)->Unit(benchmark::kMillisecond);

void BM_EditorPageDrawnAgain(benchmark::State& state) {
  EditorPage& editor = page();
  const files::ThumbnailCache cache(editor.folder / "no-thumbs");
  const document::ui::PictureSource pictures(editor.document, cache);
  const queue::PrintQueue& queue = editor.document.printQueue();
  std::vector<QImage> kept;
  std::vector<QRect> rects;
  // Each picture is fetched once, outside timing, so the loop below times only the compositing of
  // kept pictures.
  for (int position = 1; position <= queue.pageRange(1).last; ++position) {
    const queue::PreviewRect r =
        queue::toPreview(queue.entry(position).placement, editor.size, editor.document.metrics());
    rects.emplace_back(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    kept.push_back(pictures.entryPicture(queue.entry(position), rects.back().size()));
  }
  for (auto _ : state) {
    QImage drawn(editor.size.width, editor.size.height, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    for (size_t i = 0; i < kept.size(); ++i) painter.drawImage(rects[i], kept[i]);
    // Painting is ended before the bits are read, so every drawImage has finished.
    painter.end();
    benchmark::DoNotOptimize(drawn.constBits());
  }
}
BENCHMARK(BM_EditorPageDrawnAgain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
