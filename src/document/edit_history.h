#pragma once

// The document's undo history: one named step for each operation that
// changed the queue or the page options.
//
// A step holds one side of its change only: the entries that differ between
// the queue before and after it (those between the longest common head and
// tail), with that side's page count, layout state, page shown and bound
// box texts. Undo and redo exchange the step's side with the document's, so
// one step serves both directions and holds its change once: moving one
// picture of a 5,000-entry queue keeps one entry, not two queues.
//
// The unit, the copies box and the last drop point are view and input
// choices, not edits: a step never takes them back.
//
// Memory stays within the limits: at most `maxSteps` steps and about
// `maxBytes` bytes, counted from each step's entries and their strings
// (heap blocks with an allocator's overhead each). The oldest undo steps go
// first; the newest step always stays, however large.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "queue/layout_engine.h"
#include "queue/layout_options.h"
#include "queue/print_queue.h"

namespace lumora::document {

// The "Initial Bounds" boxes as they show, typed text included.
struct BoundTexts {
  std::string x;
  std::string y;
  std::string standardSize;
  friend bool operator==(const BoundTexts&, const BoundTexts&) = default;
};

// The parts of the document a step takes back, as the document holds them.
struct EditedParts {
  queue::PrintQueue& queue;
  queue::LayoutState& layout;
  queue::PageChoice& pageShown;
  BoundTexts& boundTexts;
};

// Those parts copied before an operation changes them.
struct EditSnapshot {
  std::vector<queue::QueueEntry> entries;
  int32_t pageCount = 1;
  queue::LayoutState layout;
  queue::PageChoice pageShown;
  BoundTexts boundTexts;
};
[[nodiscard]] EditSnapshot snapshotOf(const EditedParts& parts);

// "Add 1 Photo", "Remove 3 Photos": `verb` and the count of photos.
[[nodiscard]] std::string photosStepName(std::string_view verb, int count);

class EditHistory {
 public:
  struct Limits {
    size_t maxSteps = 100;
    size_t maxBytes = size_t{64} << 20;
  };

  EditHistory() = default;
  explicit EditHistory(Limits limits) : m_limits(limits) {}

  // Records the change from `before` to what `now` holds as the step
  // `name`; every redo step is dropped. Nothing is recorded, and false
  // returned, when no edited part differs (the page shown alone is no edit).
  bool record(std::string name, EditSnapshot before, const EditedParts& now);

  struct Applied {
    bool done = false;
    // The unit the restored entries' queue lines were written in; the
    // document writes them again when its unit has changed since.
    queue::Unit linesUnit = queue::Unit::English;
  };
  // Takes back the last step, or does again the last one taken back, by
  // exchanging its side with `now`'s. Not done when there is none; when the
  // queue no longer fits the step (it has fewer entries than the step's
  // common head and tail) nothing changes and the history is cleared.
  Applied undo(const EditedParts& now);
  Applied redo(const EditedParts& now);

  [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
  [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
  // The name of the step Undo or Redo would act on; empty when none.
  [[nodiscard]] std::string_view undoName() const;
  [[nodiscard]] std::string_view redoName() const;
  [[nodiscard]] size_t undoCount() const { return m_undo.size(); }
  [[nodiscard]] size_t redoCount() const { return m_redo.size(); }
  // The estimated bytes every step holds together.
  [[nodiscard]] size_t bytes() const { return m_bytes; }
  [[nodiscard]] const Limits& limits() const { return m_limits; }
  void clear();

 private:
  struct Step {
    std::string name;
    size_t head = 0;  // entries in common before the ones the step holds
    size_t tail = 0;  // ... and after them
    std::vector<queue::QueueEntry> entries;
    int32_t pageCount = 1;
    queue::LayoutState layout;
    queue::PageChoice pageShown;
    BoundTexts boundTexts;
    size_t bytes = 0;
  };

  [[nodiscard]] static size_t bytesOf(const Step& step);
  // Exchanges the step's side with the document's.
  bool exchange(Step& step, const EditedParts& now);
  Applied move(std::deque<Step>& from, std::deque<Step>& to, const EditedParts& now);
  // Drops the oldest steps until the limits hold, keeping one at least.
  void trim();

  Limits m_limits;
  std::deque<Step> m_undo;  // the last step done at the back
  std::deque<Step> m_redo;  // the last step taken back at the back
  size_t m_bytes = 0;
};

}  // namespace lumora::document
