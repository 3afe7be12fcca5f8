#pragma once

// "Preview": each image before it is added, fitted and centred with its own
// proportions. "Add" adds it, "Skip" passes it over, closing the window
// stops the whole add.

#include <QDialog>

#include "queue/queue_operations.h"

class QLabel;

namespace lumora::imaging::ui {
class ImageView;
}
namespace lumora::viewer::ui {

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PreviewWindow(QWidget* parent = nullptr);

  // Shows "Loading " + name, then the picture and the name, and waits.
  queue::PreviewAnswer ask(const QString& name, const QImage& picture);

 private:
  QLabel* m_label;
  imaging::ui::ImageView* m_picture;
  queue::PreviewAnswer m_answer = queue::PreviewAnswer::Stop;
  bool m_answered = false;
};

}  // namespace lumora::viewer::ui
