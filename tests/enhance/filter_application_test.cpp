// The filter application run on real files: association, new images,
// the global filter, lossless transforms, and what a failure, a Cancel or
// an existing file of the new name leave behind.

#include "document/filter_application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/line_file.h"
#include "enhance/filter_file.h"
#include "imaging/codec_backend.h"
#include "imaging/exif_data.h"
#include "imaging/orientation.h"
#include "support/exif_fixture.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace lumora::enhance {
namespace {

namespace fs = std::filesystem;
using imaging::CodecBackend;
using imaging::Image;
using test_support::TempDir;

// Collects the file names of a folder so tests can spot files that appeared or vanished.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A non-neutral filter: brightness, sharpening and red are set, then parsed into values.
FilterParams brighter() {
  FilterParams params;
  params.texts.brightness = "20";
  params.texts.sharpen = "3";
  params.texts.red = "10";
  parseFilterParams(params);
  return params;
}

// Cleared parameters; with these the run reports "Deleting filter" rather than "Applying filter".
FilterParams neutral() {
  FilterParams params;
  clearFilterParams(params);
  return params;
}

class FilterApplicationTest : public ::testing::Test {
 protected:
  // Five JPEG photos in the folder, queued in order.
  void SetUp() override {
    // Widths 41 to 45 at height 30 make each photo distinct; later tests rely on p1 being 41 wide.
    for (int i = 1; i <= 5; ++i) {
      const fs::path file = dir.path() / ("p" + std::to_string(i) + ".jpg");
      ASSERT_TRUE(codec.writeJpeg(file, test_support::positionalImage(40 + i, 30), 90).ok());
      images.push_back(file.string());
    }
  }

  // Queues the fixture's photos with the first one displayed; cache and global filter live under
  // the startup folder, and makeCodec builds new CodecBackend objects apart from the fixture's
  // codec.
  ApplicationContext context(FilterParams params, int workers = 2) {
    ApplicationContext made;
    made.images = images;
    made.displayed = 0;
    made.params = std::move(params);
    made.startupFolder = startup.path();
    made.cache = &cache;
    made.codec = &codec;
    made.makeCodec = [] { return std::make_unique<CodecBackend>(); };
    made.workers = workers;
    return made;
  }

  // Records the events; `cancelAt` answers Cancel to that failure (from 1).
  ApplicationEvents recorder(int cancelAt = 0) {
    ApplicationEvents events;
    events.progress = [this](int i, int n, const std::string& action) {
      progress.push_back(std::to_string(i) + "/" + std::to_string(n) + " " + action);
    };
    // Returning true goes on and false is Cancel; cancelAt = 0 never cancels, since the count is
    // at least 1 when compared.
    events.failed = [this, cancelAt](const std::string& message, bool canCancel) {
      failures.push_back(message);
      cancelOffered.push_back(canCancel);
      return static_cast<int>(failures.size()) != cancelAt;
    };
    return events;
  }

