// The file panel's thumbnail grid as a user meets it (cell sizes that
// change with the window, long names, the keyboard, a screen reader), and
// the flash card window and "Recycle Images" on a desktop set up unlike the
// developer's.

#include "files/ui/file_panel.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <set>

#include "files/ui/flash_card_window.h"
#include "imaging/orientation.h"
#include "support/exif_fixture.h"
#include "support/file_contents.h"
#include "support/image_fixtures.h"
#include "ui/main_window_fixture.h"
#include "viewer/screen_colour.h"

namespace lumora::app::test {
namespace {

using files::ui::FilePanel;
using files::ui::FlashCardWindow;
using files::ui::ThumbnailGrid;

// An environment variable set for one test and put back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const fs::path& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
    qputenv(name, QByteArray::fromStdString(value.string()));
  }
  ~ScopedEnvironment() {
    if (m_had) {
      qputenv(m_name, m_previous);
    } else {
      qunsetenv(m_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  bool m_had;
  QByteArray m_previous;
};

// Answers the next message box with `button`, noting its text and details.
void answerNextBox(QMessageBox::StandardButton button, QStringList* texts, QString* details = nullptr) {
  whenModal<QMessageBox>([button, texts, details](QMessageBox* box) {
    texts->append(box->text());
    if (details) *details = box->informativeText();
    if (QAbstractButton* chosen = box->button(button)) {
      chosen->click();
    } else {
      ADD_FAILURE() << "no such button on " << box->text().toStdString();
      box->close();
    }
  });
}

void typeInto(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

bool near(const QColor& seen, const QColor& wanted) {
  return std::abs(seen.red() - wanted.red()) < 30 && std::abs(seen.green() - wanted.green()) < 30 &&
         std::abs(seen.blue() - wanted.blue()) < 30;
}

class FilePanelTest : public MainWindowTest {
 protected:
  FilePanel* panel() { return window->findChild<FilePanel*>(); }
  ThumbnailGrid* grid() { return window->findChild<ThumbnailGrid*>(QStringLiteral("thumbnailGrid")); }

  // A folder of copies of one fixture photo under the given names.
  fs::path folderOf(const char* folder, const QStringList& names) {
    const fs::path made = startup.path() / folder;
    fs::create_directories(made);
    for (const QString& name : names) fs::copy_file(photos / "a_land.jpg", made / name.toStdString());
    return made;
  }

  // Shows the thumbnails of `folder` with every visible picture made.
  void showThumbnailsOf(const fs::path& folder) {
    ASSERT_TRUE(panel()->browse(folder));
    menuAction(QStringLiteral("Thumbnails"))->trigger();
    ASSERT_TRUE(grid()->isVisible());
    grid()->repaint();
    grid()->finishPictures();
  }

  QRect cellRect(int file, bool name = false) {
    const files::GridCell cell = files::pictureCell(file);
    return grid()->visualRect(grid()->model()->index(cell.row + (name ? 1 : 0), cell.column));
  }

  // Resizes the main window and waits until the grid has laid out its cells
  // anew; the cell size the grid then has.
  files::CellSize resizeWindow(QSize size) {
    const files::CellSize before = grid()->cellSize();
    window->resize(size);
    for (int i = 0; i < 50 && grid()->cellSize() == before; ++i) QApplication::processEvents();
    grid()->repaint();
    grid()->finishPictures();
    grid()->repaint();
    return grid()->cellSize();
  }

  QList<int> selectedFiles() {
    QList<int> rows;
    auto* names = child<QListWidget>("fileList");
    for (int row = 0; row < names->count(); ++row) {
      if (names->item(row)->isSelected()) rows << row;
    }
    return rows;
  }
};

TEST_F(FilePanelTest, PicturesFitTheirCellsWhateverSizeTheyWereCachedAt) {
  menuAction(QStringLiteral("Thumbnails"))->trigger();
  ThumbnailGrid* thumbnails = grid();
  ASSERT_TRUE(thumbnails->isVisible());
  // Large cells first (a maximised window): the thumbnails go to the cache
  // at that size.
  const files::CellSize large = resizeWindow({1600, 1100});
  const files::ThumbnailCache cache(files::thumbnailFolder(startup.path()));
  const std::optional<imaging::Image> cached = cache.load((photos / "a_land.jpg").string());
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->width(), std::lround(640.0 * large.height / 480));

  // Back at the least size, each picture fits its smaller cell: the name
  // row below holds no photo colour, and the landscape photos span the cell.
  const files::CellSize small = resizeWindow(window->minimumSize());
  ASSERT_LT(small.width, large.width);
  saveScreenshot(*window, "grid-after-resize");
  const QImage shot = thumbnails->viewport()->grab().toImage();
  for (const char* name : {"a_land.jpg", "b_port.jpg", "c_land.jpg", "d_port.jpg"}) {
    SCOPED_TRACE(name);
    const int file = static_cast<int>(name[0] - 'a');
    const QColor colour = photoColour(name);
    const QRect cell = cellRect(file);
    EXPECT_TRUE(near(shot.pixelColor(cell.center()), colour)) << shot.pixelColor(cell.center()).name().toStdString();
    int photoPixels = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
      photoPixels += near(shot.pixelColor(x, cell.center().y()), colour);
    if (std::string(name).find("land") != std::string::npos) {
      EXPECT_GE(photoPixels, cell.width() * 9 / 10);
    }
    const QRect nameRow = cellRect(file, true);
    int overflow = 0;
    for (int y = nameRow.top(); y <= nameRow.bottom(); ++y) {
      for (int x = nameRow.left(); x <= nameRow.right(); ++x) overflow += near(shot.pixelColor(x, y), colour);
    }
    EXPECT_EQ(overflow, 0);
  }
  // Larger again, the pictures are made at the larger size.
  (void)resizeWindow({1600, 1100});
  EXPECT_EQ(thumbnails->cellSize(), large);
  const QImage again = thumbnails->viewport()->grab().toImage();
  const QRect cell = cellRect(0);
  int photoPixels = 0;
  for (int x = cell.left(); x <= cell.right(); ++x)
    photoPixels += near(again.pixelColor(x, cell.center().y()), photoColour("a_land.jpg"));
  EXPECT_GE(photoPixels, cell.width() * 9 / 10);
}

TEST_F(FilePanelTest, APhotoTakenSidewaysStandsUprightUntilTurningIsSwitchedOff) {
  // Stored lying on its side (640 x 480) with the camera's orientation 6:
  // upright 480 x 640 with red, green, blue and yellow corners.
  const fs::path folder = startup.path() / "sideways";
  fs::create_directories(folder);
  const imaging::Image upright = test_support::quadrantImage(480, 640);
  const imaging::Image stored = imaging::turnUpright(upright, imaging::Orientation::Rotate270);
  const std::string jpeg = codec.encodeJpeg(stored, 90).value();
  test_support::writeFile(folder / "portrait.jpg", test_support::withSegment(jpeg, test_support::exifSegment({6})));
  showThumbnailsOf(folder);
  QAction* turn = menuAction(QStringLiteral("Turn Photos Upright"));
  ASSERT_NE(turn, nullptr);
  EXPECT_TRUE(turn->isCheckable());
  EXPECT_TRUE(turn->text().contains(QLatin1Char('&')));

  // The picture in the first cell: its size and the colour at the middle
  // of each quarter.
  const auto shown = [&] {
    grid()->repaint();
    grid()->finishPictures();
    const QImage shot = grid()->viewport()->grab().toImage();
    const QRect cell = cellRect(0);
    QRect picture;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (!near(shot.pixelColor(x, y), Qt::white)) picture |= QRect(x, y, 1, 1);
      }
    }
    QStringList corners;
    for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
      corners << shot.pixelColor(picture.left() + at.x() * picture.width() / 4,
                                 picture.top() + at.y() * picture.height() / 4)
                     .name();
    }
    return std::pair{picture.size(), corners};
  };
  const auto cornersOf = [](const imaging::Image& image) {
    QStringList corners;
    for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
      const imaging::Image::Bgr p = image.pixel(at.x() * image.width() / 4, at.y() * image.height() / 4);
      corners << QColor(p.r, p.g, p.b).name();
    }
    return corners;
  };
  const auto expectShows = [&](const imaging::Image& want) {
    const auto [size, corners] = shown();
    EXPECT_EQ(size.width() < size.height(), want.width() < want.height()) << size.width() << " x " << size.height();
    const QStringList wanted = cornersOf(want);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(QColor(corners[i]), QColor(wanted[i]))) << i;
  };
  saveScreenshot(*window, "grid-sideways-photo-upright");
  expectShows(upright);

  // Switched off, the grid shows the pixels as stored; the choice is kept.
  turn->trigger();
  EXPECT_FALSE(turn->isChecked());
  expectShows(stored);
  EXPECT_FALSE(window->currentSettings().cameraOrientation);
  turn->trigger();
  expectShows(upright);
}

