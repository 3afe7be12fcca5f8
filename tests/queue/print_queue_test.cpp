/*
 * Covers PrintQueue, a 1-based list of entries with a fixed capacity, and the free helpers that
 * format a queue line, read the file name back from one, test rectangle overlap and title the
 * queue. Each test fills a queue through addEntry and reads it back through entries(), entry(i) or
 * the names() string. Positions in every assertion therefore count from 1.
 */
#include "queue/print_queue.h"

#include <gtest/gtest.h>

namespace lumora::queue {
namespace {

QueueEntry entryFor(const std::string& name, std::string annotation = {}) {
  QueueEntry entry;
  entry.fileName = name;
  entry.line = name;
  entry.annotation = std::move(annotation);
  return entry;
}

// File name and annotation are joined with no separator, so "a-note" shows an annotation still
// sits with its entry.
std::string names(const PrintQueue& queue) {
  std::string out;
  for (const QueueEntry& entry : queue.entries()) out += entry.fileName + entry.annotation;
  return out;
}

// Position 0, or any position past the end, appends; 1..count inserts before that entry. Trace: a;
// c appended; b before 2; d past the end; 0 before 1, giving "0abcd".
TEST(PrintQueue, AddInsertsBeforeAPositionOrAppends) {
  PrintQueue queue;
  ASSERT_TRUE(queue.addEntry(0, entryFor("a")).ok());
  ASSERT_TRUE(queue.addEntry(0, entryFor("c")).ok());
  ASSERT_TRUE(queue.addEntry(2, entryFor("b")).ok());
  ASSERT_TRUE(queue.addEntry(99, entryFor("d")).ok());
  ASSERT_TRUE(queue.addEntry(1, entryFor("0")).ok());
  EXPECT_EQ(names(queue), "0abcd");
  EXPECT_EQ(queue.entryCount(), 5);
}

TEST(PrintQueue, RemoveAndSwapMoveAnnotationsWithTheirEntries) {
  PrintQueue queue;
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(queue.addEntry(0, entryFor(name, "-note")).ok());
  queue.entry(2).annotation = "!";
  queue.entry(2).placement = {1, 2, 3, 4};
  queue.entry(2).page = -2;
  // After the swap, entry 3 holds "b" with its "!", its placement and its page, so every field
  // moves with the entry.
  queue.swapEntries(2, 3);
  EXPECT_EQ(names(queue), "a-notec-noteb!");
  EXPECT_EQ(queue.entry(3).placement, (Placement{1, 2, 3, 4}));
  EXPECT_EQ(queue.entry(3).page, -2);
  queue.removeEntry(1);
  EXPECT_EQ(names(queue), "c-noteb!");
  queue.removeEntry(0);  // out of range: nothing happens
  queue.removeEntry(3);
  EXPECT_EQ(queue.entryCount(), 2);
}

TEST(PrintQueue, RefusesTheEntryPastItsCapacityAndChangesNothing) {
  PrintQueue queue;
  for (int i = 0; i < PrintQueue::kCapacity; ++i) ASSERT_TRUE(queue.addEntry(0, entryFor("x")).ok());
  const Status refused = queue.addEntry(1, entryFor("extra"));
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), "The print queue is full: it holds at most 5000 images.");
  EXPECT_EQ(queue.entryCount(), PrintQueue::kCapacity);
  EXPECT_EQ(queue.entry(1).fileName, "x");
}

// Pages by entry: 1, 1, -2, 2, 3, 2. Entry 3, marked -2, starts page 2's first run, which ends at
// entry 4. Entry 6 lies outside that run. A page with no entries gives a first of 0.
TEST(PrintQueue, PageRangeIsTheFirstRunOfAPage) {
  PrintQueue queue;
  for (int page : {1, 1, -2, 2, 3, 2}) {
    QueueEntry entry = entryFor("x");
    entry.page = page;
    ASSERT_TRUE(queue.addEntry(0, std::move(entry)).ok());
  }
  EXPECT_EQ(queue.pageRange(1).first, 1);
  EXPECT_EQ(queue.pageRange(1).last, 2);
  EXPECT_EQ(queue.pageRange(2).first, 3);
  EXPECT_EQ(queue.pageRange(2).last, 4);
  EXPECT_EQ(queue.pageRange(7).first, 0);
}

TEST(QueueLine, ShowsThePrintedSizeAndTheFilterMark) {
  const Placement rect{0, 0, 1199, 1799};
  // Edges are inclusive, so 0..1199 by 0..1799 is 1200 x 1800 pixels: 4 x 6 inches at 300 dpi, or
  // 101.6 x 152.4 mm shown as 102 x 152. At a vertical 600 dpi the same 1800 rows are 3 inches.
  EXPECT_EQ(queueLine("/photos/a.jpg", rect, 300, 300, Unit::English, false), "/photos/a.jpg <4.00 x 6.00>");
  EXPECT_EQ(queueLine("/photos/a.jpg", rect, 300, 300, Unit::Metric, false), "/photos/a.jpg <102mm x 152mm>");
  EXPECT_EQ(queueLine("/p/b.tif", rect, 300, 600, Unit::English, true), "/p/b.tif <4.00 x 3.00 - filtered>");
}

TEST(FileNameOfLine, TakesTheTextBeforeTheFirstAngleBracketTrimmed) {
  EXPECT_EQ(fileNameOfLine("/photos/a b.jpg <4.00 x 6.00>"), "/photos/a b.jpg");
  EXPECT_EQ(fileNameOfLine("  /photos/c.jpg   <1 x 2 - filtered>"), "/photos/c.jpg");
  EXPECT_EQ(fileNameOfLine("/no/size/label.jpg"), "/no/size/label.jpg");
  EXPECT_EQ(fileNameOfLine("   <4.00 x 6.00>"), "");
}

// Right and bottom edges are inclusive, so a rectangle starting at column 99 shares a pixel column
// with one ending there.
TEST(Overlaps, SharedEdgePixelsOverlap) {
  const Placement a{0, 0, 99, 99};
  EXPECT_TRUE(overlaps(a, {99, 0, 150, 50}));
  EXPECT_FALSE(overlaps(a, {100, 0, 150, 50}));
  EXPECT_TRUE(overlaps(a, {10, 10, 20, 20}));
  EXPECT_FALSE(overlaps(a, {0, 100, 99, 200}));
}

TEST(QueueTitle, CountsImages) {
  EXPECT_EQ(queueTitle(0), "View/Print Queue: 0 images");
}

}  // namespace
}  // namespace lumora::queue
