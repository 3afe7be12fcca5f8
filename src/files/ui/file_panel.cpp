/*
 * Builds the "Available Image Files" panel and keeps its folder listing, selection and view in
 * step with the document's settings. browse checks a folder, records it in the settings and as the
 * working folder, refills the drive box and folder list, then calls refresh. refresh lists the
 * folder's image files into the names list, using the thirteen type-filter check boxes. The names
 * list is the one store of files and selection, and the thumbnail grid is built over it. A stacked
 * widget shows either the names page or the grid, and showThumbnails switches between them, saves
 * the choice and starts or stops thumbnail work. Command handlers, the Insert key and double
 * clicks all end in requestAdd, which emits addRequested with the selected paths.
 */
#include "files/ui/file_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "document/ui/drag_types.h"
#include "document/ui/text.h"
#include "files/exclusion.h"
#include "files/file_grid.h"
#include "files/temporary_files.h"
#include "files/thumbnail_jobs.h"
#include "files/ui/folder_list.h"
#include "files/ui/folder_open_probe.h"
#include "files/ui/thumbnail_grid.h"
#include "persist/settings_file.h"

namespace lumora::files::ui {

using document::ui::qs;

namespace fs = std::filesystem;
using document::ui::Command;
namespace changed = document::changed;

namespace {

// Each list item keeps its full path under this role. The names list, the folder list, the drag
// data and every path lookup below read it back from here.
constexpr int kPathRole = kFolderPathRole;

// The names list drags its files as local file URLs.
class NamesListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  // Builds the drag data from the items' stored full paths rather than their shown names, so a
  // drop target gets one local file URL per dragged item. Qt's drag takes the new object returned.
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (QListWidgetItem* item : items) urls << QUrl::fromLocalFile(item->data(kPathRole).toString());
    mime->setUrls(urls);
    return mime;
  }
};

// True only for drags that carry the page format. Null mime data, or a plain file drag, gives
// false.
bool isPageDrag(const QMimeData* mime) {
  return mime && mime->hasFormat(QString::fromLatin1(document::ui::kPageDragMimeType));
}

// Captions of the eight older type filters, indexed like persist::kTypeFilterNames and
// Settings::typeFilters. The & marks each check box's Alt key.
const std::array<const char*, 8> kFilterCaptions{"&bmp", "&gif", "&jpg", "p&cd", "pc&x", "p&ng", "tg&a", "&tif"};
// "h" and "e" open the Help and Edit menus; "i" and "r" are shared with
// "Copies" and "Drop Box", which Alt then visits in turn.
const std::array<const char*, 5> kNewFilterCaptions{"&webp", "he&ic", "a&vif", "jx&l", "&raw"};
// Accessible names of the five newer filters, by the same index as kNewFilterCaptions and
// Settings::newTypeFilters.
const std::array<const char*, 5> kNewFilterNames{"WebP images", "HEIC and HEIF images", "AVIF images", "JPEG XL images",
                                                 "Camera raw files"};

}  // namespace

