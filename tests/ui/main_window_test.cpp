// The main window driven as a user drives it: clicks, keys, drops and menu
// commands, on a start-up folder prepared with photos and a settings file.

#include <unistd.h>

#include <QSet>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/ui/help_window.h"
#include "document/ui/queue_keeper.h"
#include "files/ui/file_panel.h"
#include "print/colour_management.h"
#include "ui/main_window_fixture.h"
#include "viewer/ui/full_screen_view.h"

namespace lumora::app {
namespace {

using namespace lumora::app::test;

// The helper sets copies to 2 and inserts three files, so the queue gets 3 × 2 = 6 lines, each
// copy directly after its twin: rows 0 and 1 are a_land.jpg and row 5 is the second c_land.jpg.
// Each line starts with the full path and a space before "<", so the check matches the path whole
// rather than any file name that merely contains it.
TEST_F(MainWindowTest, AddingThreeFilesWithTwoCopiesShowsSixLinesAndTheLastPage) {
  addThreeWithTwoCopies();
  const QStringList lines = queueLines();
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[0].startsWith(QString::fromStdString((photos / "a_land.jpg").string()) + " <"));
  EXPECT_TRUE(lines[1].startsWith(QString::fromStdString((photos / "a_land.jpg").string()) + " <"));
  EXPECT_TRUE(lines[5].startsWith(QString::fromStdString((photos / "c_land.jpg").string()) + " <"));
  // After an insert the page box is expected to jump to the last page, so its text must equal the
  // queue's page count rather than "1".
  EXPECT_EQ(child<QComboBox>("pageBox")->currentText(), QString::number(window->printQueue().pageCount()));
  EXPECT_EQ(child<QGroupBox>("filePanel")->title(), QStringLiteral("Available Image Files"));
  EXPECT_EQ(child<QGroupBox>("queueGroup")->title(), QStringLiteral("View/Print Queue: 6 images"));
  EXPECT_TRUE(window->statusText().endsWith(QStringLiteral("in the queue")));
}

// Dropped on the left half of queue entry 2 (the second a_land copy), d_port.jpg must go in before
// it, and at two copies that gives a, d, d, a, b, b, c, c.
TEST_F(MainWindowTest, DroppingOnTheLeftHalfOfAnImageInsertsBeforeIt) {
  addThreeWithTwoCopies();
  // Page 1 is shown so that entry 2, which sits on it, is drawn in the preview and has a rectangle
  // to aim at.
  choosePage(QStringLiteral("1"));
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  // toPreview maps the entry's placement from printer pixels to the preview picture's own
  // coordinates, which are not the widget's.
  const queue::PreviewRect second =
      queue::toPreview(window->printQueue().entry(2).placement, preview->previewSize(), window->printerMetrics());
  // The preview picture is centred in the widget, so its top-left corner lies half the spare width
  // and height in; adding this origin turns picture coordinates into widget coordinates.
  const QPoint origin((preview->width() - preview->image().width()) / 2,
                      (preview->height() - preview->image().height()) / 2);
  // Two pixels inside the entry's left edge, at its vertical middle, is surely in the left half
  // for any entry wider than four preview pixels.
  const QPoint leftHalf = origin + QPoint(second.left + 2, (second.top + second.bottom) / 2);

  // The drag carries the photo as a local-file URL, the form a file manager uses, so the drop path
  // that reads URLs is the one tested.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((photos / "d_port.jpg").string()))});
  // A drag enters, moves to the point, and drops there.
  QDragEnterEvent enter(leftHalf, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Enter, move and drop are sent in that order because a widget usually accepts the drop only
  // after it has accepted the enter and move at that point.
  QApplication::sendEvent(preview, &enter);
  QDragMoveEvent move(leftHalf, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &move);
  QDropEvent drop(QPointF(leftHalf), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &drop);

  const QStringList lines = queueLines();
  // With copies still at 2, one dropped file adds two lines: 6 + 2 = 8.
  ASSERT_EQ(lines.size(), 8);  // two copies of the dropped file
  EXPECT_TRUE(lines[1].contains(QStringLiteral("d_port.jpg")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("d_port.jpg")));
  EXPECT_TRUE(lines[3].contains(QStringLiteral("a_land.jpg")));
}

// Right-click on the sample page marks every entry on the page shown, and Delete in the queue list
// removes just those.
TEST_F(MainWindowTest, RightClickMarksThePageAndDeleteRemovesIt) {
  addThreeWithTwoCopies();
  // The page shown after the insert is the last one, so the entries expected to be marked are
  // those whose page number equals the page count.
  const int32_t pages = window->printQueue().pageCount();
  int onLastPage = 0;
  // The bool from the comparison adds 1 for each entry on the last page and 0 for the others.
  for (const queue::QueueEntry& entry : window->printQueue().entries()) onLastPage += entry.pageNumber() == pages;
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  QTest::mouseClick(preview, Qt::RightButton, {}, preview->rect().center());
  auto* queueList = child<QListWidget>("queueList");
  EXPECT_EQ(queueList->selectedItems().size(), onLastPage);
  QTest::keyClick(queueList, Qt::Key_Delete);
  // Only the marked entries go, so 6 minus the last page's count remain.
  EXPECT_EQ(queueLines().size(), 6 - onLastPage);
}

// Both file views, the names list and the thumbnail grid, must take a page drag as "take these
// entries out of the queue".
TEST_F(MainWindowTest, DraggingThePageOntoTheNamesOrTheGridRemovesTheMarkedEntries) {
  // Each pass adds six more entries to what the last pass left, so the check counts against the
  // entry count taken just before the drop rather than a fixed number.
  for (const char* view : {"Names Only", "Thumbnails"}) {
    SCOPED_TRACE(view);
    // Triggering the view's menu item switches the file panel, so the widget found below is the
    // one showing in this pass.
    menuAction(QString::fromLatin1(view))->trigger();
    addThreeWithTwoCopies();
    auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
    QTest::mouseClick(preview, Qt::RightButton, {}, preview->rect().center());
    // The right click marks the last page's entries; their number is what the drop must remove.
    const auto marked = static_cast<int>(child<QListWidget>("queueList")->selectedItems().size());
    ASSERT_GT(marked, 0);
    const int before = window->printQueue().entryCount();
    QMimeData mime;
    // A drag from the sample page is told apart by its own MIME type; the payload bytes are not
    // what the checks depend on.
    mime.setData(QString::fromLatin1(queue::ui::kPageDragMimeType), QByteArray("page"));
    // The names view is a QListWidget and the grid a ThumbnailGrid; both are scroll areas, and
    // drag events go to their viewport, not the widget itself.
    QAbstractScrollArea* files = std::string(view) == "Names Only"
                                     ? static_cast<QAbstractScrollArea*>(child<QListWidget>("fileList"))
                                     : window->findChild<files::ui::ThumbnailGrid*>(QStringLiteral("thumbnailGrid"));
    // A hidden view gets no drops from a user, so the test insists the one it targets is the one
    // showing.
    ASSERT_TRUE(files->isVisible());
    const QPoint at = files->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(files->viewport(), &enter);
    // Accepting the enter is what lets a real drag go on to a drop; a view that refused it would
    // never see the drop.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(files->viewport(), &drop);
    EXPECT_EQ(window->printQueue().entryCount(), before - marked);
  }
}

// Printer Setup, opened on the real Qt printer, must show its title and an OK button relabelled
// "Use This Printer".
TEST_F(MainWindowTest, PrinterSetupSaysWhatItsButtonDoes) {
  // The fixed test device has no real dialog, so the window is rebuilt on the Qt printer first.
  reopenOnQtPrinter();
  QString title;
  QString accept;
  // whenModal must be set before the click, because click() blocks in the dialog's own loop until
  // the dialog closes.
  whenModal<QDialog>([&](QDialog* dialog) {
    title = dialog->windowTitle();
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
      if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) accept = ok->text().remove('&');
    }
    // Rejecting leaves the printer choice as it was, so nothing the dialog would do on accept
    // happens.
    dialog->reject();
  });
  child<QPushButton>("printerSetupButton")->click();
  EXPECT_EQ(title, QStringLiteral("Printer Setup"));
  EXPECT_EQ(accept, QStringLiteral("Use This Printer"));
  // The window goes first: qtDevice must outlive it, and the fixture would otherwise destroy the
  // device first.
  window.reset();
}

// A colour line for the printer whose profile path lies on a missing disk must survive an OK in
// Printer Setup unchanged, byte for byte.
TEST_F(MainWindowTest, PrinterSetupKeepsAColourChoiceItsTabWasNotAskedToChange) {
  // A profile on a disk that is not mounted this run.
  std::string printer;
  {
    // A throwaway device reads the name of the default printer; the block ends it before the
    // window makes its own.
    print::QtPrintDevice probe;
    printer = probe.printer().printerName().toStdString();
  }
  // Without an installed printer there is no name to key the colour line on, so the test cannot
  // run.
  if (printer.empty()) GTEST_SKIP() << "no installed printer to keep a profile for";
  const fs::path colours = startup.path() / print::kPrinterColourFileName;
  // A tab-separated line in the printer colour file: printer name, profile path, then two more
  // fields.
  const std::string line = printer + "\t/media/gone/printer.icc\trelative\tbpc\n";
  {
    std::ofstream file(colours);
    file << line;
  }
  // The window is reopened after the file is written so that it reads the colour line at start.
  reopenOnQtPrinter();
  // Accepting is the path that could rewrite the colour file; the test checks it does not drop or
  // alter the line.
  whenModal<QDialog>([](QDialog* dialog) { dialog->accept(); });
  child<QPushButton>("printerSetupButton")->click();
  std::ifstream kept(colours);
  const std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, line);
  window.reset();
}

