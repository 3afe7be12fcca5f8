// The flash card window, "Browse Folders", "User Prompt" and the file
// commands of the grid and names pop-up, driven from their menus.

#include <QCheckBox>
#include <QStatusBar>

#include "enhance/filter_file.h"
#include "files/ui/browse_folders_window.h"
#include "files/ui/file_actions.h"
#include "files/ui/flash_card_window.h"
#include "files/ui/user_prompt.h"
#include "ui/main_window_fixture.h"

namespace lumora::app::test {
namespace {

using files::ui::BrowseFoldersWindow;
using files::ui::FlashCardWindow;
using files::ui::UserPrompt;

// Answers the next message boxes, one after the other, with `buttons`,
// noting their texts.
void answerBoxes(QList<QMessageBox::StandardButton> buttons, QStringList* texts) {
  // An empty list ends the chain, so no handler is left waiting for a box that never comes.
  if (buttons.isEmpty()) return;
  // Each call handles one box. The handler notes the box's text before pressing anything, so
  // `texts` keeps the boxes in the order they appeared.
  whenModal<QMessageBox>([buttons, texts](QMessageBox* box) {
    texts->append(box->text());
    // QMessageBox::button returns null when the box has no such standard button. Asking for Yes on
    // an Ok-only box, for example, is reported as a failure instead of crashing.
    QAbstractButton* button = box->button(buttons.first());
    if (!button) {
      ADD_FAILURE() << "no such button on " << box->text().toStdString();
      // Closing the box ends its modal loop, so the command under test is not left blocked on an
      // unanswered box.
      box->close();
      return;
    }
    // The handler for the next box is queued before this click. With {Yes, Ok}, the Ok handler is
    // already waiting when the click on Yes lets the command go on and open its warning.
    answerBoxes(buttons.mid(1), texts);
    button->click();
  });
}

// Screenshots are only written when LUMORA_SCREENSHOT_DIR is set. Otherwise the call does nothing,
// so tests never depend on it.
void saveScreenshot(QWidget* widget, const char* name) {
  const QByteArray folder = qgetenv("LUMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) widget->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}

// Clears the box and types `text` with real key events instead of setText, so whatever reacts to
// the user's editing (the sample label, the status hint) runs as it would for a user.
void typeInto(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// Adds to the main window fixture a few helpers that read the names list and drive the folder
// dialog.
class FileCommandsTest : public MainWindowTest {
 protected:
  // The FileActions object is found among the main window's children, so tests reach the same
  // instance the menus use.
  files::ui::FileActions* actions() { return window->findChild<files::ui::FileActions*>(); }
  // Reads the names list top to bottom, so comparisons also check the order the panel lists files
  // in.
  QStringList fileNames() {
    QStringList names;
    auto* list = child<QListWidget>("fileList");
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }
  // Opens "Browse Folders" through `command`, types `folder` and clicks Ok.
  void chooseFolder(const QString& folder) {
    // Only registers the answer. The caller must then trigger the copy or move command, whose
    // Browse Folders dialog the handler fills in.
    whenModal<BrowseFoldersWindow>([folder](BrowseFoldersWindow* browse) {
      typeInto(browse->findChild<QLineEdit*>("browsePathBox"), folder);
      QTest::mouseClick(browse->findChild<QPushButton*>("browseOk"), Qt::LeftButton);
    });
  }
};

// Checks that the six file commands are in the names list's pop-up and that the Utilities and
// Options menus carry the file-manager entries.
TEST_F(FileCommandsTest, EveryCommandSitsInItsMenu) {
  const QList<QAction*> popup = child<QListWidget>("fileList")->actions();
  for (const char* caption :
       {"Copy Images", "Move Images", "Rename Images", "Auto Rename Images", "Delete Images", "Recycle Images"}) {
    QAction* action = menuAction(QString::fromLatin1(caption));
    EXPECT_TRUE(popup.contains(action)) << caption;
  }
  for (const char* menu : {"Utilities", "Options"}) {
    QAction* top = menuAction(QString::fromLatin1(menu));
    ASSERT_NE(top, nullptr);
    QStringList items;
    // Ampersands mark keyboard mnemonics in action texts, so they are stripped before comparing
    // captions such as "Flash Card Copy/Move".
    for (QAction* item : top->menu()->actions()) items << item->text().remove(QLatin1Char('&'));
    if (QString::fromLatin1(menu) == QStringLiteral("Utilities")) {
      EXPECT_TRUE(items.contains("Flash Card Copy/Move") && items.contains("Run File Manager") &&
                  items.contains("Thumbnail Manager"))
          << items.join(',').toStdString();
    } else {
      EXPECT_TRUE(items.contains("File Manager Setup")) << items.join(',').toStdString();
    }
  }
  // Flash Card Copy/Move needs no selection, so it is enabled with nothing chosen.
  EXPECT_TRUE(menuAction("Flash Card Copy/Move")->isEnabled());
}

// The file commands start disabled with nothing selected and are enabled by a single plain
// selection.
TEST_F(FileCommandsTest, FileCommandsNeedASelectionWithNoNameOfTheQueue) {
  QAction* copy = menuAction("Copy Images");
  EXPECT_FALSE(copy->isEnabled());
  selectFiles({"a_land.jpg"});
  EXPECT_TRUE(copy->isEnabled());
  // Insert puts the selected a_land.jpg into the print queue, which is what later disables the
  // commands.
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  ASSERT_EQ(window->printQueue().entryCount(), 1);
  // The selection now includes a queued file, so every one of the six commands must be disabled,
  // not just Copy.
  selectFiles({"a_land.jpg", "b_port.jpg"});
  for (const char* caption :
       {"Copy Images", "Move Images", "Rename Images", "Auto Rename Images", "Delete Images", "Recycle Images"}) {
    EXPECT_FALSE(menuAction(QString::fromLatin1(caption))->isEnabled()) << caption;
  }
  // Dropping the queued file from the selection enables the commands again.
  selectFiles({"b_port.jpg"});
  EXPECT_TRUE(copy->isEnabled());
}

TEST_F(FileCommandsTest, FlashCardCopyWithAutoRenameIntoANewFolderThenTheWindowFollowsIt) {
  const fs::path card = startup.path() / "card";
  fs::create_directories(card);
  const fs::path camera = fs::path(LUMORA_FIXTURES_DIR) / "exif" / "kodak-dc240.jpg";
  fs::copy_file(camera, card / "DCP0001.JPG");
  fs::copy_file(camera, card / "DCP0002.JPG");
  // An empty third file cannot be copied under the date template. It is what makes the result 2/3
  // and brings up the "Not all files" warning.
  std::ofstream(card / "DCP0003.JPG").close();
  const fs::path album = startup.path() / "album";
  QStringList boxes;
  QString hint;
  QString status;
  whenModal<FlashCardWindow>([&](FlashCardWindow* flash) {
    auto* templateBox = flash->findChild<QLineEdit*>("flashTemplate");
    auto* autoRename = flash->findChild<QCheckBox*>("flashAutoRename");
    // A template with two '?' in a row is reported as a formatting error, and Auto Rename cannot
    // be ticked while it stands.
    typeInto(templateBox, "a??b");
    EXPECT_EQ(flash->findChild<QLabel*>("flashSample")->text(), "Formatting error");
    EXPECT_FALSE(autoRename->isEnabled());
    // Defaults restores the date-and-time template, which also enables the Auto Rename box again.
    QTest::mouseClick(flash->findChild<QPushButton*>("flashDefaults"), Qt::LeftButton);
    EXPECT_EQ(templateBox->text(), "?y-?m-?d ?h.?n.?s");
    EXPECT_TRUE(autoRename->isEnabled());
    QTest::mouseClick(autoRename, Qt::LeftButton);
    EXPECT_TRUE(autoRename->isChecked());
    typeInto(flash->findChild<QLineEdit*>("flashFrom"), QString::fromStdString(card.string()));
    // The hint is read right after typing into the FROM box, while the status bar still shows that
    // field's help.
    hint = flash->findChild<QStatusBar*>("flashStatus")->currentMessage();
    typeInto(flash->findChild<QLineEdit*>("flashTo"), QString::fromStdString(album.string()));
    saveScreenshot(flash, "flash_card_window.png");
    // The empty file fails: the warning follows the copy.
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &boxes);
    // The album folder does not exist yet, so the first box asks to create it (answered Yes) and
    // the second is the partial-copy warning (answered Ok).
    QTest::mouseClick(flash->findChild<QPushButton*>("flashCopy"), Qt::LeftButton);
    status = flash->findChild<QStatusBar*>("flashStatus")->currentMessage();
    flash->close();
  });
  // Triggering the menu opens the flash card window modally. The handler registered above does all
  // the work inside it before this call returns.
  menuAction("Flash Card Copy/Move")->trigger();
  EXPECT_EQ(hint, "Enter the name of the source folder or click the browse button to find a folder.");
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("Create a new folder named ") + QString::fromStdString(album.string()) +
                                    QStringLiteral("?"),
                                QStringLiteral("Not all files were copied/moved.")}));
  EXPECT_EQ(status, "2/3 file(s) copied (operation complete).");
  // Both copies of the camera photo carry the same time stamp, so the second gets the "(0001)"
  // suffix instead of overwriting the first.
  EXPECT_TRUE(fs::exists(album / "1999-05-25 21.00.09.JPG"));
  EXPECT_TRUE(fs::exists(album / "1999-05-25 21.00.09(0001).JPG"));
  // A copy leaves the source file on the card.
  EXPECT_TRUE(fs::exists(card / "DCP0001.JPG"));
  // The main window shows the TO folder, and the texts are kept.
  EXPECT_EQ(window->document().settings().browseFolder, album.string() + "/");
  EXPECT_EQ(fileNames(), (QStringList{"1999-05-25 21.00.09(0001).JPG", "1999-05-25 21.00.09.JPG"}));
  EXPECT_EQ(window->document().settings().flashTo, album.string());
  EXPECT_EQ(window->document().settings().flashFrom, card.string());
}

// Checks the two folder refusals and a Stop pressed part-way through a move.
TEST_F(FileCommandsTest, FlashCardRefusesBadFoldersAndStopsAfterTheCurrentFile) {
  const fs::path card = startup.path() / "card";
  fs::create_directories(card);
  for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}) fs::copy_file(photos / "a_land.jpg", card / name);
  const fs::path album = startup.path() / "album";
  fs::create_directories(album);
  QStringList boxes;
  QString status;
  whenModal<FlashCardWindow>([&](FlashCardWindow* flash) {
    auto* from = flash->findChild<QLineEdit*>("flashFrom");
    auto* to = flash->findChild<QLineEdit*>("flashTo");
    auto* move = flash->findChild<QPushButton*>("flashMove");
    // A FROM folder that does not exist is refused with one box, and nothing is moved.
    typeInto(from, QString::fromStdString((startup.path() / "nowhere").string()));
    answerBoxes({QMessageBox::Ok}, &boxes);
    QTest::mouseClick(move, Qt::LeftButton);
    typeInto(from, QString::fromStdString(card.string()));
    // "card/." names the same folder as "card", so the window must compare the folders themselves,
    // not their texts.
    typeInto(to, QString::fromStdString(card.string()) + "/.");
    answerBoxes({QMessageBox::Ok}, &boxes);
    QTest::mouseClick(move, Qt::LeftButton);
    // "Stop" while the first file is being moved (to another disk, so that
    // the move takes steps).
    files::TransferSeam seam;
    // A cross-device move is copied in steps, which gives failAt a point at which to press Escape
    // while the first file is still going.
    seam.crossDevice = true;
    // Escape is Stop while files go: the window stays to show how it ended.
    seam.failAt = [flash](files::TransferStep) {
      QTest::keyClick(flash, Qt::Key_Escape);
      // Returning false lets the step go on, so the file in progress still finishes and only the
      // later ones are skipped.
      return false;
    };
    flash->setTransferSeam(seam);
    typeInto(to, QString::fromStdString(album.string()));
    answerBoxes({QMessageBox::Ok}, &boxes);
    QTest::mouseClick(move, Qt::LeftButton);
    status = flash->findChild<QStatusBar*>("flashStatus")->currentMessage();
    EXPECT_TRUE(flash->isVisible());
    flash->close();
  });
  menuAction("Flash Card Copy/Move")->trigger();
  EXPECT_EQ(boxes, (QStringList{"The \"from\" folder is invalid.", "The \"from\" and \"to\" folders are the same.",
                                "Not all files were copied/moved."}));
  // One file moved and two left: the card keeps exactly IMG_2 and IMG_3.
  EXPECT_EQ(status, "1/3 file(s) moved (operation complete).");
  EXPECT_EQ(std::distance(fs::directory_iterator(card), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::exists(album / "IMG_1.JPG"));
}

