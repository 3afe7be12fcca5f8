// Printer Setup's paper tabs driven as a user drives them, on the test
// queues scripts/start-cups.sh adds: "Borderless" offered only where the
// queue has borderless sizes, a borderless 4 x 6 printed through the queue
// filling its sheet with the overspray beyond it, and the calibration sheet
// printed, measured and applied to the next job.

#include <unistd.h>

#include <QTabWidget>
#include <cstdlib>

#include "print/calibration.h"
#include "print/page_measure.h"
#include "print/paper_settings.h"
#include "print/ui/calibration_window.h"
#include "print/ui/printer_paper_tabs.h"
#include "ui/main_window_fixture.h"

namespace lumora::app {
namespace {

using namespace lumora::app::test;

constexpr const char* kBorderlessQueue = "LumoraPhotoBorderless";
constexpr const char* kBorderedQueue = "LumoraPhotoBordered";

bool testQueuesInstalled() {
  return std::system("lpstat -p LumoraPhotoBorderless > /dev/null 2>&1") == 0 &&
         std::system("lpstat -p LumoraPhotoBordered > /dev/null 2>&1") == 0;
}

#define NEED_TEST_QUEUES()                                                                             \
  do {                                                                                                 \
    if (!testQueuesInstalled()) {                                                                      \
      ASSERT_FALSE(test_support::cupsRequired()) << "no test paper queues, and LUMORA_REQUIRE_CUPS=1"; \
      GTEST_SKIP() << "no test paper queues (scripts/start-cups.sh adds them)";                        \
    }                                                                                                  \
  } while (false)

// Chooses `queue` and its paper named `paper` before the window opens.
std::function<void(print::QtPrintDevice&)> onQueue(const char* queue, const char* paper) {
  return [queue, paper](print::QtPrintDevice& device) {
    QPrinter& printer = device.printer();
    printer.setPrinterName(QString::fromLatin1(queue));
    for (const QPageSize& size : QPrinterInfo::printerInfo(QString::fromLatin1(queue)).supportedPageSizes()) {
      if (size.key() == QLatin1String(paper)) printer.setPageSize(size);
    }
  };
}

// A stand-in `lp` first on the PATH that keeps each page it is given as
// page-N.pdf and its arguments as args-N.
class FakeLp {
 public:
  FakeLp() : m_path(std::getenv("PATH") ? std::getenv("PATH") : "") {
    const fs::path script = m_dir.path() / "lp";
    std::ofstream(script) << "#!/bin/sh\n"
                             "i=$(($(ls \"$LP_OUT\" | grep -c '^args') + 1))\n"
                             "printf '%s\\n' \"$@\" > \"$LP_OUT/args-$i\"\n"
                             "for last; do :; done\n"
                             "cp \"$last\" \"$LP_OUT/page-$i.pdf\"\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directory(out());
    ::setenv("PATH", (m_dir.path().string() + ":" + m_path).c_str(), 1);
    ::setenv("LP_OUT", out().c_str(), 1);
  }
  ~FakeLp() {
    ::setenv("PATH", m_path.c_str(), 1);
    ::unsetenv("LP_OUT");
  }
  FakeLp(const FakeLp&) = delete;
  FakeLp& operator=(const FakeLp&) = delete;

  [[nodiscard]] fs::path out() const { return m_dir.path() / "out"; }
  [[nodiscard]] fs::path page(int job) const { return out() / ("page-" + std::to_string(job) + ".pdf"); }
  [[nodiscard]] std::string args(int job) const {
    return readWholeFile(out() / ("args-" + std::to_string(job))).value_or("");
  }

