/*
 * Turns the slide show into the filter editor: for each image shown it loads the unfiltered
 * picture at the view's size into m_reference, filters a copy into m_filtered, and composes the
 * shown picture from one of them plus the crop frame. The filter lives in m_session; the panel,
 * the magnifier, the blemish list and this window all listen to it, and followSession decides
 * whether a notice needs refiltering or only recomposing. Mouse presses, drags and releases on the
 * picture are turned from widget points into picture pixels and handed to the session. Applying,
 * lossless transforms and filter files go through the application window and file dialogs, and
 * closeEdits refits the queue when a run may have changed files.
 */
#include "viewer/ui/filter_editor_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "document/ui/dialog_keys.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"
#include "enhance/filter_file.h"
#include "enhance/filtered_pipeline.h"
#include "enhance/ui/blemish_windows.h"
#include "enhance/ui/filter_application_window.h"
#include "imaging/ui/image_view.h"
#include "viewer/ui/filter_panel.h"

namespace lumora::viewer::ui {

using document::ui::qs;

FilterEditorWindow::FilterEditorWindow(document::ui::Commands& commands, const document::ui::PictureSource& pictures,
                                       QWidget* parent)
    : SlideShowWindow(commands, pictures, parent) {
  setWindowTitle(QStringLiteral("Batch Filter"));
  setObjectName(QStringLiteral("filterEditorWindow"));
  // The editor works on the picture's own colours, one whole image at a time.
  hideSlideChoices();
  setRightClickText(QStringLiteral("Right click=\nzoom/prev."));
  m_panel = new FilterPanel(m_session, this);
  windowLayout()->addWidget(m_panel);
  buildMenus();
  windowLayout()->setMenuBar(m_menuBar);
  // The lambda reads m_blemishList only when the signal fires, so it can be connected before the
  // list is created below.
  connect(m_panel, &FilterPanel::blemishListRequested, this, [this] { m_blemishList->open(); });
  m_application = new enhance::ui::FilterApplicationWindow(this);
  m_magnifier = new enhance::ui::BlemishMagnifier(m_session, this);
  m_blemishList = new enhance::ui::BlemishListWindow(m_session, this);
  connect(m_magnifier, &enhance::ui::BlemishMagnifier::pointerAt, this, &FilterEditorWindow::showPixel);
  connect(m_magnifier, &enhance::ui::BlemishMagnifier::spotAdded, this, [this](int row, bool corrected) {
    m_blemishList->openAt(row);
    if (corrected) m_blemishList->placeBeside(m_magnifier->frameGeometry());
  });
  connect(m_magnifier, &enhance::ui::BlemishMagnifier::locateRequested, this,
          [this](int x, int y) { m_blemishList->locate(x, y); });
  connect(m_magnifier, &enhance::ui::BlemishMagnifier::closed, this, [this] { m_blemishList->close(); });
  m_session.addListener([this](enhance::EditChanges changes) { followSession(changes); });
  // The filter's boxes, sliders and check boxes and the menus keep the
  // keys they edit and move with.
  keepEditingKeys(m_menuBar);
  // findChildren searches recursively, so the boxes and sliders inside the panel's group box are
  // included, not just its direct children.
  for (QWidget* editing : m_panel->findChildren<QWidget*>()) keepEditingKeys(editing);
  document::ui::keepReturnInBoxes(*this);
}

FilterEditorWindow::~FilterEditorWindow() {
  // The windows of the edit listen to the session, a member: they go first.
  delete m_magnifier;
  delete m_blemishList;
  delete m_panel;
}

// Both flags are reset for each run, so closeEdits only refits or refreshes for what this run
// applied or saved.
bool FilterEditorWindow::run() {
  if (document().printQueue().empty()) return false;
  m_folderChanged = false;
  m_applicationRan = false;
  runFrom(std::nullopt);
  return true;
}

void FilterEditorWindow::buildMenus() {
  m_menuBar = new QMenuBar(this);
  m_menuBar->setObjectName(QStringLiteral("editorMenus"));
  QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("&Load Filter Parameters From File"), this, &FilterEditorWindow::loadFilterFromFile);
  file->addAction(QStringLiteral("&Save Current Parameters to File"), this, &FilterEditorWindow::saveFilterToFile);
  file->addSeparator();
  file->addAction(QStringLiteral("E&xit"), this, &FilterEditorWindow::reject);
  QMenu* apply = m_menuBar->addMenu(QStringLiteral("&Apply"));
  apply->addAction(QStringLiteral("&Current Filter"), this, [this] { openApplication(std::nullopt); });
  QMenu* transforms = apply->addMenu(QStringLiteral("&Lossless JPEG Xforms"));
  // Each transform is paired with the key passed to withMnemonic for its menu text.
  const std::pair<TransformCode, QStringView> items[] = {
      {TransformCode::RotateRight, u"right"},       {TransformCode::RotateLeft, u"left"},
      {TransformCode::Rotate180, u"180"},           {TransformCode::Mirror, u"Mirror"},
      {TransformCode::MirrorVertical, u"vertical"}, {TransformCode::ProgressiveEncode, u"Progressive"}};
  for (const auto& [code, key] : items) {
    // A copy is captured, because a structured binding cannot be captured by a lambda before
    // C++20.
    const TransformCode chosen = code;
    transforms->addAction(document::ui::withMnemonic(transformMenuText(chosen), key), this,
                          [this, chosen] { chooseTransform(chosen); });
  }
}

