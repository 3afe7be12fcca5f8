// Damaged and hostile session files, fed through everything that loading a
// session does: parse, load into the queue, template and layout in every
// mode. Run under the sanitizers in CI, this finds overflows and bad reads.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "persist/layout_file.h"
#include "queue/layout_engine.h"

namespace lumora::persist {
namespace {

using namespace lumora::queue;

const char* kSeed =
    " 4.00\r\n 6.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCenter\r\n1.00\r\n0.50\r\n"
    "/photos/a.jpg <4.00 x 6.00>\r\n\r\n0\r\n0\r\n1199\r\n1799\r\n1\r\n"
    "/photos/b.jpg <2.00 x 2.00>\r\nnote\r\n10\r\n10\r\n609\r\n609\r\n-2\r\n"
    "300\r\n300\r\n";

// Replaces, inserts or deletes a few bytes, favouring the characters that
// matter to the format (digits, signs, line ends, "<").
std::string mutate(std::string text, std::mt19937& random) {
  static const std::string kAlphabet = "0123456789-+.eE<> \r\n\0xX";
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits && !text.empty(); ++e) {
    const size_t at = random() % text.size();
    const char c = kAlphabet[random() % kAlphabet.size()];
    switch (random() % 4) {
      case 0: text[at] = c; break;
      case 1: text.insert(at, 1, c); break;
      case 2: text.erase(at, 1 + random() % 12); break;
      default: text.insert(at, std::string(1 + random() % 10, '9')); break;
    }
  }
  return text;
}

TEST(SessionRobustness, DamagedFilesNeverBreakLoadingOrLayout) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 3000; ++round) {
    const std::string content = round == 0 ? std::string(kSeed) : mutate(kSeed, random);
    SCOPED_TRACE(content);
    const SessionRead session = parseSession(content);
    for (LayoutMode mode : kLayoutModes) {
      LayoutState state;
      applyLayout(session.layout, state);
      state.layoutMode = mode;
      FixedPrintDevice device(300 + static_cast<int32_t>(random() % 2) * 300, 300, {2400, 3150});
      PrinterMetrics metrics;
      PageTemplate grid;
      (void)computeTemplate(state, device, PrinterFont{}, metrics, grid);
      PrintQueue queue;
      (void)loadSessionEntries(session, queue, metrics);
      (void)layoutQueue(queue, state, metrics, grid);
      ASSERT_GE(queue.pageCount(), 1);
      for (const QueueEntry& entry : queue.entries()) {
        ASSERT_GE(entry.placement.right, entry.placement.left);
        ASSERT_GE(entry.placement.bottom, entry.placement.top);
        ASSERT_GE(entry.pageNumber(), 1);
      }
    }
  }
}

}  // namespace
}  // namespace lumora::persist