// "Overwrite existing files?" answered Yes replaces the file that was there
// when it was asked; a photo that another program puts in the TO folder
// while the copy runs is left alone, and the copy of that name fails.
TEST_F(FileCommandsTest, FlashCardYesReplacesOnlyTheFilesThatWereThere) {
  const fs::path card = startup.path() / "card";
  const fs::path album = startup.path() / "album";
  fs::create_directories(card);
  fs::create_directories(album);
  for (const char* name : {"IMG_1.JPG", "IMG_2.JPG"}) fs::copy_file(photos / "a_land.jpg", card / name);
  // The old copy is far smaller than the photo, so the size check below shows whether Yes replaced
  // it.
  std::ofstream(album / "IMG_1.JPG") << "an older copy";
  QStringList boxes;
  whenModal<FlashCardWindow>([&](FlashCardWindow* flash) {
    files::TransferSeam seam;
    seam.failAt = [&](files::TransferStep step) {
      // After the first file is written, IMG_2 appears in the album as if another program had put
      // it there. The exists check makes this happen only once.
      if (step == files::TransferStep::Written && !fs::exists(album / "IMG_2.JPG")) {
        std::ofstream(album / "IMG_2.JPG") << "another program's photo";
      }
      return false;
    };
    flash->setTransferSeam(seam);
    typeInto(flash->findChild<QLineEdit*>("flashFrom"), QString::fromStdString(card.string()));
    typeInto(flash->findChild<QLineEdit*>("flashTo"), QString::fromStdString(album.string()));
    // Yes answers the overwrite question, which is asked because IMG_1 was already there. Ok
    // dismisses the warning caused by IMG_2 arriving after the question.
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &boxes);
    QTest::mouseClick(flash->findChild<QPushButton*>("flashCopy"), Qt::LeftButton);
    flash->close();
  });
  menuAction("Flash Card Copy/Move")->trigger();
  EXPECT_EQ(boxes, (QStringList{"Overwrite existing files?", "Not all files were copied/moved."}));
  // Same size as the source photo means IMG_1 was replaced by the copy.
  EXPECT_EQ(fs::file_size(album / "IMG_1.JPG"), fs::file_size(photos / "a_land.jpg"));
  std::ifstream arrived(album / "IMG_2.JPG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arrived), {}), "another program's photo");
}