void FilterEditorWindow::showInWindow(bool newImage) {
  // A new image comes with its own filter; shown again, the same filter
  // goes on a picture of the new size.
  loadEditor(newImage);
}

void FilterEditorWindow::loadEditor(bool readFilter) {
  const std::string file = currentFile();
  if (file.empty()) return;
  // The only early return comes before the wait cursor is set, so every later path reaches
  // restoreOverrideCursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QSize area = pictureView()->size();
  // The picture comes scaled to the picture view's current size with the monitor gamma applied;
  // imageSize is the image's own size, used later to scale the filter and map pixels back.
  EditorPicture loaded =
      loadEditorPicture(document().codec(), file, {area.width(), area.height()}, document().monitorGamma());
  m_reference = std::move(loaded.reference);
  m_editorImageSize = loaded.imageSize;
  if (readFilter) {
    // The blemish windows belong to the image shown before.
    m_magnifier->close();
    m_blemishList->close();
    // The image's own filter, else the global one, else all zeros.
    (void)m_session.readImageFilter(enhance::filterFileOf(file), document().globalFilter());
  } else {
    // The frame keeps its place on the picture at the new size.
    const queue::ImageSize before = m_session.pictureSize();
    refilter();
    m_session.rescaleFrame(before);
  }
  QApplication::restoreOverrideCursor();
}

void FilterEditorWindow::followSession(enhance::EditChanges changes) {
  using namespace enhance::edit_changed;
  // "Filtered" shows the filter as it is now.
  if ((changes & Values) || ((changes & View) && m_session.filteredShown())) {
    refilter();
  } else if (changes & (Crop | Frame | View)) {
    compose();
  }
}