TEST_F(FilePanelTest, LongNamesKeepTheirEndsAndEveryCellNamesItsFile) {
  const QStringList names{"2026-12-05 14.30.00.JPG", "2026-12-05 14.30.07.JPG", "2026-12-05 14.31.15.JPG",
                          "2026-12-05 14.32.40.JPG", "x.jpg"};
  const fs::path card = folderOf("card", names);
  window->resize(window->minimumSize());
  showThumbnailsOf(card);
  ThumbnailGrid* thumbnails = grid();
  // What each name cell shows: start and end of the name, never two alike
  // (the cells are narrow at this size).
  QStringList shown;
  for (int file = 0; file < names.size(); ++file) {
    const QString text =
        ThumbnailGrid::shownName(names[file], thumbnails->fontMetrics(), cellRect(file, true).width() - 2);
    EXPECT_TRUE(text == names[file] || (text.startsWith(names[file].left(1)) && text.contains(QChar(0x2026))))
        << text.toStdString();
    EXPECT_FALSE(shown.contains(text)) << text.toStdString();
    shown << text;
  }
  // One pixel short of the whole name: its start and its end both stay.
  const QFontMetrics metrics = thumbnails->fontMetrics();
  const QString nearly = ThumbnailGrid::shownName(names[0], metrics, metrics.horizontalAdvance(names[0]) - 1);
  EXPECT_TRUE(nearly.contains(QChar(0x2026)) && nearly.startsWith("2026-") && nearly.endsWith("30.00.JPG"))
      << nearly.toStdString();

  // The whole name is the tooltip of both cells and what a screen reader
  // says; the picture is described with its file and size.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(thumbnails);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  for (int file = 0; file < names.size(); ++file) {
    SCOPED_TRACE(names[file].toStdString());
    const files::GridCell cell = files::pictureCell(file);
    for (const int row : {cell.row, cell.row + 1}) {
      QAccessibleInterface* accessible = table->tableInterface()->cellAt(row, cell.column);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->text(QAccessible::Name), names[file]);
      const QPoint at = thumbnails->visualRect(thumbnails->model()->index(row, cell.column)).center();
      QHelpEvent help(QEvent::ToolTip, at, thumbnails->viewport()->mapToGlobal(at));
      QApplication::sendEvent(thumbnails->viewport(), &help);
      EXPECT_EQ(QToolTip::text(), names[file]);
    }
    const QString description = table->tableInterface()->cellAt(cell.row, cell.column)->text(QAccessible::Description);
    EXPECT_TRUE(description.contains("640 x 480 pixels")) << description.toStdString();
    EXPECT_TRUE(description.contains(QString::fromStdString((card / names[file].toStdString()).string())))
        << description.toStdString();
  }
  QToolTip::hideText();
}