FilePanel::FilePanel(document::ui::Commands& commands, const document::ui::PictureSource& pictures, QWidget* parent)
    : QGroupBox(QStringLiteral("Available Image Files"), parent),
      m_commands(commands),
      m_document(commands.document()),
      m_pictures(pictures) {
  setObjectName(QStringLiteral("filePanel"));
  auto* layout = new QGridLayout(this);
  m_driveBox = new QComboBox(this);
  m_driveBox->setObjectName(QStringLiteral("driveBox"));
  m_driveBox->setAccessibleName(QStringLiteral("Drive"));
  fillDriveBox(m_driveBox);
  // Activating a drive browses its root. If the root is no folder, browse returns false before
  // changing anything, so the panel stays as it was.
  connect(m_driveBox, &QComboBox::textActivated, this,
          [this](const QString& root) { (void)browse(root.toStdString()); });
  m_folderList = new QListWidget(this);
  m_folderList->setObjectName(QStringLiteral("folderList"));
  m_folderList->setAccessibleName(QStringLiteral("Folders"));
  // Shared handler for activating a folder item. A null item is ignored; otherwise the item's
  // stored path is browsed.
  const auto open = [this](QListWidgetItem* item) {
    if (item) (void)browse(item->data(kPathRole).toString().toStdString());
  };
  connect(m_folderList, &QListWidget::itemActivated, this, open);
  auto* left = new QVBoxLayout;
  left->addWidget(m_driveBox);
  left->addWidget(m_folderList, 1);
  auto* filters = new QGridLayout;
  // One copy of the settings, read here, seeds the check boxes, the grid font and the starting
  // view.
  const persist::Settings settings = m_document.settings();
  for (size_t i = 0; i < m_typeFilters.size(); ++i) {
    m_typeFilters[i] = new QCheckBox(QString::fromLatin1(kFilterCaptions[i]), this);
    m_typeFilters[i]->setObjectName(QStringLiteral("typeFilter_") + qs(persist::kTypeFilterNames[i]));
    m_typeFilters[i]->setChecked(settings.typeFilters[i]);
    // The filters sit two per row: filter i goes to row i/2, column i%2, so the eight fill rows 0
    // to 3.
    filters->addWidget(m_typeFilters[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    // Each toggle saves that one filter's state at once and relists the folder, so the saved
    // setting follows the box.
    connect(m_typeFilters[i], &QCheckBox::toggled, this, [this, i](bool on) {
      m_document.changeSettings([i, on](persist::Settings& s) { s.typeFilters[i] = on; });
      refresh();
    });
  }
  // Today's types follow the eight, in rows of their own.
  for (size_t i = 0; i < m_newTypeFilters.size(); ++i) {
    m_newTypeFilters[i] = new QCheckBox(QString::fromLatin1(kNewFilterCaptions[i]), this);
    m_newTypeFilters[i]->setObjectName(QStringLiteral("typeFilter_") + qs(persist::kNewTypeFilterNames[i]));
    m_newTypeFilters[i]->setAccessibleName(QString::fromLatin1(kNewFilterNames[i]));
    m_newTypeFilters[i]->setChecked(settings.newTypeFilters[i]);
    // The cells continue after the older eight. New filter 0 takes cell 8 (row 4, column 0) and
    // filter 4 takes cell 12 (row 6, column 0).
    const size_t cell = m_typeFilters.size() + i;
    filters->addWidget(m_newTypeFilters[i], static_cast<int>(cell / 2), static_cast<int>(cell % 2));
    connect(m_newTypeFilters[i], &QCheckBox::toggled, this, [this, i](bool on) {
      m_document.changeSettings([i, on](persist::Settings& s) { s.newTypeFilters[i] = on; });
      refresh();
    });
  }
  left->addLayout(filters);
  auto* copiesRow = new QHBoxLayout;
  m_copies = new QSpinBox(this);
  m_copies->setObjectName(QStringLiteral("copies"));
  // From 1 to 999 copies; copies() returns this value unchanged.
  m_copies->setRange(1, 999);
  auto* copiesLabel = new QLabel(QStringLiteral("Cop&ies:"), this);
  copiesLabel->setBuddy(m_copies);
  copiesRow->addWidget(copiesLabel);
  copiesRow->addWidget(m_copies);
  left->addLayout(copiesRow);
  layout->addLayout(left, 0, 0);

  m_names = new NamesListWidget(this);
  m_names->setObjectName(QStringLiteral("fileList"));
  m_names->setAccessibleName(QStringLiteral("Image files"));
  m_names->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_names->setDragEnabled(true);
  m_names->setAcceptDrops(true);
  // The filter watches the list itself for the Insert key and its viewport for drags and drops.
  // The grid's viewport is added further down.
  m_names->installEventFilter(this);
  m_names->viewport()->installEventFilter(this);
  // A double click adds the selection, with a preview first when the last add command chosen was
  // Preview Add.
  connect(m_names, &QListWidget::itemDoubleClicked, this, [this] { requestAdd(m_previewBeforeAdding); });
  // Selection changes re-evaluate the command enable rules set below, which read m_names.
  connect(m_names, &QListWidget::itemSelectionChanged, &m_commands, &document::ui::Commands::refresh);
  connect(m_names, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    if (current) emit currentFileChanged(current->data(kPathRole).toString());
  });

  m_previewButton = new QPushButton(this);
  m_previewButton->setObjectName(QStringLiteral("previewButton"));
  m_commands.bind(m_previewButton, Command::PreviewAdd);
  m_namesPage = new QWidget(this);
  auto* namesLayout = new QVBoxLayout(m_namesPage);
  namesLayout->setContentsMargins(0, 0, 0, 0);
  namesLayout->addWidget(m_names, 1);
  namesLayout->addWidget(m_previewButton);
  // The grid gets its pictures through these callbacks. cached returns a null QImage when no
  // thumbnail of that cell size exists yet, and visit packages a batch of files with the current
  // settings.
  ThumbnailSource thumbnails;
  thumbnails.cached = [this](const QString& file, CellSize cell) {
    const std::optional<imaging::Image> cached =
        cachedCellThumbnail(m_pictures.cache(), file.toStdString(), cell.width, cell.height);
    return cached ? document::ui::toQImage(*cached) : QImage();
  };
  thumbnails.visit = [this](std::vector<std::string> files, CellSize cell, bool refresh) {
    // Settings are read at each visit rather than captured once, so a later change to thumbnail
    // saving or camera orientation reaches the next batch.
    const persist::Settings now = m_document.settings();
    ThumbnailVisit visit;
    visit.files = std::move(files);
    visit.cellWidth = cell.width;
    visit.cellHeight = cell.height;
    visit.refresh = refresh;
    visit.saveThumbnails = now.saveThumbnails;
    visit.cameraOrientation = now.cameraOrientation;
    visit.loaderFor = m_pictures.thumbnailLoaders();
    return visit;
  };
  thumbnails.cacheFolder = m_pictures.cache().folder();
  thumbnails.makeCodec = m_document.codecFactory();
  // The grid is built over the names list, so it shows the items that refresh and
  // fillThumbnailGrid leave there.
  m_grid = new ThumbnailGrid(m_names, std::move(thumbnails), this);
  m_grid->setAccessibleName(QStringLiteral("Thumbnails"));
  // Arrow keys move within the grid; Tab leaves it.
  m_grid->setTabKeyNavigation(false);
  m_grid->setAcceptDrops(true);
  m_grid->viewport()->setAcceptDrops(true);
  m_grid->viewport()->installEventFilter(this);
  // Adds requested from the grid itself never preview. This differs from the names list's double
  // click.
  connect(m_grid, &ThumbnailGrid::addRequested, this, [this] { requestAdd(false); });
  connect(m_grid, &ThumbnailGrid::insertPressed, this, &FilePanel::insertPressed);
  connect(m_grid, &ThumbnailGrid::selectionChanged, &m_commands, &document::ui::Commands::refresh);
  // The stack holds the names page and the grid. The view checks below compare its current widget
  // with m_grid.
  m_views = new QStackedWidget(this);
  m_views->addWidget(m_namesPage);
  m_views->addWidget(m_grid);
  layout->addWidget(m_views, 0, 1);
  // The folder column keeps its designed width; the files take the rest.
  m_folderList->setMaximumWidth(190);
  m_driveBox->setMaximumWidth(190);
  m_views->setMinimumWidth(220);
  layout->setColumnStretch(0, 0);
  layout->setColumnStretch(1, 1);

  // The file area's pop-up menu, on the names and on the grid.
  for (QWidget* view : std::initializer_list<QWidget*>{m_names, m_grid}) {
    // With ActionsContextMenu the shared command actions become the right-click menu, so their
    // enabled state follows the rules set below.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (Command command :
         {Command::SelectAllFiles, Command::AddToQueue, Command::CopyImages, Command::MoveImages, Command::RenameImages,
          Command::AutoRenameImages, Command::DeleteImages, Command::RecycleImages, Command::FullScreenThumb,
          Command::ImageInfoThumb, Command::AddAsPackage, Command::PrintContactSheet}) {
      view->addAction(m_commands.action(command));
    }
  }
  // Enable rule for the commands that need at least one selected file.
  const auto anySelected = [this] { return !m_names->selectedItems().isEmpty(); };
  m_commands.setRule(Command::AddAsPackage, anySelected);
  // The selected files, or with none selected the whole folder.
  m_commands.setRule(Command::PrintContactSheet, [this] { return m_names->count() > 0; });
  // Both lists are sent so the receiver can choose between them. With nothing selected the first
  // list is empty.
  m_commands.serve(Command::PrintContactSheet, [this] {
    QStringList all;
    for (int row = 0; row < m_names->count(); ++row) all << m_names->item(row)->data(kPathRole).toString();
    emit contactSheetRequested(selectedFiles(), all);
  });
  m_commands.setRule(Command::AddToQueue, anySelected);
  m_commands.setRule(Command::PreviewAdd, anySelected);
  // Refreshing thumbnails is offered only while thumbnails are both shown and saved.
  m_commands.setRule(Command::RefreshThumbs, [this] {
    const persist::Settings s = m_document.settings();
    return s.saveThumbnails && s.thumbnailView;
  });
  // Each add command records whether it previewed. A later double click or Insert then repeats
  // that choice.
  m_commands.serve(Command::AddToQueue, [this] {
    m_previewBeforeAdding = false;
    requestAdd(false);
  });
  m_commands.serve(Command::PreviewAdd, [this] {
    m_previewBeforeAdding = true;
    requestAdd(true);
  });
  m_commands.serve(Command::SelectAllFiles, [this] {
    // Acts as a toggle. If the first file is unselected, every file is selected; otherwise every
    // file is deselected. With files 0 and 2 of three selected, all three become deselected.
    if (m_names->count() == 0) return;
    const bool select = !m_names->item(0)->isSelected();
    for (int row = 0; row < m_names->count(); ++row) m_names->item(row)->setSelected(select);
    // The grid's viewport is repainted so its cells show the new selection.
    m_grid->viewport()->update();
  });
  m_commands.serve(Command::ViewThumbnails, [this] { showThumbnails(true); });
  m_commands.serve(Command::ViewNamesOnly, [this] { showThumbnails(false); });
  m_commands.serve(Command::SaveThumbnails, [this] {
    // Takes the new value from the action's check state and saves it.
    const bool on = m_commands.action(Command::SaveThumbnails)->isChecked();
    m_document.changeSettings([on](persist::Settings& s) { s.saveThumbnails = on; });
    // Turned off, the work ahead of the screen writes no more to the cache;
    // turned on, it starts.
    if (m_views->currentWidget() == m_grid) m_grid->fill();
  });
  m_commands.serve(Command::RefreshThumbs, [this] { refreshThumbs(); });
  m_commands.serve(Command::RefreshFolder, [this] { refresh(); });
  m_commands.serve(Command::ThumbnailFont, [this] { chooseThumbnailFont(); });

  // A saved point size of zero or below becomes 1, since QFont needs a positive size.
  QFont gridFont(qs(settings.thumbnailFont.name), std::max(settings.thumbnailFont.pointSize, 1));
  gridFont.setBold(settings.thumbnailFont.bold);
  m_grid->setFont(gridFont);
  // The view of the last run; the grid fills once a folder is browsed.
  if (settings.thumbnailView) m_views->setCurrentWidget(m_grid);
  // Later settings changes, made from anywhere, keep the view in step through showDocument.
  connect(&m_commands.documentSignals(), &document::ui::DocumentSignals::changed, this, &FilePanel::showDocument);
  FolderOpenProbe::installFromEnvironment(this);
}