// Metric converts the bound boxes and every queue line to millimetres, and English converts back.
TEST_F(MainWindowTest, SwitchingUnitsConvertsTheBoxesAndTheQueueLines) {
  addThreeWithTwoCopies();
  menuAction(QStringLiteral("Metric"))->trigger();
  // Bounds of 4 × 6 inches come out as 4 × 25.4 = 101.6, shown as 102, and 6 × 25.4 = 152.4, shown
  // as 152.
  EXPECT_EQ(child<QLineEdit>("boundX")->text(), QStringLiteral("102"));
  EXPECT_EQ(child<QLineEdit>("boundY")->text(), QStringLiteral("152"));
  for (const QString& line : queueLines()) EXPECT_TRUE(line.endsWith(QStringLiteral("mm>"))) << line.toStdString();
  // In metric the preview group's title gives its size in mm followed by the device's resolution
  // in brackets.
  EXPECT_EQ(child<QGroupBox>("previewGroup")->title().contains(QStringLiteral(" mm.  (300 x 300)")), true);
  // No group may keep the inch title once the unit is metric.
  for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
    EXPECT_NE(group->title(), QStringLiteral("Initial Bounds (in)"));
  }
  menuAction(QStringLiteral("English"))->trigger();
  // English works from the 102 shown, not the 4 first typed: 102 / 25.4 = 4.0157, shown as 4.02.
  EXPECT_EQ(child<QLineEdit>("boundX")->text(), QStringLiteral("4.02"));
}

// Left and right margins that together leave no room on the page are refused with a message, and
// the margin stays as it was.
TEST_F(MainWindowTest, MarginsPastThePageAreRefusedWithTheMessage) {
  QString shown;
  // The zero-delay timer fires only once the dialog's own loop runs, that is after the menu item
  // has opened it and blocked.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<queue::ui::MarginsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // 5 plus 4 leaves no width for images on the fixed device's page, which is what the expected
    // message says.
    dialog->findChild<QLineEdit*>(QStringLiteral("marginLeft"))->setText(QStringLiteral("5"));
    dialog->findChild<QLineEdit*>(QStringLiteral("marginRight"))->setText(QStringLiteral("4"));
    // This inner timer is queued before the OK click, and it fires once the message box that the
    // click opens is running its own loop.
    QTimer::singleShot(0, [&, dialog] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown = box->text();
      box->accept();
      // The dialog is rejected on a later turn of the loop, after the box has closed, so the
      // refused values are never accepted.
      QTimer::singleShot(0, dialog, &QDialog::reject);
    });
    // The OK button is found by its text with "&" removed, since a mnemonic may put "&" anywhere
    // in it.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text().remove('&') == QStringLiteral("OK")) QTest::mouseClick(button, Qt::LeftButton);
    }
  });
  menuAction(QStringLiteral("Page Margins"))->trigger();
  EXPECT_EQ(shown, QStringLiteral("Left and/or right margin too large.\nNo room for images."));
  // Rejection leaves the left margin at 0, showing the refused 5 never reached the layout state.
  EXPECT_EQ(window->layoutState().marginLeft, 0.0);
}

// Saving the session, emptying the queue and loading the same file must give back the same lines
// in the same order.
TEST_F(MainWindowTest, ASavedSessionComesBackWhole) {
  addThreeWithTwoCopies();
  const QStringList before = queueLines();
  const QString file = QString::fromStdString((startup.path() / "job.ses").string());
  // The file chooser is replaced so both Save and Load get this path with no dialog.
  window->setFileChooser([&](MainWindow::FileChoice) { return file; });
  menuAction(QStringLiteral("Save Current SESSION"))->trigger();
  ASSERT_TRUE(fs::exists(file.toStdString()));

  auto* queueList = child<QListWidget>("queueList");
  queueList->selectAll();
  QTest::keyClick(queueList, Qt::Key_Delete);
  ASSERT_EQ(queueLines().size(), 0);
  // An empty queue has nothing to save, so Save Current SESSION is disabled.
  EXPECT_FALSE(menuAction(QStringLiteral("Save Current SESSION"))->isEnabled());

  menuAction(QStringLiteral("Load SESSION"))->trigger();
  EXPECT_EQ(queueLines(), before);
}

