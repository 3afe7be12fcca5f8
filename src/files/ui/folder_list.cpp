/*
 * Turns folder paths into the absolute, slash-ended forms the program shows, and fills a drive box
 * and a folder list from the file system. Each list item keeps its full path under
 * kFolderPathRole, so a click can be turned back into a folder.
 */
#include "files/ui/folder_list.h"

#include <QComboBox>
#include <QListWidget>
#include <QStorageInfo>

#include "document/ui/text.h"
#include "files/file_grid.h"

namespace lumora::files::ui {

namespace fs = std::filesystem;
using document::ui::qs;

fs::path normalFolder(const fs::path& folder) {
  std::error_code error;
  fs::path normal = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return {};
  // A path with a trailing separator has an empty filename, so "/photos/" becomes "/photos" and
  // its parent_path is "/". The root itself is kept as it is.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::string folderText(const fs::path& folder) {
  std::string text = folder.string();
  // "/photos" becomes "/photos/", while "/" stays "/", so a prefix test cannot match "/media/card"
  // against "/media/card2".
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

void fillDriveBox(QComboBox* driveBox) {
  driveBox->clear();
  driveBox->addItem(QStringLiteral("/"));
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady() && volume.rootPath() != QStringLiteral("/")) {
      driveBox->addItem(volume.rootPath());
    }
  }
}

void showDriveOf(QComboBox* driveBox, const fs::path& folder) {
  int drive = 0;
  // Index 0 is "/" and is the fallback. A later matching volume overrides an earlier one, so the
  // last match in box order wins.
  for (int i = 1; i < driveBox->count(); ++i) {
    const std::string root = driveBox->itemText(i).toStdString();
    if (folderText(folder).rfind(folderText(root), 0) == 0) drive = i;
  }
  driveBox->setCurrentIndex(drive);
}

void fillFolderList(QListWidget* list, const fs::path& folder) {
  list->clear();
  const auto add = [list](const QString& text, const fs::path& path, int depth) {
    auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + text, list);
    item->setData(kFolderPathRole, qs(path.string()));
    return item;
  };
  if (folder != folder.root_path()) add(QStringLiteral(".."), folder.parent_path(), 0);
  // The path from the root down to the folder, then its subfolders.
  fs::path walked = folder.root_path();
  int depth = 0;
  QListWidgetItem* current = add(qs(walked.string()), walked, depth);
  for (const fs::path& part : folder.relative_path()) {
    // A trailing separator yields an empty last part, which would add a blank row.
    if (part.empty()) continue;
    walked /= part;
    current = add(qs(part.string()), walked, ++depth);
  }
  QFont bold = current->font();
  bold.setBold(true);
  current->setFont(bold);
  // Subfolders are indented one step below the bold current folder.
  for (const std::string& name : listSubfolders(folder)) add(qs(name), folder / name, depth + 1);
  list->setCurrentItem(current);
  list->setToolTip(qs(folder.string()));
}

}  // namespace lumora::files::ui
