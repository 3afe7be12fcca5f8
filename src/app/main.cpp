// Lumora: start-up, the run, and the end of the run.

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/running_instance.h"
#include "app/ui/main_window.h"
#include "common/process_setup.h"
#include "document/ui/queue_keeper.h"
#include "files/file_grid.h"
#include "imaging/codec_backend.h"
#include "persist/program_folders.h"
#include "persist/settings_file.h"
#include "print/printer_setup.h"
#include "print/system_paper.h"
#include "print/ui/qt_print_device.h"
#include "print/ui/qt_printer_system.h"

namespace {

// A path given at start or handed over by a later start: a folder is
// browsed, an image shown selected in its folder (as a file manager hands
// over the types the desktop entry names), anything else read as a session.
void openPath(lumora::app::MainWindow& window, const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    (void)window.browse(path.toStdString());
  } else if (lumora::files::isImageFileName(info.fileName().toStdString())) {
    (void)window.showPhoto(info.absoluteFilePath().toStdString());
  } else {
    (void)window.openSessionFile(path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  lumora::setUpProcess();
  // --help and --version answer without a display.
  QCoreApplication::setApplicationName(QStringLiteral("lumora"));
  QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Lumora prints many photographs at once: browse folders, queue images with a print size each,\n"
                     "and print the pages. Settings live in $XDG_CONFIG_HOME/lumora (~/.config/lumora), thumbnails in\n"
                     "$XDG_CACHE_HOME/lumora (~/.cache/lumora); a start folder holding lumora.ini keeps both there."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and end."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and end."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("PATH"),
                               QStringLiteral("A session file (.ses) to open, a folder to browse, or an image whose "
                                              "folder is browsed, at start."),
                               QStringLiteral("[PATH]"));
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "lumora: %s\nTry 'lumora --help'.\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("lumora"))),
               stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("lumora %s\n", LUMORA_VERSION);
    return 0;
  }
  if (parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "lumora: give one session or folder at most\nTry 'lumora --help'.\n");
    return 2;
  }
  // Relative to the folder the program starts in, before browsing moves it.
  const QString opened = parser.positionalArguments().isEmpty()
                             ? QString()
                             : QFileInfo(parser.positionalArguments().first()).absoluteFilePath();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumora"));
  // Every window takes the icon the desktop shows for the program; the
  // desktop file's name lets a Wayland compositor match the two.
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/lumora/lumora-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("lumora"));

  // The settings, the printer setup and the global filter live in the
  // user's configuration folder, the thumbnails in the cache folder; a
  // start folder that holds a settings file keeps them all (portable use).
  std::error_code error;
  const lumora::persist::ProgramFolders folders =
      lumora::persist::programFolders(fs::current_path(error), lumora::persist::userFolderVariables());
  const lumora::Status foldersMade = lumora::persist::makeProgramFolders(folders);
  const fs::path startupFolder = folders.settings;
  // A window already open on these settings takes the path instead.
  const QString instance = lumora::app::instanceName(folders.settings);
  if (lumora::app::handToRunningInstance(instance, opened)) {
    std::fprintf(stderr, "lumora: handed over to the window already open\n");
    return 0;
  }
  const bool shiftAtStart = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  const lumora::persist::SettingsRead settings = lumora::persist::readSettings(startupFolder, shiftAtStart);

  lumora::imaging::CodecBackend codec;
  lumora::print::QtPrintDevice printer;
  lumora::print::QtPrinterSystem printers(printer);
  // The printer of the last run, with its settings, unless Shift was held.
  const fs::path printerSetup = startupFolder / lumora::persist::kPrinterSetupFileName;
  std::optional<std::string> printerMessage;
  if (lumora::persist::shouldReadPrinterSetup(startupFolder, settings)) {
    printerMessage = lumora::print::readPrinterSetup(printerSetup, printers);
  }
  // A folder given at start is the first one browsed: the window does not
  // list the last run's folder and start on its thumbnails first.
  const bool openedFolder = !opened.isEmpty() && QFileInfo(opened).isDir();
  lumora::persist::SettingsRead startSettings = settings;
  if (openedFolder) startSettings.settings.browseFolder = opened.toStdString();
  lumora::app::MainWindow window(codec, lumora::imaging::CodecBackend::factory(), printer, folders, startSettings);
  // A first start on metric paper shows its sizes in millimetres (converted
  // as the "Metric" choice converts them).
  if (!settings.fileFound &&
      lumora::print::isMetricPaper(printer.printer().pageLayout().pageSize().key().toStdString())) {
    (void)window.document().setUnit(lumora::queue::Unit::Metric);
  }
  window.show();
  if (!foldersMade.ok()) {
    QMessageBox::warning(&window, window.windowTitle(),
                         QStringLiteral("The settings and the thumbnail cache cannot be kept:\n%1")
                             .arg(QString::fromStdString(foldersMade.message())));
  }
  std::error_code notSame;
  if (!opened.isEmpty() && !(openedFolder && fs::equivalent(window.browsedFolder(), opened.toStdString(), notSame))) {
    openPath(window, opened);
  }
  // Later starts hand their path over to this window.
  lumora::app::InstanceServer instanceServer(instance, [&window](const QString& path) {
    if (!path.isEmpty()) openPath(window, path);
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
  });
  if (printerMessage) QMessageBox::information(&window, window.windowTitle(), QString::fromStdString(*printerMessage));
  // A queue the last run left behind (it did not end normally) is offered
  // before this run's queue takes its place.
  (void)lumora::document::ui::QueueKeeper::offerRestore(
      &window, folders.state, [&window](const QString& file) { return window.openSessionFile(file); });
  lumora::document::ui::QueueKeeper queueKeeper(window.document(), folders.state);
  // For the start-up benchmark: end as soon as the shown window is idle.
  if (qEnvironmentVariableIsSet("LUMORA_QUIT_WHEN_SHOWN")) QTimer::singleShot(0, &application, &QApplication::quit);
  const int result = QApplication::exec();
  queueKeeper.endCleanly();

  // Shift held at the end, or "Exit Without Saving Settings", keeps the file.
  const bool shiftAtEnd = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  std::string failure;
  if (lumora::app::finishRun(window, startupFolder, shiftAtEnd, &failure)) {
    (void)lumora::print::writePrinterSetup(printerSetup, printers);
  } else if (!failure.empty()) {
    // Never lost without a word: the next start would come back without them.
    QMessageBox::warning(nullptr, QStringLiteral("Lumora"),
                         QStringLiteral("The settings could not be saved.\n%1").arg(QString::fromStdString(failure)));
  }
  return result;
}