// Three files that are not sessions, and one that is not a layout, are each refused with a reason,
// leaving queue and bounds as they were.
TEST_F(MainWindowTest, AFileThatIsNotASessionIsRefusedAndTheQueueStays) {
  addThreeWithTwoCopies();
  const QStringList before = queueLines();
  const double boundX = window->layoutState().boundX;
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // A fixed pattern fills 512 bytes, so the file is binary and the same on every run.
  std::string random(512, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 256);
  // A UTF-16 little-endian byte order mark, then the lines of a session's start with each byte
  // followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string(" 4.00\r\n 6.00\r\nPortrait\r\n")) utf16 += std::string{c, '\0'};
  // The reasons differ: binary data, text in UTF-16, and plain text whose first lines are not the
  // bound sizes.
  const Case cases[] = {{"random.ses", random, "it holds binary data or UTF-16 text, not lines of text."},
                        {"utf16.ses", utf16, "it is UTF-16 text, not plain 8-bit text."},
                        {"words.ses", "Dear diary,\r\ntoday...\r\n", "its first lines do not hold the bound sizes."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = startup.path() / c.name;
    // The temporary ofstream is flushed and closed at the end of the statement, before the file is
    // opened.
    std::ofstream(path, std::ios::binary) << c.bytes;
    QString shown;
    // The answer is queued before openSessionFile, which shows the box modally and returns only
    // once it is closed.
    acceptMessageBox(&shown);
    EXPECT_FALSE(window->openSessionFile(QString::fromStdString(path.string())));
    // The message is the full path, " is not a session file: ", then the case's reason.
    EXPECT_EQ(shown.toStdString(), path.string() + " is not a session file: " + c.reason);
    EXPECT_EQ(queueLines(), before);
    EXPECT_EQ(window->layoutState().boundX, boundX);
  }
  // A layout file is refused alike, leaving the options as they were.
  const fs::path layout = startup.path() / "random.lay";
  std::ofstream(layout, std::ios::binary) << random;
  // Load LAYOUT reads the path from this chooser, and the same binary bytes must be refused as a
  // layout.
  window->setFileChooser([&](MainWindow::FileChoice) { return QString::fromStdString(layout.string()); });
  QString shown;
  acceptMessageBox(&shown);
  menuAction(QStringLiteral("Load LAYOUT"))->trigger();
  EXPECT_EQ(shown.toStdString(),
            layout.string() + " is not a layout file: it holds binary data or UTF-16 text, not lines of text.");
  EXPECT_EQ(window->layoutState().boundX, boundX);
  EXPECT_EQ(queueLines(), before);
}

// Counts what the print job draws.
class CountingSurface : public print::PrintSurface {
 public:
  // The counters belong to the test; the surface only adds to them, so they can be read after the
  // job has destroyed it.
  int* documents;
  int* pictures;
  CountingSurface(int* d, int* p) : documents(d), pictures(p) {}
  // Each begun document is one page sent; returning true lets the job go on and draw the page.
  bool beginDocument() override {
    ++*documents;
    return true;
  }
  void endDocument() override {}
  // One count per picture drawn, whatever its placement.
  void drawPicture(const imaging::Image&, const queue::Placement&) override { ++*pictures; }
  void drawText(int32_t, int32_t, const std::string&) override {}
  // One unit per byte gives code that measures text a definite width without any font.
  int32_t textWidth(const std::string& text) override { return static_cast<int32_t>(text.size()); }
  void drawFrame(const queue::Placement&) override {}
};

// Print begins one document per queue page, draws all six pictures, and ends with the finished
// status and the button labelled Print again.
TEST_F(MainWindowTest, PrintSendsEveryPageAndReportsTheEnd) {
  addThreeWithTwoCopies();
  int documents = 0;
  int pictures = 0;
  // The factory is what the job calls for somewhere to draw, so every page lands on a
  // CountingSurface.
  window->setSurfaceFactory([&] { return std::make_unique<CountingSurface>(&documents, &pictures); });
  auto* print = window->findChild<QPushButton*>(QStringLiteral("printButton"));
  ASSERT_TRUE(print->isEnabled());
  // mouseClick returns after the job has run, so the counts are final here.
  QTest::mouseClick(print, Qt::LeftButton);
  EXPECT_EQ(documents, window->printQueue().pageCount());
  EXPECT_EQ(pictures, 6);
  EXPECT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  // The label is compared with "&" removed so a mnemonic in it does not matter.
  EXPECT_EQ(print->text().remove('&'), QStringLiteral("Print"));
  // The lines were selected one by one as their entries printed; once the
  // job is over, the selection is the user's again (none here).
  EXPECT_EQ(child<QListWidget>("queueList")->selectedItems().size(), 0);
}

// Print Interpolation opens a window that leaves the main window usable, and the threshold typed
// takes effect when that window closes.
TEST_F(MainWindowTest, PrintInterpolationIsModelessAndItsValuesCountWhenItCloses) {
  QAction* item = menuAction(QStringLiteral("Print Interpolation (160 dpi)"));
  ASSERT_NE(item, nullptr);
  // Each answer opens the window, types a threshold and closes it; the menu item's text and check
  // then show the result.
  const auto answer = [&](const char* threshold) {
    item->trigger();
    // Not modal: the main window stays usable while it is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* shown = window->findChild<print::InterpolationWindow*>();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isModal());
    shown->findChild<QLineEdit*>(QStringLiteral("threshold"))->setText(QString::fromLatin1(threshold));
    // Closing is the only step after typing, so the value must be taken on close, with no OK to
    // press.
    shown->close();
  };
  answer("0");
  // A threshold of 0 turns interpolation off: the item reads "(off)" and is unchecked.
  EXPECT_EQ(QString(item->text()).remove('&'), QStringLiteral("Print Interpolation (off)"));
  EXPECT_FALSE(item->isChecked());
  answer("240");
  EXPECT_EQ(QString(item->text()).remove('&'), QStringLiteral("Print Interpolation (240 dpi)"));
  // A threshold of 240 shows as "(240 dpi)", checks the item, and reaches the current settings as
  // 240.
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(window->currentSettings().interpolationThreshold, 240);
}

// finishRun writes the settings and reports true; with Shift held, or after Exit Without Saving
// Settings, it writes nothing and reports false.
TEST_F(MainWindowTest, EndingTheRunWritesTheSettingsUnlessAskedNotTo) {
  addThreeWithTwoCopies();
  menuAction(QStringLiteral("Metric"))->trigger();
  const fs::path ini = startup.path() / "lumora.ini";
  // The false last argument means Shift is not held, so the settings are due and are written.
  ASSERT_TRUE(finishRun(*window, startup.path(), false));
  const persist::Settings saved = persist::readSettings(startup.path(), false).settings;
  EXPECT_EQ(saved.unit, queue::Unit::Metric);
  EXPECT_EQ(saved.browseFolder, photos.string() + "/");

  // The file's bytes after the metric write; any later write would change them, since English
  // differs from Metric.
  const std::string written = readWholeFile(ini).value();
  menuAction(QStringLiteral("English"))->trigger();
  // English is chosen before each skipped write, so a write that did happen would show in the
  // file.
  EXPECT_FALSE(finishRun(*window, startup.path(), true));  // Shift held
  menuAction(QStringLiteral("Exit Without Saving Settings"))->trigger();
  // After Exit Without Saving Settings, even an ordinary end writes nothing.
  EXPECT_FALSE(finishRun(*window, startup.path(), false));
  EXPECT_EQ(readWholeFile(ini), written);
}

// In every layout mode, the centre of each photo placed on page 1 of the preview shows that
// photo's flat colour.
TEST_F(MainWindowTest, ThePagePreviewShowsEachPhotoInItsPlaceInEveryLayoutMode) {
  const QByteArray folder = qgetenv("LUMORA_SCREENSHOT_DIR");
  selectFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg", "d_port.jpg"});
  // The window is made larger before the insert, presumably so the preview is big enough to show
  // each photo's centre.
  window->resize(1000, 720);
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  ASSERT_EQ(window->printQueue().entryCount(), 4);
  // The flat colour of each photo, as written in SetUp (blue, green, red).
  const std::map<std::string, QColor> colours{{"a_land.jpg", QColor(200, 40, 40)},
                                              {"b_port.jpg", QColor(40, 160, 40)},
                                              {"c_land.jpg", QColor(30, 60, 200)},
                                              {"d_port.jpg", QColor(220, 180, 30)}};
  auto* mode = child<QComboBox>("layoutModeBox");
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  // The mode is set by text and activated() is emitted as a user's choice would, since setting the
  // text alone does not emit it.
  for (const char* name : {"Center", "Compact", "Template", "Optimize"}) {
    SCOPED_TRACE(name);
    mode->setCurrentText(QString::fromLatin1(name));
    emit mode->activated(mode->currentIndex());
    // Each name shown in the box maps to a layout mode through layoutModeFromText.
    EXPECT_EQ(window->layoutState().layoutMode, queue::layoutModeFromText(name));
    choosePage(QStringLiteral("1"));
    int checked = 0;
    for (const queue::QueueEntry& entry : window->printQueue().entries()) {
      if (entry.pageNumber() != 1) continue;
      // Photo centres are read in preview-picture coordinates, so no widget offset is added here.
      const queue::PreviewRect r = queue::toPreview(entry.placement, preview->previewSize(), window->printerMetrics());
      const QColor seen = preview->image().pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      const QColor wanted = colours.at(fs::path(entry.fileName).filename().string());
      // JPEG at quality 80 shifts a flat colour a little, hence a tolerance of 12 on each channel.
      EXPECT_NEAR(seen.red(), wanted.red(), 12) << entry.fileName;
      EXPECT_NEAR(seen.green(), wanted.green(), 12) << entry.fileName;
      EXPECT_NEAR(seen.blue(), wanted.blue(), 12) << entry.fileName;
      ++checked;
    }
    // At least one photo must be on page 1, or the loop would pass without checking anything.
    EXPECT_GT(checked, 0);
    if (!folder.isEmpty()) {
      window->grab().save(QString::fromLocal8Bit(folder) + "/main-" + QString::fromLatin1(name).toLower() + ".png");
    }
  }
}

// The thumbnail grid selects with click, Shift-click and Ctrl-click as the names list does, and a
// selection dragged onto the page joins the queue.
TEST(ThumbnailView, SelectsWithClicksShiftAndCtrlAndDragsIntoTheQueue) {
  imaging::CodecBackend codec;
  queue::FixedPrintDevice device{300, 300, {2400, 3150}};
  TempDir startup;
  const fs::path photos = startup.path() / "photos";
  fs::create_directories(photos);
  // Five blank 400 × 300 photos give a grid of more than one row.
  for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}) {
    ASSERT_TRUE(codec.writeJpeg(photos / name, imaging::Image(400, 300), 80).ok());
  }
  // An empty file named .jpg cannot be read as a photo, so the folder notice counts it as
  // excluded.
  std::ofstream(photos / "zero.jpg");  // excluded, with the notice
  persist::Settings settings = persist::defaultSettings(startup.path());
  settings.browseFolder = photos.string() + "/";
  settings.thumbnailView = true;
  ASSERT_TRUE(persist::writeSettings(startup.path(), settings).ok());

  QString notice;
  // The notice box opens while the window is being built and shown, so the answer is queued before
  // the window exists; finding no box is not a failure here.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      notice = box->text();
      box->accept();
    }
  });
  MainWindow window(codec, imaging::CodecBackend::factory(), device, startup.path(),
                    persist::readSettings(startup.path(), false));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Processing events lets the queued answer run if the notice came up during show.
  QApplication::processEvents();
  EXPECT_TRUE(notice.startsWith(
      QStringLiteral("Note: Files of unsupported format will not display.\nNumber of files excluded: 1")))
      << notice.toStdString();

  auto* grid = window.findChild<files::ui::ThumbnailGrid*>(QStringLiteral("thumbnailGrid"));
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->rowCount(), 4);  // five files: two picture rows and two name rows
  // Painting requests the pictures, and finishPictures waits for them, so cell rectangles and
  // colours are settled before clicks.
  grid->repaint();                 // painting the cells asks for their pictures
  grid->finishPictures();
  const auto cellCentre = [&](int file) {
    const files::GridCell cell = files::pictureCell(file);
    return grid->visualRect(grid->model()->index(cell.row, cell.column)).center();
  };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0));
  // Click on 0, Shift-click on 2 selects 0 to 2; Ctrl-click on 1 then takes 1 out, leaving p0 and
  // p2.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(2));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1));
  auto* names = window.findChild<QListWidget*>(QStringLiteral("fileList"));
  QStringList selected;
  for (QListWidgetItem* item : names->selectedItems()) selected << item->text();
  selected.sort();
  // Selection order may differ from file order, so both lists are sorted before comparing.
  EXPECT_EQ(selected, (QStringList{QStringLiteral("p0.jpg"), QStringLiteral("p2.jpg")}));
  // Shift counts from the file clicked last, not from the first file.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3));
  // Click on 3, then Shift-click on 4, selects just 3 and 4, counting from the last click.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(4));
  QStringList range;
  for (QListWidgetItem* item : names->selectedItems()) range << item->text();
  range.sort();
  EXPECT_EQ(range, (QStringList{QStringLiteral("p3.jpg"), QStringLiteral("p4.jpg")}));
  // A selection made in the names list shows in the grid at once.
  const QColor unselected = grid->viewport()->grab().toImage().pixelColor(cellCentre(1));
  names->selectAll();
  // Processing events lets the grid repaint before its viewport is grabbed.
  QApplication::processEvents();
  EXPECT_NE(grid->viewport()->grab().toImage().pixelColor(cellCentre(1)), unselected);
  names->clearSelection();
  names->item(0)->setSelected(true);
  // p0 and p2 are marked again so the right click below has a selection to keep.
  names->item(2)->setSelected(true);
  // A right click makes its picture the "current thumb" and keeps the selection.
  QMouseEvent rightPress(QEvent::MouseButtonPress, QPointF(cellCentre(4)),
                         grid->viewport()->mapToGlobal(QPointF(cellCentre(4))), Qt::RightButton, Qt::RightButton,
                         Qt::NoModifier);
  // Only the press is sent: a right button press sets the current thumb and must leave the two
  // selected.
  QApplication::sendEvent(grid->viewport(), &rightPress);
  EXPECT_TRUE(window.findChild<files::ui::FilePanel*>()->currentFile().endsWith(QStringLiteral("p4.jpg")));
  EXPECT_EQ(names->selectedItems().size(), 2);

  // The dragged selection dropped on the sample page joins the queue.
  QMimeData mime;
  // The drag carries the two selected files as local-file URLs, so two entries are added.
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((photos / "p0.jpg").string())),
                QUrl::fromLocalFile(QString::fromStdString((photos / "p2.jpg").string()))});
  auto* preview = window.findChild<queue::ui::PagePreviewWidget*>(QStringLiteral("samplePage"));
  const QPoint at = preview->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(preview, &drop);
  EXPECT_EQ(window.printQueue().entryCount(), 2);
  // Thumbnails of images over 40000 pixels went to the cache.
  EXPECT_TRUE(fs::exists(files::thumbnailFolder(startup.path()) / files::thumbnailName((photos / "p0.jpg").string())));
}

// Add to Queue needs a selection; Print, Slide Show and Batch Filter need a non-empty queue;
// Remove needs marked entries.
TEST_F(MainWindowTest, CommandsAreEnabledOnlyWhenTheyCanAct) {
  QAction* add = menuAction(QStringLiteral("Add to Queue"));
  auto* slideShow = child<QPushButton>("slideShowButton");
  auto* batch = child<QPushButton>("batchFilterButton");
  auto* print = child<QPushButton>("printButton");
  EXPECT_FALSE(add->isEnabled());    // nothing selected
  EXPECT_FALSE(print->isEnabled());  // empty queue
  EXPECT_FALSE(slideShow->isEnabled());
  EXPECT_FALSE(batch->isEnabled());
  selectFiles({"a_land.jpg"});
  EXPECT_TRUE(add->isEnabled());
  add->trigger();
  ASSERT_EQ(window->printQueue().entryCount(), 1);
  // Adding a file clears its selection, so Add is disabled again.
  EXPECT_FALSE(add->isEnabled());  // the added file is no longer selected
  EXPECT_TRUE(print->isEnabled());
  EXPECT_TRUE(slideShow->isEnabled());
  EXPECT_TRUE(batch->isEnabled());
  EXPECT_FALSE(menuAction(QStringLiteral("Remove From Queue"))->isEnabled());  // nothing marked
}

