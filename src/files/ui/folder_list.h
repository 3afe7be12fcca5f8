#pragma once

// The drive box and folder list that the file panel and "Browse Folders"
// share: "/" and the mounted volumes (where a camera card appears), and the
// path from the root down to a folder followed by its subfolders.

#include <QString>
#include <filesystem>

class QComboBox;
class QListWidget;

namespace lumora::files::ui {

// The item data role that holds a folder item's full path.
inline constexpr int kFolderPathRole = Qt::UserRole;

// The folder made absolute and without a trailing separator (so its parent
// is one up); empty when it cannot be resolved.
[[nodiscard]] std::filesystem::path normalFolder(const std::filesystem::path& folder);

// A folder path as the program shows and keeps it: ending in "/".
[[nodiscard]] std::string folderText(const std::filesystem::path& folder);

// Fills the drive box with "/" and the mounted, ready volumes.
void fillDriveBox(QComboBox* driveBox);
// Shows in the drive box the volume that holds `folder`.
void showDriveOf(QComboBox* driveBox, const std::filesystem::path& folder);

// Fills the list: "..", the path from the root down to `folder` (indented,
// the folder itself in bold and current), then its subfolders.
void fillFolderList(QListWidget* list, const std::filesystem::path& folder);

}  // namespace lumora::files::ui
