/*
 * The program's main window. It owns the print document, the thumbnail cache and the picture
 * source, lays out the file and queue panels in a vertical splitter beside the page preview,
 * option tabs and status line, and creates the secondary windows. serveCommands binds each Command
 * to its handler, and buildMenus places the same actions in the menus. Every way of adding images
 * (file panel, page drop, drop box, queue drop, package) goes through filesOfDrop where needed,
 * then confirmFreehandAdd and previewAsk, then the document, then reportAdd. Settings arrive in
 * the constructor and leave through currentSettings, which finishRun writes at the end of the run.
 */
#include "app/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/ui/help_window.h"
#include "common/window_placement.h"
#include "document/ui/commands.h"
#include "document/ui/document_signals.h"
#include "document/ui/monitor_profile.h"
#include "document/ui/picture_source.h"
#include "document/ui/text.h"
#include "document/ui/window_fitting.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"
#include "files/ui/file_actions.h"
#include "files/ui/file_panel.h"
#include "info/camera_info.h"
#include "info/ui/information_window.h"
#include "print/ui/contact_sheet_window.h"
#include "print/ui/printer_services.h"
#include "print/ui/qt_print_device.h"
#include "queue/page_setup.h"
#include "queue/ui/drop_box_window.h"
#include "queue/ui/package_menu.h"
#include "queue/ui/page_editor_window.h"
#include "queue/ui/page_options_tabs.h"
#include "queue/ui/page_preview_panel.h"
#include "queue/ui/page_setup_dialogs.h"
#include "queue/ui/print_packages_window.h"
#include "queue/ui/queue_panel.h"
#include "viewer/display_rules.h"
#include "viewer/ui/calibration_windows.h"
#include "viewer/ui/filter_editor_window.h"
#include "viewer/ui/full_screen_view.h"
#include "viewer/ui/preview_window.h"
#include "viewer/ui/slide_show_options_window.h"
#include "viewer/ui/slide_show_window.h"

