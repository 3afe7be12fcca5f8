#pragma once

// A picture slid in its "Crop Image" frame with Shift+drag, on the page
// preview or in the page editor. Shift, because a plain drag already has a
// meaning in both (the preview's page is dragged onto the file list to
// remove its marked photos; the editor's corners move and resize), and
// because Alt+drag is taken by the window managers of most desktops to move
// the window.
//
// The picture is loaded once, turned as the printer turns it but not cut;
// every pointer move cuts it anew where the drag has put the frame, and the
// release hands that place to the document (one undo step).

#include <QImage>
#include <QPoint>
#include <QRect>

#include "document/ui/picture_source.h"
#include "queue/print_queue.h"

namespace lumora::queue::ui {

// Where the picture of entry `position` is drawn: its placement grown by
// the bleed of a "Crop Image" print (queue/print_finishing.h), in printer
// pixels.
[[nodiscard]] Placement entryPictureArea(const document::PrintDocument& document, int position);

// Whether entry `position` is a "Crop Image" print whose picture is cut in
// its frame: one that can be slid.
[[nodiscard]] bool cutInFrame(const document::PrintDocument& document, int position);

class PictureSlide {
 public:
  // Starts on entry `position`, whose picture is drawn in `shownAt` (pixels
  // of the page image): only in "Crop Image", and only when the picture is
  // cut in its frame (else there is nothing to slide, and false).
  bool begin(const document::ui::PictureSource& pictures, int position, QRect shownAt);
  void end() { *this = PictureSlide(); }

  [[nodiscard]] bool active() const { return m_position > 0; }
  [[nodiscard]] int position() const { return m_position; }
  [[nodiscard]] QRect shownAt() const { return m_shownAt; }

  // Where the picture sits once the pointer has moved by `moved` pixels of
  // the page image since the press.
  [[nodiscard]] FramePosition positionAfter(QPoint moved) const;
  // The frame's picture then, at the size it is shown.
  [[nodiscard]] QImage pictureAfter(QPoint moved) const;

 private:
  int m_position = 0;
  QRect m_shownAt;
  Placement m_frame;  // the picture's area in printer pixels
  int32_t m_dpiX = 0;
  int32_t m_dpiY = 0;
  ImageSize m_picture;  // as its filter delivers it
  FramePosition m_start;
  document::ui::PictureSource::TurnedPicture m_shown;
};

}  // namespace lumora::queue::ui