 private:
  TempDir m_dir;
  std::string m_path;
};

template <typename T>
T* inDialog(QWidget* dialog, const char* name) {
  T* found = dialog->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST_F(MainWindowTest, BorderlessIsOfferedOnlyWhereTheQueueHasBorderlessSizes) {
  NEED_TEST_QUEUES();
  reopenOnQtPrinter(onQueue(kBorderlessQueue, "Letter"));
  bool offered = false;
  QString note;
  QStringList tabs;
  bool offeredByTheOther = true;
  QString otherNote;
  whenModal<QDialog>([&](QDialog* dialog) {
    if (auto* tabWidget = dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))) {
      for (int i = 0; i < tabWidget->count(); ++i) tabs << tabWidget->tabText(i);
    }
    offered = !inDialog<QCheckBox>(dialog, "borderless")->isHidden();
    note = inDialog<QLabel>(dialog, "borderlessNote")->text();
    // Another printer chosen in the dialog: the tab follows it.
    auto* printers = inDialog<QComboBox>(dialog, "printers");
    printers->setCurrentIndex(printers->findText(QString::fromLatin1(kBorderedQueue)));
    offeredByTheOther = !inDialog<QCheckBox>(dialog, "borderless")->isHidden();
    otherNote = inDialog<QLabel>(dialog, "borderlessNote")->text();
    dialog->reject();
  });
  child<QPushButton>("printerSetupButton")->click();
  EXPECT_TRUE(tabs.contains(QStringLiteral("Borderless")));
  EXPECT_TRUE(tabs.contains(QStringLiteral("Calibration")));
  EXPECT_TRUE(offered);
  EXPECT_TRUE(
      note.startsWith(QStringLiteral("Borderless papers of LumoraPhotoBorderless: Letter (Borderless), A4 "
                                     "(Borderless), 4 x 6 in (Borderless).")))
      << note.toStdString();
  EXPECT_FALSE(offeredByTheOther);
  EXPECT_EQ(otherNote, QStringLiteral("LumoraPhotoBordered offers no borderless paper sizes: it prints with margins."));
  window.reset();
}

// A photo of `width` x `height` pixels, red for `band` pixels from each
// edge and blue inside.
void writeBandedPhoto(imaging::CodecBackend& codec, const fs::path& file, int32_t width, int32_t height, int32_t band) {
  imaging::Image picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool edge = x < band || y < band || x >= width - band || y >= height - band;
      picture.setPixel(x, y, edge ? imaging::Image::Bgr{30, 30, 220} : imaging::Image::Bgr{220, 30, 30});
    }
  }
  ASSERT_TRUE(codec.writeJpeg(file, picture, 95).ok());
}

// How far the red band reaches from (x, y) in steps of (stepX, stepY).
int bandEnd(const test_support::Ppm& page, int x, int y, int stepX, int stepY) {
  int length = 0;
  while (x >= 0 && y >= 0 && x < page.width && y < page.height && page.at(x, y)[0] > 125) {
    x += stepX;
    y += stepY;
    ++length;
  }
  return length;
}

