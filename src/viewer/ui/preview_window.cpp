#include "viewer/ui/preview_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "imaging/ui/image_view.h"

namespace lumora::viewer::ui {

PreviewWindow::PreviewWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Preview"));
  // Modal from its first showing, while "Loading" shows: the queue must not
  // change under a running add.
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  m_label = new QLabel(this);
  m_picture = new imaging::ui::ImageView(this);
  m_picture->setOptions({false, true, true});
  m_picture->setMinimumSize(400, 300);
  auto* add = new QPushButton(QStringLiteral("&Add"), this);
  add->setObjectName(QStringLiteral("addButton"));
  auto* skip = new QPushButton(QStringLiteral("&Skip"), this);
  skip->setObjectName(QStringLiteral("skipButton"));
  connect(add, &QPushButton::clicked, this, [this] {
    m_answer = queue::PreviewAnswer::Add;
    m_answered = true;
    accept();
  });
  connect(skip, &QPushButton::clicked, this, [this] {
    m_answer = queue::PreviewAnswer::Skip;
    m_answered = true;
    accept();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(skip);
  layout->addWidget(m_label);
  layout->addWidget(m_picture, 1);
  layout->addLayout(buttons);
}

queue::PreviewAnswer PreviewWindow::ask(const QString& name, const QImage& picture) {
  // Closing the window (reject) stops the add.
  m_answer = queue::PreviewAnswer::Stop;
  m_answered = false;
  m_label->setText(QStringLiteral("Loading ") + name);
  show();
  QApplication::processEvents();
  m_picture->setPicture(picture);
  m_label->setText(name);
  // An answer given, or the window closed, while it was loading counts.
  if (!m_answered && isVisible()) (void)exec();
  return m_answered ? m_answer : queue::PreviewAnswer::Stop;
}

}  // namespace lumora::viewer::ui