// Delete pressed while a job prints must leave the queue whole, so every queued picture still
// prints, and Delete must work again after the job.
TEST_F(MainWindowTest, DeleteWhilePrintingLeavesTheQueueWhole) {
  addThreeWithTwoCopies();
  auto* queueList = child<QListWidget>("queueList");
  int documents = 0;
  int pictures = 0;
  bool pressedDelete = false;
  // While a page prints, the user selects everything and presses Delete.
  class ImpatientSurface : public CountingSurface {
   public:
    using CountingSurface::CountingSurface;
    // Called at the start of each page, before the page is counted.
    std::function<void()> onPage;
    bool beginDocument() override {
      // The user's action comes first so that it happens while the job is under way; counting
      // follows in the base class.
      if (onPage) onPage();
      return CountingSurface::beginDocument();
    }
  };
  window->setSurfaceFactory([&] {
    auto surface = std::make_unique<ImpatientSurface>(&documents, &pictures);
    // Every page does this; the check needs only that it happened at least once.
    surface->onPage = [&] {
      queueList->selectAll();
      QTest::keyClick(queueList, Qt::Key_Delete);
      // Processing events lets any queued removal run now, inside the job, where it would show in
      // the counts.
      QApplication::processEvents();
      pressedDelete = true;
    };
    return surface;
  });
  QTest::mouseClick(child<QPushButton>("printButton"), Qt::LeftButton);
  EXPECT_TRUE(pressedDelete);
  // Six entries, six lines and six pictures show nothing was removed during the job.
  EXPECT_EQ(window->printQueue().entryCount(), 6);
  EXPECT_EQ(queueLines().size(), 6);
  EXPECT_EQ(pictures, 6);
  EXPECT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  // After the job, Delete works again.
  queueList->selectAll();
  QTest::keyClick(queueList, Qt::Key_Delete);
  // After the job the same keys remove everything.
  EXPECT_EQ(window->printQueue().entryCount(), 0);
}

// The folder list shows "..", the root, each folder down to photos, and then its subfolders;
// activating ".." goes up one folder each time.
TEST_F(MainWindowTest, TheFolderListShowsThePathAndDotDotGoesUpOne) {
  auto* folders = child<QListWidget>("folderList");
  QStringList shown;
  for (int row = 0; row < folders->count(); ++row) shown << folders->item(row)->text().trimmed();
  // "..", the root, every folder down to "photos", then its subfolders (none).
  EXPECT_EQ(shown.first(), QStringLiteral(".."));
  // The path is absolute, so the first entry after ".." is the root "/".
  EXPECT_EQ(shown.value(1), QStringLiteral("/"));
  EXPECT_EQ(shown.last(), QStringLiteral("photos"));
  EXPECT_EQ(folders->currentItem()->text().trimmed(), QStringLiteral("photos"));
  fs::create_directories(photos / "holiday");
  QTest::keyClick(window.get(), Qt::Key_F5);  // not needed for folders, but harmless
  // browse moves to the new subfolder directly, and the saved browse folder ends with "/".
  ASSERT_TRUE(window->browse(photos / "holiday"));
  EXPECT_EQ(window->currentSettings().browseFolder, (photos / "holiday").string() + "/");
  // Item 0 is ".." in every listing, so activating it twice climbs from holiday to photos, then to
  // the start-up folder.
  emit folders->itemActivated(folders->item(0));  // ".."
  EXPECT_EQ(window->currentSettings().browseFolder, photos.string() + "/");
  emit folders->itemActivated(folders->item(0));
  EXPECT_EQ(window->currentSettings().browseFolder, startup.path().string() + "/");
}

// On browsing, a temporary file of ours left by a process that has ended is removed; one of a live
// process and a name not in our pattern stay.
TEST_F(MainWindowTest, BrowsingAFolderClearsOurAbandonedTemporaryFiles) {
  const fs::path holiday = photos / "holiday";
  fs::create_directories(holiday);
  // Ours from a process that has ended; ours from a live one (this test),
  // however old its time; a name that is not ours.
  const fs::path abandoned = holiday / "p0.jpg.tmp-999999999-17";
  // This test's own process id makes the file belong to a live process.
  const fs::path underWay = holiday / ("p1.jpg.tmp-" + std::to_string(::getpid()) + "-18");
  const fs::path someoneElses = holiday / "p2.jpg.tmp";
  for (const fs::path& file : {abandoned, underWay, someoneElses}) std::ofstream(file) << "partial";
  const auto now = fs::file_time_type::clock::now();
  // All three are set two hours old, so age cannot be what spares the two that stay: only the
  // process id and the pattern can.
  for (const fs::path& file : {abandoned, underWay, someoneElses})
    fs::last_write_time(file, now - std::chrono::hours(2));
  ASSERT_TRUE(window->browse(holiday));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(underWay));
  EXPECT_TRUE(fs::exists(someoneElses));
}

// With a preview on before adding, a portrait photo shows upright in its own proportions, and
// "Add" puts it in the queue.
TEST_F(MainWindowTest, TheAddPreviewShowsAPortraitPhotoUpright) {
  selectFiles({"b_port.jpg"});
  QImage shown;
  QString label;
  // The window opens with a "Loading" label; the ready check makes the action wait until the
  // picture is in.
  whenModal<viewer::ui::PreviewWindow>(
      [&](viewer::ui::PreviewWindow* preview) {
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Preview"));
        shown = preview->findChild<imaging::ui::ImageView*>()->picture();
        label = preview->findChild<QLabel*>()->text();
        const QByteArray folder = qgetenv("LUMORA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) preview->grab().save(QString::fromLocal8Bit(folder) + "/add-preview-portrait.png");
        // Clicking Add closes the preview and adds the file, so the queue has one entry.
        preview->findChild<QPushButton*>(QStringLiteral("addButton"))->click();
      },
      200,
      [](viewer::ui::PreviewWindow* preview) {
        // Past "Loading ...": the picture is up.
        return !preview->findChild<QLabel*>()->text().startsWith(QStringLiteral("Loading"));
      });
  // click() blocks in the preview window's loop until the action above closes it.
  child<QPushButton>("previewButton")->click();
  ASSERT_FALSE(shown.isNull());
  // 480 x 640: taller than wide, with its own proportions.
  EXPECT_GT(shown.height(), shown.width());
  // 480 / 640 = 0.75; a photo shown rotated would give 1.33.
  EXPECT_NEAR(static_cast<double>(shown.width()) / shown.height(), 0.75, 0.02);
  EXPECT_EQ(label, QStringLiteral("b_port.jpg"));
  EXPECT_EQ(window->printQueue().entryCount(), 1);

  // The switch stays on: a file dropped on the sample page is shown first
  // too, and "Skip" leaves it out.
  bool asked = false;
  // The drop below opens the preview again; Skip must leave the dropped file out.
  whenModal<viewer::ui::PreviewWindow>([&](viewer::ui::PreviewWindow* preview) {
    asked = true;
    preview->findChild<QPushButton*>(QStringLiteral("skipButton"))->click();
  });
  auto* page = child<queue::ui::PagePreviewWidget>("samplePage");
  const QPoint middle(page->width() / 2, page->height() / 2);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((photos / "d_port.jpg").string()))});
  QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &enter);
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &drop);
  EXPECT_TRUE(asked);
  // Still one entry: the skipped d_port.jpg was not added.
  EXPECT_EQ(window->printQueue().entryCount(), 1);
}

// Standard shortcuts for print, delete, open, save, quit and help contents, page keys that turn
// pages, and Ctrl+P and Delete acting from the keyboard.
TEST_F(MainWindowTest, KeyboardShortcutsPrintRemoveAndTurnPages) {
  // Shortcuts fire only in an active window, so the window is activated and the test waits for it.
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QAction* print = menuAction(QStringLiteral("Print"));
  QAction* remove = menuAction(QStringLiteral("Remove From Queue"));
  EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
  EXPECT_EQ(remove->shortcut(), QKeySequence(QKeySequence::Delete));
  EXPECT_EQ(menuAction(QStringLiteral("Load SESSION"))->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(menuAction(QStringLiteral("Save Current SESSION"))->shortcut(), QKeySequence(QKeySequence::Save));
  EXPECT_EQ(menuAction(QStringLiteral("Exit"))->shortcut(), QKeySequence(QKeySequence::Quit));
  EXPECT_EQ(menuAction(QStringLiteral("Contents"))->shortcut(), QKeySequence(QKeySequence::HelpContents));

  auto* copies = child<QSpinBox>("copies");
  copies->selectAll();
  // Copies set to 3 and bounds to 8 × 10, then Return confirms the bounds, so each photo takes a
  // page of its own.
  QTest::keyClicks(copies, "3");
  auto* boundX = child<QLineEdit>("boundX");
  boundX->selectAll();
  QTest::keyClicks(boundX, "8");
  auto* boundY = child<QLineEdit>("boundY");
  boundY->selectAll();
  QTest::keyClicks(boundY, "10");
  QTest::keyClick(boundY, Qt::Key_Return);  // "Ok": one photo a page
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  // One photo in three copies, one to a page, gives three pages, and the page box moves to the
  // last.
  ASSERT_EQ(window->printQueue().pageCount(), 3);
  auto* pageBox = child<QComboBox>("pageBox");
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("3"));
  // The page keys turn pages where the sample page is; in the file list
  // they page the list.
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_PageUp);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("3"));
  // On the page box, PageUp goes back one page (3 to 2) and PageDown forward one (2 to 3).
  QTest::keyClick(pageBox, Qt::Key_PageUp);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("2"));
  QTest::keyClick(pageBox, Qt::Key_PageDown);
  EXPECT_EQ(pageBox->currentText(), QStringLiteral("3"));

  int documents = 0;
  int pictures = 0;
  window->setSurfaceFactory([&] { return std::make_unique<CountingSurface>(&documents, &pictures); });
  // Ctrl+P prints, one document per page: three.
  QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(documents, 3);

  // Right click marks the page shown; Delete in the queue removes it.
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  // Right click marks the page shown, page 3, and moves focus to the queue list, so Delete goes
  // there.
  QTest::mouseClick(preview, Qt::RightButton, {}, preview->rect().center());
  EXPECT_TRUE(child<QListWidget>("queueList")->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  // One copy was on page 3, so 3 − 1 = 2 remain.
  EXPECT_EQ(window->printQueue().entryCount(), 2);
}

