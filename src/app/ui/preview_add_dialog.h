#pragma once

// The window that shows each image before it is added: "Add" adds it,
// "Skip" passes it over, closing the window stops the whole add.

#include <QDialog>

#include "queue/queue_operations.h"

class QLabel;

namespace lumora::imaging::ui {
class ImageView;
}
namespace lumora::app {

class PreviewAddDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PreviewAddDialog(QWidget* parent = nullptr);

  // Shows "Loading " + name, then the picture and the name, and waits.
  queue::PreviewAnswer ask(const QString& name, const QImage& picture);

 private:
  QLabel* m_label;
  imaging::ui::ImageView* m_picture;
  queue::PreviewAnswer m_answer = queue::PreviewAnswer::Stop;
};

}  // namespace lumora::app
