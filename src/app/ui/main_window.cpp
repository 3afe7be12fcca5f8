#include "app/ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/help_window.h"
#include "app/ui/preview_add_dialog.h"
#include "common/line_file.h"
#include "common/numeric.h"
#include "enhance/filter_file.h"
#include "enhance/filtered_pipeline.h"
#include "enhance/geometry_ops.h"
#include "files/exclusion.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"
#include "files/ui/thumbnail_grid.h"
#include "imaging/image_type.h"
#include "persist/layout_file.h"
#include "queue/page_preview.h"
#include "queue/page_setup.h"
#include "print/ui/interpolation_window.h"
#include "print/ui/qt_print_device.h"
#include "print/ui/qt_print_surface.h"
#include "queue/ui/page_preview_widget.h"
#include "queue/ui/page_setup_dialogs.h"
#include "queue/units.h"

namespace lumora::app {

namespace fs = std::filesystem;
using queue::LayoutMode;
using queue::Unit;

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string folderText(const fs::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

// Files dragged from the file panel travel as local file URLs; the page
// dragged from the preview onto it removes the marked entries.
class FileListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<QString(QListWidgetItem*)> pathOf;
  std::function<void()> pageDropped;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasFormat(QString::fromLatin1(queue::ui::kPageDragMimeType))) {
      event->acceptProposedAction();
      return;
    }
    QListWidget::dragEnterEvent(event);
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->mimeData()->hasFormat(QString::fromLatin1(queue::ui::kPageDragMimeType))) {
      event->acceptProposedAction();
      return;
    }
    QListWidget::dragMoveEvent(event);
  }
  void dropEvent(QDropEvent* event) override {
    if (event->mimeData()->hasFormat(QString::fromLatin1(queue::ui::kPageDragMimeType))) {
      event->acceptProposedAction();
      if (pageDropped) pageDropped();
      return;
    }
    event->ignore();
  }

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (QListWidgetItem* item : items) urls << QUrl::fromLocalFile(pathOf ? pathOf(item) : item->text());
    mime->setUrls(urls);
    return mime;
  }
};

// The queue list takes files dropped on a line (replacing that entry's image).
class QueueListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;
  std::function<void(int row, const QStringList& files)> filesDropped;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) files << url.toLocalFile();
    }
    const QListWidgetItem* item = itemAt(event->position().toPoint());
    if (item && !files.isEmpty() && filesDropped) filesDropped(row(item), files);
    event->acceptProposedAction();
  }
};

QImage toQImage(const imaging::Image& image) {
  QImage view(image.data(), image.width(), image.height(), static_cast<qsizetype>(image.stride()),
              QImage::Format_BGR888);
  return view.copy();
}

}  // namespace