// The panel's last tab stop depends on the page shown: the grid, or the Preview button under the
// names.
QWidget* FilePanel::lastInTabOrder() const {
  return m_views->currentWidget() == m_grid ? static_cast<QWidget*>(m_grid) : m_previewButton;
}

void FilePanel::showDocument(document::Changes changes) {
  // Changes without settings are ignored. The comparison below keeps showThumbnails, which itself
  // changes the settings, from running again once the view already matches.
  if (!(changes & changed::Settings)) return;
  // The view follows the settings (a start-up, or the Interface menu).
  const bool thumbnails = m_document.settings().thumbnailView;
  if (thumbnails != (m_views->currentWidget() == m_grid)) showThumbnails(thumbnails);
}

bool FilePanel::browse(const fs::path& folder) {
  const fs::path normal = normalFolder(folder);
  std::error_code error;
  // Returns false, changing nothing, when the path normalizes to empty or is not a directory. An
  // error from is_directory counts as not a directory.
  if (normal.empty() || !fs::is_directory(normal, error)) return false;
  m_folder = normal;
  // A write of ours killed midway leaves its temporary file here; an old one
  // is abandoned and goes before the folder is listed.
  (void)removeAbandonedTemporaryFiles(m_folder);
  // The working folder follows the folder being browsed.
  fs::current_path(m_folder, error);
  m_document.changeSettings([text = folderText(m_folder)](persist::Settings& s) { s.browseFolder = text; });
  showDriveOf(m_driveBox, m_folder);
  // The drive box and folder list are refilled before refresh lists the files.
  fillFolderList(m_folderList, m_folder);
  refresh();
  return true;
}