TEST_F(FileCommandsTest, FlashCardBrowseListsTheFoldersAndTakesTheChosenOne) {
  const fs::path card = startup.path() / "card";
  fs::create_directories(card / "DCIM");
  QString from;
  QStringList folders;
  whenModal<FlashCardWindow>([&](FlashCardWindow* flash) {
    typeInto(flash->findChild<QLineEdit*>("flashFrom"), QString::fromStdString(card.string()));
    whenModal<BrowseFoldersWindow>([&](BrowseFoldersWindow* browse) {
      auto* list = browse->findChild<QListWidget*>("browseFolderList");
      // Item texts are trimmed because the list may pad folder names. The expectation below looks
      // for both the card folder and its subfolder.
      for (int row = 0; row < list->count(); ++row) folders << list->item(row)->text().trimmed();
      EXPECT_FALSE(browse->findChild<QLabel*>("browseHeading")->isVisible());
      // Choosing the subfolder moves there and writes its path.
      const QList<QListWidgetItem*> dcim = list->findItems(QStringLiteral("DCIM"), Qt::MatchEndsWith);
      ASSERT_EQ(dcim.size(), 1);
      // Enter in the list opens the folder and leaves the window open.
      list->setFocus();
      list->setCurrentItem(dcim.first());
      // Return on a folder item descends into it and fills the path box; it does not accept the
      // dialog.
      QTest::keyClick(list, Qt::Key_Return);
      EXPECT_TRUE(browse->isVisible());
      EXPECT_EQ(browse->findChild<QLineEdit*>("browsePathBox")->text(),
                QString::fromStdString((card / "DCIM").string()));
      saveScreenshot(browse, "browse_folders_window.png");
      QTest::mouseClick(browse->findChild<QPushButton*>("browseOk"), Qt::LeftButton);
    });
    // The browse button opens the folder dialog, whose handler was registered just above.
    QTest::mouseClick(flash->findChild<QPushButton*>("flashBrowseFrom"), Qt::LeftButton);
    from = flash->findChild<QLineEdit*>("flashFrom")->text();
    flash->close();
  });
  menuAction("Flash Card Copy/Move")->trigger();
  EXPECT_TRUE(folders.contains("card") && folders.contains("DCIM")) << folders.join(',').toStdString();
  EXPECT_EQ(from, QString::fromStdString((card / "DCIM").string()));
}

