#pragma once

// The main window on a start-up folder prepared with four flat-colour
// photos and a settings file, and what its tests share.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <vector>

#include "app/ui/main_window.h"
#include "common/line_file.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"
#include "files/ui/thumbnail_grid.h"
#include "imaging/codec_backend.h"
#include "imaging/ui/image_view.h"
#include "persist/settings_file.h"
#include "print/printer_setup.h"
#include "print/ui/interpolation_window.h"
#include "print/ui/print_commands.h"
#include "print/ui/qt_print_device.h"
#include "print/ui/qt_printer_system.h"
#include "queue/page_preview.h"
#include "queue/ui/page_preview_widget.h"
#include "queue/ui/page_setup_dialogs.h"
#include "support/cups_outbox.h"
#include "support/temp_dir.h"
#include "viewer/ui/preview_window.h"

namespace lumora::app::test {

namespace fs = std::filesystem;
using test_support::TempDir;

// Page `page` of `pdf` rasterised by pdftoppm at `dpi`; a null image when it
// has no such page.
inline QImage rasterisedPage(const fs::path& pdf, int page, int dpi) {
  TempDir raster;
  const int status = QProcess::execute(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page),
       QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), QString::fromStdString(pdf.string()),
       QString::fromStdString((raster.path() / "page").string())});
  if (status != 0) return {};
  return QImage(QString::fromStdString((raster.path() / "page.png").string()));
}

// The colour each fixture photo is made of.
inline QColor photoColour(const std::string& file) {
  static const std::map<std::string, QColor> colours{{"a_land.jpg", QColor(200, 40, 40)},
                                                     {"b_port.jpg", QColor(40, 160, 40)},
                                                     {"c_land.jpg", QColor(30, 60, 200)},
                                                     {"d_port.jpg", QColor(220, 180, 30)}};
  return colours.at(fs::path(file).filename().string());
}

// A modal window a test waits for (whenModal): where the wait was set, and
// whether it is over (the window came up and was acted on, or the wait gave
// up or was called off).
struct ModalWait {
  std::source_location where;
  bool over = false;
};

// The waits of the running test; MainWindowTest checks them as it ends.
inline std::vector<std::shared_ptr<ModalWait>>& modalWaits() {
  static std::vector<std::shared_ptr<ModalWait>> waits;
  return waits;
}

inline void modalWindowNeverCameUp(const ModalWait& wait) {
  ADD_FAILURE_AT(wait.where.file_name(), static_cast<int>(wait.where.line()))
      << "the modal window waited for here never came up";
}