MainWindow::MainWindow(imaging::ImageCodec& codec, queue::PrintDevice& device, fs::path startupFolder,
                       const persist::SettingsRead& settings, QWidget* parent)
    : QMainWindow(parent),
      m_codec(codec),
      m_device(device),
      m_startupFolder(std::move(startupFolder)),
      m_thumbnails_cache(std::make_unique<files::ThumbnailCache>(files::thumbnailFolder(m_startupFolder))) {
  setWindowTitle(QStringLiteral("Lumora"));
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  m_splitter = new QSplitter(Qt::Vertical, central);
  m_splitter->setObjectName(QStringLiteral("filePanelSplitter"));
  m_splitter->setHandleWidth(3);
  auto* filePanel = new QGroupBox(QStringLiteral("Available Image Files"), m_splitter);
  auto* queuePanel = new QWidget(m_splitter);
  buildFilePanel(filePanel);
  buildQueuePanel(queuePanel);
  auto* right = new QWidget(central);
  buildRightColumn(right);
  columns->addWidget(m_splitter, 449);
  columns->addWidget(right, 217);
  setCentralWidget(central);
  buildMenus();
  m_marginsDialog = new queue::ui::MarginsDialog(this);
  m_manualDialog = new queue::ui::ManualPositionDialog(this);
  m_chooseFile = [this](FileChoice choice) {
    const QString filter =
        QStringLiteral("Lumora Pro Layout (*.lay);;Lumora Pro Session (*.ses);;All Files (*)");
    const bool session = choice == FileChoice::SaveSession || choice == FileChoice::LoadSession;
    QString selected = session ? QStringLiteral("Lumora Pro Session (*.ses)") : QStringLiteral("Lumora Pro Layout (*.lay)");
    const QString folder = qs(m_startupFolder.string());
    if (choice == FileChoice::SaveLayout || choice == FileChoice::SaveSession) {
      QString file = QFileDialog::getSaveFileName(this, QString(), folder, filter, &selected);
      if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += session ? ".ses" : ".lay";
      return file;
    }
    return QFileDialog::getOpenFileName(this, QString(), folder, filter, &selected);
  };
  // The designed size is the smallest the window takes, or more when the
  // desktop's fonts make the controls larger.
  setMinimumSize(minimumSizeHint().expandedTo(QSize(687, 502)));
  applySettings(settings);
  relayout();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFilePanel(QWidget* panel) {
  auto* layout = new QGridLayout(panel);
  m_driveBox = new QComboBox(panel);
  m_driveBox->setObjectName(QStringLiteral("driveBox"));
  m_driveBox->addItem(QStringLiteral("/"));
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady() && volume.rootPath() != QStringLiteral("/")) {
      m_driveBox->addItem(volume.rootPath());
    }
  }
  connect(m_driveBox, &QComboBox::textActivated, this,
          [this](const QString& root) { setBrowseFolder(root.toStdString()); });
  m_folderList = new QListWidget(panel);
  m_folderList->setObjectName(QStringLiteral("folderList"));
  connect(m_folderList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    setBrowseFolder(item->text() == QStringLiteral("..") ? m_browseFolder.parent_path().parent_path()
                                                         : m_browseFolder / item->text().toStdString());
  });
  auto* left = new QVBoxLayout;
  left->addWidget(m_driveBox);
  left->addWidget(m_folderList, 1);
  auto* filters = new QGridLayout;
  for (size_t i = 0; i < m_typeFilters.size(); ++i) {
    m_typeFilters[i] = new QCheckBox(qs(persist::kTypeFilterNames[i]), panel);
    m_typeFilters[i]->setChecked(true);
    filters->addWidget(m_typeFilters[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    connect(m_typeFilters[i], &QCheckBox::toggled, this, [this] { refreshFileList(); });
  }
  left->addLayout(filters);
  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(new QLabel(QStringLiteral("Copies:"), panel));
  m_copies = new QSpinBox(panel);
  m_copies->setObjectName(QStringLiteral("copies"));
  m_copies->setRange(1, 999);
  copiesRow->addWidget(m_copies);
  left->addLayout(copiesRow);
  layout->addLayout(left, 0, 0);

  auto* names = new FileListWidget(panel);
  names->pathOf = [this](QListWidgetItem* item) { return qs((m_browseFolder / item->text().toStdString()).string()); };
  names->pageDropped = [this] { removeSelectedEntries(); };
  m_fileList = names;
  m_fileList->setObjectName(QStringLiteral("fileList"));
  m_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_fileList->setDragEnabled(true);
  m_fileList->setAcceptDrops(true);
  m_fileList->installEventFilter(this);
  connect(m_fileList, &QListWidget::itemDoubleClicked, this, [this] { addSelectedFiles(0); });
  m_fileList->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* selectAllFiles = new QAction(QStringLiteral("Select/Deselect All"), m_fileList);
  connect(selectAllFiles, &QAction::triggered, this, [this] {
    if (m_fileList->count() == 0) return;
    const bool select = !m_fileList->item(0)->isSelected();
    for (int row = 0; row < m_fileList->count(); ++row) m_fileList->item(row)->setSelected(select);
  });
  auto* addToQueue = new QAction(QStringLiteral("Add to Queue"), m_fileList);
  connect(addToQueue, &QAction::triggered, this, [this] {
    m_previewBeforeAdding = false;
    addSelectedFiles(0);
  });
  m_fileList->addActions({selectAllFiles, addToQueue});
  connect(selectAllFiles, &QAction::triggered, this, [this] {
    if (m_fileViews->currentWidget() == m_grid) m_grid->viewport()->update();
  });
  for (const char* later : {"Copy Images", "Move Images", "Rename Images", "Auto Rename Images", "Delete Images",
                            "Recycle Images", "Display Full Screen (current thumb)",
                            "Display Image Info (current thumb)"}) {
    auto* action = new QAction(QString::fromLatin1(later), m_fileList);
    action->setEnabled(false);
    m_fileList->addAction(action);
  }
  m_previewButton = new QPushButton(QStringLiteral("Preview"), panel);
  m_previewButton->setObjectName(QStringLiteral("previewButton"));
  connect(m_previewButton, &QPushButton::clicked, this, [this] {
    m_previewBeforeAdding = true;
    addSelectedFiles(0);
  });
  m_namesPage = new QWidget(panel);
  auto* right = new QVBoxLayout(m_namesPage);
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(m_fileList, 1);
  right->addWidget(m_previewButton);
  m_grid = new files::ui::ThumbnailGrid(
      m_fileList, [this](const QString& file, files::CellSize cell) { return thumbnailOf(file, cell.width, cell.height); },
      panel);
  connect(m_grid, &files::ui::ThumbnailGrid::addRequested, this, [this] { addSelectedFiles(0); });
  m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  m_grid->addActions(m_fileList->actions());
  m_fileViews = new QStackedWidget(panel);
  m_fileViews->addWidget(m_namesPage);
  m_fileViews->addWidget(m_grid);
  layout->addWidget(m_fileViews, 0, 1);
  // The folder column keeps its designed width; the files take the rest.
  m_folderList->setMaximumWidth(190);
  m_driveBox->setMaximumWidth(190);
  m_fileViews->setMinimumWidth(220);
  layout->setColumnStretch(0, 0);
  layout->setColumnStretch(1, 1);
}

void MainWindow::buildQueuePanel(QWidget* panel) {
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  m_queueGroup = new QGroupBox(qs(queue::queueTitle(0)), panel);
  auto* inner = new QVBoxLayout(m_queueGroup);
  auto* list = new QueueListWidget(m_queueGroup);
  list->filesDropped = [this](int row, const QStringList& files) {
    if (queue::replaceEntryImage(m_queue, row + 1, files.first().toStdString(), m_state, m_metrics, imageFacts())) {
      refreshQueueList();
      showPage();
    }
  };
  m_queueList = list;
  m_queueList->setObjectName(QStringLiteral("queueList"));
  m_queueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_queueList->setAcceptDrops(true);
  m_queueList->setContextMenuPolicy(Qt::ActionsContextMenu);
  m_queueList->installEventFilter(this);
  connect(m_queueList, &QListWidget::itemSelectionChanged, this, [this] {
    if (m_updating) return;
    for (int row = 0; row < m_queueList->count(); ++row) {
      m_queue.entry(row + 1).selected = m_queueList->item(row)->isSelected();
    }
    updateCommands();
  });
  connect(m_queueList, &QListWidget::itemDoubleClicked, this, [this] { removeSelectedEntries(); });
  auto* selectAll = new QAction(QStringLiteral("Select/Deselect All"), m_queueList);
  connect(selectAll, &QAction::triggered, this, [this] {
    queue::toggleSelectAll(m_queue);
    refreshQueueList();
  });
  auto* remove = new QAction(QStringLiteral("Remove From Queue"), m_queueList);
  remove->setObjectName(QStringLiteral("removeFromQueue"));
  connect(remove, &QAction::triggered, this, [this] { removeSelectedEntries(); });
  auto* deleteFilters = new QAction(QStringLiteral("Delete Filter(s)"), m_queueList);
  deleteFilters->setObjectName(QStringLiteral("deleteFilters"));
  connect(deleteFilters, &QAction::triggered, this, [this] {
    const enhance::GlobalFilter global{m_settings.globalFilter, enhance::globalFilterFile(m_startupFolder)};
    for (const std::string& failure :
         enhance::deleteSelectedFilters(m_queue, m_metrics.dpiX, m_metrics.dpiY, m_state.unit, global)) {
      showError(qs(failure));
    }
    refreshQueueList();
  });
  m_queueList->addActions({selectAll, remove, deleteFilters});
  inner->addWidget(m_queueList);
  layout->addWidget(m_queueGroup);
}

void MainWindow::buildRightColumn(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  m_previewGroup = new QGroupBox(column);
  auto* previewLayout = new QVBoxLayout(m_previewGroup);
  m_preview = new queue::ui::PagePreviewWidget(m_previewGroup);
  m_preview->setPictureSource(
      [this](const queue::ui::PictureRequest& request) { return pictureFor(*request.entry, request.size); },
      [this](const queue::QueueEntry& entry) {
        const imaging::ImageFileInfo info = m_codec.readFileInfo(entry.fileName);
        const std::string type = toUpperAscii(info.typeText);
        return int64_t{info.width} * info.height > 40000 && type != "JPEG" && type != "JPG";
      });
  connect(m_preview, &queue::ui::PagePreviewWidget::clicked, this, &MainWindow::previewClicked);
  connect(m_preview, &queue::ui::PagePreviewWidget::filesDropped, this, &MainWindow::filesDroppedOnPreview);
  connect(m_preview, &queue::ui::PagePreviewWidget::resized, this, [this] {
    if (m_metrics.pageWidth <= 0 || m_updating) return;
    fitPreviewToControl();
    showPage();
  });
  previewLayout->addWidget(m_preview, 1);
  auto* pageRow = new QHBoxLayout;
  pageRow->addWidget(new QLabel(QStringLiteral("Page:"), m_previewGroup));
  m_pageBox = new QComboBox(m_previewGroup);
  m_pageBox->setObjectName(QStringLiteral("pageBox"));
  m_pageBox->setToolTip(QStringLiteral("Go directly to a page"));
  m_pageBox->setMinimumContentsLength(6);
  m_pageBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(m_pageBox, &QComboBox::textActivated, this, [this] { showPage(); });
  auto* previous = new QPushButton(QStringLiteral("<"), m_previewGroup);
  previous->setObjectName(QStringLiteral("previousPage"));
  previous->setToolTip(QStringLiteral("View previous page"));
  connect(previous, &QPushButton::clicked, this, &MainWindow::previousPage);
  auto* next = new QPushButton(QStringLiteral(">"), m_previewGroup);
  next->setObjectName(QStringLiteral("nextPage"));
  next->setToolTip(QStringLiteral("View next page (in Freehand mode, on the last page: start a new page)"));
  connect(next, &QPushButton::clicked, this, &MainWindow::nextPage);
  m_editButton = new QPushButton(QStringLiteral("Edit"), m_previewGroup);
  m_editButton->setEnabled(false);
  auto* help = new QPushButton(QStringLiteral("?"), m_previewGroup);
  help->setToolTip(QStringLiteral("How to create pages efficiently"));
  connect(help, &QPushButton::clicked, this, [this] { showHelp(3); });
  for (QWidget* w : std::initializer_list<QWidget*>{m_pageBox, previous, next, m_editButton, help}) pageRow->addWidget(w);
  previewLayout->addLayout(pageRow);
  layout->addWidget(m_previewGroup, 1);

  m_tabs = new QTabWidget(column);
  // "Images": bounds.
  auto* images = new QWidget(m_tabs);
  auto* imagesLayout = new QVBoxLayout(images);
  m_boundsGroup = new QGroupBox(QStringLiteral("Initial Bounds (in)"), images);
  auto* bounds = new QGridLayout(m_boundsGroup);
  m_fitModeBox = new QComboBox(m_boundsGroup);
  m_fitModeBox->setObjectName(QStringLiteral("fitModeBox"));
  for (queue::FitMode mode : queue::kFitModes) m_fitModeBox->addItem(qs(queue::fitModeText(mode)));
  connect(m_fitModeBox, &QComboBox::activated, this, &MainWindow::changeFitMode);
  m_standardSizeBox = new QComboBox(m_boundsGroup);
  m_standardSizeBox->setObjectName(QStringLiteral("standardSizeBox"));
  m_standardSizeBox->setEditable(true);
  for (const queue::StandardSize& size : queue::kStandardSizes) m_standardSizeBox->addItem(qs(size.name));
  m_standardSizeBox->setEditText(qs(queue::kInitialStandardSizeText));
  connect(m_standardSizeBox, &QComboBox::activated, this, &MainWindow::chooseStandardSize);
  auto* dropBox = new QPushButton(QStringLiteral("Drop Box"), m_boundsGroup);
  dropBox->setEnabled(false);
  m_boundXBox = new QLineEdit(m_boundsGroup);
  m_boundXBox->setObjectName(QStringLiteral("boundX"));
  m_boundYBox = new QLineEdit(m_boundsGroup);
  m_boundYBox->setObjectName(QStringLiteral("boundY"));
  m_boundsOk = new QPushButton(QStringLiteral("Ok"), m_boundsGroup);
  m_boundsOk->setObjectName(QStringLiteral("boundsOk"));
  for (QLineEdit* box : {m_boundXBox, m_boundYBox}) {
    connect(box, &QLineEdit::textEdited, this, [this] { m_boundsOk->setEnabled(true); });
  }
  connect(m_boundsOk, &QPushButton::clicked, this, &MainWindow::confirmBounds);
  m_applyToQueue = new QPushButton(QStringLiteral("Apply to images in the queue"), m_boundsGroup);
  m_applyToQueue->setObjectName(QStringLiteral("applyToQueue"));
  connect(m_applyToQueue, &QPushButton::clicked, this, &MainWindow::applyBoundsToQueue);
  bounds->addWidget(new QLabel(QStringLiteral("For best fit:"), m_boundsGroup), 0, 0);
  bounds->addWidget(m_fitModeBox, 0, 1, 1, 3);
  bounds->addWidget(new QLabel(QStringLiteral("Std:"), m_boundsGroup), 1, 0);
  bounds->addWidget(m_standardSizeBox, 1, 1);
  bounds->addWidget(dropBox, 1, 2, 1, 2);
  bounds->addWidget(new QLabel(QStringLiteral("Custom:"), m_boundsGroup), 2, 0);
  bounds->addWidget(m_boundXBox, 2, 1);
  bounds->addWidget(new QLabel(QStringLiteral("x"), m_boundsGroup), 2, 2);
  bounds->addWidget(m_boundYBox, 2, 3);
  bounds->addWidget(m_boundsOk, 3, 3);
  bounds->addWidget(m_applyToQueue, 4, 0, 1, 4);
  imagesLayout->addWidget(m_boundsGroup);
  m_tabs->addTab(images, QStringLiteral("Images"));
  // "Document": page options.
  auto* document = new QWidget(m_tabs);
  auto* documentLayout = new QVBoxLayout(document);
  auto* options = new QGroupBox(QStringLiteral("Document Options"), document);
  auto* optionsLayout = new QGridLayout(options);
  m_orientationBox = new QComboBox(options);
  m_orientationBox->setObjectName(QStringLiteral("orientationBox"));
  m_orientationBox->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  connect(m_orientationBox, &QComboBox::activated, this, &MainWindow::changeOrientation);
  m_layoutModeBox = new QComboBox(options);
  m_layoutModeBox->setObjectName(QStringLiteral("layoutModeBox"));
  for (LayoutMode mode : queue::kLayoutModes) m_layoutModeBox->addItem(qs(queue::layoutModeText(mode)));
  connect(m_layoutModeBox, &QComboBox::activated, this, &MainWindow::changeLayoutMode);
  m_printInformation = new QCheckBox(QStringLiteral("Print image/file information"), options);
  m_printInformation->setToolTip(QStringLiteral(
      "Check this box to print the file name, image size, and file date below each image on the printed page."));
  connect(m_printInformation, &QCheckBox::toggled, this, [this](bool on) { m_state.printInformation = on; });
  optionsLayout->addWidget(new QLabel(QStringLiteral("Page Orientation:"), options), 0, 0);
  optionsLayout->addWidget(m_orientationBox, 0, 1);
  optionsLayout->addWidget(new QLabel(QStringLiteral("Image Positioning:"), options), 1, 0);
  optionsLayout->addWidget(m_layoutModeBox, 1, 1);
  optionsLayout->addWidget(m_printInformation, 2, 0, 1, 2);
  documentLayout->addWidget(options);
  m_tabs->addTab(document, QStringLiteral("Document"));
  // "Queue Actions".
  auto* actions = new QWidget(m_tabs);
  auto* actionsLayout = new QGridLayout(actions);
  m_batchFilter = new QPushButton(QStringLiteral("Batch Filter"), actions);
  m_printerSetup = new QPushButton(QStringLiteral("Printer Setup"), actions);
  connect(m_printerSetup, &QPushButton::clicked, this, &MainWindow::printerSetup);
  m_printerSetup->setToolTip(QStringLiteral("Click to select/setup the printer before printing.  Lumora Pro will "
                                            "remember these settings and use them for all future sessions."));
  m_slideShow = new QPushButton(QStringLiteral("Slide Show"), actions);
  m_print = new QPushButton(QStringLiteral("Print"), actions);
  m_print->setObjectName(QStringLiteral("printButton"));
  connect(m_print, &QPushButton::clicked, this, &MainWindow::printQueueCommand);
  actionsLayout->addWidget(m_batchFilter, 0, 0);
  actionsLayout->addWidget(m_printerSetup, 0, 1);
  actionsLayout->addWidget(m_slideShow, 1, 0);
  actionsLayout->addWidget(m_print, 1, 1);
  m_tabs->addTab(actions, QStringLiteral("Queue Actions"));
  layout->addWidget(m_tabs);
  m_status = new QLabel(column);
  m_status->setObjectName(QStringLiteral("status"));
  m_status->setFrameShape(QFrame::StyledPanel);
  m_status->setMinimumHeight(20);
  layout->addWidget(m_status);
}

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  connect(file->addAction(QStringLiteral("Save Current LAYOUT")), &QAction::triggered, this, &MainWindow::saveLayout);
  connect(file->addAction(QStringLiteral("Load LAYOUT")), &QAction::triggered, this, &MainWindow::loadLayout);
  m_saveSession = file->addAction(QStringLiteral("Save Current SESSION"));
  m_saveSession->setEnabled(false);
  connect(m_saveSession, &QAction::triggered, this, &MainWindow::saveSession);
  connect(file->addAction(QStringLiteral("Load SESSION")), &QAction::triggered, this, &MainWindow::loadSession);
  file->addSeparator();
  connect(file->addAction(QStringLiteral("Exit Without Saving Settings")), &QAction::triggered, this, [this] {
    m_noSaveOnExit = true;
    close();
  });
  connect(file->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);

  QMenu* utilities = menuBar()->addMenu(QStringLiteral("Utilities"));
  for (const char* item : {"Flash Card Copy/Move", "Run File Manager", "Thumbnail Manager"}) {
    utilities->addAction(QString::fromLatin1(item))->setEnabled(false);
  }

  QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
  m_interpolation = options->addAction(QStringLiteral("Print Interpolation"));
  m_interpolation->setCheckable(true);
  connect(m_interpolation, &QAction::triggered, this, &MainWindow::editInterpolation);
  const auto toggle = [&](const QString& name, bool on) {
    QAction* action = options->addAction(name + (on ? QStringLiteral(" (on)") : QStringLiteral(" (off)")));
    action->setCheckable(true);
    action->setChecked(on);
    connect(action, &QAction::toggled, this, [action, name](bool checked) {
      action->setText(name + (checked ? QStringLiteral(" (on)") : QStringLiteral(" (off)")));
    });
    return action;
  };
  m_hairline = toggle(QStringLiteral("Hairline Border"), false);
  m_prescaling = toggle(QStringLiteral("Print Prescaling"), false);
  connect(options->addAction(QStringLiteral("Page Margins")), &QAction::triggered, this, &MainWindow::editMargins);
  connect(options->addAction(QStringLiteral("Printer Font")), &QAction::triggered, this,
          &MainWindow::choosePrinterFont);
  m_globalFilter = toggle(QStringLiteral("Global Filter"), false);
  for (const char* item : {"Slide Show Options", "File Manager Setup"}) {
    options->addAction(QString::fromLatin1(item))->setEnabled(false);
  }
  connect(options->addAction(QStringLiteral("Thumbnail Font")), &QAction::triggered, this,
          &MainWindow::chooseThumbnailFont);
  m_refreshThumbs = options->addAction(QStringLiteral("Refresh Thumbs"));
  m_refreshThumbs->setEnabled(false);
  QMenu* interface = options->addMenu(QStringLiteral("Interface"));
  auto* views = new QActionGroup(this);
  m_thumbnails = interface->addAction(QStringLiteral("Thumbnails"));
  m_namesOnly = interface->addAction(QStringLiteral("Names Only"));
  for (QAction* action : {m_thumbnails, m_namesOnly}) {
    action->setCheckable(true);
    views->addAction(action);
  }
  m_saveThumbnails = interface->addAction(QStringLiteral("Save Thumbnails"));
  m_saveThumbnails->setCheckable(true);
  connect(m_thumbnails, &QAction::triggered, this, [this] { showThumbnails(true); });
  connect(m_namesOnly, &QAction::triggered, this, [this] { showThumbnails(false); });
  connect(m_saveThumbnails, &QAction::toggled, this, [this] {
    m_refreshThumbs->setEnabled(m_saveThumbnails->isChecked() && m_thumbnails->isChecked());
  });
  connect(m_refreshThumbs, &QAction::triggered, this, &MainWindow::refreshThumbs);
  QMenu* units = options->addMenu(QStringLiteral("Units"));
  auto* unitGroup = new QActionGroup(this);
  m_english = units->addAction(QStringLiteral("English"));
  m_metric = units->addAction(QStringLiteral("Metric"));
  for (QAction* action : {m_english, m_metric}) {
    action->setCheckable(true);
    unitGroup->addAction(action);
  }
  m_english->setChecked(true);
  connect(m_english, &QAction::triggered, this, [this] { changeUnit(Unit::English); });
  connect(m_metric, &QAction::triggered, this, [this] { changeUnit(Unit::Metric); });

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  connect(help->addAction(QStringLiteral("Quick Start Info")), &QAction::triggered, this, [this] { showHelp(1); });
  connect(help->addAction(QStringLiteral("Contents")), &QAction::triggered, this, [this] { showHelp(0); });
}