// Copy and Move must take a file's cached thumbnail along to the new path.
TEST_F(FileCommandsTest, CopyAndMoveImagesCarryTheirThumbnails) {
  const files::ThumbnailCache cache(files::thumbnailFolder(startup.path()));
  fs::create_directories(cache.folder());
  // Only b_port.jpg gets a cache file, so the check below shows the thumbnail travelled with the
  // copy.
  std::ofstream(cache.cacheFileOf((photos / "b_port.jpg").string())) << "thumbnail";
  const fs::path target = startup.path() / "prints";
  QStringList boxes;
  selectFiles({"a_land.jpg", "b_port.jpg"});
  chooseFolder(QString::fromStdString(target.string()));
  // "prints" does not exist yet: Yes creates it, and Ok dismisses the report, which is the second
  // box.
  answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &boxes);
  menuAction("Copy Images")->trigger();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1], "2/2 file(s) copied (operation complete).");
  EXPECT_TRUE(fs::exists(target / "a_land.jpg") && fs::exists(photos / "a_land.jpg"));
  EXPECT_TRUE(fs::exists(cache.cacheFileOf((target / "b_port.jpg").string())));

  // Moving a file that is there already asks about overwriting first.
  std::ofstream(cache.cacheFileOf((photos / "c_land.jpg").string())) << "thumbnail";
  boxes.clear();
  // b_port.jpg is already in prints from the copy, which brings the overwrite question before the
  // move.
  selectFiles({"b_port.jpg", "c_land.jpg"});
  chooseFolder(QString::fromStdString(target.string()));
  answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &boxes);
  menuAction("Move Images")->trigger();
  EXPECT_EQ(boxes, (QStringList{"Overwrite existing files?", "2/2 file(s) moved (operation complete)."}));
  EXPECT_FALSE(fs::exists(photos / "c_land.jpg"));
  EXPECT_TRUE(fs::exists(target / "c_land.jpg"));
  // The moved file's thumbnail leaves the old cache name and appears under the new one.
  EXPECT_FALSE(fs::exists(cache.cacheFileOf((photos / "c_land.jpg").string())));
  EXPECT_TRUE(fs::exists(cache.cacheFileOf((target / "c_land.jpg").string())));
  // Both moved files leave the list, and the two that stayed keep their order.
  EXPECT_EQ(fileNames(), (QStringList{"a_land.jpg", "d_port.jpg"}));
}

