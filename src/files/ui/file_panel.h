#pragma once

// "Available Image Files": the drive box and folder list, the type filters,
// "Copies:", and the files as names or thumbnails. The panel owns which
// folder is browsed; the files chosen go to the queue through addRequested.

#include <QGroupBox>
#include <array>
#include <filesystem>

#include "document/ui/commands.h"
#include "document/ui/picture_source.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace lumora::files::ui {

class ThumbnailGrid;

class FilePanel : public QGroupBox {
  Q_OBJECT

 public:
  FilePanel(document::ui::Commands& commands, const document::ui::PictureSource& pictures, QWidget* parent = nullptr);

  // Browses `folder` (the working folder follows); false when it is no folder.
  bool browse(const std::filesystem::path& folder);
  [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
  // Reads the folder again.
  void refresh();
  // Reads the folder and its subfolders again (another program, or a copy
  // into a new folder, may have changed them).
  void rereadFolders();

  // Full paths of the selected files, in list order.
  [[nodiscard]] QStringList selectedFiles() const;
  void selectFiles(const QStringList& paths);
  // The file (a full path in the folder browsed) selected alone, made the
  // current one and scrolled into view; false when the folder has no such file.
  bool showFile(const QString& path);
  void clearSelection();
  // The file the pointer last chose in the grid or the list (its current
  // item), else the first selected; empty when there is none.
  [[nodiscard]] QString currentFile() const;
  [[nodiscard]] int copies() const;
  [[nodiscard]] bool previewBeforeAdding() const { return m_previewBeforeAdding; }

  [[nodiscard]] QListWidget* names() const { return m_names; }
  [[nodiscard]] ThumbnailGrid* grid() const { return m_grid; }
  [[nodiscard]] QWidget* lastInTabOrder() const;
  [[nodiscard]] const std::filesystem::path& thumbnailCacheFolder() const { return m_pictures.cache().folder(); }

 signals:
  // The selected files are to be added (appended); `preview` asks each first.
  void addRequested(QStringList files, bool preview);
  // The current file of the list or grid changed.
  void currentFileChanged(const QString& file);
  // "Print Contact Sheet...": the files selected and all the folder's files
  // listed, in list order.
  void contactSheetRequested(const QStringList& selected, const QStringList& folder);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showThumbnails(bool thumbnails);
  void fillThumbnailGrid();
  void refreshThumbs();
  void chooseThumbnailFont();
  void requestAdd(bool preview);
  void insertPressed();
  void showDocument(document::Changes changes);

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  const document::ui::PictureSource& m_pictures;
  std::filesystem::path m_folder;
  bool m_previewBeforeAdding = false;

  QComboBox* m_driveBox = nullptr;
  QListWidget* m_folderList = nullptr;
  std::array<QCheckBox*, 8> m_typeFilters{};
  std::array<QCheckBox*, 5> m_newTypeFilters{};
  QSpinBox* m_copies = nullptr;
  QListWidget* m_names = nullptr;
  QPushButton* m_previewButton = nullptr;
  QWidget* m_namesPage = nullptr;
  ThumbnailGrid* m_grid = nullptr;
  QStackedWidget* m_views = nullptr;
};

}  // namespace lumora::files::ui
