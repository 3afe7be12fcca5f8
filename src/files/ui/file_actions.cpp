#include "files/ui/file_actions.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <ctime>
#include <filesystem>

#include "document/print_document.h"
#include "document/ui/text.h"
#include "enhance/filter_file.h"
#include "files/auto_rename.h"
#include "files/file_commands.h"
#include "files/thumbnail_cache.h"
#include "files/ui/browse_folders_window.h"
#include "files/ui/file_panel.h"
#include "files/ui/flash_card_window.h"
#include "files/ui/folder_list.h"
#include "files/ui/transfer_prompts.h"
#include "files/ui/user_prompt.h"
#include "files/user_paths.h"

namespace lumora::files::ui {

namespace fs = std::filesystem;
using document::ui::Command;
using document::ui::qs;
using document::ui::toPaths;

FileActions::FileActions(document::ui::Commands& commands, FilePanel& panel, const ThumbnailCache& cache,
                         QWidget* window)
    : QObject(window), m_commands(commands), m_panel(panel), m_cache(cache), m_window(window) {
  m_launch = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  m_browse = new BrowseFoldersWindow(window);
  m_flashCard = new FlashCardWindow(*m_browse, commands.document().codecFactory(), window);
  m_userPrompt = new UserPrompt(QStringLiteral("User Prompt"), window);
  m_userPrompt->setObjectName(QStringLiteral("userPrompt"));
  m_fileManagerWindow = new UserPrompt(QStringLiteral("Location of File Manager"), window);
  m_fileManagerWindow->setObjectName(QStringLiteral("fileManagerWindow"));

  document::ui::Commands& c = m_commands;
  c.serve(Command::FlashCardCopy, [this] { runFlashCard(); });
  c.serve(Command::RunFileManager, [this] { runFileManager(qs(m_panel.folder().string())); });
  c.serve(Command::ThumbnailManager, [this] {
    // The folder is made first, so the file manager has something to open.
    std::error_code error;
    fs::create_directories(m_cache.folder(), error);
    runFileManager(qs(m_cache.folder().string()));
  });
  c.serve(Command::FileManagerSetup, [this] { setUpFileManager(); });
  c.serve(Command::CopyImages, [this] { transferSelected(TransferMode::Copy); });
  c.serve(Command::MoveImages, [this] { transferSelected(TransferMode::Move); });
  c.serve(Command::RenameImages, [this] { renameSelected(); });
  c.serve(Command::AutoRenameImages, [this] { autoRenameSelected(); });
  c.serve(Command::DeleteImages, [this] { removeSelected(false); });
  c.serve(Command::RecycleImages, [this] { removeSelected(true); });
  for (Command command : {Command::CopyImages, Command::MoveImages, Command::RenameImages, Command::AutoRenameImages,
                          Command::DeleteImages, Command::RecycleImages}) {
    c.setRule(command, [this] { return fileCommandsEnabled(); });
  }
  // Back from the file manager, the folder is read again.
  window->installEventFilter(this);
}

bool FileActions::fileCommandsEnabled() const {
  std::vector<std::string> queued;
  for (const queue::QueueEntry& entry : m_commands.document().printQueue().entries()) queued.push_back(entry.fileName);
  return files::fileCommandsEnabled(toPaths(m_panel.selectedFiles()), queued);
}

bool FileActions::queueNoteAccepted() {
  if (m_commands.document().printQueue().entryCount() == 0) return true;
  return QMessageBox::warning(m_window, m_window->windowTitle(), qs(kQueueNote), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Ok) == QMessageBox::Ok;
}

bool FileActions::askYesNo(const QString& question) {
  return QMessageBox::question(m_window, m_window->windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void FileActions::runFlashCard() {
  document::PrintDocument& doc = m_commands.document();
  const persist::Settings& settings = doc.settings();
  const FlashCardWindow::Outcome outcome = m_flashCard->run(
      {qs(settings.flashPattern), qs(settings.flashFrom), qs(settings.flashTo), qs(settings.renameTemplate)});
  doc.changeSettings([&outcome](persist::Settings& s) {
    s.flashPattern = outcome.texts.filePattern.toStdString();
    s.flashFrom = outcome.texts.from.toStdString();
    s.flashTo = outcome.texts.to.toStdString();
    s.renameTemplate = outcome.texts.renameTemplate.toStdString();
  });
  std::error_code error;
  if (!outcome.transferred) {
    // The working folder is the one being browsed again.
    fs::current_path(m_panel.folder(), error);
    return;
  }
  // The main window follows the TO folder, or shows what arrived there.
  const fs::path to = normalFolder(outcome.texts.to.toStdString());
  if (to.empty() || to == m_panel.folder() || !m_panel.browse(to)) m_panel.refresh();
}

void FileActions::transferSelected(TransferMode mode) {
  if (!queueNoteAccepted()) return;
  const QString title = m_window->windowTitle();
  const fs::path source = m_panel.folder();
  const std::optional<QString> chosen = m_browse->ask(source, true, true);
  if (!chosen) return;
  TransferCommand command;
  command.mode = mode;
  command.sourceFolder = source;
  // A relative path is taken from the folder being browsed.
  command.targetFolder = (source / chosen->toStdString()).lexically_normal();
  command.targetShown = folderText(command.targetFolder);
  command.texts = kFileCommandCheckTexts;
  command.codec = &m_commands.document().codec();
  for (const QString& file : m_panel.selectedFiles()) command.files.emplace_back(file.toStdString());
  command.thumbnails = &m_cache;

  // The browse window stays open during the run and carries its progress.
  TransferPrompts prompts(m_window, title);
  prompts.onStatus = [this](const QString& text) { m_browse->setStatus(text); };
  // Closing the window ends the run after the current file.
  prompts.stopRequested = [this] { return m_browse->closedByUser(); };
  prompts.onTargetCreated = [this](const fs::path&) { m_browse->rereadLater(); };
  const TransferCommandResult result = runTransferCommand(command, prompts, m_seam);
  if (!result.ran) {
    m_browse->finish();
    return;
  }
  // Failed files and those never reached stay selected no more.
  QStringList transferred;
  for (const TransferredFile& file : result.run.files) {
    if (file.status.ok() && mode == TransferMode::Copy) transferred << qs(file.source.string());
  }
  m_panel.selectFiles(transferred);
  prompts.warnOfShortfall(result.run, mode, /*details=*/false);
  QMessageBox::information(m_window, title, qs(transferCompleteText(result.run.done, result.run.total, mode)));
  m_browse->finish();
  m_panel.rereadFolders();
}

void FileActions::renameSelected() {
  if (!queueNoteAccepted()) return;
  const QString title = m_window->windowTitle();
  for (const QString& file : m_panel.selectedFiles()) {
    const fs::path path = file.toStdString();
    const std::string oldName = path.filename().string();
    QString typed = qs(oldName);
    for (;;) {
      const std::optional<QString> answer = m_userPrompt->ask(qs(renamePromptLabel(oldName)), typed);
      if (!answer) {
        // Cancel ends the command; names already given stay.
        m_panel.refresh();
        return;
      }
      typed = *answer;
      const RenameResult result = renameImage(path, renamedName(oldName, typed.toStdString()), m_cache);
      if (result == RenameResult::Renamed || result == RenameResult::Unchanged) break;
      QMessageBox::critical(m_window, title,
                            qs(result == RenameResult::TargetExists ? kTargetExists : kReadWriteError));
    }
  }
  m_panel.refresh();
}

void FileActions::autoRenameSelected() {
  if (!queueNoteAccepted()) return;
  const QStringList selected = m_panel.selectedFiles();
  const std::string renameTemplate = m_commands.document().settings().renameTemplate;
  // The template is the flash card window's; a damaged one would rename
  // nothing without a word.
  if (!isValidRenameTemplate(renameTemplate)) {
    QMessageBox::warning(m_window, m_window->windowTitle(),
                         QStringLiteral("The rename template \"%1\" has a formatting error. Correct it in "
                                        "Utilities, Flash Card Copy/Move.")
                             .arg(qs(renameTemplate)));
    return;
  }
  if (!askYesNo(qs(autoRenameQuestion(static_cast<int>(selected.size()))))) return;
  std::vector<fs::path> files;
  for (const QString& file : selected) files.emplace_back(file.toStdString());
  (void)autoRenameInPlace(files, renameTemplate, m_cache, &m_commands.document().codec());
  m_panel.refresh();
}

void FileActions::removeSelected(bool recycle) {
  if (!queueNoteAccepted()) return;
  const QStringList selected = m_panel.selectedFiles();
  const int count = static_cast<int>(selected.size());
  if (!askYesNo(qs(recycle ? recycleQuestion(count) : deleteQuestion(count)))) return;
  if (!recycle) {
    // Last to first, as the list shows them.
    for (auto file = selected.crbegin(); file != selected.crend(); ++file) {
      (void)deleteImage(file->toStdString(), m_cache);
    }
    m_panel.refresh();
    return;
  }
  // The user's trash is made where it is missing: without it the files
  // would have nowhere to go (and must never get a trash of their own in
  // the photo folder). Photos of every disk go there, to be restored from
  // one place.
  const fs::path trash = homeTrashFolder();
  const bool haveTrash = ensureTrashFolder(trash);
  int failed = 0;
  std::string firstCause;
  for (auto file = selected.crbegin(); file != selected.crend(); ++file) {
    const Status sent = haveTrash ? recycleImage(file->toStdString(), trash, m_cache, std::time(nullptr))
                                  : Status::failure("The trash folder " + trash.string() + " could not be made.");
    if (!sent.ok() && failed++ == 0) firstCause = sent.message();
  }
  m_panel.refresh();
  if (failed > 0) {
    QMessageBox::warning(m_window, m_window->windowTitle(), qs(recycleFailedText(failed, firstCause)));
  }
}

void FileActions::runFileManager(const QString& folder) {
  // Whatever happens, the folder is read again when the user comes back.
  m_rereadOnReturn = true;
  const QString program = qs(m_commands.document().settings().fileManager);
  if (program.isEmpty()) return;
  // A bare program name is looked up where the shell would find it.
  const QString found = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
  const QFileInfo info(found);
  // A missing program does nothing, but the status line says why: the
  // default, xdg-open, is only recommended by the package.
  if (found.isEmpty() || !info.isFile() || !info.isExecutable()) {
    std::string why = "The file manager " + program.toStdString() + " was not found";
    why += program == QStringLiteral("xdg-open") ? " (the xdg-utils package provides it)" : "";
    m_commands.document().setStatus(why + "; choose one with File Manager Setup.");
    return;
  }
  if (!m_launch(found, {folder}))
    m_commands.document().setStatus("The file manager " + found.toStdString() + " could not be started.");
}

void FileActions::setUpFileManager() {
  const std::optional<QString> chosen =
      m_fileManagerWindow->ask(QStringLiteral("Directory and filename of file manager (Ex: xdg-open)"),
                               qs(m_commands.document().settings().fileManager));
  if (!chosen) return;
  m_commands.document().changeSettings([&chosen](persist::Settings& s) { s.fileManager = chosen->toStdString(); });
}

bool FileActions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::WindowActivate && m_rereadOnReturn) {
    m_rereadOnReturn = false;
    m_panel.rereadFolders();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lumora::files::ui
