// The print job through the Qt printer: a laid-out queue printed with
// QtPrintSurface into a PDF file, which poppler rasterises at the printer's
// resolution so every printed pixel can be compared with its placement.

#include "print/ui/qt_print_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "enhance/filtered_pipeline.h"
#include "imaging/codec_backend.h"
#include "print/print_job.h"
#include "print/ui/print_commands.h"
#include "print/ui/qt_print_device.h"
#include "queue/layout_engine.h"
#include "queue/print_finishing.h"
#include "queue/queue_operations.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace lumora::print {
namespace {

namespace fs = std::filesystem;
using imaging::Image;
using queue::Placement;
using test_support::TempDir;

constexpr int kDpi = 150;

// A photo of the queue: one colour, or `top` over `bottom` in two halves so
// that a quarter turn shows which way it went.
struct Photo {
  const char* name;
  int32_t width;
  int32_t height;
  Image::Bgr top;
  Image::Bgr bottom;
};

const Image::Bgr kRed{0, 0, 255};
const Image::Bgr kGreen{0, 255, 0};
const Image::Bgr kBlue{255, 0, 0};
const Image::Bgr kYellow{0, 255, 255};
const Image::Bgr kMagenta{255, 0, 255};

const Photo kPhotos[] = {{"red.jpg", 160, 120, kRed, kRed},
                         {"green.jpg", 160, 120, kGreen, kGreen},
                         {"blue_over_yellow.jpg", 160, 120, kBlue, kYellow},
                         {"magenta_portrait.jpg", 120, 160, kMagenta, kMagenta}};

struct PrintCase {
  const char* name;
  queue::Orientation orientation;
  // The printer's unprintable border, points: where the printable area
  // starts on the paper. Multiples of 12 points are whole pixels at 150 dpi
  // as well, so the pictures' edges fall on pixel edges of the raster.
  QMarginsF printerMargins;
  bool printInformation;
  bool hairline;
};

void PrintTo(const PrintCase& c, std::ostream* out) {
  *out << c.name;
}

// What one printed page looks like, as a QImage in paper pixels.
struct Raster {
  std::vector<QImage> pages;
};

// Rasterises `pdf` at kDpi into `folder`; the pages in order.
Raster rasterise(const QString& pdftoppm, const fs::path& pdf, const fs::path& folder) {
  Raster raster;
  const QString prefix = QString::fromStdString((folder / "page").string());
  const int exitCode = QProcess::execute(pdftoppm, {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                                    QString::fromStdString(pdf.string()), prefix});
  EXPECT_EQ(exitCode, 0) << "pdftoppm failed";
  // pdftoppm numbers the pages page-1.png (or page-01.png with ten or more).
  std::vector<std::pair<int, fs::path>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".png" || stem.rfind("page-", 0) != 0) continue;
    files.emplace_back(std::stoi(stem.substr(5)), entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    raster.pages.push_back(QImage(QString::fromStdString(file.second.string())).convertToFormat(QImage::Format_RGB32));
  }
  return raster;
}

bool near(QRgb pixel, Image::Bgr expected, int tolerance) {
  return std::abs(qRed(pixel) - expected.r) <= tolerance && std::abs(qGreen(pixel) - expected.g) <= tolerance &&
         std::abs(qBlue(pixel) - expected.b) <= tolerance;
}