namespace lumora::app {

using document::ui::qs;
using document::ui::toPaths;

namespace fs = std::filesystem;
using document::ui::Command;
namespace changed = document::changed;

// Keeps everything under the single start folder, with the thumbnails in the folder
// files::thumbnailFolder gives for it, marked as portable.
MainWindow::MainWindow(imaging::ImageCodec& codec, imaging::CodecFactory makeCodec, queue::PrintDevice& device,
                       const fs::path& startupFolder, const persist::SettingsRead& settings, QWidget* parent)
    : MainWindow(codec, std::move(makeCodec), device,
                 persist::ProgramFolders{startupFolder, files::thumbnailFolder(startupFolder), startupFolder, true},
                 settings, parent) {}

// The picture source is built from the document and the thumbnail cache made just before it. The
// body applies the settings before the panels exist, so they start from the saved state.
MainWindow::MainWindow(imaging::ImageCodec& codec, imaging::CodecFactory makeCodec, queue::PrintDevice& device,
                       const persist::ProgramFolders& folders, const persist::SettingsRead& settings, QWidget* parent)
    : QMainWindow(parent),
      m_startupFolder(folders.settings),
      m_portable(folders.portable),
      m_document(std::make_unique<document::PrintDocument>(device, codec, m_startupFolder, std::move(makeCodec))),
      m_thumbnailCache(std::make_unique<files::ThumbnailCache>(folders.thumbnails)),
      m_pictures(std::make_unique<document::ui::PictureSource>(*m_document, *m_thumbnailCache)) {
  setWindowTitle(QStringLiteral("Lumora"));
  // A copy, so the names-only override for a Shift start leaves the caller's settings as they
  // were.
  persist::Settings start = settings.settings;
  // Shift at start-up: the names-only view.
  if (settings.safeStart) start.thumbnailView = false;
  // Applied to the document first, and then the cache is told the same camera-orientation choice,
  // so thumbnails and pictures agree.
  m_document->applySettings(start);
  m_thumbnailCache->setCameraOrientation(start.cameraOrientation);
  // The signals and the commands come before every panel, because each panel takes the commands.
  m_signals = new document::ui::DocumentSignals(*m_document, this);
  m_commands = new document::ui::Commands(*m_signals, this);

  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  m_splitter = new QSplitter(Qt::Vertical, central);
  m_splitter->setObjectName(QStringLiteral("filePanelSplitter"));
  m_splitter->setHandleWidth(3);
  // Pictures take the monitor's colours when the desktop publishes its profile.
  m_pictures->setMonitorProfile(document::ui::monitorProfile());
  m_filePanel = new files::ui::FilePanel(*m_commands, *m_pictures, m_splitter);
  m_queuePanel = new queue::ui::QueuePanel(*m_commands, m_splitter);
  m_splitter->setChildrenCollapsible(false);
  auto* right = new QWidget(central);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  m_previewPanel = new queue::ui::PagePreviewPanel(*m_commands, *m_pictures, right);
  m_optionsTabs = new queue::ui::PageOptionsTabs(*m_commands, right);
  m_status = new QLabel(right);
  m_status->setObjectName(QStringLiteral("status"));
  m_status->setFrameShape(QFrame::StyledPanel);
  m_status->setMinimumHeight(20);
  // The preview panel takes all extra height, with stretch 1, while the tabs and status keep their
  // natural size.
  rightLayout->addWidget(m_previewPanel, 1);
  rightLayout->addWidget(m_optionsTabs);
  // The status line: the document's text, and the chosen printer's state.
  auto* statusLine = new QHBoxLayout;
  statusLine->addWidget(m_status, 1);
  rightLayout->addLayout(statusLine);
  // The stretch factors share the width 449 to 217 between the left column and the right one.
  columns->addWidget(m_splitter, 449);
  columns->addWidget(right, 217);
  setCentralWidget(central);

  // Delete removes the marked entries where the queue or its page has the focus.
  m_previewPanel->addAction(m_commands->action(Command::RemoveFromQueue));
  // Marking on the page moves the focus to the queue list, so keys that act on marked entries go
  // there.
  connect(m_previewPanel, &queue::ui::PagePreviewPanel::entriesMarked, this,
          [this] { m_queuePanel->list()->setFocus(); });
  connect(m_previewPanel, &queue::ui::PagePreviewPanel::filesDropped, this, &MainWindow::dropFiles);
  connect(m_filePanel, &files::ui::FilePanel::addRequested, this, &MainWindow::addFiles);
  // The status line is refreshed only for status or layout changes, not for every document change.
  connect(m_signals, &document::ui::DocumentSignals::changed, this, [this](document::Changes changes) {
    if (changes & (changed::Status | changed::Layout)) showStatus();
  });

  // The dynamic_cast gives null when the device is some other kind of PrintDevice, and that null
  // is what PrintCommands and PrinterServices receive.
  m_printCommands = new print::PrintCommands(*m_commands, dynamic_cast<print::QtPrintDevice*>(&device), this);
  m_printerServices = new print::ui::PrinterServices(*m_commands, *m_printCommands,
                                                     dynamic_cast<print::QtPrintDevice*>(&device), folders.state, this);
  statusLine->addWidget(m_printerServices->statusLabel());
  m_marginsDialog = new queue::ui::MarginsDialog(this);
  // Files dropped on a drop box size become the file selection and are
  // appended as "Add to Queue" would, with the bounds the size just set.
  m_dropBox = new queue::ui::DropBoxWindow(*m_signals, this);
  connect(m_dropBox, &queue::ui::DropBoxWindow::filesDropped, this, [this](const QStringList& dropped) {
    // The preview-before-adding switch holds here as for every other add.
    addFiles(filesOfDrop(dropped), m_filePanel->previewBeforeAdding());
  });
  connect(m_queuePanel, &queue::ui::QueuePanel::filesDroppedFromOutside, this,
          [this](const QStringList& dropped) { addFiles(filesOfDrop(dropped), m_filePanel->previewBeforeAdding()); });
  // The slide show gets its own codec from the document's factory for reading ahead, separate from
  // the document's codec.
  m_slideShow = new viewer::ui::SlideShowWindow(*m_commands, *m_pictures, this);
  m_slideShow->setPrefetchCodec(m_document->codecFactory()());
  m_filterEditor = new viewer::ui::FilterEditorWindow(*m_commands, *m_pictures, this);
  m_slideShowOptions = new viewer::ui::SlideShowOptionsWindow(this);
  m_gammaWindow = new viewer::ui::GammaWindow(this);
  m_aspectWindow = new viewer::ui::AspectWindow(this);
  m_information = new info::ui::InformationWindow(this);
  m_slideShow->setOptionsAsk([this] { return askSlideShowOptions(); });
  // An open information window follows the image shown or chosen.
  const auto follow = [this](const QString& file) {
    if (m_information->isVisible()) showInformation(file);
  };
  // The filter editor is a SlideShowWindow as well, so both get the same four connections.
  for (viewer::ui::SlideShowWindow* show :
       std::initializer_list<viewer::ui::SlideShowWindow*>{m_slideShow, m_filterEditor}) {
    connect(show, &viewer::ui::SlideShowWindow::detailsRequested, this, &MainWindow::showInformation);
    connect(show, &viewer::ui::SlideShowWindow::currentFileChanged, this, follow);
    connect(show, &viewer::ui::SlideShowWindow::gammaRequested, this, &MainWindow::calibrateGamma);
    connect(show, &viewer::ui::SlideShowWindow::aspectRequested, this, &MainWindow::measureAspect);
  }
  // follow does nothing while the information window is hidden.
  connect(m_filePanel, &files::ui::FilePanel::currentFileChanged, this, follow);
  // Its place is kept in the settings file for the next opening.
  connect(m_information, &info::ui::InformationWindow::closedAt, this, [this](int32_t top, int32_t left) {
    m_document->changeSettings([top, left](persist::Settings& s) {
      s.infoWindowTop = top;
      s.infoWindowLeft = left;
    });
  });
  m_fullScreen = new viewer::ui::FullScreenView(this);
  // Owned only through its Qt parent; no pointer to it is kept.
  new files::ui::FileActions(*m_commands, *m_filePanel, *m_thumbnailCache, this);
  // Print packages: edited in their window, added from the file area's
  // pop-up menu or the drop box, the files selected or dropped.
  m_packagesWindow = new queue::ui::PrintPackagesWindow(this);
  // The packages file lives in the start folder. The unit is read through a lambda each time, so
  // the menu follows later unit changes.
  m_packageMenu = new queue::ui::PackageMenu(
      m_startupFolder / queue::kPrintPackagesFileName, [this] { return m_document->layout().unit; },
      m_commands->action(Command::PrintPackages), this);
  m_commands->action(Command::AddAsPackage)->setMenu(m_packageMenu);
  connect(m_packageMenu, &queue::ui::PackageMenu::packageChosen, this,
          [this](const queue::PrintPackage& package) { addPackage(m_filePanel->selectedFiles(), package); });
  // Only the first problem reaches the status line.
  connect(m_packageMenu, &queue::ui::PackageMenu::problemsFound, this, [this](const QStringList& problems) {
    m_document->setStatus("Lines of the packages file were passed over: " + problems.first().toStdString());
  });
  // A package request with nothing dropped uses the file panel's selection instead.
  connect(m_dropBox, &queue::ui::DropBoxWindow::packageRequested, this,
          [this](const QStringList& dropped, const queue::PrintPackage& package) {
            addPackage(dropped.isEmpty() ? m_filePanel->selectedFiles() : filesOfDrop(dropped), package);
          });
  // Contact sheets of the files selected, or of the folder.
  m_contactSheet = new print::ContactSheetWindow(*m_document, *m_printCommands, *m_thumbnailCache, this);
  connect(m_filePanel, &files::ui::FilePanel::contactSheetRequested, this,
          [this](const QStringList& selected, const QStringList& folder) {
            // A folder path ending in a separator has an empty filename. For example,
            // "/photos/trip/" falls back to its parent "/photos/trip", and the sheet is titled
            // "trip".
            fs::path shown = m_filePanel->folder();
            if (!shown.has_filename()) shown = shown.parent_path();
            m_contactSheet->open(selected, folder, qs(shown.filename().string()));
          });
  // Every save and load of layouts and sessions asks for its file through this one member.
  m_chooseFile = [this](FileChoice choice) {
    const QString filter = QStringLiteral("Lumora Layout (*.lay);;Lumora Session (*.ses);;All Files (*)");
    const bool session = choice == FileChoice::SaveSession || choice == FileChoice::LoadSession;
    QString selected = session ? QStringLiteral("Lumora Session (*.ses)") : QStringLiteral("Lumora Layout (*.lay)");
    // Layouts and sessions are the user's documents: beside the photos
    // browsed, unless the program keeps everything in its start folder.
    const QString folder = m_portable ? qs(m_startupFolder.string()) : QDir::currentPath();
    if (choice == FileChoice::SaveLayout || choice == FileChoice::SaveSession) {
      QString file = QFileDialog::getSaveFileName(this, QString(), folder, filter, &selected);
      // The suffix is added only when the name has none. "a" becomes "a.ses" for a session, while
      // "a.txt" is kept.
      if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += session ? ".ses" : ".lay";
      return file;
    }
    return QFileDialog::getOpenFileName(this, QString(), folder, filter, &selected);
  };
  // Handlers are served before the menus are built, so every menu item already acts when it first
  // appears.
  serveCommands();
  buildMenus();

  // Tab runs down the left column, then the page, its options and Print.
  setTabOrder(m_filePanel->lastInTabOrder(), m_queuePanel->list());
  // The designed size is the smallest the window takes, or more when the
  // desktop's fonts make the controls larger.
  setMinimumSize(minimumSizeHint().expandedTo(QSize(687, 502)));
  placeWindow(start);
  // If the saved folder cannot be browsed, the start folder is browsed instead.
  if (!m_filePanel->browse(start.browseFolder)) (void)m_filePanel->browse(m_startupFolder);
  showStatus();
  m_commands->refresh();
  // Runs after placing, so a window saved on a screen that is gone comes back into view; the drop
  // box gets the same treatment.
  document::ui::keepOnScreen(*this);
  document::ui::keepOnScreen(*m_dropBox);
}

// Deletes, in this order, the children that refer to members, before the owned members are
// destroyed.
MainWindow::~MainWindow() {
  // The panels and commands refer to the document and the pictures, which
  // are members: they go first.
  delete m_slideShow;
  delete m_filterEditor;
  delete centralWidget();
  delete m_printerServices;
  delete m_printCommands;
  delete m_commands;
  delete m_signals;
}

// The primary screen goes first in the list, then the others. A saved rectangle counts only when
// its width and height are positive; otherwise initialWindowRect places the window with the
// minimum size as a floor.
void MainWindow::placeWindow(const persist::Settings& settings) {
  std::vector<ScreenRect> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect area = primary->availableGeometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == QGuiApplication::primaryScreen()) continue;
    const QRect area = screen->availableGeometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  std::optional<ScreenRect> saved;
  if (settings.mainWindow.width > 0 && settings.mainWindow.height > 0) {
    saved = ScreenRect{settings.mainWindow.left, settings.mainWindow.top, settings.mainWindow.width,
                       settings.mainWindow.height};
  }
  const ScreenRect placed = initialWindowRect(saved, screens, {0, 0, minimumWidth(), minimumHeight()});
  resize(placed.width, placed.height);
  move(placed.left, placed.top);
  if (settings.filePanelHeight > 0) {
    // The lower pane gets the rest of the height, but at least 100. For example, height 700 with a
    // saved 450 gives {450, 250}, and 700 with 650 gives {650, 100}.
    m_splitter->setSizes({settings.filePanelHeight, std::max(placed.height - settings.filePanelHeight, 100)});
  }
}

