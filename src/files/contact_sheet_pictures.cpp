#include "files/contact_sheet_pictures.h"

#include "enhance/filtered_pipeline.h"
#include "imaging/icc_profile.h"
#include "print/resample.h"

namespace lumora::files {

namespace {

// A picture larger than drawn is brought down to the size drawn, so the
// page holds no more pixels than it shows; the print job's resampler
// averages what each pixel covers.
imaging::Image toSizeDrawn(imaging::Image picture, PixelSize drawn) {
  if (drawn.width < 1 || drawn.height < 1) return picture;
  if (picture.width() <= drawn.width + 1 && picture.height() <= drawn.height + 1) return picture;
  return print::resampleBitmap(picture, drawn.width, drawn.height, print::ResampleFilter::Mitchell);
}

}  // namespace

print::ContactSheetSource contactSheetSource(const ThumbnailCache& cache, imaging::ImageCodec& codec,
                                             enhance::GlobalFilter global, const print::ColourConverter* printerColour,
                                             int32_t dpiX, int32_t dpiY) {
  print::ContactSheetSource source;
  source.picture = [&cache, &codec, global, printerColour, dpiX, dpiY](
                       const std::string& file, PixelSize box) -> std::optional<print::ContactPicture> {
    const auto drawnSize = [&](int32_t width, int32_t height) {
      return print::pictureSizeInBox({width, height}, box, dpiX, dpiY);
    };
    if (cache.isValid(file)) {
      if (std::optional<imaging::Image> cached = cache.load(file)) {
        const PixelSize drawn = drawnSize(cached->width(), cached->height());
        // Large enough: no smaller than drawn, the pixel of rounding aside.
        if (!cached->empty() && cached->width() >= drawn.width - 1 && cached->height() >= drawn.height - 1) {
          imaging::Image picture = toSizeDrawn(std::move(*cached), drawn);
          (void)print::toPrintColours(picture, std::nullopt, printerColour);
          return print::ContactPicture{std::move(picture), true};
        }
      }
    }
    const enhance::ReducedSizeCheck serves = [&](queue::ImageSize full, queue::ImageSize reduced) {
      const PixelSize drawn = drawnSize(full.width, full.height);
      return reduced.width >= drawn.width && reduced.height >= drawn.height;
    };
    enhance::FilteredImage loaded = enhance::loadFilteredDib(codec, file, global, serves);
    if (!loaded.ok() || loaded.image.empty()) return std::nullopt;
    // The photo's own colours are known only before it is resampled.
    (void)print::toPrintColours(loaded.image, imaging::readEmbeddedProfile(file), printerColour);
    const PixelSize drawn = drawnSize(loaded.image.width(), loaded.image.height());
    return print::ContactPicture{toSizeDrawn(std::move(loaded.image), drawn), false};
  };
  source.dateTaken = [&codec](const std::string& file) { return print::dateTakenOf(file, codec); };
  return source;
}

}  // namespace lumora::files