void FilePanel::refresh() {
  // The filters are read from the check boxes, not the settings, so a toggle that was just saved
  // agrees with this listing.
  std::array<bool, 8> checked{};
  for (size_t i = 0; i < m_typeFilters.size(); ++i) checked[i] = m_typeFilters[i]->isChecked();
  NewTypeFilters newer{};
  for (size_t i = 0; i < m_newTypeFilters.size(); ++i) newer[i] = m_newTypeFilters[i]->isChecked();
  // The selection is taken before the list is cleared and restored by path, so files still present
  // stay selected after a reread.
  const QStringList selected = selectedFiles();
  // The files listed before are gone: so is the work on their thumbnails.
  m_grid->stopPictures();
  m_names->clear();
  for (const std::string& name : listImageFiles(m_folder, checked, newer)) {
    auto* item = new QListWidgetItem(qs(name), m_names);
    const QString path = qs((m_folder / name).string());
    item->setData(kPathRole, path);
    item->setSelected(selected.contains(path));
  }
  // The status shows the count before any thumbnail exclusion. fillThumbnailGrid sets it again
  // after removing files.
  m_document.setStatus(folderCountText(m_names->count()));
  if (m_views->currentWidget() == m_grid) fillThumbnailGrid();
  // Enable rules depend on the new list; Print Contact Sheet, for one, needs at least one file.
  m_commands.refresh();
}

