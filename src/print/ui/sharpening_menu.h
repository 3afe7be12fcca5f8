#pragma once

// The submenu of "Sharpen Printed Photos" (Options menu): off, or the
// paper printed on and the strength, one choice checked. A choice is kept
// in the settings; only the print job sharpens (the windows and the files
// never show it). The item's caption, with the choice, is the command's.

#include <QMenu>

#include "document/ui/document_signals.h"
#include "persist/sharpening_choice.h"

class QActionGroup;

namespace lumora::print::ui {

class SharpeningMenu : public QMenu {
  Q_OBJECT

 public:
  SharpeningMenu(document::ui::DocumentSignals& documentSignals, QWidget* parent = nullptr);

  // The item of a choice ("&Off", "Glossy, &Standard", ...).
  [[nodiscard]] QAction* itemOf(const persist::SharpeningChoice& choice) const;

 private:
  void showChoice();

  document::PrintDocument& m_document;
  QActionGroup* m_choices = nullptr;
};

}  // namespace lumora::print::ui