// Tab from the copies box must reach the thumbnail grid and then leave it, going on to the queue
// list, the page box and the fit mode box.
TEST_F(MainWindowTest, TabLeavesTheThumbnailGridAndReachesThePageAndItsOptions) {
  menuAction(QStringLiteral("Thumbnails"))->trigger();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* grid = window->findChild<files::ui::ThumbnailGrid*>(QStringLiteral("thumbnailGrid"));
  ASSERT_TRUE(grid->isVisible());
  child<QSpinBox>("copies")->setFocus();
  QStringList visited;
  bool reachedGrid = false;
  // Forty presses are enough to go round the window's focus chain; every widget reached is noted.
  for (int step = 0; step < 40; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // A step that leaves nothing focused would stop the chain, so it fails at once.
    ASSERT_NE(focus, nullptr);
    reachedGrid = reachedGrid || focus == grid;
    visited << focus->objectName();
  }
  EXPECT_TRUE(reachedGrid);
  EXPECT_TRUE(visited.contains(QStringLiteral("queueList"))) << visited.join(',').toStdString();
  EXPECT_TRUE(visited.contains(QStringLiteral("pageBox"))) << visited.join(',').toStdString();
  EXPECT_TRUE(visited.contains(QStringLiteral("fitModeBox"))) << visited.join(',').toStdString();
}

// A first start, or a saved place off the screen, gives a window centred on the screen's available
// area, as large as three quarters of it or its least size.
TEST(MainWindowStart, TheFirstStartTakesThreeQuartersOfTheScreenCentred) {
  imaging::CodecBackend codec;
  queue::FixedPrintDevice device{300, 300, {2400, 3150}};
  TempDir startup;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const persist::WindowGeometry& saved :
       {persist::WindowGeometry{}, persist::WindowGeometry{screen.right() + 500, 40, 900, 700}}) {
    SCOPED_TRACE(saved.left);
    persist::Settings settings = persist::defaultSettings(startup.path());
    settings.mainWindow = saved;
    settings.thumbnailView = false;
    ASSERT_TRUE(persist::writeSettings(startup.path(), settings).ok());
    MainWindow window(codec, imaging::CodecBackend::factory(), device, startup.path(),
                      persist::readSettings(startup.path(), false));
    const QRect placed = window.geometry();
    // Whole on the screen, unless the screen is smaller than the window's
    // least size (the test screen is small).
    if (window.minimumWidth() <= screen.width() && window.minimumHeight() <= screen.height()) {
      EXPECT_TRUE(screen.contains(placed))
          << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    }
    // Centred means the gaps on the left and right differ by at most 2 pixels, as do those at the
    // top and bottom.
    EXPECT_LE(std::abs((placed.left() - screen.left()) - (screen.right() - placed.right())), 2);
    EXPECT_LE(std::abs((placed.top() - screen.top()) - (screen.bottom() - placed.bottom())), 2);
    // Three quarters of the screen width, unless the window's least width is smaller than that.
    EXPECT_GE(placed.width(), std::min(screen.width() * 3 / 4, window.minimumWidth()));
  }
}

// With no printer, Print offers a PDF file; cancel writes nothing, and the choice prints every
// page there, each photo in its place.
TEST_F(MainWindowTest, WithNoPrinterPrintOffersAPdfFileAndPrintsEveryPageThere) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const fs::path pdf = startup.path() / "out" / "pages.pdf";
  fs::create_directories(pdf.parent_path());
  QString offeredFolder;
  // The printer is said not to be installed and the chooser always gives this path, noting the
  // folder offered.
  reopenPrintingToPdf(pdf, &offeredFolder);
  addThreeWithTwoCopies();
  auto* print = child<QPushButton>("printButton");

  QString message;
  // Cancel in the no-printer box must write no file and must not report the job as stopped.
  answerMessageBox(QStringLiteral("Cancel"), &message);
  QTest::mouseClick(print, Qt::LeftButton);
  EXPECT_EQ(message, print::PrintCommands::noPrinterMessage());
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_NE(window->statusText(), QStringLiteral("Printing Stopped"));

  // This answer picks the PDF route, so the chooser's file is written.
  answerMessageBox(QStringLiteral("Print to PDF File..."), nullptr);
  QTest::mouseClick(print, Qt::LeftButton);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  // The photos, unfiltered JPEG files, are in the file as their own bytes.
  const std::string written = readWholeFile(pdf).value_or("");
  for (const queue::QueueEntry& entry : window->printQueue().entries()) {
    EXPECT_NE(written.find(readWholeFile(entry.fileName).value_or("-")), std::string::npos) << entry.fileName;
  }

  // Every page of the queue, each photo at its placement, and no more pages.
  const int32_t pages = window->printQueue().pageCount();
  for (int32_t page = 1; page <= pages; ++page) {
    // Each page is rasterised at 50 dpi and every photo on it must show its colour at its
    // placement.
    const QImage image = rasterisedPage(pdf, page, 50);
    ASSERT_FALSE(image.isNull()) << "page " << page;
    EXPECT_GT(expectPhotosPrinted(image, page, 50), 0);
  }
  // A page past the count gives a null image, so the PDF has no extra pages.
  EXPECT_TRUE(rasterisedPage(pdf, pages + 1, 50).isNull());

  // The next Print asks for its file again, starting where the last went:
  // a cancelled choice leaves the printed file as it is.
  const std::string before = readWholeFile(pdf).value_or("");
  QStringList asked;
  // An empty answer is a cancelled choice; the suggestion is recorded to see which file was
  // offered.
  window->printCommands().setPdfFileChooser([&asked](const QString& suggested) {
    asked << suggested;
    return QString();
  });
  QTest::mouseClick(print, Qt::LeftButton);
  // The file offered is the one printed last, the whole path.
  EXPECT_EQ(asked, QStringList{QString::fromStdString(pdf.string())});
  EXPECT_EQ(readWholeFile(pdf).value_or(""), before);

  // A file named in Printer Setup is the one offered.
  asked.clear();
  // A file name set on the printer, as Printer Setup does, takes the place of the last file as the
  // one offered.
  qtDevice->printer().setOutputFileName(QString::fromStdString((startup.path() / "setup-choice.pdf").string()));
  QTest::mouseClick(print, Qt::LeftButton);
  EXPECT_EQ(asked, QStringList{QString::fromStdString((startup.path() / "setup-choice.pdf").string())});
  window.reset();
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  // m_had records whether the variable existed, since qgetenv gives empty bytes both for unset and
  // for set to empty.
  ScopedEnvironment(const char* name, const QByteArray& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name)) {
    qputenv(name, value);
  }
  // Restores the earlier value, or removes the variable if there was none, so later tests see the
  // environment as it was.
  ~ScopedEnvironment() {
    if (m_had) {
      qputenv(m_name, m_before);
    } else {
      qunsetenv(m_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* m_name;
  bool m_had;
  QByteArray m_before;
};

// A real CUPS queue named LumoraPDF, made the default through LPDEST, must print the photo to a
// PDF that shows it on A4 paper.
TEST_F(MainWindowTest, PrintsThroughARealCupsQueue) {
  // Skipped where nobody set up the test queue; in CI its absence fails.
  const bool required = test_support::cupsRequired();
  // lpstat returns non-zero when the queue does not exist; when CUPS is required that is a
  // failure, otherwise a skip.
  if (std::system("lpstat -p LumoraPDF > /dev/null 2>&1") != 0) {
    ASSERT_FALSE(required) << "no LumoraPDF queue, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no LumoraPDF queue";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr) {
    ASSERT_FALSE(required) << "no HOME for the queue's output, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no HOME for the queue's output";
  }
  // The queue is expected to write its PDFs to the PDF folder in the home folder.
  const fs::path outbox = fs::path(home) / "PDF";
  // A fresh start with the queue as the user's default (as lpoptions -d
  // makes it): no Printer Setup first, and the queue's own paper, A4.
  const ScopedEnvironment defaultQueue("LPDEST", "LumoraPDF");
  print::QtPrintDevice& qtPrinter = reopenOnQtPrinter();
  ASSERT_EQ(qtPrinter.printer().printerName(), QStringLiteral("LumoraPDF"));
  EXPECT_EQ(qtPrinter.printer().pageLayout().pageSize().id(), QPageSize::A4);
  const queue::PrinterMetrics& metrics = window->printerMetrics();
  // A4 is 210 mm wide, 210 / 25.4 = 8.27 inches; pageWidth / dpiX must match within 0.3.
  EXPECT_NEAR(static_cast<double>(metrics.pageWidth) / metrics.dpiX, 210.0 / 25.4, 0.3);
  selectFiles({"b_port.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  // The outbox is noted before printing, so only a job that arrives after it counts as new.
  const test_support::CupsOutbox jobs(outbox);
  QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  // The job is titled by the photo it holds, so it is told apart from the
  // command-line program's, which may print at the same time.
  const std::optional<fs::path> printed = jobs.waitForNewJob(
      [] { QTest::qWait(200); }, [](const std::string& name) { return name.find("b_port") != std::string::npos; });
  if (!printed) {
    ASSERT_FALSE(required) << "the queue wrote no PDF to " << outbox << ", and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "the queue wrote no PDF to " << outbox;
  }
  const fs::path newest = *printed;
  const QImage page = rasterisedPage(newest, 1, 50);
  ASSERT_FALSE(page.isNull());
  // The green portrait photo somewhere on the page: count its pixels.
  int green = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      // A pixel counts as the green photo when green is strong and red and blue are weak.
      green += c.green() > 120 && c.red() < 90 && c.blue() < 90;
    }
  }
  // A 4 x 6 inch print at 50 dpi is about 60,000 pixels; a sliver is not it.
  EXPECT_GT(green, 30000);
  window.reset();
}

// A queue that refuses the job must end with "Printing Failed: " and the reason lp gave, not
// "Finished Printing".
TEST_F(MainWindowTest, AJobThePrintQueueRefusesEndsWithTheReasonNotFinished) {
  // An lp that refuses every job, as it does for a queue that is gone.
  TempDir tools;
  const fs::path lp = tools.path() / "lp";
  {
    std::ofstream script(lp);
    // This lp script writes the queue's error to standard error and exits with status 1.
    script << "#!/bin/sh\necho 'lp: Error - The printer or class does not exist.' >&2\nexit 1\n";
  }
  // The script must be executable to be found and run from PATH.
  fs::permissions(lp, fs::perms::owner_all);
  // The tools folder goes first in PATH so its lp is found before the system's.
  const ScopedEnvironment path("PATH", QByteArray::fromStdString(tools.path().string()) + ":" + qgetenv("PATH"));
  reopenOnQtPrinter();
  // The printer is said to be installed, so the job goes to lp rather than to a PDF file.
  window->printCommands().setPrinterInstalled([] { return true; });
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  QString said;
  // The error box may come up while the job's events run, so it is waited for rather than answered
  // by a one-shot timer.
  whenModal<QMessageBox>([&said](QMessageBox* box) {
    said = box->text();
    box->accept();
  });
  QTest::mouseClick(child<QPushButton>("printButton"), Qt::LeftButton);
  EXPECT_TRUE(said.contains(QStringLiteral("The printer or class does not exist."))) << said.toStdString();
  EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("Printing Failed: ")))
      << window->statusText().toStdString();
  EXPECT_TRUE(window->statusText().contains(QStringLiteral("does not exist")));
  window.reset();
}

