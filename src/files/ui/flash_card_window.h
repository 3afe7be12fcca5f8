#pragma once

// "Flash card copy/move": copies or moves the files of a FROM folder that
// match a file pattern into a TO folder, optionally naming each by the
// date its picture was taken. Shown as a tool window; the caller waits
// until it closes.

#include <QDialog>
#include <QString>

#include "files/file_transfer.h"
#include "imaging/image_codec.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace lumora::files::ui {

class BrowseFoldersWindow;

// The four texts the settings file keeps.
struct FlashCardTexts {
  QString filePattern;
  QString from;
  QString to;
  QString renameTemplate;
};

class FlashCardWindow : public QDialog {
  Q_OBJECT

 public:
  // `makeCodec` gives each transfer the codec that reads camera dates.
  FlashCardWindow(BrowseFoldersWindow& browse, imaging::CodecFactory makeCodec, QWidget* parent = nullptr);

  struct Outcome {
    FlashCardTexts texts;  // as the boxes held them when the window closed
    bool transferred = false;
  };
  // Shows the window with `texts` and waits until it closes.
  Outcome run(const FlashCardTexts& texts);

  // Test seam for the transfers the buttons start.
  void setTransferSeam(TransferSeam seam) { m_seam = std::move(seam); }

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void renameSample();
  void browseInto(QLineEdit* box);
  void transfer(TransferMode mode);
  [[nodiscard]] FlashCardTexts texts() const;

  BrowseFoldersWindow& m_browse;
  imaging::CodecFactory m_makeCodec;
  QLineEdit* m_filePattern = nullptr;
  QLineEdit* m_from = nullptr;
  QLineEdit* m_to = nullptr;
  QPushButton* m_browseFrom = nullptr;
  QPushButton* m_browseTo = nullptr;
  QLineEdit* m_template = nullptr;
  QLabel* m_sample = nullptr;
  QPushButton* m_defaults = nullptr;
  QCheckBox* m_autoRename = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_move = nullptr;
  QPushButton* m_stop = nullptr;
  QStatusBar* m_status = nullptr;
  TransferSeam m_seam;
  bool m_transferring = false;
  bool m_stopRequested = false;
  bool m_transferred = false;
};

}  // namespace lumora::files::ui