void FilterEditorWindow::refilter() {
  // With no picture, the session is told the filtered size is empty and compose shows the
  // unreadable-picture placeholder.
  if (m_reference.empty()) {
    m_filtered = imaging::Image();
    m_session.pictureFiltered({});
    compose();
    return;
  }
  // The parameters are scaled from the image's own size to the reference's size, so the preview at
  // screen size matches the filter applied to the full image.
  const enhance::FilterParams params =
      displayFilterParams(m_session.params(), m_editorImageSize, {m_reference.width(), m_reference.height()});
  // Filtering works on a clone, so m_reference stays unfiltered for "Original", for pixel mapping
  // and for the next refilter.
  m_filtered = m_reference.clone();
  try {
    // WithoutCrop leaves the whole picture in place, so the frame can still be drawn and dragged
    // over areas the crop would remove.
    enhance::applyFilter(m_filtered, params, enhance::FilterScope::WithoutCrop);
  } catch (const std::exception&) {
    // A rotation too large to hold shows the picture unfiltered.
    m_filtered = m_reference.clone();
  }
  // The filtered size can differ from the reference after a rotation; the session keeps the frame
  // in pixels of this size.
  m_session.pictureFiltered({m_filtered.width(), m_filtered.height()});
  compose();
}

void FilterEditorWindow::compose() {
  if (m_reference.empty()) {
    setShownPicture(document::ui::unreadablePicture(pictureView()->size()));
    return;
  }
  const bool filtered = m_session.filteredShown();
  // A clone, so drawing the frame never marks m_filtered itself.
  imaging::Image shown = (filtered ? m_filtered : m_reference).clone();
  // The frame shows while it is dragged and while "Crop" is checked.
  const CropFrame& frame = m_session.frame();
  // The frame is only drawn on the filtered view, because its coordinates are pixels of the
  // filtered picture.
  if (filtered && frame.usable() && (m_session.cropOn() || m_session.dragging())) drawCropFrame(shown, frame);
  setShownPicture(document::ui::toQImage(shown));
}

QPoint FilterEditorWindow::picturePoint(QPoint widgetPoint) const {
  const imaging::ViewPlacement placed = pictureView()->placement();
  const QImage& shown = pictureView()->picture();
  // Returns (0,0) when nothing is placed or no picture is shown.
  if (placed.width <= 0 || placed.height <= 0 || shown.isNull()) return {};
  // The point is scaled from the placed rectangle to the picture's pixels; for example with
  // placed.x = 10, placed.width = 400 and a picture 800 wide, widget x = 110 gives (100 × 800) /
  // 400 = 200.
  const int x = (widgetPoint.x() - placed.x) * shown.width() / placed.width;
  const int y = (widgetPoint.y() - placed.y) * shown.height() / placed.height;
  // Clicks in the margins around the picture land on its nearest edge pixel.
  return {std::clamp(x, 0, shown.width() - 1), std::clamp(y, 0, shown.height() - 1)};
}

PixelPosition FilterEditorWindow::editorImagePixel(QPoint picturePixel) const {
  const queue::ImageSize reference{m_reference.width(), m_reference.height()};
  // With the filter shown, the mapping undoes the filter's geometry from the filtered size back to
  // the image's own size.
  if (m_session.filteredShown() && !m_filtered.empty()) {
    return imagePixelOfShown(picturePixel.x(), picturePixel.y(), m_session.params(),
                             {m_filtered.width(), m_filtered.height()}, reference, m_editorImageSize);
  }
  // "Original" shows the reference as it is.
  enhance::FilterParams unfiltered;
  // Cleared parameters make the same mapping a plain rescale from the reference to the image size.
  enhance::clearFilterParams(unfiltered);
  return imagePixelOfShown(picturePixel.x(), picturePixel.y(), unfiltered, reference, reference, m_editorImageSize);
}

void FilterEditorWindow::picturePressed(QPoint point, Qt::MouseButton button) {
  // The right button opens the magnifier whichever view is shown; openMagnifier itself checks for
  // a picture.
  if (button == Qt::RightButton) {
    openMagnifier(point);
    return;
  }
  if (button != Qt::LeftButton || viewTurned() || m_filtered.empty()) return;
  if (m_session.rotationChanged()) {
    // A typed rotation shows first; the frame is drawn on the turned picture.
    m_session.showFiltered();
    // This press is used up; a later press starts the frame on the rotated picture.
    return;
  }
  // Frame presses are in filtered-picture pixels, so the filtered view is switched on before the
  // press reaches the session.
  if (!m_session.filteredShown()) m_session.showFiltered();
  const QPoint at = picturePoint(point);
  m_session.pressAt(at.x(), at.y());
}

