// The file panel's type boxes for today's files: each shows its files or
// hides them, says what it is to a screen reader, and is remembered from
// one run to the next.

#include <QCheckBox>
#include <QListWidget>

#include "main_window_fixture.h"

namespace lumora::app::test {
namespace {

QStringList listedNames(MainWindow& window) {
  QStringList names;
  auto* list = window.findChild<QListWidget*>(QStringLiteral("fileList"));
  if (list == nullptr) return names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

TEST(TypeFilters, TodaysTypesShowAndHideTheirFilesAndAreKeptAcrossARestart) {
  imaging::CodecBackend codec;
  queue::FixedPrintDevice device{300, 300, {2400, 3150}};
  TempDir startup;
  const fs::path photos = startup.path() / "photos";
  fs::create_directories(photos);
  ASSERT_TRUE(codec.writeJpeg(photos / "a.jpg", imaging::Image(400, 300), 80).ok());
  for (const char* name : {"photo.heic", "photo.webp", "photo.avif", "photo.jxl"}) {
    fs::copy_file(fs::path(LUMORA_FIXTURES_DIR) / "new_types" / name, photos / name);
  }
  persist::Settings settings = persist::defaultSettings(startup.path());
  settings.browseFolder = photos.string() + "/";
  settings.thumbnailView = false;
  ASSERT_TRUE(persist::writeSettings(startup.path(), settings).ok());

  auto window = std::make_unique<MainWindow>(codec, imaging::CodecBackend::factory(), device, startup.path(),
                                             persist::readSettings(startup.path(), false));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(listedNames(*window), (QStringList{"a.jpg", "photo.avif", "photo.heic", "photo.jxl", "photo.webp"}));

  struct Box {
    const char* name;
    const char* caption;
  };
  // The eight keep their mnemonics; today's types take letters no menu uses.
  for (const Box& box : {Box{"webp", "&webp"}, Box{"heic", "he&ic"}, Box{"avif", "a&vif"}, Box{"jxl", "jx&l"},
                         Box{"raw", "&raw"}, Box{"jpg", "&jpg"}}) {
    SCOPED_TRACE(box.name);
    auto* check = window->findChild<QCheckBox*>(QStringLiteral("typeFilter_") + QString::fromLatin1(box.name));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QString::fromLatin1(box.caption));
    EXPECT_TRUE(check->isChecked());
  }
  auto* heic = window->findChild<QCheckBox*>(QStringLiteral("typeFilter_heic"));
  EXPECT_EQ(heic->accessibleName(), QStringLiteral("HEIC and HEIF images"));
  QTest::mouseClick(heic, Qt::LeftButton);
  EXPECT_EQ(listedNames(*window), (QStringList{"a.jpg", "photo.avif", "photo.jxl", "photo.webp"}));

  // The choice survives the end of the run, and the 81 lines stay as an
  // earlier version reads them.
  ASSERT_TRUE(finishRun(*window, startup.path(), false, nullptr));
  window.reset();
  const persist::SettingsRead read = persist::readSettings(startup.path(), false);
  EXPECT_FALSE(read.settings.newTypeFilters[1]);
  EXPECT_EQ(read.settings.typeFilters, settings.typeFilters);
  window = std::make_unique<MainWindow>(codec, imaging::CodecBackend::factory(), device, startup.path(), read);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("typeFilter_heic"))->isChecked());
  EXPECT_EQ(listedNames(*window), (QStringList{"a.jpg", "photo.avif", "photo.jxl", "photo.webp"}));
}

}  // namespace
}  // namespace lumora::app::test