void MainWindow::applySettings(const persist::SettingsRead& read) {
  const persist::Settings& s = read.settings;
  m_settings = s;
  m_state.boundX = s.boundX;
  m_state.boundY = s.boundY;
  m_state.fitMode = s.fitMode;
  m_state.orientation = s.orientation;
  m_state.layoutMode = s.layoutMode;
  m_state.manualX = s.manualX;
  m_state.manualY = s.manualY;
  m_state.marginLeft = s.marginLeft;
  m_state.marginRight = s.marginRight;
  m_state.marginTop = s.marginTop;
  m_state.marginBottom = s.marginBottom;
  m_state.unit = s.unit;
  m_state.printInformation = s.printInformation;
  m_printerFont = {s.printerFont.name, s.printerFont.pointSize, s.printerFont.bold};

  if (s.mainWindow.width != 0) {
    setGeometry(s.mainWindow.left, s.mainWindow.top, s.mainWindow.width, s.mainWindow.height);
  } else {
    resize(minimumSize());
  }
  if (s.filePanelHeight > 0) {
    m_splitter->setSizes({s.filePanelHeight, std::max(height() - s.filePanelHeight, 100)});
  }
  m_printInformation->setChecked(s.printInformation);
  m_saveThumbnails->setChecked(s.saveThumbnails);
  m_prescaling->setChecked(s.printPrescaling);
  m_globalFilter->setChecked(s.globalFilter);
  m_hairline->setChecked(s.hairlineBorder);
  (s.unit == Unit::Metric ? m_metric : m_english)->setChecked(true);
  m_boundsGroup->setTitle(qs(queue::boundsGroupTitle(s.unit)));
  m_standardSizeBox->setEditText(qs(queue::standardSizeText(s.boundX, s.boundY)));
  m_fitModeBox->setCurrentIndex(static_cast<int>(s.fitMode));
  m_orientationBox->setCurrentIndex(s.orientation == queue::Orientation::Landscape ? 1 : 0);
  m_layoutModeBox->setCurrentIndex(static_cast<int>(s.layoutMode));
  for (size_t i = 0; i < m_typeFilters.size(); ++i) {
    const QSignalBlocker blocker(m_typeFilters[i]);
    m_typeFilters[i]->setChecked(s.typeFilters[i]);
  }
  (s.thumbnailView && !read.safeStart ? m_thumbnails : m_namesOnly)->setChecked(true);
  m_refreshThumbs->setEnabled(m_saveThumbnails->isChecked() && m_thumbnails->isChecked());
  m_interpolation->setText(print::interpolationMenuText(s.interpolationThreshold, QString::number(s.interpolationThreshold)));
  m_interpolation->setChecked(s.interpolationThreshold > 0);
  QFont gridFont(qs(s.thumbnailFont.name), std::max(s.thumbnailFont.pointSize, 1));
  gridFont.setBold(s.thumbnailFont.bold);
  m_grid->setFont(gridFont);
  setBrowseFolder(s.browseFolder);
  showThumbnails(m_thumbnails->isChecked());
}