TEST_F(FileCommandsTest, ClosingTheBrowseWindowDuringACopyStopsAfterTheCurrentFile) {
  const fs::path target = startup.path() / "prints";
  fs::create_directories(target);
  // The user closes the window while the first file is being copied.
  BrowseFoldersWindow* browse = actions()->browseFoldersWindow();
  files::TransferSeam seam;
  seam.failAt = [browse](files::TransferStep step) {
    // Closing only while it is visible means only the first Written step closes it. That acts as
    // Stop after a_land.jpg.
    if (step == files::TransferStep::Written && browse->isVisible()) browse->close();
    return false;
  };
  actions()->setTransferSeam(seam);
  QStringList boxes;
  selectFiles({"a_land.jpg", "b_port.jpg", "c_land.jpg"});
  chooseFolder(QString::fromStdString(target.string()));
  // Two Oks, one each for the partial-copy warning and the count report.
  answerBoxes({QMessageBox::Ok, QMessageBox::Ok}, &boxes);
  menuAction("Copy Images")->trigger();
  EXPECT_EQ(boxes, (QStringList{"Not all files were copied/moved.", "1/3 file(s) copied (operation complete)."}));
  EXPECT_TRUE(fs::exists(target / "a_land.jpg"));
  EXPECT_FALSE(fs::exists(target / "b_port.jpg"));
  EXPECT_EQ(child<QListWidget>("fileList")->selectedItems().size(), 1);
}

