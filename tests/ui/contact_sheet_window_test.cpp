// "Print Contact Sheet..." from the file area's pop-up menu: the files
// selected or the whole folder, on the printer's paper, through the print
// job's surface; the pictures land in their cells on the printed page.

#include "print/ui/contact_sheet_window.h"

#include <QRadioButton>

#include "main_window_fixture.h"
#include "print/cairo_pdf_surface.h"
#include "print/contact_sheet.h"
#include "print/pdf_surface.h"

namespace lumora::app::test {
namespace {

using print::ContactSheetWindow;

class ContactSheetWindowTest : public MainWindowTest {
 protected:
  // Prints land in `pdf`, on paper the size of the fixture printer's
  // printable area (8 x 10.5 inches at 300 dpi).
  void printToPdf() {
    window->setSurfaceFactory([this]() -> std::unique_ptr<print::PrintSurface> {
      ++surfacesMade;
      print::CairoPageGeometry page;
      page.paperWidthPoints = 8 * 72;
      page.paperHeightPoints = 10.5 * 72;
      return std::make_unique<print::CairoPdfSurface>(pdf, page, window->document().printerFont(),
                                                      print::printJpegEncoder(imaging::CodecBackend::factory()()));
    });
  }

  ContactSheetWindow* openSheet() {
    QAction* command = menuAction(QStringLiteral("Print Contact Sheet..."));
    EXPECT_NE(command, nullptr);
    if (command == nullptr) return nullptr;
    EXPECT_TRUE(child<QListWidget>("fileList")->actions().contains(command));
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    auto* sheet = window->findChild<ContactSheetWindow*>(QStringLiteral("contactSheetWindow"));
    EXPECT_NE(sheet, nullptr);
    if (sheet != nullptr) {
      EXPECT_TRUE(sheet->isVisible());
    }
    return sheet;
  }

  fs::path pdf = startup.path() / "sheet.pdf";
  int surfacesMade = 0;
};

TEST_F(ContactSheetWindowTest, PrintsTheSelectedFilesInTheirCellsOrTheWholeFolder) {
  printToPdf();
  selectFiles({"b_port.jpg", "c_land.jpg"});
  ContactSheetWindow* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* selected = sheet->findChild<QRadioButton*>(QStringLiteral("contactSelectedFiles"));
  EXPECT_TRUE(selected->isChecked());
  EXPECT_EQ(selected->text(), QStringLiteral("&Selected files (2)"));
  auto* columns = sheet->findChild<QSpinBox*>(QStringLiteral("contactColumns"));
  columns->selectAll();
  QTest::keyClicks(columns, "2");
  EXPECT_TRUE(
      sheet->findChild<QLabel*>(QStringLiteral("contactPages"))->text().startsWith(QStringLiteral("Pages: 1 page ")));
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("contactPrint")), Qt::LeftButton);
  EXPECT_EQ(surfacesMade, 1);
  EXPECT_EQ(sheet->lastResult().pictures, 2);
  EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("contactStatus"))->text(), QStringLiteral("Finished Printing"));

  // Each photo's colour at the middle of its cell on the printed page.
  const queue::PrinterMetrics& metrics = window->printerMetrics();
  const std::optional<print::ContactSheetLayout> layout = print::contactSheetLayout(
      {metrics.pageWidth, metrics.pageHeight}, metrics.dpiX, metrics.dpiY, metrics.captionHeight, {2, false});
  ASSERT_TRUE(layout);
  const int dpi = 50;
  const QImage page = rasterisedPage(pdf, 1, dpi);
  ASSERT_FALSE(page.isNull());
  const char* names[] = {"b_port.jpg", "c_land.jpg"};
  for (int slot = 0; slot < 2; ++slot) {
    const queue::Placement box = layout->pictureBox(slot);
    const QColor seen = page.pixelColor((box.left + box.right) / 2 * dpi / metrics.dpiX,
                                        (box.top + box.bottom) / 2 * dpi / metrics.dpiY);
    const QColor wanted = photoColour(names[slot]);
    EXPECT_NEAR(seen.red(), wanted.red(), 24) << names[slot];
    EXPECT_NEAR(seen.green(), wanted.green(), 24) << names[slot];
    EXPECT_NEAR(seen.blue(), wanted.blue(), 24) << names[slot];
  }

  // The whole folder: four photos.
  // On its circle: the radio button takes clicks on its circle and caption only.
  auto* wholeFolder = sheet->findChild<QRadioButton*>(QStringLiteral("contactWholeFolder"));
  QTest::mouseClick(wholeFolder, Qt::LeftButton, Qt::NoModifier, QPoint(8, wholeFolder->height() / 2));
  EXPECT_TRUE(sheet->findChild<QRadioButton*>(QStringLiteral("contactWholeFolder"))->isChecked());
  EXPECT_TRUE(sheet->findChild<QPushButton*>(QStringLiteral("contactPrint"))->isEnabled());
  EXPECT_TRUE(sheet->isVisible());
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("contactPrint")), Qt::LeftButton);
  EXPECT_EQ(surfacesMade, 2);
  EXPECT_EQ(sheet->lastResult().pictures, 4);
  EXPECT_TRUE(sheet->lastResult().unreadable.empty());
}

TEST_F(ContactSheetWindowTest, WithNothingSelectedTheFolderIsTheChoiceAndTooManyColumnsCannotPrint) {
  printToPdf();
  child<QListWidget>("fileList")->clearSelection();
  ContactSheetWindow* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->findChild<QRadioButton*>(QStringLiteral("contactSelectedFiles"))->isEnabled());
  EXPECT_TRUE(sheet->findChild<QRadioButton*>(QStringLiteral("contactWholeFolder"))->isChecked());
  // A caption font too large for twenty cells across the paper.
  ASSERT_TRUE(window->document().setPrinterFont({"Sans", 72, false}));
  auto* columns = sheet->findChild<QSpinBox*>(QStringLiteral("contactColumns"));
  columns->setValue(print::kMaxContactColumns);
  EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("contactPages"))->text().contains(QStringLiteral("do not fit")));
  EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("contactPrint"))->isEnabled());
  EXPECT_EQ(surfacesMade, 0);
}

}  // namespace
}  // namespace lumora::app::test
