#pragma once

// "Enhancement/Filter Application": where the filter designed in the editor
// goes (the displayed image or every queue image; associated, written into
// new images, or made the global filter), or, in transform mode, whether a
// lossless transform writes new images or overwrites the originals. "Ok"
// runs the choice with its progress in the status bar; "Cancel" closes the
// window, or stops a run at the next image.

#include <QDialog>
#include <optional>

#include "document/filter_application.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumora::enhance::ui {

class FilterApplicationWindow : public QDialog {
  Q_OBJECT

 public:
  explicit FilterApplicationWindow(QWidget* parent = nullptr);

  // What the run works on, and whether the editor holds the neutral filter
  // (context.params) or a transform was chosen.
  struct Setup {
    ApplicationContext context;
    std::optional<viewer::TransformCode> transform;
  };

  // Shows the window for `setup` and waits; the run's outcome when "Ok"
  // ran one, std::nullopt when the window was closed without.
  std::optional<ApplicationRun> ask(Setup setup);

  // The choice the controls make now.
  [[nodiscard]] ApplicationChoice choice() const;
  // The status bar's panels: progress ("i/n") and the action.
  [[nodiscard]] QString progressText() const;
  [[nodiscard]] QString actionText() const;

 protected:
  void reject() override;

 private:
  void prepare();
  void run();
  void updateSaveAs();

  Setup m_setup;
  std::optional<ApplicationRun> m_outcome;
  bool m_running = false;
  bool m_stop = false;

  QRadioButton* m_displayed = nullptr;
  QRadioButton* m_all = nullptr;
  QGroupBox* m_filterGroup = nullptr;
  QRadioButton* m_associate = nullptr;
  QRadioButton* m_createNew = nullptr;
  QRadioButton* m_global = nullptr;
  QRadioButton* m_jpeg = nullptr;
  QRadioButton* m_tiff = nullptr;
  QLineEdit* m_quality = nullptr;
  QLabel* m_qualityLabel = nullptr;
  QGroupBox* m_saveGroup = nullptr;
  QRadioButton* m_transformNew = nullptr;
  QRadioButton* m_overwrite = nullptr;
  QLabel* m_neutralNote = nullptr;
  QLabel* m_progress = nullptr;
  QLabel* m_action = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};

}  // namespace lumora::enhance::ui
