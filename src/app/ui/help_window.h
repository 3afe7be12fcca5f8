#pragma once

// The help windows, all modeless. Page 0 is the user guide: HTML pages
// shipped with the program (help/ in the sources, share/lumora/help once
// built or installed), shown with working links between pages and anchors.
// Page 1 is "Quick Start Info", whose button opens page 2, "Getting
// Started"; page 3 is "How to efficiently create an image document".

#include <QDialog>
#include <filesystem>
#include <vector>

namespace lumora::app {

// The guide's first page, inside the help folder.
inline constexpr const char* kHelpIndexName = "index.html";

// The folders where the guide may be, in the order they are searched. When
// the environment variable LUMORA_HELP_DIR is set and not empty it is the
// only one. Otherwise: share/lumora/help beside the bin folder of an
// installed program (<prefix>/bin/lumora), and the same place at the top of
// the build tree, which holds the program one folder deeper (src/app/lumora)
// and the tests one folder below its top (tests/ui_tests). Paths are
// normalised, without repeats.
[[nodiscard]] std::vector<std::filesystem::path> helpFolderCandidates(const std::filesystem::path& programFolder);

// The first candidate for the running program's folder
// (QCoreApplication::applicationDirPath) that holds kHelpIndexName, or an
// empty path when none does. Needs the application object.
[[nodiscard]] std::filesystem::path helpFolder();

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  // page: 0 the user guide, 1 to 3 the built-in pages; any other number
  // shows the guide. startupFolder is handed on to the windows this one
  // opens.
  HelpWindow(int page, const std::filesystem::path& startupFolder, QWidget* parent = nullptr);
};

}  // namespace lumora::app
