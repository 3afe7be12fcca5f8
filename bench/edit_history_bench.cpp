// The undo history on a queue of 5,000 entries (paths of about 60
// characters, as a photo folder deep in a home folder gives).
//
// - record: what every operation pays for its step: the copy of the edited
//   parts before it (snapshotOf) and the comparison that keeps the entries
//   that changed, for one moved entry and for every entry moved (a new
//   layout mode).
// - undo: exchanging a step's side with the queue, both ways.
// - memory: whole-queue steps recorded until the history's limits hold
//   them back; the counters give the steps kept, the history's estimate of
//   their bytes and the heap they really take (glibc's mallinfo2), so the
//   estimate is checked against the allocator.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "document/edit_history.h"

namespace {

using namespace lumora;
using document::EditedParts;
using document::EditHistory;
using document::EditSnapshot;

constexpr int kEntries = 5000;

struct Document {
  queue::PrintQueue queue;
  queue::LayoutState layout;
  queue::PageChoice pageShown;
  document::BoundTexts boundTexts;
  EditedParts parts() { return {queue, layout, pageShown, boundTexts}; }
};

void fill(Document& doc) {
  for (int number = 1; number <= kEntries; ++number) {
    queue::QueueEntry entry;
    entry.fileName = "/home/someone/Pictures/2024 Summer holiday/DSC_" + std::to_string(10000 + number) + ".JPG";
    entry.line = entry.fileName + " <4.00 x 6.00>";
    entry.placement = {0, 0, 1199, 1799};
    entry.page = number / 4 + 1;
    (void)doc.queue.addEntry(0, std::move(entry));
  }
}

void moveEntries(Document& doc, bool all) {
  const int first = all ? 1 : kEntries / 2;
  const int last = all ? kEntries : kEntries / 2;
  for (int position = first; position <= last; ++position) doc.queue.entry(position).placement.top += 1;
}

void record(benchmark::State& state) {
  const bool all = state.range(0) == 1;
  Document doc;
  fill(doc);
  EditHistory history;
  for (auto _ : state) {
    EditSnapshot before = document::snapshotOf(doc.parts());
    moveEntries(doc, all);
    benchmark::DoNotOptimize(history.record("Move", std::move(before), doc.parts()));
  }
  state.counters["bytes/step"] = static_cast<double>(history.bytes()) / static_cast<double>(history.undoCount());
}
BENCHMARK(record)->ArgName("everyEntry")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void undoRedo(benchmark::State& state) {
  Document doc;
  fill(doc);
  EditHistory history;
  EditSnapshot before = document::snapshotOf(doc.parts());
  moveEntries(doc, true);
  (void)history.record("Layout Mode", std::move(before), doc.parts());
  for (auto _ : state) {
    benchmark::DoNotOptimize(history.undo(doc.parts()));
    benchmark::DoNotOptimize(history.redo(doc.parts()));
  }
}
BENCHMARK(undoRedo)->Unit(benchmark::kMicrosecond);

void memory(benchmark::State& state) {
  const size_t budgetMb = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    Document doc;
    fill(doc);
    const size_t heapBefore = mallinfo2().uordblks;
    EditHistory history({100, budgetMb << 20});
    for (int step = 0; step < 150; ++step) {
      EditSnapshot before = document::snapshotOf(doc.parts());
      moveEntries(doc, true);
      (void)history.record("Layout Mode", std::move(before), doc.parts());
    }
    const size_t heapAfter = mallinfo2().uordblks;
    state.counters["steps"] = static_cast<double>(history.undoCount());
    state.counters["estimateMB"] = static_cast<double>(history.bytes()) / (1 << 20);
    state.counters["heapMB"] = static_cast<double>(heapAfter - heapBefore) / (1 << 20);
  }
}
BENCHMARK(memory)->ArgName("budgetMB")->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
