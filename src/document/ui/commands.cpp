/*
 * Builds one QAction per Command from a static table of definitions and keeps each action's
 * enabled state, caption and check mark in step with the print document. The constructor creates
 * every action disabled. serve() attaches a handler and marks the command served, and setRule()
 * adds an extra condition. refresh() runs on each DocumentSignals::changed notice and works out
 * enablement from the table's Rule, the served flag and any extra rule. Triggered handlers test
 * the same conditions again, and bind() mirrors an action onto a push button.
 */
#include "document/ui/commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>

#include "print/printer_options.h"

namespace lumora::document::ui {

namespace {

// When the document lets a command act.
enum class Rule {
  Always,          // also while a job prints
  Idle,            // not while a job prints
  QueueNotEmpty,   // the queue has entries, no job printing
  QueueSelection,  // some queue entry is selected, no job printing
  // documentAllows() always passes this rule, and refresh() narrows it. It enables Print while a
  // job runs, or when the queue commands are enabled and any extra rule holds.
  Printing,        // Print doubles as Cancel Print
  CanUndo,         // the history has a step to take back, no job printing
  CanRedo,         // ... a step to do again
};

// One row of the command table. rule is read by documentAllows() and refresh(), and checkable
// decides whether the action and any bound button carry a check mark. A row that leaves out
// checkable gets false.
struct Definition {
  Command command;
  const char* caption;  // with its mnemonic
  QKeySequence shortcut;
  const char* hint;
  Rule rule;
  bool checkable = false;
};

// The table is a function-local static, built on the first call and shared by every Commands.
// documentAllows() and refresh() look a row up as definitions()[index(command)], so a row is found
// only while the rows keep the same order as the Command enum. A new command needs a row at its
// enum position.
const std::array<Definition, static_cast<size_t>(Command::Count_)>& definitions() {
  using C = Command;
  static const std::array<Definition, static_cast<size_t>(Command::Count_)> all{{
      {C::SaveLayout, "Save Current &LAYOUT", {}, "Save the page options to a layout file", Rule::Idle},
      {C::LoadLayout, "Load L&AYOUT", {}, "Load page options from a layout file", Rule::Idle},
      {C::SaveSession, "&Save Current SESSION", QKeySequence::Save, "Save the queue and the page options",
       Rule::QueueNotEmpty},
      {C::LoadSession, "Load SESS&ION", QKeySequence::Open, "Replace the queue by a saved session", Rule::Idle},
      {C::ExitWithoutSaving,
       "Exit &Without Saving Settings",
       {},
       "End the run and keep the settings file as it is",
       Rule::Idle},
      {C::Exit, "E&xit", QKeySequence::Quit, "End the run", Rule::Idle},
      {C::FlashCardCopy, "&Flash Card Copy/Move", {}, "Copy or move pictures from a camera card", Rule::Idle},
      {C::RunFileManager, "Run File &Manager", {}, "Open the folder being browsed in the file manager", Rule::Idle},
      {C::ThumbnailManager, "&Thumbnail Manager", {}, "Open the thumbnail folder in the file manager", Rule::Idle},
      {C::PrintInterpolation,
       "Print &Interpolation",
       {},
       "Enlarge low-resolution pictures before printing",
       Rule::Idle,
       true},
      {C::HairlineBorder, "&Hairline Border", {}, "Print a thin frame around every picture", Rule::Idle, true},
      {C::PrintPrescaling,
       "Print P&rescaling",
       {},
       "Scale pictures to their printed size before printing",
       Rule::Idle,
       true},
      // A submenu of choices; its caption names the one in force.
      {C::PrintSharpening,
       "Sharpen Printe&d Photos",
       {},
       "Sharpen every printed picture for the paper it is printed on",
       Rule::Idle},
      {C::PageMargins, "Page &Margins", {}, "Set the margins of the printed page", Rule::Idle},
      {C::PrinterFont, "Printer &Font", {}, "The font of the captions under printed pictures", Rule::Idle},
      {C::GlobalFilter,
       "&Global Filter",
       {},
       "Use the global filter for images without a filter of their own",
       Rule::Idle,
       true},
      {C::SlideShowOptions, "Slide Show &Options", {}, "How the slide show runs", Rule::Idle},
      {C::SoftProof,
       "Soft &Proof",
       {},
       "Show pictures as the printer's colour profile will print them",
       Rule::Always,
       true},
      {C::MarkGamut,
       "Mar&k Colours the Printer Cannot Reach",
       {},
       "In the soft proof, show in grey the colours outside the printer's range",
       Rule::Always,
       true},
      {C::FileManagerSetup, "File Manager &Setup", {}, "Which program opens folders", Rule::Idle},
      {C::ThumbnailFont, "Thumb&nail Font", {}, "The font of the names in the thumbnail grid", Rule::Idle},
      {C::RefreshThumbs, "Refresh Thum&bs", {}, "Make the thumbnails of this folder again", Rule::Idle},
      {C::ViewThumbnails, "&Thumbnails", {}, "Show the files as thumbnails", Rule::Always, true},
      {C::ViewNamesOnly, "&Names Only", {}, "Show the files as a list of names", Rule::Always, true},
      {C::SaveThumbnails,
       "&Save Thumbnails",
       {},
       "Keep thumbnails in the cache for the next visit",
       Rule::Always,
       true},
      {C::UnitEnglish, "&English", {}, "Lengths in inches", Rule::Idle, true},
      {C::UnitMetric, "&Metric", {}, "Lengths in millimetres", Rule::Idle, true},
      {C::CameraOrientation,
       "Turn Photos &Upright",
       {},
       "Show, lay out and print every photo the way up its camera was held",
       Rule::Idle,
       true},
      {C::PrintPackages,
       "Print P&ackages...",
       {},
       "Name sets of print sizes with a count each, to add a photo in every size of a set at once",
       Rule::Idle},
      {C::QuickStart, "&Quick Start Info", {}, "A first look at Lumora", Rule::Always},
      {C::HelpContents, "&Contents", QKeySequence::HelpContents, "The user guide", Rule::Always},
      {C::HowToCreatePages, "&?", {}, "How to create pages efficiently", Rule::Always},
      {C::Print, "&Print", QKeySequence::Print, "Print every page of the queue", Rule::Printing},
      {C::PrinterSetup,
       "P&rinter Setup",
       {},
       "Click to select/setup the printer before printing.  Lumora will remember these settings and use them for "
       "all future sessions.",
       Rule::Idle},
      {C::SlideShow,
       "S&lide Show",
       {},
       "Click here to view a full screen slide show of all images in the view/print queue.  Images may be removed "
       "from the queue while viewing.",
       Rule::QueueNotEmpty},
      {C::BatchFilter,
       "&Batch Filter",
       {},
       "Perform batch image enhancement/filter operations on all images in the queue",
       Rule::QueueNotEmpty},
      {C::EditPage, "E&dit", {}, "Edit the page by hand", Rule::QueueNotEmpty},
      {C::ApplyToQueue,
       "Appl&y to images in the queue",
       {},
       "Fit the selected (or all) queued images to the bounds",
       Rule::QueueNotEmpty},
      {C::DropBox,
       "D&rop Box",
       {},
       "Select thumbnails, drag and drop them onto the size/orientation of your choice.    Click to select a size.  "
       "Double click to select a size and close the drag box.  Right click to customize a size.  Red box indicates "
       "recommended orientation (portrait/landscape).",
       Rule::Idle},
      {C::PreviousPage, "<", QKeySequence(Qt::Key_PageUp), "View previous page", Rule::Always},
      {C::NextPage, ">", QKeySequence(Qt::Key_PageDown),
       "View next page (in Freehand mode, on the last page: start a new page)", Rule::Always},
      {C::AddToQueue, "&Add to Queue", {}, "Add the selected files to the queue", Rule::Idle},
      {C::PreviewAdd, "Pre&view", {}, "Look at each selected file before adding it", Rule::Idle},
      {C::SelectAllFiles, "&Select/Deselect All", {}, "Select every file, or none", Rule::Always},
      {C::CopyImages, "&Copy Images", {}, "Copy the selected files to another folder", Rule::Idle},
      {C::MoveImages, "&Move Images", {}, "Move the selected files to another folder", Rule::Idle},
      {C::RenameImages, "&Rename Images", {}, "Give the selected files new names", Rule::Idle},
      {C::AutoRenameImages, "A&uto Rename Images", {}, "Name the selected files by their capture date", Rule::Idle},
      {C::DeleteImages, "&Delete Images", {}, "Delete the selected files", Rule::Idle},
      {C::RecycleImages, "Recycle &Images", {}, "Move the selected files to the trash", Rule::Idle},
      {C::FullScreenThumb,
       "Display &Full Screen (current thumb)",
       {},
       "Show the current file on the whole screen",
       Rule::Always},
      {C::ImageInfoThumb,
       "Display Image I&nfo (current thumb)",
       {},
       "The camera information of the current file",
       Rule::Always},
      {C::RefreshFolder, "Re&fresh", QKeySequence::Refresh, "Read the folder again", Rule::Always},
      // A menu of the packages; its items add the selected files.
      {C::AddAsPackage, "Add as Pac&kage", {}, "Add the selected files in every size of a print package", Rule::Idle},
      {C::PrintContactSheet,
       "&Print Contact Sheet...",
       {},
       "Print the selected files, or the whole folder, small with their names, many to a page",
       Rule::Idle},
      {C::SelectAllQueue, "&Select/Deselect All", {}, "Select every queued image, or none", Rule::Idle},
      {C::RemoveFromQueue, "&Remove From Queue", QKeySequence::Delete, "Take the selected images out of the queue",
       Rule::QueueSelection},
      {C::DeleteFilters,
       "&Delete Filter(s)",
       {},
       "Delete the filter files of the selected images",
       Rule::QueueSelection},
      // The captions name the step (refresh()); their mnemonics leave the
      // letters of the page editor's menu free.
      {C::Undo, "U&ndo", QKeySequence(Qt::CTRL | Qt::Key_Z), "Take back the last change to the queue or the page",
       Rule::CanUndo},
      {C::Redo, "Re&do", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Make the change taken back again",
       Rule::CanRedo},
      {C::CopiesFollowFrame,
       "All copies of this photo at this size &follow",
       {},
       "Shift+drag a \"Crop Image\" picture to choose the part that prints: every copy of the photo at that size "
       "shows the same part",
       Rule::Idle,
       true},
      {C::HotFolderPrinting,
       "&Hot Folder Printing...",
       {},
       "Print the photos that arrive in a folder as they come",
       Rule::Always},
      {C::PrinterQueue, "Printer &Queue...", {}, "The printer's state and the jobs sent to it", Rule::Always},
  }};
  return all;
}

// `shown` (the key the menu shows) and the desktop's own keys for `key`,
// each once: a key bound twice to one action is ambiguous to Qt, which then
// triggers nothing.
QList<QKeySequence> withDesktopKeys(const QKeySequence& shown, QKeySequence::StandardKey key) {
  // The shown key goes first because QAction treats the first of several shortcuts as the primary
  // one, which menus display.
  QList<QKeySequence> keys{shown};
  for (const QKeySequence& desktop : QKeySequence::keyBindings(key)) {
    // Example: if the desktop binds Undo to Ctrl+Z and Alt+Backspace, the list becomes Ctrl+Z,
    // Alt+Backspace, and Ctrl+Z is not added a second time.
    if (!keys.contains(desktop)) keys << desktop;
  }
  return keys;
}

// "U&ndo" and the step's name: "U&ndo Remove 3 Photos".
QString stepCaption(const char* caption, std::string_view step) {
  QString text = QString::fromUtf8(caption);
  // An empty step name, as when the history has nothing to take back, gives back the bare caption,
  // such as "U&ndo".
  if (step.empty()) return text;
  // A "&" in a name is a character, not a mnemonic.
  return text + QLatin1Char(' ') +
         QString::fromUtf8(step.data(), static_cast<qsizetype>(step.size()))
             .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// Every action is parented to this object, so Qt deletes the actions with it. The objectName
// carries the enum number, so LoadSession is "command3".
Commands::Commands(DocumentSignals& documentSignals, QObject* parent) : QObject(parent), m_signals(documentSignals) {
  for (const Definition& definition : definitions()) {
    auto* action = new QAction(QString::fromUtf8(definition.caption), this);
    action->setObjectName(QStringLiteral("command") + QString::number(static_cast<int>(definition.command)));
    // An empty table shortcut leaves the action without a key.
    if (!definition.shortcut.isEmpty()) action->setShortcut(definition.shortcut);
    action->setToolTip(QString::fromUtf8(definition.hint));
    action->setStatusTip(QString::fromUtf8(definition.hint));
    action->setCheckable(definition.checkable);
    action->setEnabled(false);
    m_actions[index(definition.command)] = action;
  }
  // setShortcuts replaces the single shortcut set in the loop. The desktop's own Undo and Redo
  // keys then work too, while menus still show Ctrl+Z and Ctrl+Shift+Z.
  action(Command::Undo)->setShortcuts(withDesktopKeys(QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo));
  action(Command::Redo)
      ->setShortcuts(withDesktopKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo));
  // A QActionGroup is exclusive by default, so checking one view unchecks the other. The same
  // holds for the two units below.
  m_views = new QActionGroup(this);
  m_views->addAction(action(Command::ViewThumbnails));
  m_views->addAction(action(Command::ViewNamesOnly));
  m_units = new QActionGroup(this);
  m_units->addAction(action(Command::UnitEnglish));
  m_units->addAction(action(Command::UnitMetric));
  // Every document notice reruns refresh(). The Changes argument is dropped, so any kind of change
  // recomputes all commands.
  connect(&m_signals, &DocumentSignals::changed, this, &Commands::refresh);
}

// The served flag only lets refresh() enable the command. The action stays disabled until the next
// refresh().
void Commands::serve(Command command, std::function<void()> handler) {
  m_served[index(command)] = true;
  // The handler is moved into the lambda. Because this object is the connection's context, the
  // connection ends when Commands is destroyed.
  connect(action(command), &QAction::triggered, this, [this, command, handler = std::move(handler)] {
    // A shortcut may fire after the state changed under it.
    if (documentAllows(command) && (!m_rules[index(command)] || m_rules[index(command)]())) handler();
  });
}

// Replaces any earlier rule for the command. An empty function means no extra condition. The rule
// counts at the next refresh() and at every trigger.
void Commands::setRule(Command command, std::function<bool()> rule) {
  m_rules[index(command)] = std::move(rule);
}

void Commands::bind(QAbstractButton* button, Command command, bool showCaption) {
  QAction* shown = action(command);
  // Copies the action's state onto the button. It runs once now and then on every
  // QAction::changed, which refresh()'s setEnabled, setText and setChecked emit when they alter
  // something.
  const auto follow = [button, shown, showCaption] {
    // A non-checkable action leaves the button's checkable state as it was.
    if (shown->isCheckable()) {
      button->setCheckable(true);
      button->setChecked(shown->isChecked());
    }
    if (showCaption) button->setText(shown->text());
    button->setToolTip(shown->toolTip());
    button->setEnabled(shown->isEnabled());
  };
  follow();
  connect(shown, &QAction::changed, button, follow);
  // A click goes through QAction::trigger, so the checks in the served handler apply to buttons as
  // well as to menus and shortcuts. For a checkable action, trigger() also toggles the check mark.
  connect(button, &QAbstractButton::clicked, shown, &QAction::trigger);
}

bool Commands::documentAllows(Command command) const {
  const PrintDocument& doc = document();
  // Reads only the table's Rule and the document; the callers add the served flag and the extra
  // rule. Example: RemoveFromQueue with two entries selected gives true while idle and false while
  // a job prints.
  switch (definitions()[index(command)].rule) {
    case Rule::Always:
    case Rule::Printing: return true;
    case Rule::Idle: return !doc.printing();
    case Rule::QueueNotEmpty: return !doc.printing() && queue::queueCommandsEnabled(doc.printQueue());
    case Rule::QueueSelection: return !doc.printing() && doc.printQueue().selectedCount() > 0;
    case Rule::CanUndo: return !doc.printing() && doc.history().canUndo();
    case Rule::CanRedo: return !doc.printing() && doc.history().canRedo();
  }
  // Reached only for a rule value outside the enum.
  return false;
}

void Commands::refresh() {
  for (const Definition& definition : definitions()) {
    const size_t i = index(definition.command);
    // A command without an extra rule counts as allowed.
    const bool ruleHolds = !m_rules[i] || m_rules[i]();
    // Example: SaveSession that is served, while no job prints, with the queue commands enabled
    // and no extra rule, is enabled. An unserved command stays disabled whatever the document
    // allows.
    bool enabled = m_served[i] && documentAllows(definition.command) && ruleHolds;
    // While a job prints, ruleHolds is ignored, so Cancel Print stays reachable.
    if (definition.rule == Rule::Printing) {
      // Print stops a running job; otherwise it needs a queue.
      enabled =
          m_served[i] && (document().printing() || (queue::queueCommandsEnabled(document().printQueue()) && ruleHolds));
    }
    m_actions[i]->setEnabled(enabled);
  }
  // A copy of the settings, read once for all the captions and check marks below.
  const persist::Settings settings = document().settings();
  // Sets the caption and the check mark together. The new text replaces the table caption, so
  // these captions follow the settings.
  const auto show = [this](Command command, const std::string& caption, bool on) {
    QAction* shown = action(command);
    shown->setText(QString::fromStdString(caption));
    shown->setChecked(on);
  };
  show(Command::HairlineBorder, print::switchMenuText("&Hairline Border", settings.hairlineBorder),
       settings.hairlineBorder);
  show(Command::PrintPrescaling, print::switchMenuText("Print P&rescaling", settings.printPrescaling),
       settings.printPrescaling);
  // Example: with sharpening off, the caption reads "Sharpen Printe&d Photos (off)" and the action
  // is unchecked. With it on, the caption names the paper and the strength.
  const persist::SharpeningChoice sharpening = settings.printSharpening;
  show(Command::PrintSharpening,
       "Sharpen Printe&d Photos (" +
           (sharpening.on ? std::string(persist::paperText(sharpening.paper)) + ", " +
                                std::string(persist::strengthText(sharpening.strength))
                          : std::string("off")) +
           ")",
       sharpening.on);
  show(Command::GlobalFilter, print::switchMenuText("&Global Filter", settings.globalFilter), settings.globalFilter);
  // The caption with its mnemonic on "Interpolation".
  const std::string interpolation = print::interpolationMenuText(settings.interpolationThreshold);
  const std::string_view before = "Print ";
  show(Command::PrintInterpolation, std::string(before) + "&" + interpolation.substr(before.size()),
       settings.interpolationThreshold >= 1);
  // Both view actions are set from the setting, so the exclusive group shows the stored view even
  // after a click that the handler did not apply.
  action(Command::ViewThumbnails)->setChecked(settings.thumbnailView);
  action(Command::ViewNamesOnly)->setChecked(!settings.thumbnailView);
  action(Command::SaveThumbnails)->setChecked(settings.saveThumbnails);
  action(Command::CameraOrientation)->setChecked(settings.cameraOrientation);
  action(Command::UnitEnglish)->setChecked(settings.unit == queue::Unit::English);
  action(Command::UnitMetric)->setChecked(settings.unit == queue::Unit::Metric);
  // The soft-proof marks come from the document's proof state, not from the settings.
  action(Command::SoftProof)->setChecked(document().softProof().on);
  action(Command::MarkGamut)->setChecked(document().softProof().markGamut);
  action(Command::CopiesFollowFrame)->setChecked(document().copiesFollowFrame());
  // The caption follows the same printing flag that enabled Print as Cancel Print above.
  action(Command::Print)->setText(document().printing() ? QStringLiteral("Cancel &Print") : QStringLiteral("&Print"));
  const EditHistory& history = document().history();
  // Starting from the table caption, not the current text, keeps step names from piling up.
  // Example: undoName "Remove 3 Photos" gives "U&ndo Remove 3 Photos", and an empty name gives
  // "U&ndo".
  action(Command::Undo)->setText(stepCaption(definitions()[index(Command::Undo)].caption, history.undoName()));
  action(Command::Redo)->setText(stepCaption(definitions()[index(Command::Redo)].caption, history.redoName()));
}

}  // namespace lumora::document::ui