// At the end of a test: a wait still looking gets its remaining time, then
// every wait not over fails here and is called off.
inline void expectAwaitedModalWindowsCameUp() {
  std::vector<std::shared_ptr<ModalWait>>& waits = modalWaits();
  const auto allOver = [&waits] {
    return std::all_of(waits.begin(), waits.end(), [](const auto& wait) { return wait->over; });
  };
  if (!allOver()) (void)QTest::qWaitFor(allOver, 5000);
  for (const std::shared_ptr<ModalWait>& wait : waits) {
    if (wait->over) continue;
    wait->over = true;
    modalWindowNeverCameUp(*wait);
  }
  waits.clear();
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    photos = startup.path() / "photos";
    fs::create_directories(photos);
    // Landscape and portrait photos, each a flat colour.
    struct Photo {
      const char* name;
      int width;
      int height;
      imaging::Image::Bgr colour;
    };
    const Photo files[] = {{"a_land.jpg", 640, 480, {40, 40, 200}},
                           {"b_port.jpg", 480, 640, {40, 160, 40}},
                           {"c_land.jpg", 800, 600, {200, 60, 30}},
                           {"d_port.jpg", 600, 800, {30, 180, 220}}};
    for (const Photo& photo : files) {
      imaging::Image picture(photo.width, photo.height);
      for (int32_t y = 0; y < photo.height; ++y) {
        for (int32_t x = 0; x < photo.width; ++x) picture.setPixel(x, y, photo.colour);
      }
      const char* name = photo.name;
      ASSERT_TRUE(codec.writeJpeg(photos / name, picture, 80).ok());
    }
    persist::Settings settings = persist::defaultSettings(startup.path());
    settings.browseFolder = photos.string() + "/";
    settings.thumbnailView = false;
    ASSERT_TRUE(persist::writeSettings(startup.path(), settings).ok());
    window = std::make_unique<MainWindow>(codec, imaging::CodecBackend::factory(), device, startup.path(),
                                          persist::readSettings(startup.path(), false));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override { expectAwaitedModalWindowsCameUp(); }

  template <typename T>
  T* child(const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  QAction* menuAction(const QString& text) {
    for (QAction* action : window->findChildren<QAction*>()) {
      if (QString(action->text()).remove(QLatin1Char('&')) == text) return action;
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
  }

  // Selects the named files in the file list with clicks (Ctrl for more).
  void selectFiles(const QStringList& names) {
    auto* list = child<QListWidget>("fileList");
    list->clearSelection();
    for (const QString& name : names) {
      const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1) << name.toStdString();
      const QRect rect = list->visualItemRect(items.first());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
  }

  QStringList queueLines() {
    QStringList lines;
    auto* list = child<QListWidget>("queueList");
    for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
    return lines;
  }

  // Chooses a page in the page box as a user does.
  void choosePage(const QString& text) {
    auto* pageBox = child<QComboBox>("pageBox");
    const int index = pageBox->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    pageBox->setCurrentIndex(index);
    emit pageBox->textActivated(text);
  }

  void addThreeWithTwoCopies() {
    auto* copies = child<QSpinBox>("copies");
    copies->selectAll();
    QTest::keyClicks(copies, "2");
    selectFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg"});
    QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  }

  // The window opened again on the real Qt printer, as the program has it;
  // `prepare` may choose the printer first.
  print::QtPrintDevice& reopenOnQtPrinter(const std::function<void(print::QtPrintDevice&)>& prepare = {}) {
    window.reset();
    qtDevice = std::make_unique<print::QtPrintDevice>();
    if (prepare) prepare(*qtDevice);
    window = std::make_unique<MainWindow>(codec, imaging::CodecBackend::factory(), *qtDevice, startup.path(),
                                          persist::readSettings(startup.path(), false));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *qtDevice;
  }

  // ... with no printer installed: "Print" offers a PDF file, and the file
  // chosen is `pdf` (the folder offered is kept in `offeredFolder`).
  void reopenPrintingToPdf(const fs::path& pdf, QString* offeredFolder = nullptr) {
    reopenOnQtPrinter();
    window->printCommands().setPrinterInstalled([] { return false; });
    window->printCommands().setPdfFileChooser([pdf, offeredFolder](const QString& suggested) {
      if (offeredFolder) *offeredFolder = QFileInfo(suggested).absolutePath();
      return QString::fromStdString(pdf.string());
    });
  }

  // The colour printed at the centre of `placement` on a page that pdftoppm
  // rasterised at `dpi`, the printer being the real Qt printer.
  QColor printedColour(const QImage& page, const queue::Placement& placement, int dpi) const {
    QPrinter& printer = qtDevice->printer();
    const QPoint origin = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
    const queue::PrinterMetrics& metrics = window->printerMetrics();
    const double x = (origin.x() + (placement.left + placement.right) / 2.0) * dpi / metrics.dpiX;
    const double y = (origin.y() + (placement.top + placement.bottom) / 2.0) * dpi / metrics.dpiY;
    return page.pixelColor(static_cast<int>(x), static_cast<int>(y));
  }

  // Every photo of page `pageNumber` of the queue printed in its colour at
  // its placement; how many were checked.
  int expectPhotosPrinted(const QImage& page, int32_t pageNumber, int dpi) const {
    int checked = 0;
    for (const queue::QueueEntry& entry : window->printQueue().entries()) {
      if (entry.pageNumber() != pageNumber) continue;
      const QColor seen = printedColour(page, entry.placement, dpi);
      const QColor wanted = photoColour(entry.fileName);
      EXPECT_NEAR(seen.red(), wanted.red(), 16) << entry.fileName << " page " << pageNumber;
      EXPECT_NEAR(seen.green(), wanted.green(), 16) << entry.fileName << " page " << pageNumber;
      EXPECT_NEAR(seen.blue(), wanted.blue(), 16) << entry.fileName << " page " << pageNumber;
      ++checked;
    }
    return checked;
  }

  imaging::CodecBackend codec;
  queue::FixedPrintDevice device{300, 300, {2400, 3150}};
  TempDir startup;
  fs::path photos;
  // Before the window: it outlives it.
  std::unique_ptr<print::QtPrintDevice> qtDevice;
  std::unique_ptr<MainWindow> window;
};

// Takes the text of the next modal message box and presses `button`.
inline void answerMessageBox(const QString& button, QString* text) {
  QTimer::singleShot(0, [button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (text) *text = box->text();
    for (QAbstractButton* candidate : box->buttons()) {
      if (candidate->text().remove('&') == button) {
        candidate->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << button.toStdString();
    box->reject();
  });
}

// Saves what the user sees when LUMORA_SCREENSHOT_DIR names a folder.
inline void saveScreenshot(QWidget& shown, const char* name) {
  const QByteArray folder = qgetenv("LUMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) shown.grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromLatin1(name) + ".png");
}

// Takes the text of the next modal message box and closes it with OK.
inline void acceptMessageBox(QString* text) {
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (text) *text = box->text();
    box->accept();
  });
}

namespace detail {

template <typename T>
void lookForModal(std::shared_ptr<ModalWait> wait, std::function<void(T*)> act, int triesLeft,
                  std::function<bool(T*)> ready) {
  QTimer::singleShot(10, [wait, act, triesLeft, ready] {
    if (wait->over) return;
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    if (modal && ready(modal)) {
      // Over before acting: `act` may run a window's loop of its own.
      wait->over = true;
      act(modal);
    } else if (triesLeft > 0) {
      lookForModal<T>(wait, act, triesLeft - 1, ready);
    } else {
      wait->over = true;
      modalWindowNeverCameUp(*wait);
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
    }
  });
}

}  // namespace detail

// Calls `act` with the modal window of type T once it is up (and `ready`
// says it has finished loading), looking every 10 ms up to `triesLeft`
// times. A window that never comes up fails the test that waited for it:
// at the latest when that test ends (MainWindowTest::TearDown), never in a
// later one.
template <typename T>
void whenModal(
    std::function<void(T*)> act, int triesLeft = 200, std::function<bool(T*)> ready = [](T*) { return true; },
    std::source_location where = std::source_location::current()) {
  auto wait = std::make_shared<ModalWait>(ModalWait{where});
  modalWaits().push_back(wait);
  detail::lookForModal<T>(std::move(wait), std::move(act), triesLeft, std::move(ready));
}

}  // namespace lumora::app::test
