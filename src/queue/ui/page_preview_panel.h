#pragma once

// The sample page area: the page preview, "Page:", the previous and next
// page buttons, "Edit" and the help button. It draws the page the document
// shows after every change that moves it.

#include <QGroupBox>
#include <utility>

#include "document/ui/commands.h"
#include "document/ui/picture_source.h"
#include "queue/ui/frame_slide.h"

class QComboBox;

namespace lumora::queue::ui {

class PagePreviewWidget;

class PagePreviewPanel : public QGroupBox {
  Q_OBJECT

 public:
  PagePreviewPanel(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                   QWidget* parent = nullptr);

  [[nodiscard]] PagePreviewWidget* preview() const { return m_preview; }
  // While the page editor is open the sample page is not drawn; the changes
  // meanwhile are shown when it closes.
  void setSuspended(bool suspended);

 signals:
  // Files dropped on the page at `point` of a preview of `previewSize`.
  void filesDropped(QPoint point, QStringList files, lumora::queue::Size previewSize);
  // Entries were marked by a click: the queue list should take the focus.
  void entriesMarked();

 private:
  void showDocument(document::Changes changes);
  void fitPreviewToControl();
  void redraw();
  void nextPage();
  // A Shift+press at `at` on the page: starts sliding the picture there in
  // its frame when it is a cut "Crop Image" picture.
  bool startSlide(QPoint at);

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  const document::ui::PictureSource& m_pictures;
  PagePreviewWidget* m_preview = nullptr;
  PictureSlide m_slide;
  QComboBox* m_pageBox = nullptr;
  // What the pictures look like beside the layout: a change redraws them.
  struct PictureLooks {
    double gamma = 0;
    bool globalFilter = false;
    document::PrintDocument::SoftProof proof;
    print::PrinterColour printer;
    friend bool operator==(const PictureLooks&, const PictureLooks&) = default;
  };
  PictureLooks m_pictureLooks;
  bool m_suspended = false;
  document::Changes m_held = 0;
};

}  // namespace lumora::queue::ui