persist::Settings MainWindow::currentSettings() const {
  persist::Settings s = m_settings;
  s.browseFolder = folderText(m_browseFolder);
  s.boundX = m_state.boundX;
  s.boundY = m_state.boundY;
  s.orientation = m_state.orientation;
  s.fitMode = m_state.fitMode;
  s.printInformation = m_printInformation->isChecked();
  s.layoutMode = m_state.layoutMode;
  s.manualX = m_state.manualX;
  s.manualY = m_state.manualY;
  s.thumbnailView = m_thumbnails->isChecked();
  s.unit = m_state.unit;
  s.saveThumbnails = m_saveThumbnails->isChecked();
  s.mainWindow = {geometry().left(), geometry().top(), width(), height()};
  s.printerFont = {m_printerFont.name, m_printerFont.pointSize, m_printerFont.bold};
  s.marginLeft = m_state.marginLeft;
  s.marginRight = m_state.marginRight;
  s.marginTop = m_state.marginTop;
  s.marginBottom = m_state.marginBottom;
  s.printPrescaling = m_prescaling->isChecked();
  s.globalFilter = m_globalFilter->isChecked();
  s.filePanelHeight = m_splitter->sizes().value(0, 0);
  for (size_t i = 0; i < m_typeFilters.size(); ++i) s.typeFilters[i] = m_typeFilters[i]->isChecked();
  s.hairlineBorder = m_hairline->isChecked();
  return s;
}

