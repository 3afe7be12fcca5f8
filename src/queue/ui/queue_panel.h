#pragma once

// "View/Print Queue": one line per entry, selected as the document's entries
// are. Files dropped on a line replace that entry's image (files from a
// file manager dropped beside the lines are added); double click,
// Delete and "Remove From Queue" take the selected entries out; Page Up and
// Page Down turn the pages of the page preview. Each line shows the
// resolution its photo prints at; screen readers hear it with the line.

#include <QGroupBox>

#include "document/ui/commands.h"

class QFontMetrics;
class QListWidget;

namespace lumora::queue::ui {

class ResolutionDelegate;

// A queue line ("file <w x h>") as the list shows it in `width` pixels:
// whole when it fits; else with the file's folder shortened in its middle,
// then the file name too, so that the print size stays in view.
[[nodiscard]] QString shownQueueLine(const QString& line, const QFontMetrics& metrics, int width);

class QueuePanel : public QGroupBox {
  Q_OBJECT

 public:
  explicit QueuePanel(document::ui::Commands& commands, QWidget* parent = nullptr);

  [[nodiscard]] QListWidget* list() const { return m_list; }

 signals:
  // Files dragged from another program (a file manager) and dropped beside
  // the lines: they are to be added, as from the file panel.
  void filesDroppedFromOutside(QStringList files);

 private:
  void showDocument(document::Changes changes);
  void showSelection();
  void showPageInList();
  void deleteFilters();

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  QListWidget* m_list = nullptr;
  bool m_updating = false;
  ResolutionDelegate* m_resolutions = nullptr;
};

}  // namespace lumora::queue::ui