TEST_F(FileCommandsTest, DeleteShowsTheQueueNoteFirstAndCancelDeletesNothing) {
  selectFiles({"a_land.jpg"});
  // A queued file elsewhere in the folder makes Delete first show the note about the print queue.
  QTest::keyClick(child<QListWidget>("fileList"), Qt::Key_Insert);
  ASSERT_EQ(window->printQueue().entryCount(), 1);
  selectFiles({"b_port.jpg"});
  QStringList boxes;
  // Cancel on that note ends the command before any delete question, so b_port.jpg stays.
  answerBoxes({QMessageBox::Cancel}, &boxes);
  menuAction("Delete Images")->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Operations performed here will affect ONLY"));
  EXPECT_TRUE(fs::exists(photos / "b_port.jpg"));

  boxes.clear();
  // Ok passes the note, and Yes confirms the delete.
  answerBoxes({QMessageBox::Ok, QMessageBox::Yes}, &boxes);
  menuAction("Delete Images")->trigger();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[1], "Are you sure you want to delete 1\nimage(s)?");
  EXPECT_FALSE(fs::exists(photos / "b_port.jpg"));
  // The deleted file leaves the list, and the rest keep their order.
  EXPECT_EQ(fileNames(), (QStringList{"a_land.jpg", "c_land.jpg", "d_port.jpg"}));
}