  CodecBackend codec;
  TempDir dir;
  TempDir startup;
  // The cache sits under the startup folder, away from the photo folder that namesIn inspects.
  files::ThumbnailCache cache{startup.path() / "thumbs"};
  std::vector<std::string> images;
  std::vector<std::string> progress;
  std::vector<std::string> failures;
  std::vector<bool> cancelOffered;
};

TEST(FilterApplicationNames, NewImagesTakeThePrefixAndTheChosenType) {
  // Only the last extension changes and the name gains the "{L}" prefix; the case of the old
  // extension does not carry over.
  EXPECT_EQ(newImagePath("/a/b.jpg", SaveFormat::Tiff), fs::path("/a/{L}b.tif"));
  EXPECT_EQ(newImagePath("/a/b.JPG", SaveFormat::Jpeg), fs::path("/a/{L}b.jpg"));
  EXPECT_EQ(newImagePath("/a/x.y.png", SaveFormat::Jpeg), fs::path("/a/{L}x.y.jpg"));
  EXPECT_EQ(applicationActionText("/a/b.jpg", false), "Applying filter to /a/b.jpg");
  EXPECT_EQ(applicationActionText("/a/b.jpg", true), "Deleting filter for /a/b.jpg");
  // Quality text is clamped to 0..100, and text that is not a number gives 0.
  EXPECT_EQ(jpegQualityFromText("85"), 85);
  EXPECT_EQ(jpegQualityFromText("abc"), 0);
  EXPECT_EQ(jpegQualityFromText("250"), 100);
  EXPECT_EQ(jpegQualityFromText("-4"), 0);
  // Duplicates are dropped; first occurrences keep their order.
  EXPECT_EQ(distinctImages({"a", "b", "a", "c", "b"}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FilterApplicationTest, NeutralAssociateOnAllDeletesEveryFilterFileAndWritesNone) {
  ASSERT_TRUE(writeFilterFile(filterFileOf(images[0]), brighter()));
  ASSERT_TRUE(writeFilterFile(filterFileOf(images[3]), brighter()));
  // An older thumbnail beside an image goes too, and the folder is reread.
  ASSERT_TRUE(writeFileAtomically(files::legacyThumbnailPath(images[4]), "old").ok());
  const std::set<std::string> before = namesIn(dir.path());
  ApplicationChoice choice;
  choice.scope = ApplyScope::All;
  // All five images count as succeeded, though only two had filter files.
  const ApplicationRun run = runFilterApplication(context(neutral()), choice, recorder());
  EXPECT_EQ(run.succeeded, 5);
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(run.folderViewRefresh);
  std::set<std::string> expected;
  for (int i = 1; i <= 5; ++i) expected.insert("p" + std::to_string(i) + ".jpg");
  EXPECT_EQ(namesIn(dir.path()), expected);
  // Guards the test: the folder must have held extra files before the run.
  EXPECT_NE(before, expected);
  ASSERT_EQ(progress.size(), 5u);
  // Progress counts from 1 over the whole queue.
  EXPECT_EQ(progress[1], "2/5 Deleting filter for " + images[1]);
}

TEST_F(FilterApplicationTest, AssociateWritesTheFilterOfTheDisplayedImageOnly) {
  ApplicationContext shown = context(brighter());
  shown.displayed = 2;
  // A default choice associates the filter with the displayed image only.
  const ApplicationRun run = runFilterApplication(shown, ApplicationChoice{}, recorder());
  EXPECT_EQ(run.succeeded, 1);
  EXPECT_EQ(progress, (std::vector<std::string>{"1/1 Applying filter to " + images[2]}));
  for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(hasFilterFile(images[i]), i == 2) << i;
  FilterParams read;
  AppliedFilter snapshot;
  // Reading the file back proves it holds the same texts.
  ASSERT_TRUE(readFilterFile(filterFileOf(images[2]), read, {}, snapshot));
  EXPECT_EQ(read.texts, brighter().texts);
}

TEST_F(FilterApplicationTest, NeutralGlobalFilterIsWrittenAndSwitchesTheOptionOn) {
  ApplicationChoice choice;
  choice.action = ApplyAction::GlobalFilter;
  const ApplicationRun run = runFilterApplication(context(neutral()), choice, recorder());
  // Even a neutral filter is written as the global one, and the option is reported on.
  EXPECT_TRUE(run.globalFilterOn);
  const fs::path global = globalFilterFile(startup.path());
  EXPECT_EQ(progress, (std::vector<std::string>{"1/1 Deleting filter for " + global.string()}));
  const std::optional<std::string> content = readWholeFile(global);
  ASSERT_TRUE(content);
  EXPECT_EQ(*content, filterFileContent(neutral()));
  for (const std::string& image : images) EXPECT_FALSE(hasFilterFile(image));
}

TEST_F(FilterApplicationTest, AGlobalFilterThatCannotBeWrittenIsReportedAndLeavesTheOptionOff) {
  // A directory at the file's path makes the write fail.
  fs::create_directories(globalFilterFile(startup.path()));  // a folder in the way
  ApplicationChoice choice;
  choice.action = ApplyAction::GlobalFilter;
  const ApplicationRun run = runFilterApplication(context(brighter()), choice, recorder());
  EXPECT_FALSE(run.globalFilterOn);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], globalFilterFile(startup.path()).string() + " could not be saved.\nWrite access denied.");
  // This failure is reported without a Cancel choice.
  EXPECT_EQ(cancelOffered, std::vector<bool>{false});
}

// A failure on image 2 of five and Cancel: images 3 to 5 stay untouched,
// whichever action ran (new images are made two at a time).
struct CancelCase {
  const char* name;
  ApplyAction action;
};

class CancelAfterFailure : public FilterApplicationTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelAfterFailure, LeavesTheLaterImagesUntouched) {
  // Associate fails on image 2 through a directory where its filter file goes; new images fail on
  // a file that is no longer a picture.
  if (GetParam().action == ApplyAction::Associate) {
    fs::create_directories(filterFileOf(images[1]));  // its filter file cannot be written
  } else {
    ASSERT_TRUE(writeFileAtomically(images[1], std::string(200, 'x')).ok());  // not a picture
  }
  ApplicationChoice choice;
  choice.scope = ApplyScope::All;
  choice.action = GetParam().action;
  const std::set<std::string> before = namesIn(dir.path());
  // recorder(1) answers Cancel to the first failure.
  const ApplicationRun run = runFilterApplication(context(brighter()), choice, recorder(1));
  EXPECT_TRUE(run.stopped);
  // Image 1 finished before image 2 failed.
  EXPECT_EQ(run.succeeded, 1);
  ASSERT_EQ(failures.size(), 1u);
  // The Associate message must name the full image path; for new images only "p2" is looked for.
  EXPECT_NE(failures[0].find(GetParam().action == ApplyAction::Associate ? images[1] : "p2"), std::string::npos);
  EXPECT_EQ(cancelOffered, std::vector<bool>{true});
  // Only images 1 and 2 were announced, even with two workers.
  EXPECT_EQ(progress.size(), 2u);
  // Only image 1 has its result; nothing else appeared, no temporary file.
  std::set<std::string> after = namesIn(dir.path());
  // The one allowed addition is image 1's result: its filter file or its new JPEG.
  const std::string first = GetParam().action == ApplyAction::Associate ? "p1_.jpg.flt" : "{L}p1.jpg";
  EXPECT_EQ(after.erase(first), 1u);
  EXPECT_EQ(after, before);
}

