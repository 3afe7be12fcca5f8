#pragma once

// "Batch Filter": the filter editor over the queue. It steps through the
// queue as the slide show does and shows the "Filter/Enh." panel and the
// "File" and "Apply" menus beside the picture: the user designs a filter
// on the image shown, previews it, saves or loads it, and applies it (or a
// lossless JPEG transform) to that image, to every queued image or as the
// global filter. The filter being edited has one holder, the window's
// session; the panel, the magnifier, the blemish list and the picture all
// read and change it there.

#include <optional>

#include "enhance/filter_edit_session.h"
#include "imaging/image.h"
#include "queue/bound_fitting.h"
#include "viewer/filter_editor.h"
#include "viewer/jpeg_transform.h"
#include "viewer/ui/slide_show_window.h"

class QMenuBar;

namespace lumora::enhance::ui {
class FilterApplicationWindow;
class BlemishMagnifier;
class BlemishListWindow;
}  // namespace lumora::enhance::ui

namespace lumora::viewer::ui {

class FilterPanel;

class FilterEditorWindow : public SlideShowWindow {
  Q_OBJECT

 public:
  FilterEditorWindow(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                     QWidget* parent = nullptr);
  ~FilterEditorWindow() override;

  // Opens the editor on the queue and returns when the user leaves it;
  // false when the queue is empty.
  bool run() override;

  [[nodiscard]] FilterPanel* filterPanel() const { return m_panel; }
  [[nodiscard]] enhance::ui::FilterApplicationWindow* applicationWindow() const { return m_application; }
  [[nodiscard]] enhance::ui::BlemishMagnifier* magnifier() const { return m_magnifier; }
  [[nodiscard]] enhance::ui::BlemishListWindow* blemishList() const { return m_blemishList; }
  // The filter being edited.
  [[nodiscard]] const enhance::FilterEditSession& session() const { return m_session; }
  // The crop frame, in pixels of the picture shown.
  [[nodiscard]] CropFrame cropFrame() const { return m_session.frame(); }
  // The editor holds changes not yet applied to any file.
  [[nodiscard]] bool hasUnappliedChanges() const { return m_session.hasUnappliedChanges(); }

 protected:
  void showInWindow(bool newImage) override;
  void settleChanges() override;
  void closeEdits() override;
  void picturePressed(QPoint point, Qt::MouseButton button) override;
  void pictureDragged(QPoint point, Qt::MouseButtons buttons) override;
  void pictureReleased(QPoint point, Qt::MouseButton button) override;
  [[nodiscard]] std::optional<PixelPosition> shownImagePixel(QPoint point) const override;

 private:
  void buildMenus();
  // The current image's picture at the size shown; `readFilter`: with the
  // image's own filter (a new image), else the filter as it is.
  void loadEditor(bool readFilter);
  // Shows what the session's notice says changed.
  void followSession(enhance::EditChanges changes);
  void refilter();
  void compose();
  [[nodiscard]] QPoint picturePoint(QPoint widgetPoint) const;
  [[nodiscard]] PixelPosition editorImagePixel(QPoint picturePixel) const;
  void openApplication(std::optional<TransformCode> transform);
  void chooseTransform(TransformCode code);
  void loadFilterFromFile();
  void saveFilterToFile();
  // Right click at `widgetPoint` of the picture.
  void openMagnifier(QPoint widgetPoint);

  // The panel, the magnifier and the list listen to it: they are deleted
  // before it goes.
  enhance::FilterEditSession m_session;
  FilterPanel* m_panel = nullptr;
  QMenuBar* m_menuBar = nullptr;
  enhance::ui::FilterApplicationWindow* m_application = nullptr;
  enhance::ui::BlemishMagnifier* m_magnifier = nullptr;
  enhance::ui::BlemishListWindow* m_blemishList = nullptr;
  // The unfiltered picture at the size shown, the same filtered, and the
  // image's own size.
  imaging::Image m_reference;
  imaging::Image m_filtered;
  queue::ImageSize m_editorImageSize;
  bool m_folderChanged = false;
  bool m_applicationRan = false;  // filter or image files may have changed
};

}  // namespace lumora::viewer::ui