QString MainWindow::statusText() const { return m_status->text(); }

void MainWindow::setBrowseFolder(const fs::path& folder) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(folder, error);
  if (error || !fs::is_directory(canonical, error)) return;
  m_browseFolder = canonical;
  // The working folder follows the folder being browsed.
  fs::current_path(m_browseFolder, error);
  m_folderList->clear();
  if (m_browseFolder != m_browseFolder.root_path()) m_folderList->addItem(QStringLiteral(".."));
  QStringList folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(m_browseFolder, error)) {
    if (entry.is_directory(error)) folders << qs(entry.path().filename().string());
  }
  folders.sort(Qt::CaseInsensitive);
  m_folderList->addItems(folders);
  refreshFileList();
}

void MainWindow::showThumbnails(bool thumbnails) {
  (thumbnails ? m_thumbnails : m_namesOnly)->setChecked(true);
  m_refreshThumbs->setEnabled(thumbnails && m_saveThumbnails->isChecked());
  if (thumbnails) {
    m_previewBeforeAdding = false;
    m_fileViews->setCurrentWidget(m_grid);
    fillThumbnailGrid();
  } else {
    m_fileViews->setCurrentWidget(m_namesPage);
  }
}

void MainWindow::fillThumbnailGrid() {
  // Files that cannot be shown leave the list, with one notice.
  int excluded = 0;
  for (int row = m_fileList->count() - 1; row >= 0; --row) {
    const std::string path = m_fileList->item(row)->data(Qt::UserRole).toString().toStdString();
    if (files::exclusionReason(path, m_codec) != files::ExclusionReason::None) {
      delete m_fileList->takeItem(row);
      ++excluded;
    }
  }
  m_status->setText(qs(files::folderCountText(m_fileList->count())));
  if (excluded > 0) QMessageBox::information(this, windowTitle(), qs(files::exclusionMessage(excluded)));
  m_grid->fill();
  m_refreshPending = false;
}

void MainWindow::refreshThumbs() {
  for (int row = 0; row < m_fileList->count(); ++row) {
    const std::string path = m_fileList->item(row)->data(Qt::UserRole).toString().toStdString();
    if (m_thumbnails_cache->isValid(path)) m_thumbnails_cache->imageDeleted(path);
  }
  m_refreshPending = true;
  m_grid->fill();
}

QImage MainWindow::thumbnailOf(const QString& file, int width, int height) {
  const files::PictureLoader loader = files::filteredPictureLoader(
      m_codec, m_settings.monitorGamma, {m_globalFilter->isChecked(), enhance::globalFilterFile(m_startupFolder)});
  const std::optional<imaging::Image> thumbnail = files::thumbnailFor(
      *m_thumbnails_cache, file.toStdString(), width, height, m_refreshPending, m_saveThumbnails->isChecked(), loader);
  return thumbnail ? toQImage(*thumbnail) : QImage();
}

void MainWindow::refreshFileList() {
  QStringList extensions;
  for (size_t i = 0; i < m_typeFilters.size(); ++i) {
    if (m_typeFilters[i]->isChecked()) extensions << qs(persist::kTypeFilterNames[i]);
  }
  QStringList files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(m_browseFolder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const QString name = qs(entry.path().filename().string());
    const QString suffix = QFileInfo(name).suffix().toLower();
    const bool tiff = suffix == QStringLiteral("tiff") && extensions.contains(QStringLiteral("tif"));
    const bool jpeg = suffix == QStringLiteral("jpeg") && extensions.contains(QStringLiteral("jpg"));
    if (extensions.contains(suffix) || tiff || jpeg) files << name;
  }
  files.sort(Qt::CaseInsensitive);
  m_fileList->clear();
  for (const QString& name : files) {
    auto* item = new QListWidgetItem(name, m_fileList);
    item->setData(Qt::UserRole, qs((m_browseFolder / name.toStdString()).string()));
  }
  m_status->setText(qs(files::folderCountText(static_cast<int32_t>(files.size()))));
  if (m_grid && m_fileViews->currentWidget() == m_grid) fillThumbnailGrid();
}

std::vector<std::string> MainWindow::selectedFiles() const {
  std::vector<std::string> files;
  for (int row = 0; row < m_fileList->count(); ++row) {
    if (m_fileList->item(row)->isSelected()) {
      files.push_back((m_browseFolder / m_fileList->item(row)->text().toStdString()).string());
    }
  }
  return files;
}

queue::ImageFactsLookup MainWindow::imageFacts() const {
  const enhance::GlobalFilter global{m_globalFilter->isChecked(), enhance::globalFilterFile(m_startupFolder)};
  return [this, global](const std::string& file) -> std::optional<queue::ImageFacts> {
    const imaging::ImageFileInfo info = m_codec.readFileInfo(file);
    if (info.width < 0 || info.height < 0) return std::nullopt;
    queue::ImageFacts facts;
    facts.effective = queue::effectiveSize({info.width, info.height}, enhance::filterGeometryFor(file, global));
    facts.filtered = enhance::hasFilterFile(file);
    return facts;
  };
}