// Each case's name becomes the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Actions, CancelAfterFailure,
                         ::testing::Values(CancelCase{"Associate", ApplyAction::Associate},
                                           CancelCase{"CreateNewImages", ApplyAction::CreateNewImages}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FilterApplicationTest, OkAfterAFailureGoesOnWithTheNextImage) {
  // Image 2 is replaced by 200 bytes that cannot be decoded.
  ASSERT_TRUE(writeFileAtomically(images[1], std::string(200, 'x')).ok());
  ApplicationChoice choice;
  choice.scope = ApplyScope::All;
  choice.action = ApplyAction::CreateNewImages;
  const ApplicationRun run = runFilterApplication(context(brighter()), choice, recorder());
  EXPECT_FALSE(run.stopped);
  EXPECT_EQ(run.succeeded, 4);
  EXPECT_EQ(run.failures, 1);
  // Image 2 has no result; the others do.
  for (int i : {1, 3, 4, 5}) EXPECT_TRUE(fs::exists(dir.path() / ("{L}p" + std::to_string(i) + ".jpg"))) << i;
}

TEST_F(FilterApplicationTest, NewImagesInParallelEqualThoseMadeOneAtATime) {
  ApplicationChoice choice;
  choice.scope = ApplyScope::All;
  choice.action = ApplyAction::CreateNewImages;
  choice.format = SaveFormat::Tiff;
  // One worker first, as the baseline.
  const ApplicationRun alone = runFilterApplication(context(brighter(), 1), choice, recorder());
  ASSERT_EQ(alone.written.size(), 5u);
  // The pixels are compared: a TIFF file carries the time it was written.
  std::vector<Image> first;
  for (const fs::path& file : alone.written) {
    EXPECT_EQ(file.filename().string().substr(0, 3), "{L}");
    first.push_back(codec.readImage(file).image);
    // Removing the results keeps the names free, so the second run writes the same paths instead
    // of numbered ones.
    fs::remove(file);
  }
  const ApplicationRun together = runFilterApplication(context(brighter(), 2), choice, recorder());
  // Results are listed in queue order whatever the worker count.
  ASSERT_EQ(together.written, alone.written);
  for (size_t i = 0; i < first.size(); ++i) {
    const Image made = codec.readImage(together.written[i]).image;
    ASSERT_EQ(made.byteSize(), first[i].byteSize()) << i;
    EXPECT_TRUE(std::equal(made.data(), made.data() + made.byteSize(), first[i].data())) << i;
  }
  EXPECT_TRUE(together.folderViewRefresh);
  // The written picture is the filtered one at full size.
  const imaging::ReadResult read = codec.readImage(dir.path() / "{L}p1.tif");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.image.width(), 41);
  // p1's full width of 41, and a pixel changed by the filter.
  EXPECT_NE(read.image.pixel(5, 5), test_support::positionalImage(41, 30).pixel(5, 5));
}