TEST_F(FileCommandsTest, RecycleSendsTheFileToTheTrashWithItsInformation) {
  TempDir data;
  // The old XDG_DATA_HOME is kept and put back right after the command, so later tests use their
  // own trash location.
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path().string()));
  // The photo gets a filter file next to it, so the test can check it is recycled along with the
  // photo.
  const fs::path filter = enhance::filterFileOf((photos / "c_land.jpg").string());
  ASSERT_TRUE(writeFileAtomically(filter, "v5.5\r\n").ok());
  selectFiles({"c_land.jpg"});
  QStringList boxes;
  answerBoxes({QMessageBox::Yes}, &boxes);
  menuAction("Recycle Images")->trigger();
  if (previous.isEmpty())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", previous);
  EXPECT_EQ(boxes, QStringList{"Are you sure you want to send 1\nimage(s) to the recycle bin?"});
  EXPECT_FALSE(fs::exists(photos / "c_land.jpg"));
  // The layout follows the freedesktop.org trash specification: the file goes under Trash/files
  // and a .trashinfo under Trash/info records its original path.
  EXPECT_TRUE(fs::exists(data.path() / "Trash" / "files" / "c_land.jpg"));
  const std::string info = readWholeFile(data.path() / "Trash" / "info" / "c_land.jpg.trashinfo").value_or("");
  EXPECT_NE(info.find("Path=" + (photos / "c_land.jpg").string()), std::string::npos) << info;
  // Its filter went with it, to be restored with it.
  EXPECT_FALSE(fs::exists(filter));
  EXPECT_TRUE(fs::exists(data.path() / "Trash" / "files" / filter.filename()));
}

TEST_F(FileCommandsTest, RenameAsksAgainWhileTheNameIsTakenAndKeepsTheExtension) {
  selectFiles({"a_land.jpg"});
  QStringList errors;
  QString label;
  whenModal<UserPrompt>([&](UserPrompt* prompt) {
    label = prompt->findChild<QLabel*>("promptLabel")->text();
    // Answers the "target already exists" error that the taken name brings up.
    answerBoxes({QMessageBox::Ok}, &errors);
    typeInto(prompt->findChild<QLineEdit*>("promptBox"), "b_port");
    // Asked again after the error.
    whenModal<UserPrompt>(
        [](UserPrompt* again) {
          typeInto(again->findChild<QLineEdit*>("promptBox"), "beach");
          QTest::mouseClick(again->findChild<QPushButton*>("promptOk"), Qt::LeftButton);
        },
        200, [](UserPrompt* again) { return again->findChild<QLineEdit*>("promptBox")->text() == "b_port"; });
    // Ok with a taken name gives the error box and then a new prompt instead of renaming.
    QTest::mouseClick(prompt->findChild<QPushButton*>("promptOk"), Qt::LeftButton);
  });
  menuAction("Rename Images")->trigger();
  EXPECT_EQ(label, "Rename a_land.jpg to:");
  EXPECT_EQ(errors, QStringList{"ERROR - target already exists."});
  // The typed name has no extension, so ".jpg" is kept from the old name.
  EXPECT_TRUE(fs::exists(photos / "beach.jpg"));
  EXPECT_TRUE(fs::exists(photos / "b_port.jpg"));
  // The renamed file keeps its place in the list and is not re-sorted after b_port.jpg.
  EXPECT_EQ(fileNames(), (QStringList{"beach.jpg", "b_port.jpg", "c_land.jpg", "d_port.jpg"}));
}

TEST_F(FileCommandsTest, AutoRenameInPlaceWithTheOldName) {
  // "?o" gives each file its old name. Since that name is taken by the file itself, the result
  // gets the "(0001)" suffix.
  window->document().changeSettings([](persist::Settings& s) { s.renameTemplate = "?o"; });
  selectFiles({"d_port.jpg"});
  QStringList boxes;
  answerBoxes({QMessageBox::Yes}, &boxes);
  menuAction("Auto Rename Images")->trigger();
  EXPECT_EQ(boxes, QStringList{"Are you sure you want to auto-rename 1\nselected image(s)?"});
  EXPECT_TRUE(fs::exists(photos / "d_port(0001).jpg"));
  EXPECT_FALSE(fs::exists(photos / "d_port.jpg"));

  // A template with a formatting error says so and renames nothing.
  window->document().changeSettings([](persist::Settings& s) { s.renameTemplate = "a??b"; });
  selectFiles({"a_land.jpg"});
  boxes.clear();
  answerBoxes({QMessageBox::Ok}, &boxes);
  // With the broken template, only one box shows the formatting error, and no file is touched.
  menuAction("Auto Rename Images")->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("formatting error"))) << boxes[0].toStdString();
  EXPECT_TRUE(fs::exists(photos / "a_land.jpg"));
}