TEST_F(FilePanelTest, EveryGridKeyWorksAsInAFileManager) {
  QStringList names;
  for (int i = 0; i < 40; ++i) names << QStringLiteral("k%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
  window->resize(window->minimumSize());
  showThumbnailsOf(folderOf("keys", names));
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ThumbnailGrid* thumbnails = grid();
  thumbnails->setFocus();
  auto* list = child<QListWidget>("fileList");
  QScrollBar* scroll = thumbnails->verticalScrollBar();
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(thumbnails, key, modifiers);
  };
  struct Step {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int current;
    QList<int> selected;
  };
  const Step steps[] = {
      {"the first key starts at the first file", Qt::Key_Right, Qt::NoModifier, 0, {0}},
      {"right", Qt::Key_Right, Qt::NoModifier, 1, {1}},
      {"down a row", Qt::Key_Down, Qt::NoModifier, 5, {5}},
      {"shift+left extends", Qt::Key_Left, Qt::ShiftModifier, 4, {4, 5}},
      {"shift+up extends from the anchor", Qt::Key_Up, Qt::ShiftModifier, 0, {0, 1, 2, 3, 4, 5}},
      {"ctrl+right moves only", Qt::Key_Right, Qt::ControlModifier, 1, {0, 1, 2, 3, 4, 5}},
      {"space deselects", Qt::Key_Space, Qt::NoModifier, 1, {0, 2, 3, 4, 5}},
      {"space selects again", Qt::Key_Space, Qt::NoModifier, 1, {0, 1, 2, 3, 4, 5}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    press(step.key, step.modifiers);
    EXPECT_EQ(list->currentRow(), step.current);
    EXPECT_EQ(selectedFiles(), step.selected);
    // The view's current cell, which a screen reader follows, is the file's.
    const files::GridCell cell = files::pictureCell(step.current);
    EXPECT_EQ(thumbnails->currentIndex(), thumbnails->model()->index(cell.row, cell.column));
  }
  EXPECT_TRUE(panel()->currentFile().endsWith(QStringLiteral("k01.jpg")));

  // Insert adds the selection, as Insert in the names list does.
  press(Qt::Key_Insert);
  EXPECT_EQ(window->printQueue().entryCount(), 6);

  // End and Home go to the last and first file, the view following.
  press(Qt::Key_End);
  EXPECT_EQ(list->currentRow(), 39);
  EXPECT_GT(scroll->value(), 0);
  EXPECT_TRUE(thumbnails->viewport()->rect().intersects(cellRect(39)));
  press(Qt::Key_Home);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(scroll->value(), 0);
  // Page Down scrolls a screen and the current file goes a screen of rows
  // down in its column; Page Up comes back.
  const int rowsShown = thumbnails->viewport()->height() / (cellRect(0).height() + cellRect(0, true).height());
  press(Qt::Key_PageDown);
  EXPECT_EQ(list->currentRow(), std::max(rowsShown, 1) * 4);
  EXPECT_GT(scroll->value(), 0);
  // Its row at the top, unless the view could scroll no further.
  EXPECT_TRUE(cellRect(list->currentRow()).top() == 0 || scroll->value() == scroll->maximum());
  EXPECT_TRUE(thumbnails->viewport()->rect().intersects(cellRect(list->currentRow())));
  press(Qt::Key_PageUp);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(scroll->value(), 0);
  // Ctrl+A selects every file.
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectedFiles().size(), 40);
}

