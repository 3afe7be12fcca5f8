// parallelFor as its callers rely on it: every index in exactly one range,
// ranges no smaller than asked, the first on the calling thread, and an
// exception of any range rethrown once every range has finished.

#include "common/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumora {
namespace {

// One call of the body: its half-open index span and the thread that ran it.
struct Range {
  int32_t begin;
  int32_t end;
  std::thread::id thread;
};

struct SplitCase {
  int32_t count;
  int32_t minPerRange;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, VisitsEveryIndexOnceInRangesOfAtLeastTheMinimum) {
  const auto [count, minPerRange] = GetParam();
  // The counters are atomic because ranges run on different threads. The size is clamped at zero
  // because a negative count is one of the cases.
  std::vector<std::atomic<int>> visits(static_cast<size_t>(std::max(count, 0)));
  std::mutex lock;
  std::vector<Range> ranges;
  parallelFor(count, minPerRange, [&](int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end; ++i) ++visits[static_cast<size_t>(i)];
    // ranges is shared by every thread, so each push is taken under the lock.
    const std::scoped_lock held(lock);
    ranges.push_back({begin, end, std::this_thread::get_id()});
  });
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(visits[static_cast<size_t>(i)], 1) << "index " << i;
  // A count of zero or less must not call the body at all.
  if (count <= 0) {
    EXPECT_TRUE(ranges.empty());
    return;
  }
  // At most one range per core, with the core count taken as hardware_concurrency clamped to
  // 1..16.
  const size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  EXPECT_LE(ranges.size(), cores);
  bool callerTookTheFirst = false;
  for (const Range& range : ranges) {
    // A minimum of 0 counts as 1, and no range can be longer than count: with count 7 and minimum
    // 100 the single range is 0..7.
    EXPECT_GE(range.end - range.begin, std::min(std::max(minPerRange, 1), count)) << range.begin << ".." << range.end;
    // The range starting at 0 must have run on the thread that called parallelFor.
    if (range.begin == 0) callerTookTheFirst = range.thread == std::this_thread::get_id();
  }
  EXPECT_TRUE(callerTookTheFirst);
}

INSTANTIATE_TEST_SUITE_P(Counts, Split,
                         ::testing::Values(SplitCase{0, 1}, SplitCase{-5, 1}, SplitCase{1, 1}, SplitCase{7, 1},
                                           SplitCase{7, 100}, SplitCase{1000, 0}, SplitCase{1001, 300},
                                           SplitCase{100000, 16}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                           // A negative count prints as 0, and the index keeps names apart: {0, 1}
                           // and {-5, 1} would otherwise both be count0_min1.
                           return "count" + std::to_string(info.param.count < 0 ? 0 : info.param.count) + "_min" +
                                  std::to_string(info.param.minPerRange) + "_" + std::to_string(info.index);
                         });

TEST(ParallelFor, AnExceptionOfAnyRangeIsRethrownAfterEveryRangeHasFinished) {
  constexpr int32_t kCount = 64;
  std::atomic<int> finished{0};
  std::atomic<int32_t> failingBegin{-1};
  try {
    parallelFor(kCount, 1, [&](int32_t begin, int32_t end) {
      // The range ending at kCount is the last one; it throws at once while the others are still
      // sleeping.
      if (end == kCount) {
        failingBegin = begin;
        throw std::runtime_error("the last range failed");
      }
      // The other ranges are still working when the last one throws.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished += end - begin;
    });
    ADD_FAILURE() << "nothing was rethrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the last range failed");
    // Every index before the failing range was done before the caller
    // heard of the failure.
    EXPECT_EQ(finished, failingBegin);
  }
}

TEST(ParallelFor, TheCallersOwnRangeFailingIsRethrownOnceTheOthersAreDone) {
  constexpr int32_t kCount = 1000;
  std::atomic<int> finished{0};
  std::atomic<int32_t> firstEnd{0};
  EXPECT_THROW(parallelFor(kCount, 1,
                           [&](int32_t begin, int32_t end) {
                             // begin == 0 is the caller's own range, which fails before any other
                             // range has finished.
                             if (begin == 0) {
                               firstEnd = end;
                               throw std::logic_error("the first range failed");
                             }
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             finished += end - begin;
                           }),
               std::logic_error);
  // Every index outside the first range was still counted, so the rethrow waited for all the other
  // ranges.
  EXPECT_EQ(finished, kCount - firstEnd);
}

}  // namespace
}  // namespace lumora