// Unlike refresh, this also rebuilds the subfolder list.
void FilePanel::rereadFolders() {
  fillFolderList(m_folderList, m_folder);
  refresh();
}

QStringList FilePanel::selectedFiles() const {
  QStringList files;
  // Rows are walked in order, so the paths come out in list order.
  for (int row = 0; row < m_names->count(); ++row) {
    if (m_names->item(row)->isSelected()) files << m_names->item(row)->data(kPathRole).toString();
  }
  return files;
}

void FilePanel::selectFiles(const QStringList& paths) {
  for (int row = 0; row < m_names->count(); ++row) {
    // Selects exactly those listed paths that are present and deselects every other item. Paths
    // not in the list are ignored.
    m_names->item(row)->setSelected(paths.contains(m_names->item(row)->data(kPathRole).toString()));
  }
  m_grid->viewport()->update();
}

bool FilePanel::showFile(const QString& path) {
  for (int row = 0; row < m_names->count(); ++row) {
    // Matches on the full stored path, so a bare name never matches.
    if (m_names->item(row)->data(kPathRole).toString() != path) continue;
    selectFiles({path});
    // NoUpdate makes the item current without touching the selection that selectFiles has just
    // set.
    m_names->setCurrentItem(m_names->item(row), QItemSelectionModel::NoUpdate);
    m_names->scrollToItem(m_names->item(row));
    m_grid->showFile(row);
    emit currentFileChanged(path);
    return true;
  }
  return false;
}

void FilePanel::clearSelection() {
  m_names->clearSelection();
  m_grid->viewport()->update();
}

QString FilePanel::currentFile() const {
  // The current item wins even when it is unselected. Failing that, the first selected file in
  // list order is returned.
  if (QListWidgetItem* current = m_names->currentItem()) return current->data(kPathRole).toString();
  const QStringList selected = selectedFiles();
  return selected.isEmpty() ? QString() : selected.first();
}

int FilePanel::copies() const {
  return m_copies->value();
}

