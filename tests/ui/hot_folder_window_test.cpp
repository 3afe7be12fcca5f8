// Hot Folder Printing and the printer in view, as a user meets them: the
// window opened from the Utilities menu prints photos written into a
// folder while the main window is in use; the status line shows a stopped
// printer queue within seconds, the hot folder holds its pages until the
// queue is resumed from the Printer Queue window, where a job waiting on
// the stopped queue is cancelled.

#include "print/ui/hot_folder_window.h"

#include <QRadioButton>
#include <QTreeWidget>

#include "document/hot_folder.h"
#include "print/printer_jobs.h"
#include "print/ui/printer_queue_window.h"
#include "print/ui/printer_services.h"
#include "print/ui/printer_watch.h"
#include "support/ppm.h"
#include "ui/main_window_fixture.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace lumora::app::test {
namespace {

using print::ui::HotFolderWindow;

class HotFolderWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    fs::create_directories(incoming);
    fs::create_directories(pdfs);
  }

  // The window as the Utilities menu opens it, set to watch `incoming`
  // with short times so the test need not wait long.
  HotFolderWindow& openHotFolder() {
    QAction* item = menuAction(QStringLiteral("Hot Folder Printing..."));
    EXPECT_NE(item, nullptr);
    if (item) item->trigger();
    HotFolderWindow& shown = window->printerServices().hotFolderWindow();
    EXPECT_TRUE(shown.isVisible());
    shown.setLookInterval(100);
    shown.setSettleTime(std::chrono::milliseconds(400));
    auto* folder = shown.findChild<QLineEdit*>(QStringLiteral("watchedFolder"));
    folder->setFocus();
    QTest::keyClicks(folder, QString::fromStdString(incoming.string()));
    auto* seconds = shown.findChild<QSpinBox*>(QStringLiteral("quietSeconds"));
    seconds->selectAll();
    QTest::keyClicks(seconds, "1");
    return shown;
  }

  template <typename T>
  static T* part(HotFolderWindow& shown, const char* name) {
    T* found = shown.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  static QString counters(HotFolderWindow& shown) { return part<QLabel>(shown, "hotFolderCounters")->text(); }

  // A flat-colour photo written in pieces, the events running between them.
  void writeSlowly(const fs::path& file, imaging::Image::Bgr colour) {
    imaging::Image picture(400, 600);
    for (int32_t y = 0; y < 600; ++y) {
      for (int32_t x = 0; x < 400; ++x) picture.setPixel(x, y, colour);
    }
    const std::string bytes = codec.encodeJpeg(picture, 90).value_or("");
    ASSERT_FALSE(bytes.empty());
    std::ofstream out(file, std::ios::binary);
    const size_t piece = bytes.size() / 4 + 1;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
      out.flush();
      QTest::qWait(150);
    }
  }

  TempDir hot;
  fs::path incoming = hot.path() / "incoming";
  fs::path pdfs = hot.path() / "pdf";
};

// The pixels of a page near `colour`, at 20 dpi.
int pixelsNear(const QImage& page, const QColor& colour) {
  int found = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor seen = page.pixelColor(x, y);
      found += std::abs(seen.red() - colour.red()) < 40 && std::abs(seen.green() - colour.green()) < 40 &&
               std::abs(seen.blue() - colour.blue()) < 40;
    }
  }
  return found;
}