// The program's own folders under `root`, as the XDG variables name them.
QProcessEnvironment withScratchUserFolders(const fs::path& root) {
  // The program runs offscreen, quits once its window is shown, and keeps config, cache and state
  // in folders under `root`.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("LUMORA_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root / "config").string()));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((root / "cache").string()));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((root / "state").string()));
  return environment;
}

// Started in a folder of photos, the program writes nothing there and keeps settings and
// thumbnails in the user's folders; started in a folder with a settings file, it uses that folder.
TEST(LumoraProgram, KeepsItsFilesInTheUsersFoldersOrInAPortableStartFolder) {
  TempDir scratch;
  const fs::path shots = scratch.path() / "shots";
  fs::create_directories(shots);
  imaging::CodecBackend codec;
  imaging::Image big(400, 300);
  ASSERT_TRUE(codec.writeJpeg(shots / "photo.jpg", big, 80).ok());
  QProcess program;
  program.setProcessEnvironment(withScratchUserFolders(scratch.path()));
  program.setWorkingDirectory(QString::fromStdString(shots.string()));
  // LUMORA_APP_PATH names the built program; LUMORA_QUIT_WHEN_SHOWN makes it end on its own.
  program.start(QStringLiteral(LUMORA_APP_PATH), {});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // Nothing of ours among the photos; the settings where the desktop keeps them.
  std::vector<std::string> inShots;
  for (const auto& entry : fs::directory_iterator(shots)) inShots.push_back(entry.path().filename().string());
  // Only the photo is in the folder: no settings file or thumbnails.
  EXPECT_EQ(inShots, std::vector<std::string>{"photo.jpg"});
  // The settings file and the thumbnail folder are under the XDG config and cache homes, in a
  // lumora folder.
  EXPECT_TRUE(fs::is_regular_file(scratch.path() / "config" / "lumora" / "lumora.ini"));
  EXPECT_TRUE(fs::is_directory(scratch.path() / "cache" / "lumora" / "thumbs"));

  // A start folder that holds a settings file keeps using it.
  const fs::path portable = scratch.path() / "portable";
  fs::create_directories(portable);
  persist::Settings settings = persist::defaultSettings(portable);
  // A bound of 5 that differs from the default shows the settings file was read and kept.
  settings.boundX = 5;
  ASSERT_TRUE(persist::writeSettings(portable, settings).ok());
  program.setWorkingDirectory(QString::fromStdString(portable.string()));
  program.start(QStringLiteral(LUMORA_APP_PATH), {});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_DOUBLE_EQ(persist::readSettings(portable, false).settings.boundX, 5.0);
  // In the portable case thumbnails go in the start folder itself.
  EXPECT_TRUE(fs::is_directory(portable / "thumbs"));
}

// showPhoto moves from another folder to the photo's own and selects it alone, as the current
// item; a file that does not exist gives false.
TEST_F(MainWindowTest, APhotoOpenedFromTheDesktopIsSelectedInItsFolder) {
  const fs::path elsewhere = startup.path() / "elsewhere";
  fs::create_directories(elsewhere);
  ASSERT_TRUE(window->browse(elsewhere));
  ASSERT_TRUE(window->showPhoto(photos / "c_land.jpg"));
  auto* list = child<QListWidget>("fileList");
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems().first()->text(), QStringLiteral("c_land.jpg"));
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(), QStringLiteral("c_land.jpg"));
  EXPECT_FALSE(window->showPhoto(photos / "missing.jpg"));
}

// Photos dragged from another folder are added on the queue list or the sample page, while the
// folder and the text file dragged with them are skipped.
TEST_F(MainWindowTest, PhotosDraggedFromAFileManagerAreAddedWhereverTheyAreDropped) {
  // Photos of a folder that is not the one browsed, with a folder and a
  // document among them, as a file manager drags them.
  const fs::path card = startup.path() / "card";
  fs::create_directories(card / "sub");
  ASSERT_TRUE(codec.writeJpeg(card / "e.jpg", imaging::Image(320, 240), 80).ok());
  std::ofstream(card / "notes.txt") << "not a photo";
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((card / "e.jpg").string())),
                QUrl::fromLocalFile(QString::fromStdString((card / "sub").string())),
                QUrl::fromLocalFile(QString::fromStdString((card / "notes.txt").string()))});
  // Enter then drop, each with the same data and a copy action, as a file manager sends them.
  const auto dropOn = [&mime](QWidget* target, QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  };
  // Beside the (empty) queue's lines.
  auto* queueList = child<QListWidget>("queueList");
  // Dropping on the empty queue's viewport adds only e.jpg: one entry.
  dropOn(queueList->viewport(), QPoint(10, 10));
  ASSERT_EQ(window->printQueue().entryCount(), 1);
  // Entries are numbered from 1, and the entry keeps the full path of the card folder.
  EXPECT_TRUE(window->printQueue().entry(1).fileName.ends_with("card/e.jpg"));
  // On the sample page.
  auto* preview = child<queue::ui::PagePreviewWidget>("samplePage");
  // On the sample page the same three URLs add e.jpg once more.
  dropOn(preview, preview->rect().center());
  EXPECT_EQ(window->printQueue().entryCount(), 2);
}

// Writing the settings under a path that is an ordinary file fails and the failure names
// lumora.ini; with Shift held nothing is due, so nothing is said.
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenSayWhy) {
  const fs::path file = startup.path() / "not-a-folder";
  std::ofstream(file) << "x";
  std::string failure;
  // "not-a-folder" is a file, so no folder can be made under it.
  EXPECT_FALSE(finishRun(*window, file / "lumora", false, &failure));
  EXPECT_NE(failure.find("lumora.ini"), std::string::npos) << failure;
  failure.clear();
  EXPECT_FALSE(finishRun(*window, file / "lumora", true, &failure));  // Shift held: not due, nothing to say
  EXPECT_TRUE(failure.empty());
}