// Binds each command to its handler, and adds enabling rules for the commands that need a printer
// profile or a current file.
void MainWindow::serveCommands() {
  document::ui::Commands& c = *m_commands;
  c.serve(Command::SaveLayout, [this] { saveLayout(); });
  c.serve(Command::LoadLayout, [this] { loadLayout(); });
  c.serve(Command::SaveSession, [this] { saveSession(); });
  c.serve(Command::LoadSession, [this] { loadSession(); });
  // The flag is set before closing, because finishRun reads it through saveSettingsOnExit after
  // the event loop ends.
  c.serve(Command::ExitWithoutSaving, [this] {
    m_noSaveOnExit = true;
    close();
  });
  c.serve(Command::Exit, [this] { close(); });
  c.serve(Command::EditPage, [this] { editPage(); });
  c.serve(Command::Undo, [this] { (void)m_document->undo(); });
  c.serve(Command::Redo, [this] { (void)m_document->redo(); });
  // Each toggle flips one flag of the proof and passes the other one through unchanged.
  c.serve(Command::SoftProof, [this] {
    const document::PrintDocument::SoftProof now = m_document->softProof();
    m_document->setSoftProof({!now.on, now.markGamut});
  });
  c.serve(Command::MarkGamut, [this] {
    const document::PrintDocument::SoftProof now = m_document->softProof();
    m_document->setSoftProof({now.on, !now.markGamut});
  });
  // Proofing needs a printer profile to proof against.
  c.setRule(Command::SoftProof, [this] { return m_document->printerColour().managed(); });
  c.setRule(Command::MarkGamut, [this] { return m_document->printerColour().managed(); });
  c.serve(Command::DropBox, [this] { m_dropBox->openAt(QCursor::pos()); });
  c.serve(Command::PageMargins, [this] { editMargins(); });
  c.serve(Command::PrintPackages, [this] { editPackages(); });
  // Its items do the adding; the command itself shows them.
  c.serve(Command::AddAsPackage, [this] { m_packageMenu->popup(QCursor::pos()); });
  c.serve(Command::GlobalFilter,
          [this] { m_document->changeSettings([](persist::Settings& s) { s.globalFilter = !s.globalFilter; }); });
  // The document is changed first, then the cache reads the new value, and then the refresh
  // remakes the thumbnails with it.
  c.serve(Command::CameraOrientation, [this] {
    (void)m_document->setCameraOrientation(!m_document->settings().cameraOrientation);
    // The grid's thumbnails were made the other way.
    m_thumbnailCache->setCameraOrientation(m_document->settings().cameraOrientation);
    m_filePanel->refresh();
  });
  c.serve(Command::UnitEnglish, [this] { (void)m_document->setUnit(queue::Unit::English); });
  c.serve(Command::UnitMetric, [this] { (void)m_document->setUnit(queue::Unit::Metric); });
  c.serve(Command::SlideShow, [this] { (void)m_slideShow->run(); });
  c.serve(Command::BatchFilter, [this] { (void)m_filterEditor->run(); });
  c.serve(Command::FullScreenThumb, [this] { showFileFullScreen(); });
  c.serve(Command::ImageInfoThumb, [this] { showInformation(m_filePanel->currentFile()); });
  // Information and full screen need a current file, so they are disabled when the file panel has
  // none.
  c.setRule(Command::ImageInfoThumb, [this] { return !m_filePanel->currentFile().isEmpty(); });
  c.serve(Command::SlideShowOptions, [this] { (void)askSlideShowOptions(); });
  c.setRule(Command::FullScreenThumb, [this] { return !m_filePanel->currentFile().isEmpty(); });
  c.serve(Command::QuickStart, [this] { showHelp(1); });
  c.serve(Command::HelpContents, [this] { showHelp(0); });
  c.serve(Command::HowToCreatePages, [this] { showHelp(3); });
}

