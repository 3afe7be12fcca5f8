// Print packages in the windows: made in "Print Packages...", added from the
// file area's pop-up menu and from the drop box in one step that Undo takes
// back, and a damaged packages file shown as far as it could be read.

#include "queue/print_packages.h"

#include <QDoubleSpinBox>
#include <QMenu>
#include <QTableWidget>

#include "main_window_fixture.h"
#include "queue/ui/drop_box_window.h"
#include "queue/ui/package_menu.h"
#include "queue/ui/print_packages_window.h"

namespace lumora::app::test {
namespace {

using queue::ui::PrintPackagesWindow;

class PrintPackagesTest : public MainWindowTest {
 protected:
  fs::path packagesFile() const { return startup.path() / queue::kPrintPackagesFileName; }

  // Types `value` into the cell as a user does: F2, the value, Enter.
  static void typeIntoCell(QTableWidget* table, int row, int column, const QString& value) {
    // The table needs focus and a current cell before F2, because F2 opens the editor on the
    // focused table's current cell.
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, Qt::Key_F2);
    // The open editor is taken from the application's focus, and it must be a spin box, so this
    // helper only fills numeric cells.
    auto* editor = qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // selectAll makes the typed value replace the cell's old contents instead of adding to them.
    editor->selectAll();
    QTest::keyClicks(editor, value);
    QTest::keyClick(editor, Qt::Key_Return);
    // The closed editor goes before the next opens.
    QApplication::processEvents();
    // The stored value is compared as a number, so typing "3.5" matches 3.5 whatever text the cell
    // shows for it.
    EXPECT_EQ(table->item(row, column)->data(Qt::EditRole).toDouble(), value.toDouble()) << row << "," << column;
  }

  // The package menu's item for `name`, as the pop-up menu shows it.
  QAction* packageItem(const QString& name) {
    auto* menu = window->findChild<queue::ui::PackageMenu*>(QStringLiteral("packageMenu"));
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return nullptr;
    // Emitting aboutToShow lets the menu rebuild its items, as it does before a real pop-up, so
    // the search sees the packages file as it is now.
    emit menu->aboutToShow();
    for (QAction* item : menu->actions()) {
      // Ampersands are removed first, and the text must end with a space and then the name, so
      // "Portrait" matches "... Portrait" but not "...XPortrait".
      if (item->text().remove(QLatin1Char('&')).endsWith(QLatin1Char(' ') + name)) return item;
    }
    // A missing item fails the test without ending it here; callers get null and assert on it
    // themselves.
    ADD_FAILURE() << "no package item " << name.toStdString();
    return nullptr;
  }