// The queue is kept after each change and removed on a clean end; left behind by a run that did
// not end cleanly, it is offered back and restores the queue.
TEST_F(MainWindowTest, TheQueueIsKeptAfterEveryChangeAndOfferedBackAfterACrash) {
  const fs::path state = startup.path() / "state";
  fs::create_directories(state);
  {
    document::ui::QueueKeeper keeper(window->document(), state);
    // A delay of 0 keeps the queue at once; QTRY still waits up to 5 s for the write to happen.
    keeper.setDelay(0);
    addThreeWithTwoCopies();
    // Six entries from the helper must be kept as six photos.
    QTRY_COMPARE_WITH_TIMEOUT(document::ui::QueueKeeper::photosLeftBehind(state), 6, 5000);
    // A run that ends normally leaves nothing to restore.
    keeper.endCleanly();
    EXPECT_EQ(document::ui::QueueKeeper::photosLeftBehind(state), 0);
    EXPECT_FALSE(fs::exists(keeper.file()));
  }
  {
    // This run is cut short: its kept queue stays.
    document::ui::QueueKeeper keeper(window->document(), state);
    keeper.setDelay(0);
    // The keeper keeps the current queue and is then destroyed without endCleanly, so its file
    // stays like a crashed run's.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(keeper.file()), 5000);
  }
  // Entries 1 to 6 are removed so that a queue of six after restore can only have come from the
  // kept file.
  window->document().setSelected({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(window->document().removeSelected(), 6);
  QString asked;
  whenModal<QMessageBox>([&asked](QMessageBox* box) {
    asked = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  // offerRestore asks with a message box; Yes opens the kept file through openSessionFile.
  EXPECT_TRUE(document::ui::QueueKeeper::offerRestore(
      window.get(), state, [this](const QString& file) { return window->openSessionFile(file); }));
  EXPECT_TRUE(asked.contains(QStringLiteral("queue of 6 photos"))) << asked.toStdString();
  EXPECT_EQ(window->printQueue().entryCount(), 6);
}

// A run started on a session and killed leaves its queue of one photo in the state folder.
TEST(LumoraProgram, AKilledRunLeavesItsQueueToRestore) {
  TempDir scratch;
  imaging::CodecBackend codec;
  ASSERT_TRUE(codec.writeJpeg(scratch.path() / "photo.jpg", imaging::Image(300, 200), 80).ok());
  const fs::path session = scratch.path() / "job.ses";
  // Session text as the program reads it: bounds, orientation and mode lines, margins, then each
  // photo line with its placement numbers, and resolution at the end.
  std::ofstream(session, std::ios::binary)
      << " 3.00\r\n 5.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n0.00\r\n0.00\r\n"
      << (scratch.path() / "photo.jpg").string() << " <3.00 x 2.00>\r\n\r\n0\r\n0\r\n899\r\n599\r\n1\r\n300\r\n300\r\n";
  QProcessEnvironment environment = withScratchUserFolders(scratch.path());
  // Without the quit setting the program keeps running, so it is killed once its queue is kept.
  environment.remove(QStringLiteral("LUMORA_QUIT_WHEN_SHOWN"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QString::fromStdString(scratch.path().string()));
  program.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("job.ses")});
  ASSERT_TRUE(program.waitForStarted(10000));
  const fs::path state = scratch.path() / "state" / "lumora";
  // Up to 100 looks 100 ms apart, about 10 seconds, for the program to keep its queue before the
  // kill.
  for (int wait = 0; wait < 100 && document::ui::QueueKeeper::photosLeftBehind(state) == 0; ++wait) QTest::qWait(100);
  program.kill();
  program.waitForFinished(10000);
  EXPECT_EQ(document::ui::QueueKeeper::photosLeftBehind(state), 1);
}

// On a first start with the A4 queue as default, the unit is metric while the bounds stay 4 × 6
// inches, stored in inches.
TEST(LumoraProgram, AFirstStartOnA4PaperShowsMillimetres) {
  if (std::system("lpstat -p LumoraPDF > /dev/null 2>&1") != 0) GTEST_SKIP() << "no LumoraPDF queue (A4)";
  TempDir scratch;
  QProcessEnvironment environment = withScratchUserFolders(scratch.path());
  environment.insert(QStringLiteral("LPDEST"), QStringLiteral("LumoraPDF"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QString::fromStdString(scratch.path().string()));
  program.start(QStringLiteral(LUMORA_APP_PATH), {});
  ASSERT_TRUE(program.waitForFinished(30000));
  ASSERT_EQ(program.exitCode(), 0);
  const persist::Settings saved = persist::readSettings(scratch.path() / "config" / "lumora", false).settings;
  EXPECT_EQ(saved.unit, queue::Unit::Metric);
  // The bounds are stored in inches; 4 is what shows as 102 mm.
  EXPECT_NEAR(saved.boundX, 4.0, 0.05);  // the same 4 x 6 inch bounds, shown as 102 x 152 mm
}

// A second start gives its session to the window already open and ends; the first window then
// opens that session.
TEST(LumoraProgram, ASecondStartHandsItsPathToTheWindowAlreadyOpen) {
  TempDir scratch;
  imaging::CodecBackend codec;
  ASSERT_TRUE(codec.writeJpeg(scratch.path() / "photo.jpg", imaging::Image(300, 200), 80).ok());
  const std::string layout = " 3.00\r\n 5.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n0.00\r\n0.00\r\n";
  const std::string entry =
      (scratch.path() / "photo.jpg").string() + " <3.00 x 2.00>\r\n\r\n0\r\n0\r\n899\r\n599\r\n1\r\n";
  std::ofstream(scratch.path() / "one.ses", std::ios::binary) << layout << entry << "300\r\n300\r\n";
  // two.ses lists the photo twice, so when the first window opens it the kept count goes from 1 to
  // 2.
  std::ofstream(scratch.path() / "two.ses", std::ios::binary) << layout << entry << entry << "300\r\n300\r\n";
  QProcessEnvironment environment = withScratchUserFolders(scratch.path());
  environment.remove(QStringLiteral("LUMORA_QUIT_WHEN_SHOWN"));
  const fs::path state = scratch.path() / "state" / "lumora";
  // Waits up to about 10 seconds for the kept count to reach `photos`, then returns the count, so
  // a mismatch is reported with the value reached.
  const auto photosKept = [&state](int photos) {
    for (int wait = 0; wait < 100 && document::ui::QueueKeeper::photosLeftBehind(state) != photos; ++wait) {
      QTest::qWait(100);
    }
    return document::ui::QueueKeeper::photosLeftBehind(state);
  };
  QProcess first;
  first.setProcessEnvironment(environment);
  first.setWorkingDirectory(QString::fromStdString(scratch.path().string()));
  first.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("one.ses")});
  ASSERT_TRUE(first.waitForStarted(10000));
  // The first window is up (it keeps its queue) before the second starts.
  ASSERT_EQ(photosKept(1), 1);
  QProcess second;
  second.setProcessEnvironment(environment);
  second.setWorkingDirectory(QString::fromStdString(scratch.path().string()));
  second.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("two.ses")});
  const bool ended = second.waitForFinished(20000);
  EXPECT_TRUE(ended);
  EXPECT_EQ(second.exitCode(), 0);
  // The second start says on standard error that it handed over.
  EXPECT_TRUE(second.readAllStandardError().contains("handed over"));
  EXPECT_EQ(first.state(), QProcess::Running);
  // The first window opened the second start's session.
  EXPECT_EQ(photosKept(2), 2);
  // A second start that did not end is killed so it does not outlive the test.
  if (!ended) second.kill();
  first.kill();
  first.waitForFinished(10000);
  second.waitForFinished(10000);
}

// --version and --help print and exit 0; a session given at start is open when the window shows,
// so its bounds and mode reach the settings written at the end.
TEST(LumoraProgram, AnswersHelpAndVersionAndOpensASessionGivenAtStart) {
  QProcess program;
  program.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("--version")});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardOutput().startsWith("lumora "));
  program.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("--help")});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(program.readAllStandardOutput().contains("Usage: lumora"));

  // A session given on the command line is open when the window shows: the
  // settings written at the end carry its bounds and mode.
  TempDir startup;
  imaging::CodecBackend codec;
  ASSERT_TRUE(codec.writeJpeg(startup.path() / "photo.jpg", imaging::Image(300, 200), 80).ok());
  const fs::path session = startup.path() / "job.ses";
  std::ofstream(session, std::ios::binary)
      << " 3.00\r\n 5.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << (startup.path() / "photo.jpg").string() << " <3.00 x 2.00>\r\n\r\n0\r\n0\r\n899\r\n599\r\n1\r\n300\r\n300\r\n";
  // Settings in inches: a session's bound lines are read in the unit shown.
  const fs::path config = startup.path() / "config" / "lumora";
  fs::create_directories(config);
  ASSERT_TRUE(persist::writeSettings(config, persist::defaultSettings(config)).ok());
  program.setProcessEnvironment(withScratchUserFolders(startup.path()));
  program.setWorkingDirectory(QString::fromStdString(startup.path().string()));
  program.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("job.ses")});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const persist::Settings saved = persist::readSettings(startup.path() / "config" / "lumora", false).settings;
  // The session's 3 × 5 bounds and Compact mode reached the saved settings.
  EXPECT_DOUBLE_EQ(saved.boundX, 3.0);
  EXPECT_DOUBLE_EQ(saved.boundY, 5.0);
  EXPECT_EQ(saved.layoutMode, queue::LayoutMode::Compact);
}

// What a file manager does with the desktop entry: an image given at start
// is shown in its folder rather than read, and failed, as a session.
TEST(LumoraProgram, AnImageGivenAtStartBrowsesItsFolder) {
  // A file with an image extension given at start sets the browse folder to its folder instead of
  // being read as a session.
  TempDir startup;
  const fs::path shots = startup.path() / "shots";
  fs::create_directories(shots);
  imaging::CodecBackend codec;
  // The upper-case JPG extension must still be taken as an image.
  ASSERT_TRUE(codec.writeJpeg(shots / "photo.JPG", imaging::Image(300, 200), 80).ok());
  QProcess program;
  program.setProcessEnvironment(withScratchUserFolders(startup.path()));
  program.setWorkingDirectory(QString::fromStdString(startup.path().string()));
  program.start(QStringLiteral(LUMORA_APP_PATH), {QStringLiteral("shots/photo.JPG")});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const persist::Settings saved = persist::readSettings(startup.path() / "config" / "lumora", false).settings;
  std::error_code error;
  // equivalent compares the folders themselves, so a trailing "/" or the relative start does not
  // matter.
  EXPECT_TRUE(fs::equivalent(saved.browseFolder, shots, error)) << saved.browseFolder;
}

// A printer setup file written with A4, landscape and grey scale gives those options back to a new
// device when read.
TEST(QtPrinterSystem, TheSetupFileBringsThePrinterAndItsOptionsBack) {
  TempDir folder;
  const fs::path file = folder.path() / "lumora.prn";
  print::QtPrintDevice device;
  print::QtPrinterSystem printers(device);
  device.printer().setPageSize(QPageSize(QPageSize::A4));
  device.printer().setPageOrientation(QPageLayout::Landscape);
  device.printer().setColorMode(QPrinter::GrayScale);
  ASSERT_TRUE(print::writePrinterSetup(file, printers).ok());

  print::QtPrintDevice later;
  print::QtPrinterSystem laterPrinters(later);
  // Reading gives no error, that is nullopt.
  EXPECT_EQ(print::readPrinterSetup(file, laterPrinters), std::nullopt);
  EXPECT_EQ(later.printer().pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(later.printer().pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(later.printer().colorMode(), QPrinter::GrayScale);
  // The device name read back is "Lumora PDF" when the device is the built-in PDF, otherwise the
  // printer's own name.
  EXPECT_EQ(laterPrinters.currentPrinter().deviceName,
            device.isBuiltInPdf() ? "Lumora PDF" : device.printer().printerName().toStdString());
}

// Asking again for a help page already open brings it to the front; another page opens its own
// window.
TEST_F(MainWindowTest, AskedAgainAHelpPageComesToTheFrontInsteadOfOpeningTwice) {
  const auto helpWindows = [] {
    int shown = 0;
    // Counts top-level help windows that are showing.
    for (QWidget* top : QApplication::topLevelWidgets()) shown += top->isVisible() && qobject_cast<HelpWindow*>(top);
    return shown;
  };
  menuAction(QStringLiteral("Contents"))->trigger();
  menuAction(QStringLiteral("Contents"))->trigger();
  EXPECT_EQ(helpWindows(), 1);
  menuAction(QStringLiteral("Quick Start Info"))->trigger();
  EXPECT_EQ(helpWindows(), 2);
}

TEST_F(MainWindowTest, AFileThatCannotBeReadShowsHatchedFullScreen) {
  // The file is overwritten with 4000 copies of one byte, so it no longer reads as an image.
  std::ofstream(photos / "b_port.jpg", std::ios::binary | std::ios::trunc) << std::string(4000, '\x17');
  selectFiles({"b_port.jpg"});
  menuAction(QStringLiteral("Display Full Screen (current thumb)"))->trigger();
  auto* view = window->findChild<viewer::ui::FullScreenView*>();
  ASSERT_NE(view, nullptr);
  const QImage shown = view->picture();
  ASSERT_FALSE(shown.isNull());
  QSet<QRgb> colours;
  // In the first 40 pixels of row 20 the hatching shows white and grey 140.
  for (int x = 0; x < std::min(shown.width(), 40); ++x) colours.insert(shown.pixel(x, 20));
  EXPECT_TRUE(colours.contains(qRgb(255, 255, 255)));
  EXPECT_TRUE(colours.contains(qRgb(140, 140, 140)));
  view->close();
}

// When no queued picture can be read, no page is sent and the box and status say so; with one
// readable, only it prints and the box names the others.
TEST_F(MainWindowTest, APrintWithNoReadablePictureSendsNoPageAndSaysSo) {
  addThreeWithTwoCopies();
  // The photos are spoiled after they were queued.
  for (const char* name : {"a_land.jpg", "b_port.jpg", "c_land.jpg"}) {
    // The entries are already in the queue, so reading them first happens when the job runs.
    std::ofstream(photos / name, std::ios::binary | std::ios::trunc) << std::string(4000, '\x17');
  }
  int documents = 0;
  int pictures = 0;
  window->setSurfaceFactory([&] { return std::make_unique<CountingSurface>(&documents, &pictures); });
  // The job lets events run between entries; the box comes after it.
  QString shown;
  // whenModal, as the box comes after the job has let events run between entries.
  whenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  QTest::mouseClick(child<QPushButton>("printButton"), Qt::LeftButton);
  // No document is begun when no picture is read, so no blank page goes out.
  EXPECT_EQ(documents, 0);
  EXPECT_EQ(pictures, 0);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Nothing could be printed"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromStdString((photos / "b_port.jpg").string()))) << shown.toStdString();
  EXPECT_EQ(window->statusText(), QStringLiteral("Nothing Printed"));

  // One good photo left: the job prints it and names the others.
  ASSERT_TRUE(codec.writeJpeg(photos / "a_land.jpg", imaging::Image(640, 480), 80).ok());
  shown.clear();
  whenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  QTest::mouseClick(child<QPushButton>("printButton"), Qt::LeftButton);
  EXPECT_GT(pictures, 0);
  EXPECT_EQ(window->statusText(), QStringLiteral("Finished Printing"));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("These pictures could not be read"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromStdString((photos / "c_land.jpg").string()))) << shown.toStdString();
  // The box names only the photos that could not be read.
  EXPECT_FALSE(shown.contains(QString::fromStdString((photos / "a_land.jpg").string()))) << shown.toStdString();
}

}  // namespace
}  // namespace lumora::app