TEST_F(HotFolderWindowTest, PrintsNewPhotosToPdfFilesWhileTheMainWindowIsInUse) {
  // A photo from before the start is offered, not printed.
  writeSlowly(incoming / "before.jpg", {128, 128, 128});
  HotFolderWindow& shown = openHotFolder();
  part<QRadioButton>(shown, "toPdfFolder")->click();
  QTest::keyClicks(part<QLineEdit>(shown, "pdfFolder"), QString::fromStdString(pdfs.string()));
  // No printer is chosen in this window's printer: only PDF files.
  EXPECT_FALSE(part<QRadioButton>(shown, "toPrinter")->isEnabled());
  QTest::mouseClick(part<QPushButton>(shown, "startHotFolder"), Qt::LeftButton);
  ASSERT_TRUE(shown.running());
  auto* offered = part<QListWidget>(shown, "offeredPhotos");
  ASSERT_EQ(offered->count(), 1);
  EXPECT_EQ(offered->item(0)->text(), QStringLiteral("before.jpg"));

  writeSlowly(incoming / "red.jpg", {40, 40, 220});
  // The main window goes on working meanwhile.
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  EXPECT_EQ(queueLines().size(), 1);
  writeSlowly(incoming / "green.jpg", {40, 200, 40});
  std::ofstream(incoming / "broken.jpg", std::ios::binary) << "\xFF\xD8\xFF no picture";
  QTRY_COMPARE_WITH_TIMEOUT(counters(shown), QStringLiteral("Waiting: 0    Printed: 2    Failed: 1"), 20000);

  // Whole photos on the pages (one page, unless the main window's work
  // kept the second photo away longer than the quiet time).
  int red = 0;
  int green = 0;
  int grey = 0;
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(pdfs)) {
    const QImage page = rasterisedPage(entry.path(), 1, 20);
    ASSERT_FALSE(page.isNull()) << entry.path();
    ++pages;
    red += pixelsNear(page, QColor(220, 40, 40));
    green += pixelsNear(page, QColor(40, 200, 40));
    grey += pixelsNear(page, QColor(128, 128, 128));
  }
  EXPECT_GE(pages, 1);
  EXPECT_GT(red, 8000);
  EXPECT_GT(green, 8000);
  EXPECT_EQ(grey, 0);

  // The log names each photo once, the failed one with why.
  auto* log = part<QTreeWidget>(shown, "printLog");
  ASSERT_EQ(log->topLevelItemCount(), 3);
  QStringList outcomes;
  for (int row = 0; row < 3; ++row) {
    outcomes << log->topLevelItem(row)->text(1) + QLatin1Char(' ') + log->topLevelItem(row)->text(2);
  }
  outcomes.sort();
  EXPECT_EQ(outcomes, (QStringList{"broken.jpg failed", "green.jpg printed", "red.jpg printed"}));

  // The photo from before, once asked for; then one of the log again.
  QTest::mouseClick(part<QPushButton>(shown, "printOffered"), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(counters(shown), QStringLiteral("Waiting: 0    Printed: 3    Failed: 1"), 20000);
  EXPECT_EQ(offered->count(), 0);
  for (int row = 0; row < log->topLevelItemCount(); ++row) {
    if (log->topLevelItem(row)->text(1) == QStringLiteral("red.jpg")) log->setCurrentItem(log->topLevelItem(row));
  }
  QTest::mouseClick(part<QPushButton>(shown, "printAgain"), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(counters(shown), QStringLiteral("Waiting: 0    Printed: 4    Failed: 1"), 20000);
  EXPECT_EQ(log->topLevelItemCount(), 5);

  QTest::mouseClick(part<QPushButton>(shown, "stopHotFolder"), Qt::LeftButton);
  EXPECT_FALSE(shown.running());
  EXPECT_TRUE(part<QLabel>(shown, "hotFolderStatus")->text().contains(QStringLiteral("Stopped.")));
  window.reset();
}

TEST_F(HotFolderWindowTest, WithoutAPrinterThePrinterQueueSaysSoAndTheStatusLineShowsNoPrinter) {
  QAction* item = menuAction(QStringLiteral("Printer Queue..."));
  ASSERT_NE(item, nullptr);
  item->trigger();
  print::ui::PrinterQueueWindow& queueWindow = window->printerServices().printerQueueWindow();
  EXPECT_TRUE(queueWindow.isVisible());
  EXPECT_EQ(queueWindow.findChild<QLabel*>(QStringLiteral("printerQueueState"))->text(),
            QStringLiteral("No printer is chosen."));
  EXPECT_FALSE(queueWindow.findChild<QPushButton*>(QStringLiteral("resumePrinter"))->isEnabled());
  EXPECT_FALSE(child<QLabel>("printerStatus")->isVisibleTo(window.get()));
}

// The user's default queue for the test's length (as lpoptions -d sets it).
class DefaultQueue {
 public:
  explicit DefaultQueue(const char* queue) : m_had(qEnvironmentVariableIsSet("LPDEST")), m_before(qgetenv("LPDEST")) {
    qputenv("LPDEST", queue);
  }
  ~DefaultQueue() {
    if (m_had) {
      qputenv("LPDEST", m_before);
    } else {
      qunsetenv("LPDEST");
    }
  }
  DefaultQueue(const DefaultQueue&) = delete;
  DefaultQueue& operator=(const DefaultQueue&) = delete;

 private:
  bool m_had;
  QByteArray m_before;
};

// Enables the test queue again however the test ends, so that the other
// tests printing through it are not left with a stopped queue.
struct QueueEnabledAtEnd {
  ~QueueEnabledAtEnd() {
    if (std::system("cupsenable LumoraPDF > /dev/null 2>&1") != 0)
      ADD_FAILURE() << "LumoraPDF could not be enabled again";
  }
};

TEST_F(HotFolderWindowTest, AStoppedQueueShowsInTheStatusLineAndHoldsTheHotFoldersPagesUntilItIsResumed) {
  // Skipped where nobody set up the test queue; in CI its absence fails.
  const bool required = test_support::cupsRequired();
  if (std::system("lpstat -p LumoraPDF > /dev/null 2>&1") != 0) {
    ASSERT_FALSE(required) << "no LumoraPDF queue, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no LumoraPDF queue";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr) {
    ASSERT_FALSE(required) << "no HOME for the queue's output, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no HOME for the queue's output";
  }
  const DefaultQueue defaultQueue("LumoraPDF");
  print::QtPrintDevice& qtPrinter = reopenOnQtPrinter();
  ASSERT_EQ(qtPrinter.printer().printerName(), QStringLiteral("LumoraPDF"));
  window->printerServices().watch().setInterval(200);
  auto* printerStatus = child<QLabel>("printerStatus");
  QTRY_VERIFY_WITH_TIMEOUT(printerStatus->isVisibleTo(window.get()) &&
                               printerStatus->text().startsWith(QStringLiteral("Printer LumoraPDF: ")),
                           10000);

  const QueueEnabledAtEnd enableAtEnd;
  ASSERT_EQ(std::system("cupsdisable -r 'Paper jam in tray 2' LumoraPDF"), 0);
  // Within seconds the status line says so, in words, with the reason.
  QTRY_COMPARE_WITH_TIMEOUT(printerStatus->text(),
                            QStringLiteral("Printer LumoraPDF: stopped (paused; Paper jam in tray 2)"), 10000);
  EXPECT_EQ(printerStatus->accessibleName(), printerStatus->text());

  HotFolderWindow& shown = openHotFolder();
  auto* toPrinter = part<QRadioButton>(shown, "toPrinter");
  ASSERT_TRUE(toPrinter->isEnabled());
  EXPECT_EQ(toPrinter->text(), QStringLiteral("The p&rinter (LumoraPDF)"));
  toPrinter->click();
  QTest::mouseClick(part<QPushButton>(shown, "startHotFolder"), Qt::LeftButton);
  ASSERT_TRUE(shown.running());
  const test_support::CupsOutbox jobs(fs::path(home) / "PDF");
  // Names of this run's own: the queue keeps the jobs of earlier runs.
  const std::string run = std::to_string(::getpid());
  const std::string photo = "hfheld" + run;
  const std::string waiting = "hfpending" + run;
  writeSlowly(incoming / (photo + ".jpg"), {40, 200, 40});
  auto* status = part<QLabel>(shown, "hotFolderStatus");
  // Taken in, and held rather than sent to the stopped queue.
  QTRY_COMPARE_WITH_TIMEOUT(counters(shown), QStringLiteral("Waiting: 1    Printed: 0    Failed: 0"), 10000);
  QTest::qWait(2500);
  EXPECT_EQ(counters(shown), QStringLiteral("Waiting: 1    Printed: 0    Failed: 0"));
  EXPECT_TRUE(status->text().startsWith(QStringLiteral("Holding the pages: Printer LumoraPDF: stopped")))
      << status->text().toStdString();

  // The printer queue window shows the stopped queue and a job waiting on
  // it; the job is cancelled from there, and the queue resumed.
  menuAction(QStringLiteral("Printer Queue..."))->trigger();
  print::ui::PrinterQueueWindow& queueWindow = window->printerServices().printerQueueWindow();
  queueWindow.setInterval(200);
  auto* jobList = queueWindow.findChild<QTreeWidget*>(QStringLiteral("printerJobs"));
  ASSERT_NE(jobList, nullptr);
  const auto row = [jobList](const std::string& title) -> QTreeWidgetItem* {
    for (int at = 0; at < jobList->topLevelItemCount(); ++at) {
      if (jobList->topLevelItem(at)->text(1).contains(QString::fromStdString(title))) return jobList->topLevelItem(at);
    }
    return nullptr;
  };
  EXPECT_TRUE(queueWindow.findChild<QLabel*>(QStringLiteral("printerQueueState"))
                  ->text()
                  .startsWith(QStringLiteral("Printer LumoraPDF: stopped")));
  const std::string file = (incoming / (photo + ".jpg")).string();
  ASSERT_EQ(std::system(("lp -s -d LumoraPDF -t " + waiting + " '" + file + "'").c_str()), 0);
  QTRY_VERIFY_WITH_TIMEOUT(row(waiting) != nullptr, 10000);
  EXPECT_EQ(row(waiting)->text(2), QStringLiteral("pending"));
  jobList->setCurrentItem(row(waiting));
  QTest::mouseClick(queueWindow.findChild<QPushButton*>(QStringLiteral("cancelJob")), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(row(waiting) && row(waiting)->text(2) == QStringLiteral("cancelled"), 10000);

  // Resume Printer for a user who administers printers (as the one who
  // stopped it here does), else the administrator's command.
  auto* resume = queueWindow.findChild<QPushButton*>(QStringLiteral("resumePrinter"));
  if (print::mayAdministerPrinters()) {
    ASSERT_TRUE(resume->isEnabled());
    QTest::mouseClick(resume, Qt::LeftButton);
  } else {
    EXPECT_FALSE(resume->isEnabled());
    ASSERT_EQ(std::system("cupsenable LumoraPDF"), 0);
  }
  QTRY_VERIFY_WITH_TIMEOUT(!printerStatus->text().contains(QStringLiteral("stopped")), 10000);
  QTRY_COMPARE_WITH_TIMEOUT(counters(shown), QStringLiteral("Waiting: 0    Printed: 1    Failed: 0"), 15000);
  const std::optional<fs::path> printed = jobs.waitForNewJob(
      [] { QTest::qWait(200); }, [&photo](const std::string& name) { return name.find(photo) != std::string::npos; });
  if (!printed) {
    ASSERT_FALSE(required) << "the queue wrote no PDF, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "the queue wrote no PDF";
  }
  EXPECT_GT(pixelsNear(rasterisedPage(*printed, 1, 20), QColor(40, 200, 40)), 8000);
  std::error_code ignored;
  fs::remove(*printed, ignored);
  // The job the hot folder sent is listed too.
  QTRY_VERIFY_WITH_TIMEOUT(row(photo) != nullptr, 10000);
  QTest::mouseClick(part<QPushButton>(shown, "stopHotFolder"), Qt::LeftButton);
  window.reset();
}

}  // namespace
}  // namespace lumora::app::test