TEST_F(FileCommandsTest, FileManagerSetupChoosesTheProgramThatOpensFolders) {
  std::vector<QStringList> started;
  bool launches = true;
  // The launcher is replaced: it records the program and its arguments, and `launches` decides
  // whether starting counts as success.
  actions()->setLauncher([&started, &launches](const QString& program, const QStringList& arguments) {
    started.push_back(QStringList{program} + arguments);
    return launches;
  });
  // Each call fills the File Manager Setup prompt with `program` and triggers the menu, which
  // stores it in the settings.
  const auto setUp = [this](const QString& program) {
    whenModal<UserPrompt>([program](UserPrompt* prompt) {
      EXPECT_EQ(prompt->windowTitle(), "Location of File Manager");
      typeInto(prompt->findChild<QLineEdit*>("promptBox"), program);
      QTest::mouseClick(prompt->findChild<QPushButton*>("promptOk"), Qt::LeftButton);
    });
    menuAction("File Manager Setup")->trigger();
  };
  setUp("/nonexistent/filer");
  EXPECT_EQ(window->document().settings().fileManager, "/nonexistent/filer");
  menuAction("Run File Manager")->trigger();
  // A program path that does not exist is never handed to the launcher.
  EXPECT_TRUE(started.empty());
  // Nothing starts, and the status line says why.
  EXPECT_EQ(window->document().statusText(),
            "The file manager /nonexistent/filer was not found; choose one with File Manager Setup.");
  // The default, where xdg-utils (only recommended by the package) is missing.
  setUp("xdg-open");
  const QByteArray path = qgetenv("PATH");
  // PATH holds only the photo folder, so the bare name "xdg-open" cannot be found. The old PATH is
  // restored straight after.
  qputenv("PATH", QByteArray::fromStdString(photos.string()));
  menuAction("Run File Manager")->trigger();
  qputenv("PATH", path);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(window->document().statusText(),
            "The file manager xdg-open was not found (the xdg-utils package provides it); choose one with File "
            "Manager Setup.");
  // /bin/ls exists, so both Run File Manager and Thumbnail Manager reach the launcher.
  setUp("/bin/ls");
  menuAction("Run File Manager")->trigger();
  menuAction("Thumbnail Manager")->trigger();
  ASSERT_EQ(started.size(), 2U);
  EXPECT_EQ(started[0], (QStringList{"/bin/ls", QString::fromStdString(photos.string())}));
  // Thumbnail Manager starts the same program on the thumbnail cache folder instead of the photo
  // folder.
  EXPECT_EQ(started[1],
            (QStringList{"/bin/ls", QString::fromStdString(files::thumbnailFolder(startup.path()).string())}));
  // A launcher that reports failure gives a status text but starts nothing.
  launches = false;
  menuAction("Run File Manager")->trigger();
  EXPECT_EQ(window->document().statusText(), "The file manager /bin/ls could not be started.");
  launches = true;

  // A folder made in the file manager is listed when the user comes back.
  fs::create_directories(photos / "new_album");
  menuAction("Run File Manager")->trigger();
  // A WindowActivate event stands in for the user returning to the window. That is when the folder
  // list is read again and shows new_album.
  QEvent back(QEvent::WindowActivate);
  QApplication::sendEvent(window.get(), &back);
  auto* folders = child<QListWidget>("folderList");
  EXPECT_EQ(folders->findItems(QStringLiteral("new_album"), Qt::MatchEndsWith).size(), 1);
}

}  // namespace
}  // namespace lumora::app::test
