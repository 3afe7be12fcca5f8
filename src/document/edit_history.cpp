#include "document/edit_history.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lumora::document {

namespace {

// What the allocator adds to every heap block it hands out (its header and
// the rounding to 16 bytes, as glibc's malloc does on 64-bit machines).
constexpr size_t kBlockOverhead = 16;

size_t heapBytes(const std::string& text) {
  // Short strings live inside the object itself.
  static const size_t inPlace = std::string().capacity();
  if (text.capacity() <= inPlace) return 0;
  return (text.capacity() + 1 + kBlockOverhead + 15) / 16 * 16;
}

size_t entryBytes(const queue::QueueEntry& entry) {
  return sizeof(queue::QueueEntry) + heapBytes(entry.fileName) + heapBytes(entry.line) + heapBytes(entry.annotation);
}

// The layout state with what a step never takes back made equal to `like`.
queue::LayoutState keepingViewChoices(queue::LayoutState state, const queue::LayoutState& like) {
  state.unit = like.unit;
  state.copies = like.copies;
  state.freehandDrop = like.freehandDrop;
  return state;
}

// Whether two layout states differ in what an edit changes; the fields that
// every layout derives again (the printer's last orientation, the Freehand
// insertion point) do not count.
bool sameEdit(const queue::LayoutState& a, const queue::LayoutState& b) {
  queue::LayoutState derived = keepingViewChoices(b, a);
  derived.previousOrientation = a.previousOrientation;
  derived.freehandInsertAfter = a.freehandInsertAfter;
  return derived == a;
}

}  // namespace

EditSnapshot snapshotOf(const EditedParts& parts) {
  return {parts.queue.entries(), parts.queue.pageCount(), parts.layout, parts.pageShown, parts.boundTexts};
}

std::string photosStepName(std::string_view verb, int count) {
  return std::string(verb) + " " + std::to_string(count) + (count == 1 ? " Photo" : " Photos");
}

bool EditHistory::record(std::string name, EditSnapshot before, const EditedParts& now) {
  const std::vector<queue::QueueEntry>& after = now.queue.entries();
  const size_t beforeCount = before.entries.size();
  const size_t afterCount = after.size();
  const size_t shorter = std::min(beforeCount, afterCount);
  size_t head = 0;
  while (head < shorter && before.entries[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < shorter - head && before.entries[beforeCount - 1 - tail] == after[afterCount - 1 - tail]) ++tail;
  const bool sameEntries = head == beforeCount && head == afterCount;
  if (sameEntries && before.pageCount == now.queue.pageCount() && sameEdit(before.layout, now.layout) &&
      before.boundTexts.standardSize == now.boundTexts.standardSize) {
    return false;
  }

  Step step;
  step.name = std::move(name);
  step.head = head;
  step.tail = tail;
  const auto first = before.entries.begin() + static_cast<std::ptrdiff_t>(head);
  const auto last = before.entries.begin() + static_cast<std::ptrdiff_t>(beforeCount - tail);
  step.entries.assign(std::make_move_iterator(first), std::make_move_iterator(last));
  step.pageCount = before.pageCount;
  step.layout = before.layout;
  step.pageShown = before.pageShown;
  step.boundTexts = std::move(before.boundTexts);
  step.bytes = bytesOf(step);

  // A new edit after an undo starts a new branch: the old one cannot be redone.
  for (const Step& dropped : m_redo) m_bytes -= dropped.bytes;
  m_redo.clear();
  m_bytes += step.bytes;
  m_undo.push_back(std::move(step));
  trim();
  return true;
}

EditHistory::Applied EditHistory::undo(const EditedParts& now) {
  return move(m_undo, m_redo, now);
}

EditHistory::Applied EditHistory::redo(const EditedParts& now) {
  return move(m_redo, m_undo, now);
}

EditHistory::Applied EditHistory::move(std::deque<Step>& from, std::deque<Step>& to, const EditedParts& now) {
  if (from.empty()) return {};
  Step& step = from.back();
  const queue::Unit linesUnit = step.layout.unit;
  if (!exchange(step, now)) {
    clear();
    return {};
  }
  m_bytes -= step.bytes;
  step.bytes = bytesOf(step);
  m_bytes += step.bytes;
  to.push_back(std::move(step));
  from.pop_back();
  trim();
  return {true, linesUnit};
}

bool EditHistory::exchange(Step& step, const EditedParts& now) {
  const size_t count = static_cast<size_t>(now.queue.entryCount());
  if (step.head + step.tail > count) return false;
  const size_t rebuiltCount = step.head + step.entries.size() + step.tail;
  if (rebuiltCount > static_cast<size_t>(queue::PrintQueue::kCapacity)) return false;

  // The common head, the step's entries, the common tail; the document's
  // own middle goes into the step.
  std::vector<queue::QueueEntry> rebuilt;
  rebuilt.reserve(rebuiltCount);
  std::vector<queue::QueueEntry> taken;
  taken.reserve(count - step.head - step.tail);
  for (size_t at = 0; at < step.head; ++at) rebuilt.push_back(std::move(now.queue.entry(static_cast<int>(at) + 1)));
  for (size_t at = step.head; at < count - step.tail; ++at) {
    taken.push_back(std::move(now.queue.entry(static_cast<int>(at) + 1)));
  }
  for (queue::QueueEntry& entry : step.entries) rebuilt.push_back(std::move(entry));
  for (size_t at = count - step.tail; at < count; ++at) {
    rebuilt.push_back(std::move(now.queue.entry(static_cast<int>(at) + 1)));
  }
  queue::PrintQueue queue;
  for (queue::QueueEntry& entry : rebuilt) (void)queue.addEntry(0, std::move(entry));
  queue.setPageCount(step.pageCount);
  step.pageCount = now.queue.pageCount();
  now.queue = std::move(queue);
  step.entries = std::move(taken);
  step.entries.shrink_to_fit();

  const queue::LayoutState incoming = keepingViewChoices(step.layout, now.layout);
  step.layout = now.layout;
  now.layout = incoming;
  std::swap(step.pageShown, now.pageShown);
  std::swap(step.boundTexts, now.boundTexts);
  return true;
}

std::string_view EditHistory::undoName() const {
  return m_undo.empty() ? std::string_view() : std::string_view(m_undo.back().name);
}

std::string_view EditHistory::redoName() const {
  return m_redo.empty() ? std::string_view() : std::string_view(m_redo.back().name);
}

void EditHistory::clear() {
  m_undo.clear();
  m_redo.clear();
  m_bytes = 0;
}

size_t EditHistory::bytesOf(const Step& step) {
  size_t bytes = sizeof(Step) + heapBytes(step.name) + heapBytes(step.boundTexts.x) + heapBytes(step.boundTexts.y) +
                 heapBytes(step.boundTexts.standardSize);
  if (step.entries.capacity() > 0) bytes += kBlockOverhead;
  bytes += (step.entries.capacity() - step.entries.size()) * sizeof(queue::QueueEntry);
  for (const queue::QueueEntry& entry : step.entries) bytes += entryBytes(entry);
  return bytes;
}

void EditHistory::trim() {
  const auto over = [this] { return m_undo.size() + m_redo.size() > m_limits.maxSteps || m_bytes > m_limits.maxBytes; };
  while (m_undo.size() + m_redo.size() > 1 && over()) {
    // The oldest edit goes first; with nothing left to undo, the redo step
    // furthest from the present.
    std::deque<Step>& from = m_undo.empty() ? m_redo : m_undo;
    m_bytes -= from.front().bytes;
    from.pop_front();
  }
}

}  // namespace lumora::document
