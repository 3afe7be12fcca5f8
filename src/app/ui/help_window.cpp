/*
 * Builds the modeless help dialogs. Pages 1 to 3 are fixed HTML strings, and any other page number
 * shows the user guide, an HTML folder found on disk. helpFolderCandidates lists the folders to
 * try, helpFolder picks the first that holds the index page, and showGuide ties a QTextBrowser to
 * Back, Forward and Contents buttons. When no folder holds the index, the window lists the folders
 * it searched and the short built-in pages, so it is never blank. The Quick Start page's extra
 * button opens a separate Getting Started window that deletes itself when closed.
 */
#include "app/ui/help_window.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

// Set by the build: the guide's folder relative to the installed program's.
#ifndef LUMORA_HELP_FROM_PROGRAM
#define LUMORA_HELP_FROM_PROGRAM "../share/lumora/help"
#endif

namespace lumora::app {

namespace fs = std::filesystem;

namespace {

// Shown alone on page 1 and again in the text given when the guide cannot be found.
const char* kQuickStart =
    "<h3>Quick Start</h3>"
    "<p>Choose a folder on the left. Select images in the file list and double-click, press Insert, or drag them "
    "onto the sample page to put them into the View/Print Queue. <b>Copies:</b> adds each image that many times.</p>"
    "<p>Set the largest print size of new images under <b>Initial Bounds</b>: type inches (4), millimetres (102mm) "
    "or a count of prints across the page (2x), or pick a standard size. <b>For best fit:</b> decides whether the "
    "image or the bounds turn when their orientations differ, or whether the image is cut to the bounds.</p>"
    "<p>The sample page shows the pages as they will print. Use the arrows or <b>Page:</b> to move between pages, "
    "click an image to mark it, right-click to mark the whole page, and press Delete to take marked images out of "
    "the queue.</p>";

// Added only to page 1, pointing from the short page to the full guide.
const char* kGuideHint = "<p>The full user guide is under <b>Help, Contents</b> (F1).</p>";

// Page 2, and part of the text given when the guide cannot be found.
const char* kGettingStarted =
    "<h3>Getting Started:</h3>"
    "<p>1. Pick the printer and its paper with <b>Printer Setup</b> on the Queue Actions tab.</p>"
    "<p>2. Choose the page orientation and how images are positioned on the Document tab: Center spreads each page, "
    "Compact packs images into the upper left corner, Template uses the grid of the current bounds, Optimize fills "
    "gaps with smaller images, Manual prints one image per page at a fixed place, Freehand keeps the places you "
    "choose.</p>"
    "<p>3. Add images, check the pages, and save the whole job with <b>File, Save Current SESSION</b> to print it "
    "again later.</p>";

// Page 3, and the last part of the text given when the guide cannot be found.
const char* kCreatePages =
    "<h3>How to efficiently create an image document</h3>"
    "<p>Drag thumbnails or file names onto the sample page. Dropped on the left half of an image, they are inserted "
    "before it; on the right half, after it; on white space, they are added at the end of the queue.</p>"
    "<p>Set the bounds before you add images: each image is fitted when it is added. To change the size of images "
    "already queued, mark them and use <b>Apply to images in the queue</b>.</p>";

// Converts through the path's narrow string, as the rest of this file does for every folder it
// shows or loads.
QString qs(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// Said in place of the guide when it cannot be found, so the window is never
// blank: where the program looked, how to put it right, and the short pages.
QString missingGuideText(const std::vector<fs::path>& searched) {
  // The %1 placeholder is filled before any folder name is appended, so a '%' in a folder name is
  // never taken as a placeholder.
  QString text = QStringLiteral(
                     "<h3>The Lumora user guide was not found</h3>"
                     "<p>Lumora looked for its first page, <b>%1</b>, in these folders:</p><ul>")
                     .arg(QString::fromLatin1(kHelpIndexName));
  // Escaped so a folder name holding '<' or '&' shows as text instead of being read as markup.
  for (const fs::path& folder : searched) text += QStringLiteral("<li>") + qs(folder).toHtmlEscaped() + "</li>";
  text += QStringLiteral(
      "</ul><p>The guide is installed with the program, in <b>share/lumora/help</b> beside the folder that holds "
      "the program. Install Lumora again, or set the environment variable <b>LUMORA_HELP_DIR</b> to the folder "
      "that holds the guide.</p><hr>");
  return text + QString::fromUtf8(kQuickStart) + QString::fromUtf8(kGettingStarted) + QString::fromUtf8(kCreatePages);
}

// Adds an action-role button with an object name, so it can be found by name.
QPushButton* addButton(QDialogButtonBox* buttons, const QString& text, const char* name) {
  QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
  button->setObjectName(QString::fromLatin1(name));
  // Enter belongs to the page (it follows the focused link), not to a button.
  button->setAutoDefault(false);
  return button;
}

// The guide in the browser, with Back, Forward and Contents buttons.
void showGuide(QTextBrowser* text, QDialogButtonBox* buttons) {
  // Back and Forward start disabled. They are enabled only when the browser reports history
  // through backwardAvailable and forwardAvailable.
  QPushButton* back = addButton(buttons, QStringLiteral("&Back"), "helpBack");
  QPushButton* forward = addButton(buttons, QStringLiteral("&Forward"), "helpForward");
  QPushButton* contents = addButton(buttons, QStringLiteral("C&ontents"), "helpContents");
  back->setEnabled(false);
  forward->setEnabled(false);
  const fs::path folder = helpFolder();
  // An empty path from helpFolder means no candidate holds the index page. Contents is disabled
  // because there is no page to return to.
  if (folder.empty()) {
    contents->setEnabled(false);
    // Builds the list from the same program folder that helpFolder used, so the folders shown are
    // the ones actually searched.
    text->setHtml(missingGuideText(helpFolderCandidates(QCoreApplication::applicationDirPath().toStdString())));
    return;
  }
  const QUrl index = QUrl::fromLocalFile(qs(folder / kHelpIndexName));
  // Relative names the browser loads are looked up in the guide's folder.
  text->setSearchPaths({qs(folder)});
  QObject::connect(back, &QPushButton::clicked, text, &QTextBrowser::backward);
  QObject::connect(forward, &QPushButton::clicked, text, &QTextBrowser::forward);
  // The index URL is captured by value, so Contents works after this function returns.
  QObject::connect(contents, &QPushButton::clicked, text, [text, index] { text->setSource(index); });
  QObject::connect(text, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
  QObject::connect(text, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
  // The first page is set after the connections, so any history signal from loading it already
  // reaches the buttons.
  text->setSource(index);
}

}  // namespace

// A non-empty LUMORA_HELP_DIR replaces every other place. Otherwise there are three paths relative
// to the program folder, normalised and kept in first-seen order without repeats. Example with the
// default macro and program folder /usr/bin: /usr/share/lumora/help twice (the second is dropped)
// and /share/lumora/help.
std::vector<fs::path> helpFolderCandidates(const fs::path& programFolder) {
  const QString chosen = qEnvironmentVariable("LUMORA_HELP_DIR");
  if (!chosen.isEmpty()) return {fs::path(chosen.toStdString()).lexically_normal()};
  const fs::path inTree = fs::path("share") / "lumora" / "help";
  std::vector<fs::path> folders;
  for (const fs::path& relative : {fs::path(LUMORA_HELP_FROM_PROGRAM), ".." / inTree, ".." / (".." / inTree)}) {
    const fs::path folder = (programFolder / relative).lexically_normal();
    // A linear search is enough for three entries, and it keeps the search order.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

// The error_code overload means an unreadable folder counts as not found instead of throwing. A
// folder named index.html does not count, because only a regular file matches.
fs::path helpFolder() {
  for (const fs::path& folder : helpFolderCandidates(QCoreApplication::applicationDirPath().toStdString())) {
    std::error_code error;
    if (fs::is_regular_file(folder / kHelpIndexName, error)) return folder;
  }
  return {};
}

// The page number picks the title, the text and the size. Every number other than 1 to 3 falls to
// the guide.
HelpWindow::HelpWindow(int page, const std::filesystem::path& startupFolder, QWidget* parent) : QDialog(parent) {
  // Help stays open beside the main window while the user works.
  setModal(false);
  setWindowModality(Qt::NonModal);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QTextBrowser(this);
  text->setObjectName(QStringLiteral("helpText"));
  text->setAccessibleName(QStringLiteral("Help text"));
  // Links with an outside scheme open in the desktop's browser, while links inside the guide stay
  // in this window.
  text->setOpenExternalLinks(true);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  close->setText(QStringLiteral("&Close"));
  close->setObjectName(QStringLiteral("helpClose"));
  // The Close button's rejected signal closes the dialog. With WA_DeleteOnClose, which
  // MainWindow::showHelp sets, closing also deletes it.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  switch (page) {
    case 1: {
      setWindowTitle(QStringLiteral("Quick Start Info"));
      text->setHtml(QString::fromUtf8(kQuickStart) + QString::fromUtf8(kGuideHint));
      QPushButton* more = addButton(buttons, QStringLiteral("&Getting Started"), "helpGettingStarted");
      // startupFolder is captured by value because the lambda outlives the constructor. The new
      // window's parent is this dialog's parent, not this dialog, so it survives when Quick Start
      // is closed; each click makes another window.
      connect(more, &QPushButton::clicked, this, [this, startupFolder] {
        auto* second = new HelpWindow(2, startupFolder, parentWidget());
        // Nothing else keeps this window, so it deletes itself when closed.
        second->setAttribute(Qt::WA_DeleteOnClose);
        second->show();
      });
      resize(520, 420);
      break;
    }
    case 2:
      setWindowTitle(QStringLiteral("Getting Started"));
      text->setHtml(QString::fromUtf8(kGettingStarted));
      resize(520, 420);
      break;
    case 3:
      setWindowTitle(QStringLiteral("How to efficiently create an image document"));
      text->setHtml(QString::fromUtf8(kCreatePages));
      resize(520, 420);
      break;
    // Covers page 0 and any number outside 1 to 3.
    default:
      setWindowTitle(QStringLiteral("Lumora Help"));
      showGuide(text, buttons);
      resize(760, 580);
      break;
  }
}

}  // namespace lumora::app