// Runs the tests offscreen unless QT_QPA_PLATFORM is set; QApplication is made before the tests,
// which need it.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace lumora::app::test {
namespace {

// The tip a control shows when the pointer rests at `point`.
QString tipAt(QWidget* control, QPoint point) {
  // A ToolTip help event at `point`, with the global position, is what the widget would get from a
  // resting pointer.
  QHelpEvent help(QEvent::ToolTip, point, control->mapToGlobal(point));
  QApplication::sendEvent(control, &help);
  // The tip's text is read only when it is showing; with no tip the result is empty.
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The tip of each queue line and of each photo on the page shows the photo's print resolution, and
// marks it soft below 160.
TEST_F(MainWindowTest, ThePrintResolutionOfEveryPhotoIsShownAndSoftPrintsAreMarked) {
  // Landscape bounds: the landscape photo is not turned.
  ASSERT_TRUE(window->document().typeBoundTexts("6", "4.5"));
  ASSERT_TRUE(window->document().confirmBounds());
  selectFiles({"a_land.jpg", "c_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  ASSERT_EQ(window->printQueue().entryCount(), 2);
  const queue::QueueEntry& entry = window->printQueue().entry(1);
  // Pixels across divided by printed inches: a placement 1800 pixels wide at 300 dpi is 6 inches,
  // so 640 / 6 = 106.7, rounded to 107.
  const int expected = static_cast<int>(
      std::lround(640.0 / (entry.placement.width() / static_cast<double>(window->printerMetrics().dpiX))));
  ASSERT_LT(expected, 160);  // a 640-pixel photo over inches: soft

  saveScreenshot(*window, "print-resolution");
  auto* list = child<QListWidget>("queueList");
  const QString listTip = tipAt(list->viewport(), list->visualItemRect(list->item(0)).center());
  // The list tip starts with the entry's line, then a new line and "Prints at" with that
  // resolution.
  EXPECT_TRUE(listTip.startsWith(QString::fromStdString(entry.line) + QStringLiteral("\nPrints at %1 x").arg(expected)))
      << listTip.toStdString();
  EXPECT_TRUE(listTip.contains(QStringLiteral("soft"))) << listTip.toStdString();

  auto* page = window->findChild<queue::ui::PagePreviewWidget*>();
  ASSERT_NE(page, nullptr);
  const queue::PreviewRect r = queue::toPreview(entry.placement, page->previewSize(), window->printerMetrics());
  // The preview picture is centred in the widget, so this origin makes the photo's centre a widget
  // point.
  const QPoint origin((page->width() - page->image().width()) / 2, (page->height() - page->image().height()) / 2);
  const QString pageTip = tipAt(page, origin + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_TRUE(pageTip.startsWith(QStringLiteral("a_land.jpg\nPrints at %1 x").arg(expected))) << pageTip.toStdString();
}

}  // namespace
}  // namespace lumora::app::test

namespace lumora::app::test {
namespace {

// A printer profile converts each picture's colours on the way to the PDF; a profile that cannot
// be loaded is refused and the good one stays.
TEST_F(MainWindowTest, APrinterProfileConvertsThePicturesOnTheirWayToThePage) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const fs::path pdf = startup.path() / "colour.pdf";
  reopenPrintingToPdf(pdf);
  const fs::path profile = fs::path(LUMORA_FIXTURES_DIR) / "colour" / "wide-gamut-printer.icc";
  ASSERT_TRUE(window->document().setPrinterColour({profile}).ok());
  // The file does not exist, so the choice fails and the profile already set is kept.
  EXPECT_FALSE(window->document().setPrinterColour({startup.path() / "gone.icc"}).ok());
  EXPECT_EQ(window->document().printerColour().profile, profile);  // a bad choice leaves the good one
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  answerMessageBox(QStringLiteral("Print to PDF File..."), nullptr);
  QTest::mouseClick(child<QPushButton>("printButton"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(pdf));
  // A page rasterised at 30 dpi gives enough pixels to read the photo's centre.
  const QImage page = rasterisedPage(pdf, 1, 30);
  ASSERT_FALSE(page.isNull());
  const QColor seen = printedColour(page, window->printQueue().entry(1).placement, 30);
  // The photo's red as the printer profile has it.
  const imaging::ReadResult photo = codec.readImage(photos / "a_land.jpg");
  ASSERT_TRUE(photo.ok());
  imaging::Image expected(1, 1);
  // The pixel at 320, 240 is the centre of the 640 × 480 photo, read back from the JPEG as
  // written.
  expected.setPixel(0, 0, photo.image.pixel(320, 240));
  // The single pixel goes through the same converter the print uses, giving the colour expected in
  // the PDF.
  ASSERT_TRUE(window->document().colourConverter()->toPrinter(expected, std::nullopt));
  const imaging::Image::Bgr wanted = expected.pixel(0, 0);
  const imaging::Image::Bgr original = photo.image.pixel(320, 240);
  // The profile must change the colour by over 20 summed over channels, or the test could not tell
  // a converted print from one not converted.
  ASSERT_GT(std::abs(wanted.r - original.r) + std::abs(wanted.g - original.g) + std::abs(wanted.b - original.b), 20);
  EXPECT_NEAR(seen.red(), wanted.r, 6);
  EXPECT_NEAR(seen.green(), wanted.g, 6);
  EXPECT_NEAR(seen.blue(), wanted.b, 6);
  window.reset();
}

}  // namespace
}  // namespace lumora::app::test

namespace lumora::app::test {
namespace {

// The soft proof shows the preview in the printer's colours and can mark what the printer cannot
// reach; without a profile it is disabled.
TEST_F(MainWindowTest, TheSoftProofShowsThePrintersColoursAndMarksWhatItCannotReach) {
  selectFiles({"a_land.jpg"});
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  auto* softProof = child<QCheckBox>("softProof");
  // Nothing to proof against without a printer profile.
  EXPECT_FALSE(softProof->isEnabled());
  const fs::path profile = fs::path(LUMORA_FIXTURES_DIR) / "colour" / "small-gamut-printer.icc";
  // A small-gamut profile makes the soft proof possible.
  ASSERT_TRUE(window->document().setPrinterColour({profile}).ok());
  ASSERT_TRUE(softProof->isEnabled());

  auto* page = window->findChild<queue::ui::PagePreviewWidget*>();
  // The colour at the centre of entry 1 in the preview picture, read again each time the preview
  // changes.
  const auto centre = [&] {
    const queue::PreviewRect r =
        queue::toPreview(window->printQueue().entry(1).placement, page->previewSize(), window->printerMetrics());
    return page->image().pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const QColor plain = centre();
  saveScreenshot(*window, "soft-proof-off");
  softProof->click();
  EXPECT_TRUE(window->document().softProof().on);
  EXPECT_TRUE(softProof->isChecked());
  const QColor proofed = centre();
  saveScreenshot(*window, "soft-proof-on");
  // The printer cannot make that red: the proof shows a duller one.
  EXPECT_LT(proofed.red() - proofed.green(), plain.red() - plain.green() - 20)
      << plain.name().toStdString() << " " << proofed.name().toStdString();
  menuAction(QStringLiteral("Mark Colours the Printer Cannot Reach"))->trigger();
  const QColor marked = centre();
  // Colours the printer cannot reach are marked in grey: the channels agree within 4.
  EXPECT_NEAR(marked.red(), marked.green(), 4) << marked.name().toStdString();
  EXPECT_NEAR(marked.green(), marked.blue(), 4) << marked.name().toStdString();
  // Off again: the picture as it was.
  softProof->click();
  // Turning the proof off again shows exactly the colour the plain preview had.
  EXPECT_EQ(centre(), plain);
}

}  // namespace
}  // namespace lumora::app::test