TEST_F(MainWindowTest, ABorderlessFourBySixFillsTheSheetWithTheOversprayBeyondIt) {
  NEED_TEST_QUEUES();
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  writeBandedPhoto(codec, photos / "banded.jpg", 1200, 1800, 100);
  print::QtPrintDevice& qtPrinter = reopenOnQtPrinter(onQueue(kBorderlessQueue, "4x6"));
  ASSERT_EQ(qtPrinter.printer().pageLayout().pageSize().key(), QStringLiteral("4x6"));
  EXPECT_FALSE(print::usesWholeSheet(qtPrinter.printer()));
  double overspray = 0;
  whenModal<QDialog>([&](QDialog* dialog) {
    inDialog<QCheckBox>(dialog, "borderless")->setChecked(true);
    overspray = inDialog<QDoubleSpinBox>(dialog, "overspray")->value();
    dialog->accept();
  });
  child<QPushButton>("printerSetupButton")->click();
  EXPECT_DOUBLE_EQ(overspray, 1.5);
  // The queue's borderless 4 x 6, laid out on the whole sheet.
  EXPECT_EQ(qtPrinter.printer().pageLayout().pageSize().key(), QStringLiteral("4x6.Fullbleed"));
  EXPECT_TRUE(print::usesWholeSheet(qtPrinter.printer()));
  const queue::PrinterMetrics& metrics = window->printerMetrics();
  EXPECT_EQ(metrics.pageWidth, 4 * metrics.dpiX);
  EXPECT_EQ(metrics.pageHeight, 6 * metrics.dpiY);

  // The bounds were cut to the bordered sheet's printable area when the
  // window opened on it; the user asks for 4 x 6 again.
  ASSERT_TRUE(window->document().typeBoundTexts("4", "6"));
  ASSERT_TRUE(window->document().confirmBounds());
  selectFiles({"banded.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  const test_support::CupsOutbox jobs(fs::path(home) / "PDF");
  child<QPushButton>("printButton")->click();
  EXPECT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  const std::optional<fs::path> printed = jobs.waitForNewJob(
      [] { QTest::qWait(200); }, [](const std::string& name) { return name.find("banded") != std::string::npos; });
  if (!printed) {
    ASSERT_FALSE(test_support::cupsRequired()) << "the queue wrote no PDF, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "the queue wrote no PDF";
  }
  // The picture covers the sheet and 1.5 mm beyond each edge, enlarged
  // evenly: across, 4 inches become 4 in + 3 mm, which covers the height too.
  const int dpi = 200;
  const double enlargement = (4 + 3 / 25.4) / 4;
  const double band = 100.0 / 300;
  const double leftBand = (band * enlargement - 1.5 / 25.4) * dpi;
  const double topBand = (band * enlargement - (6 * enlargement - 6) / 2) * dpi;
  TempDir raster;
  const test_support::Ppm page = test_support::rasterise(*printed, dpi, raster.path());
  ASSERT_EQ(page.width, 4 * dpi);
  ASSERT_EQ(page.height, 6 * dpi);
  // The queue's own conversion may move an edge by a pixel; without the
  // overspray the band would be 67 pixels wide.
  ASSERT_GT(100.0 / 300 * dpi - leftBand, 8);
  EXPECT_NEAR(bandEnd(page, 0, page.height / 2, 1, 0), leftBand, 2.5);
  EXPECT_NEAR(bandEnd(page, page.width - 1, page.height / 2, -1, 0), leftBand, 2.5);
  EXPECT_NEAR(bandEnd(page, page.width / 2, 0, 0, 1), topBand, 2.5);
  EXPECT_NEAR(bandEnd(page, page.width / 2, page.height - 1, 0, -1), topBand, 2.5);
  window.reset();
}

// The bounding box of the printed photo along the middle of where it was
// meant: first and last inked pixel of that row and column.
struct Found {
  int left = -1, right = -1, top = -1, bottom = -1;
};

Found photoAround(const test_support::Ppm& page, int x, int y) {
  const auto ink = [&page](int atX, int atY) { return test_support::darkness(page, atX, atY) > 60; };
  Found found;
  for (int at = 0; at < page.width && found.left < 0; ++at) found.left = ink(at, y) ? at : -1;
  for (int at = page.width - 1; at >= 0 && found.right < 0; --at) found.right = ink(at, y) ? at : -1;
  for (int at = 0; at < page.height && found.top < 0; ++at) found.top = ink(x, at) ? at : -1;
  for (int at = page.height - 1; at >= 0 && found.bottom < 0; --at) found.bottom = ink(x, at) ? at : -1;
  return found;
}

TEST_F(MainWindowTest, TheCalibrationSheetIsPrintedMeasuredAndAppliedToTheNextJob) {
  NEED_TEST_QUEUES();
  const FakeLp lp;
  print::QtPrintDevice& qtPrinter = reopenOnQtPrinter(onQueue(kBorderedQueue, "Letter"));
  QString measuredText;
  QString measuredForWhat;
  whenModal<QDialog>([&](QDialog* dialog) {
    // Measured as a user reads them off the sheet: this printer puts the
    // page 0.1 in left and 0.04 in up, 2 % wide and 1 % short.
    whenModal<print::ui::CalibrationWindow>(
        [&](print::ui::CalibrationWindow* measurements) {
          measuredForWhat = measurements->findChildren<QLabel*>().first()->text();
          const std::pair<const char*, const char*> typed[] = {
              {"aFromLeft", "0.92"}, {"aFromTop", "0.95"}, {"aToB", "6.63"}, {"aToC", "8.415"}};
          for (const auto& [name, text] : typed) {
            auto* box = inDialog<QLineEdit>(measurements, name);
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(text));
          }
          measuredText = inDialog<QLabel>(measurements, "calibrationResult")->text();
          inDialog<QPushButton>(measurements, "useMeasurements")->click();
        },
        1000);
    inDialog<QPushButton>(dialog, "printCalibrationSheet")->click();
  });
  child<QPushButton>("printerSetupButton")->click();
  EXPECT_TRUE(measuredForWhat.contains(QStringLiteral("LumoraPhotoBordered, Letter, portrait")))
      << measuredForWhat.toStdString();
  EXPECT_EQ(measuredText, QStringLiteral("The printer puts the page 0.100 in left and 0.040 in up and prints it at "
                                         "102.00 % across and 99.00 % down; every print is corrected for it."));
  EXPECT_EQ(window->statusText(), QStringLiteral("Calibrated LumoraPhotoBordered, Letter, portrait"));

  // The sheet went to the queue as the printer places pages, on Letter,
  // its crosses and rulers where it says.
  EXPECT_NE(lp.args(1).find("Calibration sheet"), std::string::npos) << lp.args(1);
  EXPECT_NE(lp.args(1).find("media=Letter"), std::string::npos) << lp.args(1);
  TempDir raster;
  print::PageOnPaper letter;
  const std::optional<print::CalibrationSheet> sheet = print::calibrationSheet(letter, {0.25, 0.25, 0.25, 0.5});
  ASSERT_TRUE(sheet);
  test_support::expectSheetAsStated(test_support::rasterise(lp.page(1), 300, raster.path()), 300, *sheet);

  const print::PaperSettingsRead kept = print::readPaperSettings(startup.path() / print::kPaperSettingsFileName);
  const std::optional<print::PaperCalibration> calibration =
      kept.settings.calibration(kBorderedQueue, "Letter", queue::Orientation::Portrait);
  ASSERT_TRUE(calibration);
  EXPECT_NEAR(calibration->offsetXInches, -0.10, 1e-9);
  EXPECT_NEAR(calibration->scaleX, 1.02, 1e-9);

  // The next job: the photo asked for where the printer's offset and scale
  // bring it to the place the page preview shows, x' = (x - offset) / scale.
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  child<QPushButton>("printButton")->click();
  ASSERT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  const queue::Placement placement = window->printQueue().entry(1).placement;
  const QPrinter& printer = qtPrinter.printer();
  const QRectF printable = printer.pageLayout().paintRectPoints();
  const queue::PrinterMetrics& metrics = window->printerMetrics();
  const auto meantX = [&](double x) { return printable.left() / 72 + x / metrics.dpiX; };
  const auto meantY = [&](double y) { return printable.top() / 72 + y / metrics.dpiY; };
  const int dpi = 200;
  const auto askedX = [&](double x) { return (meantX(x) + 0.10) / 1.02 * dpi; };
  const auto askedY = [&](double y) { return (meantY(y) + 0.04) / 0.99 * dpi; };
  const test_support::Ppm page = test_support::rasterise(lp.page(2), dpi, raster.path());
  const Found photo = photoAround(page, static_cast<int>(askedX((placement.left + placement.right) / 2.0)),
                                  static_cast<int>(askedY((placement.top + placement.bottom) / 2.0)));
  EXPECT_NEAR(photo.left, askedX(placement.left), 1);
  EXPECT_NEAR(photo.right, askedX(placement.right + 1), 1);
  EXPECT_NEAR(photo.top, askedY(placement.top), 1);
  EXPECT_NEAR(photo.bottom, askedY(placement.bottom + 1), 1);
  // Where it would have gone without: several pixels away.
  EXPECT_GT(std::abs(photo.left - meantX(placement.left) * dpi), 5);

  // Printer Setup shows the calibration, and forgets it when asked.
  QString state;
  whenModal<QDialog>([&](QDialog* dialog) {
    state = inDialog<QLabel>(dialog, "calibrationState")->text();
    inDialog<QPushButton>(dialog, "forgetCalibration")->click();
  });
  child<QPushButton>("printerSetupButton")->click();
  EXPECT_EQ(state, QStringLiteral("LumoraPhotoBordered, Letter, portrait: ") + measuredText);
  EXPECT_EQ(window->statusText(), QStringLiteral("Calibration forgotten: LumoraPhotoBordered, Letter, portrait"));
  EXPECT_FALSE(print::readPaperSettings(startup.path() / print::kPaperSettingsFileName)
                   .settings.calibration(kBorderedQueue, "Letter", queue::Orientation::Portrait));
  window.reset();
}

}  // namespace
}  // namespace lumora::app

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
