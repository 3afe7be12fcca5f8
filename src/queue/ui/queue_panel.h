#pragma once

// "View/Print Queue": one line per entry, selected as the document's entries
// are. Files dropped on a line replace that entry's image; double click,
// Delete and "Remove From Queue" take the selected entries out.

#include <QGroupBox>

#include "document/ui/commands.h"

class QListWidget;

namespace lumora::queue::ui {

class ResolutionDelegate;

class QueuePanel : public QGroupBox {
  Q_OBJECT

 public:
  explicit QueuePanel(document::ui::Commands& commands, QWidget* parent = nullptr);

  [[nodiscard]] QListWidget* list() const { return m_list; }

 private:
  void showDocument(document::Changes changes);
  void showSelection();
  void deleteFilters();

  document::ui::Commands& m_commands;
  document::PrintDocument& m_document;
  QListWidget* m_list = nullptr;
  bool m_updating = false;
  ResolutionDelegate* m_resolutions = nullptr;
};

}  // namespace lumora::queue::ui