  // Each triple is a count and then the two sides in inches, as the first test's summary reads
  // them back: {8, 2.5, 3.5} is "8 of 2.5 x 3.5".
  void writePortrait() {
    ASSERT_TRUE(
        queue::writePrintPackages(packagesFile(), {{"Portrait", {{1, 5, 7}, {2, 3.5, 5}, {8, 2.5, 3.5}}}}).ok());
  }
};

TEST_F(PrintPackagesTest, MadeInItsWindowAndAddedFromThePopUpMenuInOneUndoableStep) {
  bool saved = false;
  // The packages window is modal, so its handler is set up here and runs only once the menu item
  // below opens it.
  whenModal<PrintPackagesWindow>([&](PrintPackagesWindow* packages) {
    QTest::mouseClick(packages->findChild<QPushButton*>(QStringLiteral("newPackage")), Qt::LeftButton);
    // The new package's name is selected, ready to be typed over.
    QTest::keyClicks(packages->findChild<QLineEdit*>(QStringLiteral("packageName")), QStringLiteral("Portrait"));
    auto* sizes = packages->findChild<QTableWidget*>(QStringLiteral("packageSizes"));
    auto* addSize = packages->findChild<QPushButton*>(QStringLiteral("addSize"));
    // A new package starts with one row; each later row is added with addSize before its three
    // cells are typed.
    const std::array<std::array<QString, 3>, 3> rows{{{"1", "5", "7"}, {"2", "3.5", "5"}, {"8", "2.5", "3.5"}}};
    for (int row = 0; row < 3; ++row) {
      if (row > 0) QTest::mouseClick(addSize, Qt::LeftButton);
      for (int column = 0; column < 3; ++column) typeIntoCell(sizes, row, column, rows[row][column]);
    }
    // 1 + 2 + 8 gives the eleven prints of each photo.
    EXPECT_EQ(packages->findChild<QLabel*>(QStringLiteral("packageSummary"))->text().toStdString(),
              "11 prints of each photo: 1 of 5 x 7, 2 of 3.5 x 5, 8 of 2.5 x 3.5 in.");
    QTest::mouseClick(packages->findChild<QPushButton*>(QStringLiteral("savePackages")), Qt::LeftButton);
    // This is set only after the save click returns, so the check after the trigger shows that the
    // handler ran to the end.
    saved = true;
  });
  menuAction(QStringLiteral("Print Packages..."))->trigger();
  ASSERT_TRUE(saved);
  const queue::PackagesRead read = queue::readPrintPackages(packagesFile());
  ASSERT_EQ(read.packages.size(), 1u);
  EXPECT_EQ(read.packages[0], (queue::PrintPackage{"Portrait", {{1, 5, 7}, {2, 3.5, 5}, {8, 2.5, 3.5}}}));

  // The file area's pop-up menu offers it for the files selected.
  QAction* addAsPackage = menuAction(QStringLiteral("Add as Package"));
  ASSERT_NE(addAsPackage, nullptr);
  // The action is attached to the file list, which is how it shows up in the list's pop-up menu.
  EXPECT_TRUE(child<QListWidget>("fileList")->actions().contains(addAsPackage));
  EXPECT_NE(addAsPackage->menu(), nullptr);
  selectFiles({"a_land.jpg", "b_port.jpg"});
  // The action is enabled according to the selection, so the commands are refreshed after the
  // files are selected.
  window->commands().refresh();
  EXPECT_TRUE(addAsPackage->isEnabled());
  QAction* portrait = packageItem(QStringLiteral("Portrait"));
  ASSERT_NE(portrait, nullptr);
  EXPECT_EQ(portrait->toolTip(), QStringLiteral("1 of 5 x 7, 2 of 3.5 x 5, 8 of 2.5 x 3.5 in."));
  portrait->trigger();
  // Two photos at eleven prints each make 22 entries, and the queue list must show every one of
  // them.
  EXPECT_EQ(window->printQueue().entryCount(), 22);
  EXPECT_EQ(queueLines().size(), 22);
  // Each photo's eleven prints together, in the order of the selection.
  for (int position = 1; position <= 22; ++position) {
    // Positions 1 to 11 hold a_land.jpg and positions 12 to 22 hold b_port.jpg.
    EXPECT_EQ(fs::path(window->printQueue().entry(position).fileName).filename(),
              position <= 11 ? "a_land.jpg" : "b_port.jpg")
        << position;
  }

  // One Undo takes the whole package back.
  QAction* undo = menuAction(QStringLiteral("Undo Add Package Portrait"));
  // The undo item is found by its text, so this also checks that the step carries the package's
  // name.
  ASSERT_NE(undo, nullptr);
  undo->trigger();
  EXPECT_EQ(window->printQueue().entryCount(), 0);
  EXPECT_TRUE(queueLines().isEmpty());
}

TEST_F(PrintPackagesTest, TheDropBoxAddsItsChosenPackageForFilesDroppedOrSelected) {
  // Two packages give the drop box's combo box two entries; "Wallets" is four prints of 2.5 x 3.5.
  ASSERT_TRUE(queue::writePrintPackages(
                  packagesFile(), {{"Portrait", {{1, 5, 7}, {2, 3.5, 5}, {8, 2.5, 3.5}}}, {"Wallets", {{4, 2.5, 3.5}}}})
                  .ok());
  QTest::mouseClick(child<QPushButton>("dropBoxButton"), Qt::LeftButton);
  auto* box = window->findChild<queue::ui::DropBoxWindow*>(QStringLiteral("dropBoxWindow"));
  ASSERT_NE(box, nullptr);
  auto* packageBox = box->findChild<QComboBox*>(QStringLiteral("dropBoxPackage"));
  auto* addButton = box->findChild<QPushButton*>(QStringLiteral("dropBoxAddPackage"));
  ASSERT_NE(packageBox, nullptr);
  ASSERT_NE(addButton, nullptr);
  ASSERT_EQ(packageBox->count(), 2);
  packageBox->setCurrentIndex(packageBox->findText(QStringLiteral("Wallets")));

  // Dropped on the button: the files dropped.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((photos / "c_land.jpg").string()))});
  const QPoint at = addButton->rect().center();
  // The button has to accept the drag enter before the drop is sent, as in a real drag.
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(addButton, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(addButton, &drop);
  // Wallets adds four prints for each file, so the one dropped file makes four entries.
  ASSERT_EQ(window->printQueue().entryCount(), 4);
  EXPECT_EQ(fs::path(window->printQueue().entry(1).fileName).filename(), "c_land.jpg");

  // Clicked: the files selected in the file area.
  selectFiles({"b_port.jpg"});
  QTest::mouseClick(addButton, Qt::LeftButton);
  // Clicking adds four more prints, for b_port.jpg, starting at position 5.
  ASSERT_EQ(window->printQueue().entryCount(), 8);
  EXPECT_EQ(fs::path(window->printQueue().entry(5).fileName).filename(), "b_port.jpg");
  // Every wallet print is 2.5 x 3.5 inches one way or the other.
  for (const queue::QueueEntry& entry : window->printQueue().entries()) {
    // The longer side is used so that the bound holds whether the print was placed upright or
    // turned.
    const int32_t longer = std::max(entry.placement.width(), entry.placement.height());
    EXPECT_LE(longer, 1050);
  }
}

TEST_F(PrintPackagesTest, ADamagedFileShowsWhatCouldBeReadAndCancelLeavesItAlone) {
  const std::string damaged = "[Broken]\r\n1 of 5 x\r\n[Good]\r\n2 of 4 x 6\r\n\x01\x02garbage\r\n";
  // The file is written in binary so the CR LF line ends stay byte for byte, as the comparison
  // after Cancel needs.
  std::ofstream(packagesFile(), std::ios::binary) << damaged;
  bool looked = false;
  whenModal<PrintPackagesWindow>([&](PrintPackagesWindow* packages) {
    auto* problems = packages->findChild<QLabel*>(QStringLiteral("packageProblems"));
    EXPECT_TRUE(problems->isVisible());
    EXPECT_TRUE(problems->text().contains(QStringLiteral("line 2"))) << problems->text().toStdString();
    EXPECT_TRUE(problems->text().contains(QStringLiteral("line 5"))) << problems->text().toStdString();
    auto* list = packages->findChild<QListWidget*>(QStringLiteral("packageList"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Good"));
    QTest::mouseClick(packages->findChild<QPushButton*>(QStringLiteral("cancelPackages")), Qt::LeftButton);
    looked = true;
  });
  menuAction(QStringLiteral("Print Packages..."))->trigger();
  EXPECT_TRUE(looked);
  // Cancel leaves the damaged file exactly as it was written.
  EXPECT_EQ(readWholeFile(packagesFile()), damaged);
  // The menu offers what could be read, and the status line says the rest.
  EXPECT_NE(packageItem(QStringLiteral("Good")), nullptr);
  EXPECT_TRUE(window->statusText().contains(QStringLiteral("passed over"))) << window->statusText().toStdString();
}

TEST_F(PrintPackagesTest, SavingRefusesTwoPackagesOfOneName) {
  writePortrait();
  QString refusal;
  whenModal<PrintPackagesWindow>([&](PrintPackagesWindow* packages) {
    QTest::mouseClick(packages->findChild<QPushButton*>(QStringLiteral("newPackage")), Qt::LeftButton);
    // The name is typed in lower case, so the refusal shows that names differing only in case
    // count as the same.
    QTest::keyClicks(packages->findChild<QLineEdit*>(QStringLiteral("packageName")), QStringLiteral("portrait"));
    // The refusal box is modal, so accepting it is arranged before the click that raises it; its
    // text is kept in refusal.
    acceptMessageBox(&refusal);
    QTest::mouseClick(packages->findChild<QPushButton*>(QStringLiteral("savePackages")), Qt::LeftButton);
    // Still open, with what was typed.
    EXPECT_TRUE(packages->isVisible());
    // The saved package and the new one are both still in the window after the save was refused.
    EXPECT_EQ(packages->packages().size(), 2u);
    // Closes the window without saving.
    packages->reject();
  });
  menuAction(QStringLiteral("Print Packages..."))->trigger();
  EXPECT_TRUE(refusal.contains(QStringLiteral("Two packages are named"))) << refusal.toStdString();
  // The file still holds only the package written before.
  EXPECT_EQ(queue::readPrintPackages(packagesFile()).packages.size(), 1u);
}

}  // namespace
}  // namespace lumora::app::test
