#include "app/ui/help_window.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lumora::app {

namespace {

const char* kQuickStart =
    "<h3>Quick Start</h3>"
    "<p>Choose a folder on the left. Select images in the file list and double-click, press Insert, or drag them "
    "onto the sample page to put them into the View/Print Queue. <b>Copies:</b> adds each image that many times.</p>"
    "<p>Set the largest print size of new images under <b>Initial Bounds</b>: type inches (4), millimetres (102mm) "
    "or a count of prints across the page (2x), or pick a standard size. <b>For best fit:</b> decides whether the "
    "image or the bounds turn when their orientations differ, or whether the image is cut to the bounds.</p>"
    "<p>The sample page shows the pages as they will print. Use the arrows or <b>Page:</b> to move between pages, "
    "click an image to mark it, right-click to mark the whole page, and press Delete to take marked images out of "
    "the queue.</p>";

const char* kGettingStarted =
    "<h3>Getting Started:</h3>"
    "<p>1. Pick the printer and its paper with <b>Printer Setup</b> on the Queue Actions tab.</p>"
    "<p>2. Choose the page orientation and how images are positioned on the Document tab: Center spreads each page, "
    "Compact packs images into the upper left corner, Template uses the grid of the current bounds, Optimize fills "
    "gaps with smaller images, Manual prints one image per page at a fixed place, Freehand keeps the places you "
    "choose.</p>"
    "<p>3. Add images, check the pages, and save the whole job with <b>File, Save Current SESSION</b> to print it "
    "again later.</p>";

const char* kCreatePages =
    "<h3>How to efficiently create an image document</h3>"
    "<p>Drag thumbnails or file names onto the sample page. Dropped on the left half of an image, they are inserted "
    "before it; on the right half, after it; on white space, they are added at the end of the queue.</p>"
    "<p>Set the bounds before you add images: each image is fitted when it is added. To change the size of images "
    "already queued, mark them and use <b>Apply to images in the queue</b>.</p>";

}  // namespace

HelpWindow::HelpWindow(int page, const std::filesystem::path& startupFolder, QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* text = new QTextBrowser(this);
  text->setOpenExternalLinks(false);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  layout->addWidget(buttons);
  switch (page) {
    case 1: {
      setWindowTitle(QStringLiteral("Quick Start Info"));
      text->setHtml(QString::fromUtf8(kQuickStart));
      auto* more = buttons->addButton(QStringLiteral("Getting Started"), QDialogButtonBox::ActionRole);
      connect(more, &QPushButton::clicked, this, [this, startupFolder] {
        auto* second = new HelpWindow(2, startupFolder, parentWidget());
        second->setAttribute(Qt::WA_DeleteOnClose);
        second->show();
      });
      break;
    }
    case 2:
      setWindowTitle(QStringLiteral("Getting Started"));
      text->setHtml(QString::fromUtf8(kGettingStarted));
      break;
    case 3:
      setWindowTitle(QStringLiteral("How to efficiently create an image document"));
      text->setHtml(QString::fromUtf8(kCreatePages));
      break;
    default: {
      setWindowTitle(QStringLiteral("Lumora Help"));
      QFile file(QString::fromStdString((startupFolder / "lumora.html").string()));
      if (file.open(QIODevice::ReadOnly)) {
        text->setHtml(QString::fromUtf8(file.readAll()));
      } else {
        text->setHtml(QString::fromUtf8(kQuickStart) + QString::fromUtf8(kGettingStarted) +
                      QString::fromUtf8(kCreatePages));
      }
      break;
    }
  }
  resize(520, 420);
}

}  // namespace lumora::app