void MainWindow::addSelectedFiles(int position) {
  std::vector<std::string> files = selectedFiles();
  if (files.empty()) return;
  if (queue::freehandAddNeedsWarning(m_state.layoutMode, static_cast<int>(files.size())) &&
      QMessageBox::warning(this, windowTitle(), qs(queue::freehandAddWarning()), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  queue::AddRequest request;
  request.files = std::move(files);
  request.position = position;
  request.copies = m_copies->value();
  request.previewSize = m_preview->previewSize();
  const queue::PageChoice shown = shownPage();
  request.shownPage = shown.sample ? 1 : shown.page;
  queue::PreviewAsk ask;
  std::unique_ptr<PreviewAddDialog> dialog;
  if (m_previewBeforeAdding) {
    dialog = std::make_unique<PreviewAddDialog>(this);
    ask = [this, &dialog](const std::string& file) {
      return dialog->ask(qs(fs::path(file).filename().string()),
                         pictureFor(queue::QueueEntry{file, {}, {0, 0, 399, 299}, 1, {}, false}, QSize(400, 300)));
    };
  }
  const queue::AddOutcome outcome = queue::addImages(m_queue, m_state, m_metrics, request, imageFacts(), ask);
  if (!outcome.refusal.empty()) showError(qs(outcome.refusal));
  for (int row = 0; row < m_fileList->count(); ++row) m_fileList->item(row)->setSelected(false);
  if (outcome.appended) m_pageBox->setCurrentText(QStringLiteral("Sample"));
  relayout();
}

void MainWindow::removeSelectedEntries() {
  if (queue::removeSelected(m_queue) == 0) return;
  relayout();
}

queue::PageChoice MainWindow::shownPage() const {
  bool number = false;
  const int page = m_pageBox->currentText().toInt(&number);
  if (!number || page <= 0) return {true, 0};
  return {false, page};
}

void MainWindow::relayout() {
  m_updating = true;
  const bool gridReady = queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  (void)gridReady;
  rewriteBoundBoxes();
  fitPreviewToControl();
  const std::string status = queue::layoutQueue(m_queue, m_state, m_metrics, m_template);
  m_status->setText(qs(status));
  const queue::PageChoice shown =
      queue::pageShownAfterLayout(shownPage(), m_queue.empty(), m_queue.pageCount());
  m_pageBox->clear();
  for (const std::string& item : queue::pageBoxItems(m_queue.empty(), m_queue.pageCount())) m_pageBox->addItem(qs(item));
  m_pageBox->setCurrentText(shown.sample ? QStringLiteral("Sample") : QString::number(shown.page));
  m_updating = false;
  refreshQueueList();
  showPage();
}

void MainWindow::fitPreviewToControl() {
  // The preview's longest side follows the control, kept whole inside it.
  const int room = std::max(m_preview->width(), m_preview->height()) - 4;
  const queue::Size wanted = queue::previewSize(m_metrics, room);
  const double shrink = std::min({1.0, (m_preview->width() - 4.0) / std::max(wanted.width, 1),
                                  (m_preview->height() - 4.0) / std::max(wanted.height, 1)});
  m_preview->setLongestSide(static_cast<int32_t>(room * shrink), m_metrics);
}

void MainWindow::showPage() {
  const queue::PageChoice shown = shownPage();
  m_previewGroup->setTitle(qs(queue::previewCaption(m_metrics, m_state.unit, m_queue.empty())));
  if (shown.sample || m_queue.empty()) {
    m_preview->drawSample(m_state, m_metrics, m_template);
    return;
  }
  const int last = m_preview->drawPage(m_queue, shown.page, m_state, m_metrics);
  m_state.freehandInsertAfter = last > 0 ? last : m_queue.entryCount();
  m_preview->drawMarks(m_queue, shown.page, m_metrics);
}

void MainWindow::refreshQueueList() {
  m_updating = true;
  m_queueList->clear();
  for (const queue::QueueEntry& entry : m_queue.entries()) {
    auto* item = new QListWidgetItem(qs(entry.line), m_queueList);
    item->setSelected(entry.selected);
  }
  m_queueGroup->setTitle(qs(queue::queueTitle(m_queue.entryCount())));
  m_updating = false;
  updateCommands();
}

void MainWindow::rewriteBoundBoxes() {
  m_boundXBox->setText(qs(queue::boundBoxText(m_state.boundX, m_state.unit)));
  m_boundYBox->setText(qs(queue::boundBoxText(m_state.boundY, m_state.unit)));
  m_boundsOk->setEnabled(false);
}

void MainWindow::updateCommands() {
  const bool any = queue::queueCommandsEnabled(m_queue);
  for (QWidget* widget : std::initializer_list<QWidget*>{m_applyToQueue, m_print, m_slideShow, m_batchFilter}) {
    widget->setEnabled(any);
  }
  m_saveSession->setEnabled(any);
  const bool selected = m_queue.selectedCount() > 0;
  for (QAction* action : m_queueList->actions()) {
    if (action->objectName() == QStringLiteral("removeFromQueue") ||
        action->objectName() == QStringLiteral("deleteFilters")) {
      action->setEnabled(selected);
    }
  }
}

void MainWindow::confirmBounds() {
  m_state.boundX = queue::parseBound(m_boundXBox->text().toStdString(), m_metrics.usableWidth, m_metrics.dpiX,
                                     m_state.unit);
  m_state.boundY = queue::parseBound(m_boundYBox->text().toStdString(), m_metrics.usableHeight, m_metrics.dpiY,
                                     m_state.unit);
  const double typedX = readLeadingReal(m_boundXBox->text().toStdString());
  const double typedY = readLeadingReal(m_boundYBox->text().toStdString());
  m_standardSizeBox->setEditText(qs(queue::confirmedSizeText(typedX, typedY, m_state.unit)));
  relayout();
}

void MainWindow::applyBoundsToQueue() {
  confirmBounds();
  const int selected = m_queue.selectedCount();
  if (QMessageBox::question(this, windowTitle(), qs(queue::applyBoundsQuestion(selected)),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  (void)queue::refitEntries(m_queue, m_state, m_metrics, imageFacts());
  relayout();
}

void MainWindow::chooseStandardSize(int index) {
  if (index < 0 || index >= static_cast<int>(queue::kStandardSizes.size())) return;
  m_state.boundX = queue::kStandardSizes[index].boundX;
  m_state.boundY = queue::kStandardSizes[index].boundY;
  relayout();
}

void MainWindow::changeFitMode(int index) {
  m_state.fitMode = queue::kFitModes[std::clamp(index, 0, 2)];
  for (int position = 1; position <= m_queue.entryCount(); ++position) m_queue.entry(position).selected = false;
  (void)queue::refitEntries(m_queue, m_state, m_metrics, imageFacts());
  relayout();
}

void MainWindow::changeOrientation(int index) {
  const queue::Orientation chosen = index == 1 ? queue::Orientation::Landscape : queue::Orientation::Portrait;
  if (queue::orientationChangeNeedsWarning(m_state, m_queue.empty(), chosen) &&
      QMessageBox::warning(this, windowTitle(), qs(queue::orientationChangeWarning()),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    m_orientationBox->setCurrentIndex(m_state.previousOrientation == queue::Orientation::Landscape ? 1 : 0);
    return;
  }
  queue::applyOrientationChoice(m_state, m_queue.empty(), queue::orientationText(chosen));
  m_layoutModeBox->setCurrentIndex(static_cast<int>(m_state.layoutMode));
  relayout();
}

void MainWindow::changeLayoutMode(int index) {
  m_state.layoutMode = queue::kLayoutModes[std::clamp(index, 0, 5)];
  if (m_state.layoutMode == LayoutMode::Manual) {
    const queue::ManualPosition position =
        m_manualDialog->ask({m_state.manualX, m_state.manualY}, m_state.unit, m_metrics);
    m_state.manualX = position.x;
    m_state.manualY = position.y;
  }
  relayout();
}

void MainWindow::changeUnit(Unit unit) {
  if (unit == m_state.unit) return;
  m_boundXBox->setText(qs(queue::convertBoxText(m_boundXBox->text().toStdString(), m_state.unit, unit)));
  m_boundYBox->setText(qs(queue::convertBoxText(m_boundYBox->text().toStdString(), m_state.unit, unit)));
  m_state.unit = unit;
  m_boundsGroup->setTitle(qs(queue::boundsGroupTitle(unit)));
  enhance::remarkQueueLines(m_queue, m_metrics.dpiX, m_metrics.dpiY, unit);
  refreshQueueList();
  m_previewGroup->setTitle(qs(queue::previewCaption(m_metrics, m_state.unit, m_queue.empty())));
}

void MainWindow::editMargins() {
  const std::optional<queue::Margins> margins = m_marginsDialog->ask(
      {m_state.marginLeft, m_state.marginRight, m_state.marginTop, m_state.marginBottom}, m_state.unit, m_metrics);
  if (!margins) return;
  m_state.marginLeft = margins->left;
  m_state.marginRight = margins->right;
  m_state.marginTop = margins->top;
  m_state.marginBottom = margins->bottom;
  relayout();
}

void MainWindow::previousPage() {
  const queue::PageChoice shown = shownPage();
  if (!shown.sample && shown.page >= 2) {
    m_pageBox->setCurrentText(QString::number(shown.page - 1));
  } else {
    m_pageBox->setCurrentText(QStringLiteral("Sample"));
  }
  relayout();
}

void MainWindow::nextPage() {
  const queue::PageChoice shown = shownPage();
  if (m_state.layoutMode == LayoutMode::Freehand && !shown.sample && shown.page == m_queue.pageCount() &&
      QMessageBox::question(this, windowTitle(), QStringLiteral("Do you want to start a new page?"),
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
    m_queue.setPageCount(m_queue.pageCount() + 1);
  }
  const int current = shown.sample ? 0 : shown.page;
  if (m_queue.empty() || current >= m_queue.pageCount()) return;
  m_pageBox->clear();
  for (const std::string& item : queue::pageBoxItems(false, m_queue.pageCount())) m_pageBox->addItem(qs(item));
  m_pageBox->setCurrentText(QString::number(current + 1));
  relayout();
}

void MainWindow::previewClicked(QPoint point, Qt::MouseButton button) {
  const queue::PageChoice shown = shownPage();
  if (shown.sample) return;
  (void)queue::markEntries(m_queue, shown.page, {point.x(), point.y()}, button == Qt::RightButton,
                           m_preview->previewSize(), m_metrics);
  refreshQueueList();
  showPage();
  m_queueList->setFocus();
}

void MainWindow::filesDroppedOnPreview(QPoint point, const QStringList& files) {
  // Dropped files become the selection of the file list when they are there.
  for (int row = 0; row < m_fileList->count(); ++row) {
    const QString path = qs((m_browseFolder / m_fileList->item(row)->text().toStdString()).string());
    m_fileList->item(row)->setSelected(files.contains(path));
  }
  if (selectedFiles().empty()) return;
  m_state.freehandDrop = {point.x(), point.y()};
  const queue::PageChoice shown = shownPage();
  if (m_fileViews->currentWidget() == m_grid) m_grid->viewport()->update();
  const int position =
      shown.sample ? 0 : queue::insertionForDrop(m_queue, shown.page, {point.x(), point.y()}, m_preview->previewSize(), m_metrics);
  addSelectedFiles(position);
}

persist::LayoutLines MainWindow::shownLayoutLines() const {
  // The bound boxes are saved as they show, typed text included.
  persist::LayoutLines lines = persist::layoutLinesOf(m_state);
  lines.boundXText = m_boundXBox->text().toStdString();
  lines.boundYText = m_boundYBox->text().toStdString();
  return lines;
}

void MainWindow::saveLayout() {
  const QString file = m_chooseFile(FileChoice::SaveLayout);
  if (file.isEmpty()) return;
  const persist::LayoutLines lines = shownLayoutLines();
  const Status written = persist::writeLayoutFile(file.toStdString(), lines);
  if (!written.ok()) showError(qs(written.message()));
}

void MainWindow::loadLayout() {
  const QString file = m_chooseFile(FileChoice::LoadLayout);
  if (file.isEmpty()) return;
  const std::optional<persist::LayoutRead> read = persist::readLayoutFile(file.toStdString());
  if (!read) return;
  applyLoadedLayout(*read);
  relayout();
}

void MainWindow::applyLoadedLayout(const persist::LayoutRead& read) {
  persist::applyLayout(read, m_state);
  if (const std::optional<std::string> size = persist::standardSizeAfterLoad(read)) {
    m_standardSizeBox->setEditText(qs(*size));
  }
  m_fitModeBox->setCurrentIndex(static_cast<int>(m_state.fitMode));
  m_orientationBox->setCurrentIndex(m_state.orientation == queue::Orientation::Landscape ? 1 : 0);
  m_layoutModeBox->setCurrentIndex(static_cast<int>(m_state.layoutMode));
  m_printInformation->setChecked(m_state.printInformation);
}

void MainWindow::saveSession() {
  const QString file = m_chooseFile(FileChoice::SaveSession);
  if (file.isEmpty()) return;
  const persist::LayoutLines lines = shownLayoutLines();
  const Status written = persist::writeSessionFile(file.toStdString(), lines, m_queue, m_metrics.dpiX, m_metrics.dpiY);
  if (!written.ok()) showError(qs(written.message()));
}

void MainWindow::loadSession() {
  const QString file = m_chooseFile(FileChoice::LoadSession);
  if (file.isEmpty()) return;
  const std::optional<persist::SessionRead> session = persist::readSessionFile(file.toStdString());
  if (!session) {
    showError(file + QStringLiteral(" could not be read."));
    return;
  }
  applyLoadedLayout(session->layout);
  (void)queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  const std::vector<std::string> problems = persist::loadSessionEntries(*session, m_queue, m_metrics);
  std::string text;
  for (const std::string& problem : session->problems) text += problem + "\n";
  for (const std::string& problem : problems) text += problem + "\n";
  m_pageBox->setCurrentText(QStringLiteral("Sample"));
  relayout();
  if (!text.empty()) QMessageBox::information(this, windowTitle(), qs(text));
}

void MainWindow::printQueueCommand() {
  // The button toggles: a second click stops the job at its next entry.
  if (m_printing) {
    m_printing = false;
    return;
  }
  std::unique_ptr<print::PrintSurface> surface;
  if (m_makeSurface) {
    surface = m_makeSurface();
  } else if (auto* qtDevice = dynamic_cast<print::QtPrintDevice*>(&m_device)) {
    surface = std::make_unique<print::QtPrintSurface>(qtDevice->printer(), m_printerFont);
  }
  if (!surface) return;
  m_printing = true;
  m_print->setText(QStringLiteral("Cancel Print"));
  m_queueList->clearSelection();

  print::PrintJobSettings settings;
  settings.preparation.fitMode = m_state.fitMode;
  settings.preparation.threshold = m_settings.interpolationThreshold;
  settings.preparation.filter = m_settings.interpolationFilter == persist::InterpolationFilter::BicubicSpline
                                    ? print::ResampleFilter::BicubicSpline
                                    : print::ResampleFilter::Mitchell;
  settings.prescaling = m_prescaling->isChecked();
  settings.printInformation = m_printInformation->isChecked();
  settings.hairline = m_hairline->isChecked();
  settings.dpiX = m_metrics.dpiX;
  settings.dpiY = m_metrics.dpiY;
  settings.captionHeight = m_metrics.captionHeight;

  const enhance::GlobalFilter global{m_globalFilter->isChecked(), enhance::globalFilterFile(m_startupFolder)};
  print::PrintJobEvents events;
  events.stopRequested = [this] {
    QApplication::processEvents();
    return !m_printing;
  };
  events.status = [this](const std::string& text) {
    m_status->setText(qs(text));
    m_status->repaint();
  };
  events.entryStarted = [this](int position) {
    if (QListWidgetItem* item = m_queueList->item(position - 1)) item->setSelected(true);
  };
  events.load = [this, global](const std::string& file) -> std::optional<print::LoadedPicture> {
    enhance::FilteredImage loaded = enhance::loadFilteredDib(m_codec, file, global);
    if (loaded.failure == imaging::FailureKind::LibraryFault) showError(qs(imaging::libraryFaultMessage()));
    if (!loaded.ok() || loaded.image.empty()) return std::nullopt;
    const int32_t width = loaded.image.width();
    const int32_t height = loaded.image.height();
    return print::LoadedPicture{std::move(loaded.image), width, height};
  };
  events.fileDate = [](const std::string& file) {
    const QDateTime written = QFileInfo(qs(file)).lastModified();
    const QLocale locale;
    return (locale.toString(written.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(written.time(), QLocale::LongFormat))
        .toStdString();
  };
  (void)print::runPrintJob(m_queue, settings, *surface, events);
  surface.reset();
  m_printing = false;
  m_print->setText(QStringLiteral("Print"));
}

void MainWindow::printerSetup() {
  auto* qtDevice = dynamic_cast<print::QtPrintDevice*>(&m_device);
  if (!qtDevice) return;
  QPrintDialog dialog(&qtDevice->printer(), this);
  (void)dialog.exec();  // its result does not matter: the printer holds the choice
  const int32_t oldDpiX = m_metrics.dpiX;
  const int32_t oldDpiY = m_metrics.dpiY;
  m_state.orientation = qtDevice->orientation();
  m_orientationBox->setCurrentIndex(m_state.orientation == queue::Orientation::Landscape ? 1 : 0);
  (void)queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  // Freehand places stay where they were on the paper at a new resolution.
  if (m_state.layoutMode == LayoutMode::Freehand && (oldDpiX != m_metrics.dpiX || oldDpiY != m_metrics.dpiY)) {
    for (int position = 1; position <= m_queue.entryCount(); ++position) {
      queue::Placement& p = m_queue.entry(position).placement;
      const auto scale = [](int32_t value, int32_t now, int32_t before) {
        return roundToInt(static_cast<long double>(value) * now / std::max(before, 1));
      };
      p = {scale(p.left, m_metrics.dpiX, oldDpiX), scale(p.top, m_metrics.dpiY, oldDpiY),
           scale(p.right, m_metrics.dpiX, oldDpiX), scale(p.bottom, m_metrics.dpiY, oldDpiY)};
    }
  }
  relayout();
}

void MainWindow::choosePrinterFont() {
  QFont current(qs(m_printerFont.name), std::max(m_printerFont.pointSize, 1));
  current.setBold(m_printerFont.bold);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, current, this, QStringLiteral("Printer Font"));
  if (!ok) return;
  m_printerFont = {chosen.family().toStdString(), std::max(chosen.pointSize(), 1), chosen.bold()};
  relayout();
}

void MainWindow::chooseThumbnailFont() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, m_grid->font(), this, QStringLiteral("Thumbnail Font"));
  if (!ok) return;
  m_settings.thumbnailFont = {chosen.family().toStdString(), std::max(chosen.pointSize(), 1), chosen.bold()};
  m_grid->setNameFont(chosen);
}

void MainWindow::editInterpolation() {
  print::InterpolationWindow window(this);
  window.setValues(m_settings.interpolationFilter == persist::InterpolationFilter::BicubicSpline,
                   m_settings.interpolationThreshold);
  (void)window.exec();
  m_settings.interpolationFilter =
      window.bicubic() ? persist::InterpolationFilter::BicubicSpline : persist::InterpolationFilter::Mitchell;
  m_settings.interpolationThreshold = window.threshold();
  m_interpolation->setText(print::interpolationMenuText(window.threshold(), window.thresholdText()));
  m_interpolation->setChecked(window.threshold() >= 1);
}

void MainWindow::showHelp(int page) {
  auto* window = new HelpWindow(page, m_startupFolder, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

QImage MainWindow::pictureFor(const queue::QueueEntry& entry, QSize size) const {
  // The filtered picture at about the rectangle's size.
  const enhance::GlobalFilter global{m_globalFilter->isChecked(), enhance::globalFilterFile(m_startupFolder)};
  enhance::DisplayImage shown = enhance::loadDisplayImage(
      m_codec, entry.fileName, {std::max(size.width(), 1), std::max(size.height(), 1)}, true, m_settings.monitorGamma,
      global);
  if (!shown.ok() || shown.picture.empty()) return {};
  imaging::Image picture = std::move(shown.picture);
  const queue::Placement& p = entry.placement;
  if (queue::turnsAtDrawTime(p, m_metrics.dpiX, m_metrics.dpiY, {picture.width(), picture.height()})) {
    picture = enhance::rotateImage(picture, 90.0);
  }
  QImage result = toQImage(picture);
  if (m_state.fitMode == queue::FitMode::CropImage) {
    if (const auto cut = queue::cropImageCut(picture.width(), picture.height(), p, m_metrics.dpiX, m_metrics.dpiY)) {
      result = result.copy(cut->x, cut->y, cut->width, cut->height);
    }
  }
  return result.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void MainWindow::showError(const QString& text) { QMessageBox::critical(this, windowTitle(), text); }

void MainWindow::closeEvent(QCloseEvent* event) { event->accept(); }

bool finishRun(const MainWindow& window, const fs::path& startupFolder, bool shiftHeld) {
  if (!window.saveSettingsOnExit() || shiftHeld) return false;
  return persist::writeSettings(startupFolder, window.currentSettings()).ok();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_queueList && key->key() == Qt::Key_Delete && !m_queue.empty()) {
      removeSelectedEntries();
      return true;
    }
    if (watched == m_fileList && key->key() == Qt::Key_Insert && m_fileList->count() > 0) {
      addSelectedFiles(0);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace lumora::app