// Puts the command actions into the menu bar; the same QAction objects appear wherever a command
// is listed.
void MainWindow::buildMenus() {
  const auto add = [this](QMenu* menu, Command command) { menu->addAction(m_commands->action(command)); };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  for (Command command : {Command::SaveLayout, Command::LoadLayout, Command::SaveSession, Command::LoadSession}) {
    add(file, command);
  }
  file->addSeparator();
  add(file, Command::ExitWithoutSaving);
  add(file, Command::Exit);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("editMenu"));
  add(edit, Command::Undo);
  add(edit, Command::Redo);
  // How a picture slid in its frame on the page preview applies.
  edit->addSeparator();
  add(edit, Command::CopiesFollowFrame);

  QMenu* utilities = menuBar()->addMenu(QStringLiteral("&Utilities"));
  for (Command command : {Command::FlashCardCopy, Command::RunFileManager, Command::ThumbnailManager}) {
    add(utilities, command);
  }
  utilities->addSeparator();
  add(utilities, Command::HotFolderPrinting);
  add(utilities, Command::PrinterQueue);

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  for (Command command :
       {Command::PrintInterpolation, Command::HairlineBorder, Command::PrintPrescaling, Command::PrintSharpening,
        Command::PageMargins, Command::PrinterFont, Command::SoftProof, Command::MarkGamut}) {
    add(options, command);
  }
  options->addSeparator();
  for (Command command :
       {Command::GlobalFilter, Command::CameraOrientation, Command::SlideShowOptions, Command::FileManagerSetup}) {
    add(options, command);
  }
  options->addSeparator();
  add(options, Command::ThumbnailFont);
  add(options, Command::RefreshThumbs);
  options->addSeparator();
  add(options, Command::PrintPackages);
  options->addSeparator();
  // Interface and Units are submenus of Options.
  QMenu* interface = options->addMenu(QStringLiteral("Int&erface"));
  for (Command command : {Command::ViewThumbnails, Command::ViewNamesOnly, Command::SaveThumbnails}) {
    add(interface, command);
  }
  QMenu* units = options->addMenu(QStringLiteral("Uni&ts"));
  add(units, Command::UnitEnglish);
  add(units, Command::UnitMetric);

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  add(help, Command::QuickStart);
  add(help, Command::HelpContents);

  // Commands with a shortcut but no menu item act from anywhere in the
  // window; the page keys only where the sample page is (elsewhere the lists
  // page with them).
  for (Command command : {Command::Print, Command::RefreshFolder}) addAction(m_commands->action(command));
}