// A folder of `count` copies of a 3000 x 2000 JPEG, each decoded like a
// photo; and the names of those the thumbnail cache holds.
class FolderThumbnailsTest : public FilePanelTest {
 protected:
  fs::path largePhotos(const char* folder, int count) {
    const fs::path made = startup.path() / folder;
    fs::create_directories(made);
    const imaging::Image picture = test_support::quadrantImage(3000, 2000);
    const std::string jpeg = codec.encodeJpeg(picture, 85).value();
    for (int i = 0; i < count; ++i) test_support::writeFile(made / ("photo" + std::to_string(100 + i) + ".jpg"), jpeg);
    return made;
  }
  std::set<std::string> cachedIn(const fs::path& folder) {
    const files::ThumbnailCache cache(panel()->thumbnailCacheFolder());
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (fs::exists(cache.cacheFileOf(entry.path().string()))) names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(FolderThumbnailsTest, TheWholeFolderIsCachedBehindTheScreenAsOneByOneAndANewFolderStopsTheOld) {
  const fs::path first = largePhotos("first", 120);
  const fs::path second = largePhotos("second", 30);
  menuAction(QStringLiteral("Thumbnails"))->trigger();
  (void)resizeWindow(window->minimumSize());
  QSignalSpy screens(grid(), &ThumbnailGrid::screenComplete);
  QSignalSpy folders(grid(), &ThumbnailGrid::folderComplete);
  // The first folder is left before its first screen is made: what its
  // workers had cached by then stays all they ever cache.
  ASSERT_TRUE(panel()->browse(first));
  ASSERT_TRUE(panel()->browse(second));
  const std::set<std::string> stopped = cachedIn(first);
  EXPECT_LT(stopped.size(), 120u);
  ASSERT_TRUE(folders.wait(60'000));
  EXPECT_EQ(cachedIn(second).size(), 30u);
  EXPECT_EQ(cachedIn(first), stopped);
  EXPECT_EQ(folders.count(), 1);
  // The screen was shown first, before the rest of the folder.
  ASSERT_EQ(screens.count(), 1);
  const auto [firstShown, endShown] = grid()->shownFiles();
  EXPECT_EQ(firstShown, 0);
  EXPECT_GT(endShown, 4);
  EXPECT_LT(endShown, 30);

  // Each cache file is the one the grid made serially, file after file.
  const files::CellSize cell = grid()->cellSize();
  const TempDir serialFolder;
  const files::ThumbnailCache serial(serialFolder.path());
  const files::ThumbnailCache parallel(panel()->thumbnailCacheFolder());
  const files::PictureLoader loader =
      viewer::screenPictureLoader(codec, window->document().monitorGamma(), window->document().globalFilter(), {});
  for (const fs::directory_entry& entry : fs::directory_iterator(second)) {
    SCOPED_TRACE(entry.path().string());
    ASSERT_TRUE(files::thumbnailFor(serial, entry.path().string(), cell.width, cell.height, false, true, loader));
    const std::string made = test_support::readFile(parallel.cacheFileOf(entry.path().string()));
    const std::string alone = test_support::readFile(serial.cacheFileOf(entry.path().string()));
    EXPECT_TRUE(made == alone) << made.size() << " bytes against " << alone.size() << "; headers "
                               << QByteArray::fromStdString(made.substr(0, 54)).toHex().toStdString() << " and "
                               << QByteArray::fromStdString(alone.substr(0, 54)).toHex().toStdString();
  }
}

TEST_F(FolderThumbnailsTest, WithoutSaveThumbnailsNothingIsCachedAndTurnedOnTheFolderIs) {
  const fs::path folder = largePhotos("unsaved", 30);
  QAction* save = menuAction(QStringLiteral("Save Thumbnails"));
  ASSERT_TRUE(save->isChecked());
  save->trigger();
  showThumbnailsOf(folder);
  EXPECT_TRUE(cachedIn(folder).empty());
  QSignalSpy folders(grid(), &ThumbnailGrid::folderComplete);
  save->trigger();
  ASSERT_TRUE(folders.wait(60'000));
  EXPECT_EQ(cachedIn(folder).size(), 30u);
}

TEST_F(FolderThumbnailsTest, ADamagedPhotoCostsOnlyItsOwnCell) {
  const fs::path folder = startup.path() / "damaged";
  fs::create_directories(folder);
  for (const char* name : {"a_land.jpg", "b_port.jpg"}) fs::copy_file(photos / name, folder / name);
  // Cut off halfway: its header is whole, its picture is not.
  const std::string whole = test_support::readFile(photos / "c_land.jpg");
  test_support::writeFile(folder / "c_cut.jpg", whole.substr(0, whole.size() / 2));
  showThumbnailsOf(folder);
  ASSERT_EQ(panel()->names()->count(), 3);
  grid()->repaint();
  const QImage shot = grid()->viewport()->grab().toImage();
  EXPECT_TRUE(near(shot.pixelColor(cellRect(0).center()), photoColour("a_land.jpg")));
  EXPECT_TRUE(near(shot.pixelColor(cellRect(1).center()), photoColour("b_port.jpg")));
  EXPECT_EQ(cachedIn(folder), (std::set<std::string>{"a_land.jpg", "b_port.jpg"}));
}

TEST_F(FilePanelTest, ATildeInTheToBoxMeansTheHomeFolder) {
  TempDir home;
  const ScopedEnvironment scratchHome("HOME", home.path());
  const fs::path card = folderOf("card", {"IMG_0001.JPG"});
  QStringList boxes;
  QString status;
  whenModal<FlashCardWindow>([&](FlashCardWindow* flash) {
    typeInto(flash->findChild<QLineEdit*>("flashFrom"), QString::fromStdString(card.string()));
    typeInto(flash->findChild<QLineEdit*>("flashTo"), QStringLiteral("~/album"));
    answerNextBox(QMessageBox::Yes, &boxes);
    QTest::mouseClick(flash->findChild<QPushButton*>("flashCopy"), Qt::LeftButton);
    status = flash->findChild<QStatusBar*>("flashStatus")->currentMessage();
    EXPECT_EQ(flash->findChild<QLineEdit*>("flashTo")->text(),
              QString::fromStdString((home.path() / "album").string()));
    flash->close();
  });
  menuAction(QStringLiteral("Flash Card Copy/Move"))->trigger();
  EXPECT_EQ(boxes,
            QStringList{"Create a new folder named " + QString::fromStdString((home.path() / "album").string()) + "?"});
  EXPECT_EQ(status, "1/1 file(s) copied (operation complete).");
  EXPECT_TRUE(fs::exists(home.path() / "album" / "IMG_0001.JPG"));
  // No folder named "~" anywhere the program was working.
  for (const fs::path& folder : {photos, card, startup.path()}) EXPECT_FALSE(fs::exists(folder / "~")) << folder;
  // The main window follows to the new folder.
  EXPECT_EQ(panel()->folder(), home.path() / "album");
}

TEST_F(FilePanelTest, AStoppedTransferSaysHowManyFilesWentAndHowManyDidNot) {
  const fs::path card = folderOf("card", {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"});
  const fs::path album = startup.path() / "album";
  fs::create_directories(album);
  QStringList boxes;
  QString details;
  whenModal<FlashCardWindow>([&](FlashCardWindow* flash) {
    typeInto(flash->findChild<QLineEdit*>("flashFrom"), QString::fromStdString(card.string()));
    typeInto(flash->findChild<QLineEdit*>("flashTo"), QString::fromStdString(album.string()));
    // "Stop" while the first file goes.
    files::TransferSeam seam;
    seam.crossDevice = true;
    seam.failAt = [flash](files::TransferStep) {
      QTest::mouseClick(flash->findChild<QPushButton*>("flashStop"), Qt::LeftButton);
      return false;
    };
    flash->setTransferSeam(seam);
    answerNextBox(QMessageBox::Ok, &boxes, &details);
    QTest::mouseClick(flash->findChild<QPushButton*>("flashMove"), Qt::LeftButton);
    flash->close();
  });
  menuAction(QStringLiteral("Flash Card Copy/Move"))->trigger();
  EXPECT_EQ(boxes, QStringList{"Not all files were copied/moved."});
  EXPECT_EQ(details, "1 of 3 file(s) moved, 2 not moved.\nThe run was stopped: 2 file(s) were left as they were.");
}

TEST_F(FilePanelTest, RecycleMakesTheUsersTrashAndNothingAmongThePhotos) {
  TempDir scratch;
  // A desktop that never made its data folder.
  const fs::path data = scratch.path() / "share";
  const ScopedEnvironment xdgData("XDG_DATA_HOME", data);
  selectFiles({"c_land.jpg"});
  QStringList boxes;
  answerNextBox(QMessageBox::Yes, &boxes);
  menuAction(QStringLiteral("Recycle Images"))->trigger();
  EXPECT_EQ(boxes, QStringList{"Are you sure you want to send 1\nimage(s) to the recycle bin?"});
  EXPECT_FALSE(fs::exists(photos / "c_land.jpg"));
  EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "c_land.jpg"));
  EXPECT_TRUE(fs::exists(data / "Trash" / "info" / "c_land.jpg.trashinfo"));
  // The photo folder holds the other photos and nothing else.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(photos)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a_land.jpg", "b_port.jpg", "d_port.jpg"}));
  auto* folders = child<QListWidget>("folderList");
  for (int row = 0; row < folders->count(); ++row) {
    EXPECT_FALSE(folders->item(row)->text().trimmed() == "files" || folders->item(row)->text().trimmed() == "info");
  }
}

}  // namespace
}  // namespace lumora::app::test
