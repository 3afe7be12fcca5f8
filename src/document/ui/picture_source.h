#pragma once

// Pictures of images for the windows: the filtered picture at about the size
// it is shown, a queue entry's picture turned and cut for its rectangle, and
// the file grid's thumbnails, each taken from the thumbnail cache when a
// valid cached picture is large enough. Monitor gamma and the filters (the
// global one, or none where the document applies none) come from the
// document.

#include <QImage>
#include <QSize>
#include <functional>
#include <string>

#include "document/print_document.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"
#include "print/colour_management.h"
#include "viewer/screen_colour.h"

namespace lumora::document::ui {

// Wraps a picture for drawing (a copy: the image may go away).
[[nodiscard]] QImage toQImage(const imaging::Image& image);

// What a picture view shows for an image that cannot be read: white,
// hatched across in grey 140, at `size`.
[[nodiscard]] QImage unreadablePicture(QSize size);

class PictureSource {
 public:
  PictureSource(const PrintDocument& document, const files::ThumbnailCache& cache);

  // The filtered picture no larger than needed for `size`, its proportions
  // kept; a null image when the file cannot be read. A valid cached
  // thumbnail serves when it is at least half that size, unless `fullImage`.
  [[nodiscard]] QImage picture(const std::string& file, QSize size, bool fullImage = false) const;
  // The cached thumbnail when the cache holds a valid one, else a null image.
  [[nodiscard]] QImage cachedThumbnail(const std::string& file) const;
  // An entry's picture for its rectangle on the page, `size` pixels: turned
  // when the orientations differ, cut in "Crop Image" where the entry's
  // picture sits in its frame, stretched.
  [[nodiscard]] QImage entryPicture(const queue::QueueEntry& entry, QSize size) const;
  // The same picture turned but neither cut nor stretched, loaded for
  // `size` (a null picture when the file cannot be read): a picture slid in
  // its frame is cut from it as the pointer moves.
  struct TurnedPicture {
    QImage picture;
    bool turned = false;  // a quarter clockwise, as the printer turns it
  };
  [[nodiscard]] TurnedPicture turnedEntryPicture(const queue::QueueEntry& entry, QSize size) const;
  // The grid's thumbnail loader over a worker's own codec, with the
  // monitor's colours, gamma and global filter as they are now (the loader
  // keeps them: the document is not read from the worker's thread).
  [[nodiscard]] std::function<files::PictureLoader(imaging::ImageCodec&)> thumbnailLoaders() const;
  // Whether the page preview defers the entry behind a placeholder.
  [[nodiscard]] bool slowToDraw(const queue::QueueEntry& entry) const;

  // The monitor's colour profile (sRGB when none): decoded pictures are
  // converted to it from their own profile before the monitor gamma.
  void setMonitorProfile(std::optional<imaging::IccProfile> monitor);
  // How pictures take the screen's colours now: the monitor and the
  // document's soft proof.
  [[nodiscard]] viewer::ScreenColour screenColour() const;

  [[nodiscard]] const files::ThumbnailCache& cache() const { return m_cache; }
  [[nodiscard]] const PrintDocument& document() const { return m_document; }

 private:
  const PrintDocument& m_document;
  const files::ThumbnailCache& m_cache;
  std::shared_ptr<const print::DisplayColour> m_display;
};

}  // namespace lumora::document::ui