QString MainWindow::statusText() const {
  return m_status->text();
}

// Returns early only when the text is unchanged and a name is already set. On the first call, even
// an empty text sets the name "Status".
void MainWindow::showStatus() {
  const QString text = qs(m_document->statusText());
  if (text == m_status->text() && !m_status->accessibleName().isEmpty()) return;
  m_status->setText(text);
  // A named label reads out its name, not its text: the name carries the
  // text (and says so again each time it changes).
  m_status->setAccessibleName(text.isEmpty() ? QStringLiteral("Status") : QStringLiteral("Status: ") + text);
  m_status->setAccessibleDescription(text);
}

// The document's settings plus this window's geometry. The file panel's height is the splitter's
// first size, or 0 when it reports none.
persist::Settings MainWindow::currentSettings() const {
  persist::Settings settings = m_document->settings();
  const QRect placed = geometry();
  settings.mainWindow = {placed.left(), placed.top(), placed.width(), placed.height()};
  settings.filePanelHeight = m_splitter->sizes().value(0, 0);
  return settings;
}

bool MainWindow::browse(const fs::path& folder) {
  return m_filePanel->browse(folder);
}

const fs::path& MainWindow::browsedFolder() const {
  return m_filePanel->folder();
}

// Browses the photo's folder first; false if that fails, otherwise whatever showFile gives.
bool MainWindow::showPhoto(const fs::path& photo) {
  if (!m_filePanel->browse(photo.parent_path())) return false;
  return m_filePanel->showFile(qs(photo.string()));
}