void FilterEditorWindow::pictureDragged(QPoint point, Qt::MouseButtons buttons) {
  // Moves and releases only count while the session is dragging, that is after a press it
  // accepted.
  if (!m_session.dragging() || !(buttons & Qt::LeftButton)) return;
  const QPoint at = picturePoint(point);
  m_session.dragTo(at.x(), at.y());
}

void FilterEditorWindow::pictureReleased(QPoint point, Qt::MouseButton button) {
  if (button != Qt::LeftButton || !m_session.dragging()) return;
  const QPoint at = picturePoint(point);
  m_session.releaseAt(at.x(), at.y());
}

void FilterEditorWindow::settleChanges() {
  if (!m_session.hasUnappliedChanges()) return;
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, windowTitle(),
      QStringLiteral("You have not applied the current filter using the\n\"Apply\" option on the top menubar.\nWould "
                     "you like to apply the filter before exiting?"),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  // Any answer but "No" opens the application window on the current filter.
  if (answer != QMessageBox::No) openApplication(std::nullopt);
}

void FilterEditorWindow::openApplication(std::optional<TransformCode> transform) {
  enhance::ui::FilterApplicationWindow::Setup setup;
  for (const queue::QueueEntry& entry : document().printQueue().entries())
    setup.context.images.push_back(entry.fileName);
  setup.context.displayed = currentIndex();
  setup.context.params = m_session.params();
  setup.context.startupFolder = document().startupFolder();
  setup.context.cache = &pictures().cache();
  setup.context.codec = &document().codec();
  setup.context.makeCodec = document().codecFactory();
  // Two workers are asked for the batch work.
  setup.context.workers = 2;
  setup.transform = transform;
  // The parameters are copied before `setup` is moved into ask, so markApplied receives exactly
  // the filter that was applied.
  const enhance::FilterParams applied = setup.context.params;
  const std::optional<enhance::ApplicationRun> run = m_application->ask(std::move(setup));
  // A cancelled window changes nothing: the session, flags and settings stay as they were.
  if (!run) return;
  m_session.markApplied(applied);
  // Once set, the folder flag stays set for the rest of the run, so one refresh covers several
  // applications.
  m_folderChanged = m_folderChanged || run->folderViewRefresh;
  if (run->globalFilterOn) document().changeSettings([](persist::Settings& s) { s.globalFilter = true; });
  m_applicationRan = true;
  if (run->originalsOverwritten) {
    // The shown file itself changed: its size and picture are read again.
    showIndex(currentIndex());
  } else {
    refilter();
  }
}

void FilterEditorWindow::chooseTransform(TransformCode code) {
  std::vector<std::string> files;
  for (const queue::QueueEntry& entry : document().printQueue().entries()) files.push_back(entry.fileName);
  // A queue of only JPEGs goes straight on; a mixed queue needs "OK" on the warning; a queue with
  // no JPEG stops after the error.
  switch (classifyJpegQueue(files)) {
    case JpegQueue::All: break;
    case JpegQueue::Some:
      if (QMessageBox::warning(this, windowTitle(), qs(mixedQueueWarning()), QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) != QMessageBox::Ok) {
        return;
      }
      break;
    case JpegQueue::None: QMessageBox::critical(this, windowTitle(), qs(noJpegQueueError())); return;
  }
  openApplication(code);
}