TEST_F(FilterApplicationTest, ANewJpegKeepsTheCameraDataStatingThePictureAsWritten) {
  // A portrait shot held on its side: stored 48 x 64, to be turned a
  // quarter clockwise; upright 64 x 48 with red, green, blue and yellow
  // corners.
  using imaging::Orientation;
  const Image upright = test_support::quadrantImage(64, 48);
  // turnUpright with Rotate270 gives the sideways picture as stored.
  const Image stored = imaging::turnUpright(upright, Orientation::Rotate270);
  const std::string jpeg = codec.encodeJpeg(stored, 95).value();
  const std::string exif = test_support::exifSegment({6, false, 48, 64});
  ASSERT_TRUE(writeFileAtomically(images[0], test_support::withSegment(jpeg, exif)).ok());
  // The strongest channel at the middle of each quarter.
  const auto strongest = [](const Image& picture) {
    std::string channels;
    // Samples the centres of the four quarters: top-left, top-right, bottom-left, bottom-right.
    for (const auto& [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
      const Image::Bgr p = picture.pixel(x * picture.width() / 4, y * picture.height() / 4);
      // 'r' when red leads; otherwise 'y' when green beats blue and red also beats blue, 'g' when
      // only green beats blue, else 'b'.
      channels += p.r > p.g && p.r > p.b ? 'r' : p.g > p.b ? (p.r > p.b ? 'y' : 'g') : 'b';
    }
    return channels;
  };
  ASSERT_EQ(strongest(upright), "rgby");
  ApplicationChoice choice;
  choice.action = ApplyAction::CreateNewImages;
  choice.qualityText = "95";
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "turned upright" : "camera orientation off");
    // The backend's orientation setting decides whether the new JPEG is turned upright.
    codec.setCameraOrientation(on);
    const ApplicationRun run = runFilterApplication(context(brighter()), choice, recorder());
    ASSERT_EQ(run.written.size(), 1u);
    const std::string made = readWholeFile(run.written[0]).value();
    // Written upright and saying so, with its own size and the camera's date.
    const std::optional<imaging::TiffBlockPlace> block = imaging::jpegExifBlock(made);
    ASSERT_TRUE(block.has_value());
    // Turned upright, the block matches the fixture for an upright 64 x 48 picture; otherwise it
    // keeps the one the source carried.
    EXPECT_EQ(made.substr(block->offset, block->size),
              on ? test_support::exifTiffBlock({1, false, 64, 48}) : test_support::exifTiffBlock({6, false, 48, 64}));
    // Switched off before reading back, so the pixels come out as stored rather than turned again.
    codec.setCameraOrientation(false);
    EXPECT_EQ(strongest(codec.readImage(run.written[0]).image), on ? "rgby" : strongest(stored));
    // Removing the result keeps the next round's name free.
    fs::remove(run.written[0]);
  }
}

TEST_F(FilterApplicationTest, AnExistingFileOfTheNewNameIsNeverReplaced) {
  const fs::path taken = dir.path() / "{L}p1.jpg";
  ASSERT_TRUE(writeFileAtomically(taken, "someone's file").ok());
  ApplicationChoice choice;
  choice.action = ApplyAction::CreateNewImages;
  const ApplicationRun once = runFilterApplication(context(brighter()), choice, recorder());
  const ApplicationRun twice = runFilterApplication(context(brighter()), choice, recorder());
  // Neither run touches the unrelated file.
  EXPECT_EQ(*readWholeFile(taken), "someone's file");
  ASSERT_EQ(once.written.size(), 1u);
  ASSERT_EQ(twice.written.size(), 1u);
  EXPECT_EQ(once.written[0], dir.path() / "{L}p1 (2).jpg");
  // Each run takes the next free number: (2) exists after the first run, so the second gets (3).
  EXPECT_EQ(twice.written[0], dir.path() / "{L}p1 (3).jpg");
  EXPECT_TRUE(codec.readImage(once.written[0]).ok());
}