// Asks only when the layout mode and count need a warning. No is the default button, so pressing
// Enter does not add.
bool MainWindow::confirmFreehandAdd(int fileCount) {
  return !queue::freehandAddNeedsWarning(m_document->layout().layoutMode, fileCount) ||
         QMessageBox::warning(this, windowTitle(), qs(queue::freehandAddWarning()), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

// A refusal is shown, but the selection is cleared and the commands refreshed in every case.
void MainWindow::reportAdd(const queue::AddOutcome& outcome) {
  if (!outcome.refusal.empty()) showError(qs(outcome.refusal));
  m_filePanel->clearSelection();
  m_commands->refresh();
}

// Gives an empty ask when preview is off. The returned lambda holds a reference to the caller's
// window pointer, so the caller must keep that pointer alive while the ask is in use, as addFiles
// and dropFiles do on their stacks.
queue::PreviewAsk MainWindow::previewAsk(bool preview, std::unique_ptr<viewer::ui::PreviewWindow>& window) {
  if (!preview) return {};
  window = std::make_unique<viewer::ui::PreviewWindow>(this);
  return [this, &window](const std::string& file) {
    // The picture with its own proportions, fitted and centred.
    QImage picture = m_pictures->picture(file, QSize(400, 300));
    // An unreadable file still gets a picture of the same size to ask about.
    if (picture.isNull()) picture = document::ui::unreadablePicture(QSize(400, 300));
    return window->ask(qs(fs::path(file).filename().string()), picture);
  };
}

void MainWindow::addFiles(const QStringList& files, bool preview) {
  if (files.isEmpty() || !confirmFreehandAdd(static_cast<int>(files.size()))) return;
  std::unique_ptr<viewer::ui::PreviewWindow> window;
  const queue::PreviewAsk ask = previewAsk(preview, window);
  reportAdd(m_document->addFiles(toPaths(files), m_filePanel->copies(), ask));
}

// Selecting the dropped names first makes files from the browsed folder come back in the panel's
// order. Other dropped image files are then appended in drop order.
QStringList MainWindow::filesOfDrop(const QStringList& dropped) {
  // What was dragged from the file panel becomes its selection, as the add
  // takes it, in the panel's order.
  m_filePanel->selectFiles(dropped);
  QStringList files = m_filePanel->selectedFiles();
  // Photos dragged from a file manager need not be in the folder browsed:
  // they come as they are, images only (a folder or a document is passed over).
  for (const QString& file : dropped) {
    // Skips names already taken and anything that is not a file, such as folders.
    if (files.contains(file) || !QFileInfo(file).isFile()) continue;
    if (files::isImageFileName(QFileInfo(file).fileName().toStdString())) files << file;
  }
  return files;
}

void MainWindow::dropFiles(QPoint point, const QStringList& dropped, queue::Size previewSize) {
  const QStringList files = filesOfDrop(dropped);
  if (files.isEmpty() || !confirmFreehandAdd(static_cast<int>(files.size()))) return;
  // The preview-before-adding switch holds for a drop as for every add.
  std::unique_ptr<viewer::ui::PreviewWindow> window;
  const queue::PreviewAsk ask = previewAsk(m_filePanel->previewBeforeAdding(), window);
  // The drop point and the preview size go to the document, which uses them to place the new
  // entries.
  reportAdd(m_document->dropFiles(toPaths(files), m_filePanel->copies(), {point.x(), point.y()}, previewSize, ask));
}

void MainWindow::editMargins() {
  const queue::LayoutState& state = m_document->layout();
  const std::optional<queue::Margins> margins = m_marginsDialog->ask(
      {state.marginLeft, state.marginRight, state.marginTop, state.marginBottom}, state.unit, m_document->metrics());
  // Nothing changes when the dialog gives no margins.
  if (margins) (void)m_document->setMargins(*margins);
}

void MainWindow::saveLayout() {
  const QString file = m_chooseFile(FileChoice::SaveLayout);
  if (file.isEmpty()) return;
  const Status written = m_document->saveLayout(file.toStdString());
  if (!written.ok()) showError(qs(written.message()));
}

void MainWindow::loadLayout() {
  const QString file = m_chooseFile(FileChoice::LoadLayout);
  if (file.isEmpty()) return;
  // No value means the file could not be read at all. A refusal means it was read but is not a
  // layout, and in both cases the document is left untouched.
  const std::optional<persist::LayoutFileRead> read = persist::readLayoutFile(file.toStdString());
  if (!read) {
    showError(file + QStringLiteral(" could not be read."));
    return;
  }
  if (read->refusal) {
    showError(qs(*read->refusal));
    return;
  }
  (void)m_document->loadLayout(read->layout);
}

void MainWindow::saveSession() {
  const QString file = m_chooseFile(FileChoice::SaveSession);
  if (file.isEmpty()) return;
  const Status written = m_document->saveSession(file.toStdString());
  if (!written.ok()) showError(qs(written.message()));
}

void MainWindow::loadSession() {
  const QString file = m_chooseFile(FileChoice::LoadSession);
  if (!file.isEmpty()) (void)openSessionFile(file);
}

// Returns true once the session is applied, even when problems are reported. The problems are
// joined one per line and trimmed, so no empty line ends the message.
bool MainWindow::openSessionFile(const QString& file) {
  const std::optional<persist::SessionRead> session = persist::readSessionFile(file.toStdString());
  if (!session) {
    showError(file + QStringLiteral(" could not be read."));
    return false;
  }
  // A file that is not a session leaves the queue and the options as they were.
  if (session->refusal) {
    showError(qs(*session->refusal));
    return false;
  }
  const std::vector<std::string> problems = m_document->openSession(*session);
  QString text;
  for (const std::string& problem : problems) text += qs(problem) + QLatin1Char('\n');
  if (!text.isEmpty()) QMessageBox::information(this, windowTitle(), text.trimmed());
  return true;
}

// One window per page number. The QPointer becomes null when that window deletes itself on close,
// so the next call makes a new one, and otherwise the open one is raised.
void MainWindow::showHelp(int page) {
  QPointer<QWidget>& window = m_helpWindows[page];
  if (!window) {
    window = new HelpWindow(page, m_startupFolder, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

// run blocks until the editor closes. The preview is suspended only for that time, and the
// connections end with the editor, which lives on the stack.
void MainWindow::editPage() {
  queue::ui::PageEditorWindow editor(*m_commands, *m_pictures, this);
  connect(&editor, &queue::ui::PageEditorWindow::printPageRequested, m_printCommands, &print::PrintCommands::printPage);
  connect(m_printCommands, &print::PrintCommands::pageJobStatus, &editor,
          &queue::ui::PageEditorWindow::showPrintStatus);
  m_previewPanel->setSuspended(true);
  editor.run();
  m_previewPanel->setSuspended(false);
}

void MainWindow::showFileFullScreen() {
  // The pointer goes back over the grid when the view closes.
  viewer::ui::showFileAlone(*m_fullScreen, *m_pictures, m_filePanel->currentFile(), *this);
}

// Gives false when the dialog is cancelled, leaving the settings as they were.
bool MainWindow::askSlideShowOptions() {
  const std::optional<viewer::SlideShowOptions> chosen =
      m_slideShowOptions->ask(viewer::slideShowOptionsOf(m_document->settings()));
  if (!chosen) return false;
  m_document->changeSettings([&chosen](persist::Settings& s) { viewer::storeSlideShowOptions(*chosen, s); });
  return true;
}

// answer.saved tells the document whether the gamma is kept beyond this run. Both viewers
// redisplay with the new gamma.
void MainWindow::calibrateGamma() {
  const viewer::ui::GammaWindow::Answer answer = m_gammaWindow->ask(m_document->monitorGamma());
  // Cancel keeps the gamma tried for this run, without saving it.
  m_document->setMonitorGamma(answer.gamma, answer.saved);
  m_slideShow->redisplay();
  m_filterEditor->redisplay();
}

// A cancelled measurement changes nothing and redraws nothing.
void MainWindow::measureAspect() {
  const std::optional<double> aspect =
      m_aspectWindow->ask(viewer::ui::screenAspectFor(*m_slideShow, m_document->settings().screenAspect));
  if (!aspect) return;
  m_document->changeSettings([&aspect](persist::Settings& s) { s.screenAspect = *aspect; });
  m_slideShow->redisplay();
  m_filterEditor->redisplay();
}

void MainWindow::showInformation(const QString& file) {
  info::ui::showFileInformation(*m_information, *m_document, file);
}

// With nothing selected, only a hint appears in the status line. The Freehand warning counts every
// print: 3 files with a 4-print package count as 12.
void MainWindow::addPackage(const QStringList& files, const queue::PrintPackage& package) {
  if (files.isEmpty()) {
    m_document->setStatus("Select the photos to add as the package \"" + package.name + "\" first");
    return;
  }
  // In "Freehand" every print of the package lands at the same point.
  if (!confirmFreehandAdd(static_cast<int>(files.size()) * queue::packagePrintCount(package))) return;
  const queue::AddOutcome outcome = m_document->addPackage(toPaths(files), package);
  // Unreadable files are listed in their own warning before the usual report of the add.
  if (!outcome.unreadable.empty()) {
    QString text = QStringLiteral("These files could not be read and were not added:");
    for (const std::string& file : outcome.unreadable) text += QLatin1Char('\n') + qs(file);
    QMessageBox::warning(this, windowTitle(), text);
  }
  reportAdd(outcome);
}

// The drop box reloads the packages only when the editor says they changed.
void MainWindow::editPackages() {
  if (m_packagesWindow->edit(m_startupFolder / queue::kPrintPackagesFileName, m_document->layout().unit)) {
    m_dropBox->reloadPackages();
  }
}

void MainWindow::showError(const QString& text) {
  QMessageBox::critical(this, windowTitle(), text);
}

// While printing, the close is ignored and the Print action is triggered, which stops the job. A
// later close request then goes through.
void MainWindow::closeEvent(QCloseEvent* event) {
  // A running job is stopped first; the window closes on the next request.
  if (m_document->printing()) {
    m_commands->action(Command::Print)->trigger();
    event->ignore();
    return;
  }
  event->accept();
}

// Gives false, leaving failure untouched, when settings are not to be saved or Shift was held.
// When writing fails, the message goes into failure only if a pointer was given.
bool finishRun(const MainWindow& window, const fs::path& startupFolder, bool shiftHeld, std::string* failure) {
  if (!window.saveSettingsOnExit() || shiftHeld) return false;
  const Status written = persist::writeSettings(startupFolder, window.currentSettings());
  if (!written.ok() && failure) *failure = written.message();
  return written.ok();
}

}  // namespace lumora::app
