// Places JPEG files as their own data into a PDF, three 4 x 6 inch prints a
// Letter page at 300 dpi (two upright, turned; one across), through our
// PDF writer or through cairo's, so the two can be timed and their peak
// memory and file size compared as whole processes:
//   pdf_writers_bench ours|cairo OUT.pdf PHOTO.jpg...
// bench/pdf_writers.sh runs both on the same files.

#include <cstdio>
#include <memory>
#include <string>

#include "common/line_file.h"
#include "imaging/codec_backend.h"
#include "imaging/jpeg_frame.h"
#include "print/cairo_pdf_surface.h"
#include "print/pdf_surface.h"
#include "print/print_preparation.h"

int main(int argc, char** argv) {
  using namespace lumora;
  if (argc < 4 || (std::string(argv[1]) != "ours" && std::string(argv[1]) != "cairo")) {
    std::fprintf(stderr, "usage: pdf_writers_bench ours|cairo OUT.pdf PHOTO.jpg...\n");
    return 2;
  }
  const bool cairo = std::string(argv[1]) == "cairo";
  imaging::CodecBackend codec;
  const auto encode = [&codec](const imaging::Image& picture) {
    return codec.encodeJpeg(picture, 92).value_or(std::string());
  };
  std::unique_ptr<print::PrintSurface> surface;
  print::PdfSurface* ours = nullptr;
  print::CairoPdfSurface* theirs = nullptr;
  if (cairo) {
    auto made = std::make_unique<print::CairoPdfSurface>(argv[2], print::CairoPageGeometry{},
                                                         queue::PrinterFont{"Courier", 7, false}, encode);
    theirs = made.get();
    surface = std::move(made);
  } else {
    auto made = std::make_unique<print::PdfSurface>(argv[2], 2550, 3300, 300, 300, 7, encode);
    ours = made.get();
    surface = std::move(made);
  }
  const queue::Placement slots[] = {{0, 0, 1199, 1799}, {1200, 0, 2399, 1799}, {0, 1800, 1799, 2999}};
  for (int i = 3; i < argc; ++i) {
    const int slot = (i - 3) % 3;
    if (slot == 0) {
      if (i > 3) surface->endDocument();
      surface->beginDocument();
    }
    std::optional<std::string> bytes = readWholeFile(argv[i]);
    const std::optional<imaging::JpegFrame> frame = bytes ? imaging::placeableJpegFrame(*bytes) : std::nullopt;
    if (!frame) {
      std::fprintf(stderr, "%s: not a JPEG that can be placed\n", argv[i]);
      return 1;
    }
    print::JpegData jpeg{argv[i], std::move(*bytes), static_cast<int32_t>(frame->width),
                         static_cast<int32_t>(frame->height), frame->components == 1};
    const std::optional<print::PictureFit> fit =
        print::fitWithoutResampling({jpeg.width, jpeg.height}, slots[slot], 300, 300, print::PrintOptions{});
    if (!fit) return 1;
    surface->drawJpeg(jpeg, *fit, slots[slot]);
    surface->drawText(slots[slot].left, slots[slot].bottom - 40, argv[i]);
  }
  const Status done = cairo ? theirs->finish() : ours->finish();
  if (!done.ok()) {
    std::fprintf(stderr, "%s\n", done.message().c_str());
    return 1;
  }
  return 0;
}