namespace {

// The filter file dialog opens in the start-up folder.
QString chooseFilterFile(QWidget* parent, const std::filesystem::path& folder, bool save) {
  QFileDialog dialog(parent, save ? QStringLiteral("Save Current Parameters to File")
                                  : QStringLiteral("Load Filter Parameters From File"));
  dialog.setObjectName(QStringLiteral("filterFileDialog"));
  // Qt's own dialog is used instead of the platform one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(qs(folder.string()));
  dialog.setNameFilters({QStringLiteral("Lumora Pro Filter (*.flt)"), QStringLiteral("All Files (*)")});
  // A name typed without a suffix gets ".flt" added.
  dialog.setDefaultSuffix(QStringLiteral("flt"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Loading only accepts an existing file; saving accepts any name.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // An empty QString means nothing was chosen, and both callers return on it.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

void FilterEditorWindow::loadFilterFromFile() {
  const QString chosen = chooseFilterFile(this, document().startupFolder(), false);
  if (chosen.isEmpty()) return;
  // A file that loads changes the session, whose notices update the panel and the picture.
  if (!m_session.loadFilterFile(chosen.toStdString())) {
    QMessageBox::critical(this, windowTitle(), chosen + QStringLiteral(" could not be read."));
  }
}

void FilterEditorWindow::saveFilterToFile() {
  const QString chosen = chooseFilterFile(this, document().startupFolder(), true);
  if (chosen.isEmpty()) return;
  if (!enhance::writeFilterFile(chosen.toStdString(), m_session.params())) {
    QMessageBox::critical(this, windowTitle(), qs(enhance::filterSaveFailedMessage(chosen.toStdString())));
    return;
  }
  // Saved as a queued image's own filter file, it is that image's filter
  // now: its entry is fitted and marked anew when the editor closes.
  for (const queue::QueueEntry& entry : document().printQueue().entries()) {
    if (qs(enhance::filterFileOf(entry.fileName)) == chosen) m_applicationRan = true;
  }
}

void FilterEditorWindow::openMagnifier(QPoint widgetPoint) {
  if (m_reference.empty()) return;
  const QPoint picturePixel = picturePoint(widgetPoint);
  // The magnifier works on the picture at the image's own scale.
  const std::string file = currentFile();
  // The magnifier needs the full-size image, so the file is read again instead of using the scaled
  // reference; if it cannot be read, no magnifier opens.
  imaging::ReadResult read = document().codec().readImage(file);
  if (!read.ok()) return;
  enhance::applyGamma(read.image, document().monitorGamma());
  const PixelPosition pixel = editorImagePixel(picturePixel);
  const QPoint centre(pixel.x, pixel.y);
  // Beside the spot clicked, below the editor's menus, on the screen.
  const QPoint clicked = pictureView()->mapToGlobal(widgetPoint);
  // The screen area is cut at the picture view's top. For example top = 0, height = 1000 and
  // belowMenus = 60 give top = 60, height = 940; a belowMenus above the area leaves it unchanged.
  ScreenRect area = document::ui::availableAreaOf(*this);
  const int belowMenus = pictureView()->mapToGlobal(QPoint(0, 0)).y();
  area.height -= std::clamp(belowMenus - area.top, 0, area.height);
  area.top = std::max(area.top, belowMenus);
  m_magnifier->showFor(std::move(read.image), centre, clicked, area);
}

void FilterEditorWindow::closeEdits() {
  m_magnifier->close();
  m_session.endEditing();
  if (m_applicationRan) {
    // Filter files and images may have changed: the entries are fitted and
    // marked again, and the folder shows the new files. Before the unchecked
    // entries leave, as refitting clears the undo history and the removal is
    // a step of it.
    (void)document().filtersChanged();
    // The folder is refreshed only when an application asked for it and a RefreshFolder command is
    // available.
    if (m_folderChanged && commands().served(document::ui::Command::RefreshFolder)) {
      commands().action(document::ui::Command::RefreshFolder)->trigger();
    }
  }
}

std::optional<PixelPosition> FilterEditorWindow::shownImagePixel(QPoint point) const {
  // No pixel is reported without a loaded picture.
  if (m_reference.empty()) return std::nullopt;
  return editorImagePixel(picturePoint(point));
}

}  // namespace lumora::viewer::ui