bool isDark(QRgb pixel) {
  return qRed(pixel) < 100 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

std::string describe(QRgb pixel) {
  return "(r " + std::to_string(qRed(pixel)) + ", g " + std::to_string(qGreen(pixel)) + ", b " +
         std::to_string(qBlue(pixel)) + ")";
}

class QtPrintSurfaceTest : public ::testing::TestWithParam<PrintCase> {
 protected:
  void SetUp() override {
    pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    for (const Photo& photo : kPhotos) {
      Image picture(photo.width, photo.height);
      for (int32_t y = 0; y < photo.height; ++y) {
        for (int32_t x = 0; x < photo.width; ++x) {
          picture.setPixel(x, y, y < photo.height / 2 ? photo.top : photo.bottom);
        }
      }
      ASSERT_TRUE(codec.writeJpeg(folder.path() / photo.name, picture, 95).ok());
    }
  }

  // The printer the job prints on: a PDF file of Letter paper at kDpi.
  void setUpPrinter(const PrintCase& c) {
    QPrinter& printer = device.printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(c.orientation == queue::Orientation::Landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait);
    printer.setFullPage(false);
    ASSERT_TRUE(printer.setPageMargins(c.printerMargins, QPageLayout::Point));
  }

  // Adds two copies of every photo and lays the queue out, as the main
  // window does.
  void layOut(const PrintCase& c) {
    state.orientation = c.orientation;
    state.boundX = 4.0;
    state.boundY = 6.0;
    state.printInformation = c.printInformation;
    ASSERT_TRUE(queue::computeTemplate(state, device, font, metrics, grid));
    queue::AddRequest request;
    request.copies = 2;
    for (const Photo& photo : kPhotos) request.files.push_back((folder.path() / photo.name).string());
    const queue::AddOutcome added =
        queue::addImages(printQueue, state, metrics, request, [this](const std::string& file) {
          const imaging::ImageFileInfo info = codec.readFileInfo(file);
          if (info.width < 0 || info.height < 0) return std::optional<queue::ImageFacts>();
          return std::optional<queue::ImageFacts>(queue::ImageFacts{{info.width, info.height}, false});
        });
    ASSERT_EQ(added.added, 8);
    ASSERT_TRUE(queue::computeTemplate(state, device, font, metrics, grid));
    (void)queue::layoutQueue(printQueue, state, metrics, grid);
  }

  PrintJobResult print(const PrintCase& c) {
    PrintJobSettings settings;
    settings.finishing = state.finishing;
    settings.pageWidth = metrics.pageWidth;
    settings.pageHeight = metrics.pageHeight;
    settings.printInformation = c.printInformation;
    settings.hairline = c.hairline;
    settings.dpiX = metrics.dpiX;
    settings.dpiY = metrics.dpiY;
    settings.captionHeight = metrics.captionHeight;
    PrintJobEvents events;
    events.load = [this](const std::string& file) -> std::optional<LoadedPicture> {
      enhance::FilteredImage loaded = enhance::loadFilteredDib(codec, file, enhance::GlobalFilter{});
      if (!loaded.ok() || loaded.image.empty()) return std::nullopt;
      const int32_t width = loaded.image.width();
      const int32_t height = loaded.image.height();
      return LoadedPicture{std::move(loaded.image), width, height, std::move(loaded.warning)};
    };
    events.fileDate = [](const std::string&) { return std::string("3/4/2024 10:11:12 AM"); };
    QtPrintSurface surface(device.printer(), font);
    PrintJobResult result = runPrintJob(printQueue, settings, surface, events);
    surface.finish();
    return result;
  }

  QString pdftoppm;
  imaging::CodecBackend codec;
  TempDir folder;
  fs::path pdf = folder.path() / "queue.pdf";
  QtPrintDevice device;
  const queue::PrinterFont font{"DejaVu Sans", 10, false};
  queue::LayoutState state;
  queue::PrinterMetrics metrics;
  queue::PageTemplate grid;
  queue::PrintQueue printQueue;
};

TEST_P(QtPrintSurfaceTest, EveryPlacementPrintsItsPictureOnAWhitePage) {
  const PrintCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(setUpPrinter(c));
  ASSERT_NO_FATAL_FAILURE(layOut(c));
  ASSERT_EQ(metrics.dpiX, kDpi);
  ASSERT_GT(printQueue.pageCount(), 1);  // the page change is part of what is tested

  const PrintJobResult result = print(c);
  EXPECT_EQ(result.finalStatus, "Finished Printing");
  EXPECT_EQ(result.documents, printQueue.pageCount());
  EXPECT_TRUE(result.unreadable.empty());

  const fs::path pages = folder.path() / "pages";
  fs::create_directories(pages);
  const Raster raster = rasterise(pdftoppm, pdf, pages);
  ASSERT_EQ(static_cast<int32_t>(raster.pages.size()), printQueue.pageCount());
  if (qEnvironmentVariableIsSet("LUMORA_PRINT_RASTER_DIR")) {
    for (size_t i = 0; i < raster.pages.size(); ++i) {
      raster.pages[i].save(qEnvironmentVariable("LUMORA_PRINT_RASTER_DIR") +
                           QStringLiteral("/%1-page%2.png").arg(QString::fromLatin1(c.name)).arg(i + 1));
    }
  }

  // Paper pixels = printable-area pixels + the printer's border.
  const bool landscape = c.orientation == queue::Orientation::Landscape;
  const QSize paper = landscape ? QSize(11 * kDpi, 17 * kDpi / 2) : QSize(17 * kDpi / 2, 11 * kDpi);
  const int offsetX = qRound(c.printerMargins.left() * kDpi / 72);
  const int offsetY = qRound(c.printerMargins.top() * kDpi / 72);
  // The caption band takes one caption height at the bottom and its
  // proportional share on the right; stay clear of both.
  const int bandH = c.printInformation ? metrics.captionHeight : 0;
  constexpr int kInset = 2;

  for (int position = 1; position <= printQueue.entryCount(); ++position) {
    const queue::QueueEntry& entry = printQueue.entry(position);
    const Photo& photo = kPhotos[(position - 1) / 2];
    SCOPED_TRACE(photo.name + std::string(", entry ") + std::to_string(position));
    const QImage& page = raster.pages.at(static_cast<size_t>(entry.pageNumber() - 1));
    ASSERT_EQ(page.size(), paper);
    const Placement& p = entry.placement;
    const int left = p.left + offsetX;
    const int top = p.top + offsetY;
    const int right = p.right + offsetX - 2 * bandH;
    const int bottom = p.bottom + offsetY - bandH;
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    const int quarterX = (right - left) / 4;
    const int quarterY = (bottom - top) / 4;
    const QPoint samples[] = {{left + kInset, top + kInset},    {right - kInset, top + kInset},
                              {left + kInset, bottom - kInset}, {right - kInset, bottom - kInset},
                              {left + quarterX, midY},          {right - quarterX, midY},
                              {midX, top + quarterY},           {midX, bottom - quarterY}};
    // The two-coloured landscape photo is turned a quarter clockwise in a
    // portrait placement, as on the sample page: its top half ends on the
    // right. In a landscape placement it stays as it is.
    const bool twoTone = !(photo.top == photo.bottom);
    const bool turned = p.height() > p.width();
    for (const QPoint& at : samples) {
      Image::Bgr expected = photo.top;
      if (twoTone) {
        const int fromSeam = turned ? at.x() - midX : midY - at.y();
        if (std::abs(fromSeam) < (turned ? quarterX : quarterY) / 2) continue;  // the seam is soft
        expected = fromSeam > 0 ? photo.top : photo.bottom;
      }
      const QRgb pixel = page.pixel(at);
      EXPECT_TRUE(near(pixel, expected, 24)) << "paper pixel (" << at.x() << ", " << at.y() << ") is "
                                             << describe(pixel) << ", expected " << test_support::describe(expected);
    }

    if (c.printInformation) {
      // The information line: dark text in the band under the picture.
      int dark = 0;
      for (int y = bottom + 1; y <= p.bottom + offsetY; ++y) {
        for (int x = left; x <= p.right + offsetX; ++x) dark += isDark(page.pixel(x, y));
      }
      EXPECT_GT(dark, 30) << "no caption text in the band under the picture";
    }
    if (c.hairline) {
      // The frame lies on the picture's left, top and bottom edges (the
      // right edge moves with the band's proportional width).
      const auto darkNear = [&](int x0, int y0, int dx, int dy) {
        for (int step = -2; step <= 2; ++step) {
          if (isDark(page.pixel(x0 + step * dx, y0 + step * dy))) return true;
        }
        return false;
      };
      EXPECT_TRUE(darkNear(left, midY, 1, 0)) << "no frame on the left edge";
      EXPECT_TRUE(darkNear(midX, top, 0, 1)) << "no frame on the top edge";
      EXPECT_TRUE(darkNear(midX, bottom, 0, 1)) << "no frame on the bottom edge";
    }
  }

  // Everywhere clear of the placements, the paper stays white.
  constexpr int kClear = 2;
  constexpr int kStep = 15;
  for (int32_t pageNumber = 1; pageNumber <= printQueue.pageCount(); ++pageNumber) {
    SCOPED_TRACE("page " + std::to_string(pageNumber));
    const QImage& page = raster.pages.at(static_cast<size_t>(pageNumber - 1));
    int checked = 0;
    int notWhite = 0;
    std::string first;
    for (int y = 0; y < page.height(); y += kStep) {
      for (int x = 0; x < page.width(); x += kStep) {
        const bool covered =
            std::any_of(printQueue.entries().begin(), printQueue.entries().end(), [&](const queue::QueueEntry& entry) {
              const Placement& p = entry.placement;
              return entry.pageNumber() == pageNumber && x >= p.left + offsetX - kClear &&
                     x <= p.right + offsetX + kClear && y >= p.top + offsetY - kClear &&
                     y <= p.bottom + offsetY + kClear;
            });
        if (covered) continue;
        ++checked;
        const QRgb pixel = page.pixel(x, y);
        if (!near(pixel, {255, 255, 255}, 4)) {
          if (notWhite++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + describe(pixel);
        }
      }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(notWhite, 0) << "first paper pixel outside every placement that is not white: " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, QtPrintSurfaceTest,
    ::testing::Values(
        PrintCase{"PortraitFullPage", queue::Orientation::Portrait, QMarginsF(0, 0, 0, 0), false, false},
        PrintCase{"LandscapeWithPrinterBorder", queue::Orientation::Landscape, QMarginsF(36, 72, 24, 12), false, false},
        PrintCase{"PortraitCaptionedAndFramed", queue::Orientation::Portrait, QMarginsF(12, 12, 12, 12), true, true}),
    [](const ::testing::TestParamInfo<PrintCase>& printCase) { return std::string(printCase.param.name); });

// Cut marks through the Qt printer are hairlines: one printer pixel wide,
// on the lines the finishing function gives, white beside them.
TEST_F(QtPrintSurfaceTest, CutMarksAreOnePixelHairlines) {
  const PrintCase c{"PortraitFullPage", queue::Orientation::Portrait, QMarginsF(0, 0, 0, 0), false, false};
  ASSERT_NO_FATAL_FAILURE(setUpPrinter(c));
  state.finishing = {true, 0.25, 0};
  ASSERT_NO_FATAL_FAILURE(layOut(c));
  (void)print(c);
  const fs::path pages = folder.path() / "pages";
  fs::create_directories(pages);
  const Raster raster = rasterise(pdftoppm, pdf, pages);
  ASSERT_FALSE(raster.pages.empty());
  const std::vector<queue::FinishedPrint> finished =
      queue::pageFinishing(printQueue, 1, queue::finishingFrame(state, metrics));
  int marks = 0;
  for (const queue::FinishedPrint& print : finished) {
    for (const Placement& mark : print.marks) {
      SCOPED_TRACE(std::to_string(mark.left) + ", " + std::to_string(mark.top));
      const QPoint middle((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2);
      const QPoint across = mark.top == mark.bottom ? QPoint(0, 1) : QPoint(1, 0);
      EXPECT_TRUE(isDark(raster.pages[0].pixel(middle))) << describe(raster.pages[0].pixel(middle));
      EXPECT_TRUE(near(raster.pages[0].pixel(middle + across), {255, 255, 255}, 8));
      EXPECT_TRUE(near(raster.pages[0].pixel(middle - across), {255, 255, 255}, 8));
      ++marks;
    }
  }
  EXPECT_GT(marks, 4);
}

// A PDF file that cannot be created: the first document does not start, and
// the job says it stopped rather than finished.
TEST(QtPrintSurface, APrinterThatCannotStartStopsTheJob) {
  TempDir folder;
  const fs::path pdf = folder.path() / "no such folder" / "queue.pdf";
  QtPrintDevice device;
  device.printer().setOutputFormat(QPrinter::PdfFormat);
  device.printer().setOutputFileName(QString::fromStdString(pdf.string()));
  queue::PrintQueue printQueue;
  queue::QueueEntry entry;
  entry.fileName = (folder.path() / "a.jpg").string();
  entry.placement = {0, 0, 299, 199};
  ASSERT_TRUE(printQueue.addEntry(0, entry).ok());

  QtPrintSurface surface(device.printer(), queue::PrinterFont{});
  // A picture to print: a page is begun only for one.
  PrintJobEvents events;
  events.load = [](const std::string&) { return LoadedPicture{imaging::Image(4, 4), 4, 4, {}}; };
  const PrintJobResult result = runPrintJob(printQueue, PrintJobSettings{}, surface, events);
  surface.finish();
  EXPECT_EQ(result.finalStatus, "Printing Stopped");
  EXPECT_FALSE(result.nothingPrinted);
  EXPECT_EQ(result.documents, 0);
  EXPECT_FALSE(fs::exists(pdf));
}

// What the print dialog chose reaches the printer queue as lp options.
// (Only a real printer takes two-sided printing; the PDF printer here
// prints one-sided.)
TEST(PrinterQueueJob, CarriesTheDialogsChoices) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setCopyCount(3);
  printer.setColorMode(QPrinter::GrayScale);
  const PrinterQueueJob job = PrintCommands::queueJob(printer);
  EXPECT_EQ(job.copies, 3);
  EXPECT_EQ(job.options, (std::vector<std::string>{"sides=one-sided", "print-color-mode=monochrome", "media=A4"}));
  printer.setColorMode(QPrinter::Color);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  EXPECT_EQ(PrintCommands::queueJob(printer).options, (std::vector<std::string>{"sides=one-sided", "media=Letter"}));
  // Pictures already in the printer profile's colours are not converted again.
  EXPECT_EQ(PrintCommands::queueJob(printer, true).options,
            (std::vector<std::string>{"sides=one-sided", "media=Letter", "cm-calibration=true"}));
}

// The dialog's advanced page (a driver option such as print quality) is
// kept by the queue's print engine; every job carries it.
TEST(PrinterQueueJob, CarriesTheDriverOptionsOfTheDialogsAdvancedPage) {
  const QPrinterInfo queue = QPrinterInfo::printerInfo(QStringLiteral("LumoraPDF"));
  if (queue.isNull()) GTEST_SKIP() << "no LumoraPDF queue";
  QPrinter printer(queue, QPrinter::HighResolution);
  constexpr auto kCupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);
  printer.printEngine()->setProperty(
      kCupsOptions, QStringList{QStringLiteral("print-quality"), QStringLiteral("5"), QStringLiteral("MediaType"),
                                QStringLiteral("Glossy Photo")});
  const std::vector<std::string> options = PrintCommands::queueJob(printer).options;
  ASSERT_GE(options.size(), 2u);
  EXPECT_EQ(options[0], "print-quality=5");
  EXPECT_EQ(options[1], "MediaType=Glossy Photo");
}

}  // namespace
}  // namespace lumora::print

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
