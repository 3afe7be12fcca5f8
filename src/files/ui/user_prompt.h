#pragma once

// "User Prompt": a label, a one-line text box, "Ok" and "Cancel". Also the
// "Location of File Manager" window, which is the same with its own title
// and label.

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

namespace lumora::files::ui {

class UserPrompt : public QDialog {
  Q_OBJECT

 public:
  UserPrompt(const QString& title, QWidget* parent = nullptr);

  // Shows `label` and `text` (all selected) and waits: the box text after
  // "Ok", std::nullopt after "Cancel", Escape or closing.
  std::optional<QString> ask(const QString& label, const QString& text);

 private:
  QLabel* m_label = nullptr;
  QLineEdit* m_box = nullptr;
};

}  // namespace lumora::files::ui