void FilePanel::requestAdd(bool preview) {
  const QStringList files = selectedFiles();
  // Nothing is emitted when no file is selected.
  if (!files.isEmpty()) emit addRequested(files, preview);
}

void FilePanel::insertPressed() {
  // One Insert for both views: the selected files, asked about first when
  // the preview before adding is on.
  requestAdd(m_previewBeforeAdding);
}

void FilePanel::showThumbnails(bool thumbnails) {
  // The view changes before the notice, which then finds nothing to do.
  m_views->setCurrentWidget(thumbnails ? static_cast<QWidget*>(m_grid) : m_namesPage);
  m_document.changeSettings([thumbnails](persist::Settings& s) { s.thumbnailView = thumbnails; });
  if (thumbnails) {
    // Turning thumbnails on clears the preview choice. A later Insert or double click then adds
    // without preview until Preview Add is chosen again.
    m_previewBeforeAdding = false;
    fillThumbnailGrid();
  } else {
    // Names only: pending thumbnail loading is stopped.
    m_grid->stopPictures();
  }
  m_commands.refresh();
}

void FilePanel::fillThumbnailGrid() {
  // Files that cannot be shown leave the list, with one notice.
  int excluded = 0;
  // Walks from the last row back, so taking an item never shifts rows still to be checked.
  // Removing row 3 of 5 leaves rows 0 to 2 where they were.
  for (int row = m_names->count() - 1; row >= 0; --row) {
    const std::string path = m_names->item(row)->data(kPathRole).toString().toStdString();
    if (exclusionReason(path, m_document.codec()) != ExclusionReason::None) {
      // takeItem hands the item back out of the list, and delete frees it.
      delete m_names->takeItem(row);
      ++excluded;
    }
  }
  m_document.setStatus(folderCountText(m_names->count()));
  // One message covers all the exclusions, with their count, under the window's title.
  if (excluded > 0) QMessageBox::information(window(), window()->windowTitle(), qs(exclusionMessage(excluded)));
  m_grid->fill();
}

void FilePanel::refreshThumbs() {
  for (int row = 0; row < m_names->count(); ++row) {
    const std::string path = m_names->item(row)->data(kPathRole).toString().toStdString();
    // Cached thumbnails of the listed files are dropped first, so the forced fill makes new ones
    // instead of reading the old copies.
    if (m_pictures.cache().isValid(path)) m_pictures.cache().imageDeleted(path);
  }
  m_grid->fill(true);
}

void FilePanel::chooseThumbnailFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, m_grid->font(), window(), QStringLiteral("Thumbnail Font"));
  // A cancelled dialog changes neither the settings nor the grid.
  if (!ok) return;
  m_document.changeSettings([&chosen](persist::Settings& s) {
    // QFont::pointSize() is -1 for a font sized in pixels. max keeps the saved size at 1 in that
    // case.
    s.thumbnailFont = {chosen.family().toStdString(), std::max(chosen.pointSize(), 1), chosen.bold()};
  });
  m_grid->setNameFont(chosen);
}

bool FilePanel::eventFilter(QObject* watched, QEvent* event) {
  // The page dragged from the preview onto the files takes the marked
  // entries out of the queue.
  if (!m_names || !m_grid) return QGroupBox::eventFilter(watched, event);  // still being built
  // Drag and drop is handled only on the two viewports, where those events arrive.
  const bool view = watched == m_names->viewport() || watched == m_grid->viewport();
  if (view && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (isPageDrag(drag->mimeData())) {
      // Accepting on enter and move is what lets the drop be delivered here.
      drag->acceptProposedAction();
      return true;
    }
  }
  if (view && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (isPageDrag(drop->mimeData())) {
      drop->acceptProposedAction();
      (void)m_document.removeSelected();
      return true;
    }
    // Files dropped on the files themselves go nowhere.
    drop->ignore();
    // Returning true keeps the list from acting on the drop itself.
    return true;
  }
  if (watched == m_names && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Insert on an empty list is not consumed here and passes on to the list's own handling.
    if (key->key() == Qt::Key_Insert && m_names->count() > 0) {
      insertPressed();
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace lumora::files::ui
