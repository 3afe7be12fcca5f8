#pragma once

// Every command of the program as one QAction, made once: caption with its
// mnemonic, shortcut, hint, check state and the rule that enables it. Menus,
// buttons, pop-up menus and the windows to come all use the same action, so
// a command is enabled or checked in one place. After every notice of the
// document the rules run again.
//
// A command does something only once a window serves it; until then it stays
// disabled, so no control offers what the program cannot do yet.

#include <QObject>
#include <array>
#include <functional>

#include "document/ui/document_signals.h"

class QAbstractButton;
class QAction;
class QActionGroup;

namespace lumora::document::ui {

enum class Command {
  // File
  SaveLayout,
  LoadLayout,
  SaveSession,
  LoadSession,
  ExitWithoutSaving,
  Exit,
  // Utilities
  FlashCardCopy,
  RunFileManager,
  ThumbnailManager,
  // Options
  PrintInterpolation,
  HairlineBorder,
  PrintPrescaling,
  PrintSharpening,
  PageMargins,
  PrinterFont,
  GlobalFilter,
  SlideShowOptions,
  SoftProof,
  MarkGamut,
  FileManagerSetup,
  ThumbnailFont,
  RefreshThumbs,
  ViewThumbnails,
  ViewNamesOnly,
  SaveThumbnails,
  UnitEnglish,
  UnitMetric,
  CameraOrientation,
  PrintPackages,
  // Help
  QuickStart,
  HelpContents,
  HowToCreatePages,
  // Queue actions and the page
  Print,
  PrinterSetup,
  SlideShow,
  BatchFilter,
  EditPage,
  ApplyToQueue,
  DropBox,
  PreviousPage,
  NextPage,
  // File panel
  AddToQueue,
  PreviewAdd,
  SelectAllFiles,
  CopyImages,
  MoveImages,
  RenameImages,
  AutoRenameImages,
  DeleteImages,
  RecycleImages,
  FullScreenThumb,
  ImageInfoThumb,
  RefreshFolder,
  AddAsPackage,
  PrintContactSheet,
  // Queue list
  SelectAllQueue,
  RemoveFromQueue,
  DeleteFilters,
  // Edit: the document's history, in every window that edits the queue
  Undo,
  Redo,
  // Whether the copies of a photo follow a picture slid in its frame
  CopiesFollowFrame,
  // Utilities: printing beside the queue
  HotFolderPrinting,
  PrinterQueue,
  Count_
};

class Commands : public QObject {
  Q_OBJECT

 public:
  explicit Commands(DocumentSignals& documentSignals, QObject* parent = nullptr);

  [[nodiscard]] QAction* action(Command command) const { return m_actions[index(command)]; }
  [[nodiscard]] PrintDocument& document() const { return m_signals.document(); }
  [[nodiscard]] DocumentSignals& documentSignals() const { return m_signals; }

  // Connects the command to what it does; from the next refresh() on its
  // rule enables it (the window refreshes once when it has served them all).
  void serve(Command command, std::function<void()> handler);
  [[nodiscard]] bool served(Command command) const { return m_served[index(command)]; }
  // A further condition for the command (a file selection, a view), ANDed
  // with the document's own rule.
  void setRule(Command command, std::function<bool()> rule);
  // A push button that shows the command: caption, hint and enabled state
  // follow it, a click triggers it.
  void bind(QAbstractButton* button, Command command, bool showCaption = true);

  // Runs every rule and refreshes captions and check marks.
  void refresh();

 private:
  static constexpr size_t kCount = static_cast<size_t>(Command::Count_);
  static size_t index(Command command) { return static_cast<size_t>(command); }
  [[nodiscard]] bool documentAllows(Command command) const;

  DocumentSignals& m_signals;
  std::array<QAction*, kCount> m_actions{};
  std::array<bool, kCount> m_served{};
  std::array<std::function<bool()>, kCount> m_rules{};
  QActionGroup* m_views = nullptr;
  QActionGroup* m_units = nullptr;
};

}  // namespace lumora::document::ui