TEST_F(FilterApplicationTest, MirrorTransformsOnlyTheJpegImagesOfAMixedQueue) {
  const fs::path scan = dir.path() / "scan.tif";
  ASSERT_TRUE(codec.writeTiff(scan, test_support::positionalImage(16, 16)).ok());
  const fs::path photo = dir.path() / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(photo, test_support::positionalImage(32, 16), 95).ok());
  images = {photo.string(), scan.string()};
  // One JPEG and one TIFF make a mixed queue.
  EXPECT_EQ(viewer::classifyJpegQueue(images), viewer::JpegQueue::Some);
  ApplicationChoice choice;
  choice.scope = ApplyScope::All;
  choice.transform = viewer::TransformCode::Mirror;
  const std::set<std::string> before = namesIn(dir.path());
  const ApplicationRun run = runFilterApplication(context(neutral()), choice, recorder());
  EXPECT_TRUE(failures.empty());
  // Only the JPEG yields a file; the TIFF gives neither result nor failure.
  EXPECT_EQ(run.written, std::vector<fs::path>{dir.path() / "{L}photo.jpg"});
  std::set<std::string> after = namesIn(dir.path());
  EXPECT_EQ(after.erase("{L}photo.jpg"), 1u);
  EXPECT_EQ(after, before);
  // The transform mode's status says "Applying", even for a neutral editor.
  EXPECT_EQ(progress[0], "1/2 Applying filter to " + photo.string());
}

TEST_F(FilterApplicationTest, OverwritingTurnsEachImageOnceHoweverOftenItIsQueued) {
  const fs::path photo = dir.path() / "photo.jpg";
  ASSERT_TRUE(codec.writeJpeg(photo, test_support::positionalImage(32, 16), 95).ok());
  const fs::path earlier = dir.path() / "{L}photo.jpg";
  ASSERT_TRUE(writeFileAtomically(earlier, "an earlier result").ok());
  // The same photo is queued twice, and an older "{L}" result already exists.
  images = {photo.string(), photo.string()};
  ApplicationChoice choice;
  choice.scope = ApplyScope::All;
  choice.transform = viewer::TransformCode::RotateRight;
  choice.overwriteOriginals = true;
  const ApplicationRun run = runFilterApplication(context(neutral()), choice, recorder());
  EXPECT_TRUE(run.originalsOverwritten);
  EXPECT_EQ(run.succeeded, 1);
  const imaging::ImageFileInfo info = codec.readFileInfo(photo);
  // One right turn swaps 32 x 16 to 16 x 32; a second turn would restore 32 x 16.
  EXPECT_EQ(info.width, 16);
  EXPECT_EQ(info.height, 32);
  // The "{L}" file of an earlier run is not used as the way through.
  EXPECT_EQ(*readWholeFile(earlier), "an earlier result");
}

TEST(JpegQueue, ClassifiesByTheLastFourCharacters) {
  using viewer::JpegQueue;
  // ".JPEG" ends in "JPEG", not ".jpg", so neither file counts; an empty queue is None too.
  EXPECT_EQ(viewer::classifyJpegQueue({"/p/IMG.JPEG", "/p/b.JPEG"}), JpegQueue::None);
  EXPECT_EQ(viewer::classifyJpegQueue({}), JpegQueue::None);
  // Case is ignored: ".jpg" and ".JPG" both count.
  EXPECT_EQ(viewer::classifyJpegQueue({"/p/a.jpg", "/p/b.JPG"}), JpegQueue::All);
  EXPECT_EQ(viewer::classifyJpegQueue({"/p/a.jpg", "/p/b.tif"}), JpegQueue::Some);
}

}  // namespace
}  // namespace lumora::enhance
