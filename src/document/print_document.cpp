/*
 * Holds the print queue, its layout state and the printer metrics, and runs every edit along one
 * path. An edit is refused while printing, takes an undo copy (`beginStep`), changes the state and
 * names the step. It then calls `finish()`, which lays out again if asked, records the named step
 * and tells each listener once which parts changed. EditScope nests edits so that only the
 * outermost scope finishes, giving one undo step and one notice for the batch. Changes that make
 * older steps meaningless (camera orientation, filters, printer) clear the history. `print()` runs
 * a job over the queue, giving each thread its own picture readers and restoring the selection
 * afterwards.
 */
#include "document/print_document.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/line_file.h"
#include "common/numeric.h"
#include "enhance/filtered_pipeline.h"
#include "imaging/exif_data.h"
#include "imaging/jpeg_frame.h"
#include "print/decorations.h"
#include "queue/bound_fitting.h"
#include "queue/drop_box.h"
#include "queue/frame_cut.h"
#include "queue/units.h"

namespace lumora::document {

namespace fs = std::filesystem;
using queue::LayoutMode;
using queue::PageChoice;

std::string busyPrintingMessage() {
  return "The queue cannot be changed while printing.";
}

// The bound boxes are written from the initial state here, so they hold text before the first
// layout runs.
PrintDocument::PrintDocument(queue::PrintDevice& device, imaging::ImageCodec& codec, fs::path startupFolder,
                             imaging::CodecFactory makeCodec)
    : m_device(device),
      m_codec(codec),
      m_makeCodec(std::move(makeCodec)),
      m_startupFolder(std::move(startupFolder)),
      m_settings(persist::defaultSettings(m_startupFolder)) {
  m_boundTexts.standardSize = std::string(queue::kInitialStandardSizeText);
  rewriteBoundTexts();
}

// Ids come from a counter that only grows, so an id is not handed out twice. `removeListener` with
// an id already removed changes nothing.
int PrintDocument::addListener(Listener listener) {
  const int id = m_nextListener++;
  m_listeners.emplace_back(id, std::move(listener));
  return id;
}

void PrintDocument::removeListener(int id) {
  std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

PrintDocument::EditScope::EditScope(PrintDocument& document) : m_document(document) {
  // A copy left by an edit that changed nothing is no start for this batch.
  if (m_document.m_scopeDepth++ == 0) m_document.m_stepBefore.reset();
}

// Only the outermost scope finishes, and it brings no changes of its own: the edits inside have
// already stored theirs in `m_pending` and `m_layoutPending`.
PrintDocument::EditScope::~EditScope() {
  if (--m_document.m_scopeDepth > 0) return;
  m_document.finish(0, false);
}

// Inside a scope this only accumulates flags. At depth 0 it lays out first, so the recorded step
// holds the laid-out state. A copy is recorded only when a step name was set. An operation that
// changed nothing never names its step, so its copy is simply dropped here.
void PrintDocument::finish(Changes changes, bool relayoutNeeded) {
  m_pending |= changes;
  m_layoutPending = m_layoutPending || relayoutNeeded;
  if (m_scopeDepth > 0) return;
  if (m_layoutPending) relayout();
  // The step holds what the operation left once laid out.
  if (m_stepBefore) {
    if (!m_stepName.empty() && m_history.record(std::move(m_stepName), std::move(*m_stepBefore), editedParts())) {
      m_pending |= changed::History;
    }
    m_stepBefore.reset();
    m_stepName.clear();
  }
  // The flags are cleared before any listener runs. A listener that calls back into the document
  // therefore starts a fresh round rather than sending these changes again.
  const Changes told = m_pending;
  m_pending = 0;
  m_layoutPending = false;
  if (told == 0) return;
  // A listener may add or remove listeners while it is told.
  const auto listeners = m_listeners;
  for (const auto& [id, listener] : listeners) listener(told);
}

// Outside a scope, each call takes a fresh copy and drops any name, replacing a copy left unnamed
// by an earlier failed operation.
void PrintDocument::beginStep() {
  // Inside a scope the first edit's copy stands for the whole batch.
  if (m_scopeDepth > 0 && m_stepBefore) return;
  m_stepBefore = snapshotOf(editedParts());
  m_stepName.clear();
}

// Only the first name after a copy counts. In a scope, the batch therefore keeps the name of its
// first named edit.
void PrintDocument::nameStep(std::string name) {
  if (m_stepBefore && m_stepName.empty()) m_stepName = std::move(name);
}

// A copy already taken is dropped too, so an operation that clears the history and then finishes
// records no step.
void PrintDocument::forgetHistory() {
  m_history.clear();
  m_stepBefore.reset();
  m_stepName.clear();
  m_pending |= changed::History;
}

// The template and metrics are computed first because `layoutQueue` reads both. The bound texts
// are rewritten from the state, so text typed but not confirmed is replaced by the bounds in
// force.
void PrintDocument::relayout() {
  ++m_layoutPasses;
  (void)queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  rewriteBoundTexts();
  m_status = queue::layoutQueue(m_queue, m_state, m_metrics, m_template);
  m_pageShown = queue::pageShownAfterLayout(m_pageShown, m_queue.empty(), m_queue.pageCount());
  updateInsertAfter();
  m_pending |= changed::Layout | changed::Page | changed::BoundTexts | changed::Status;
}

void PrintDocument::rewriteBoundTexts() {
  m_boundTexts.x = queue::boundBoxText(m_state.boundX, m_state.unit);
  m_boundTexts.y = queue::boundBoxText(m_state.boundY, m_state.unit);
}

// A range starting above 0 puts adds after its last entry; for example, page 2 holding entries 4
// to 6 gives 6. Otherwise adds go after the queue's last entry.
void PrintDocument::updateInsertAfter() {
  // Freehand adds go after the last entry of the page shown.
  const queue::PrintQueue::Range range =
      m_pageShown.sample ? queue::PrintQueue::Range{} : m_queue.pageRange(m_pageShown.page);
  m_state.freehandInsertAfter = range.first > 0 ? range.last : m_queue.entryCount();
}

// The layout state and the printer font live outside `m_settings` while the document runs, so the
// settings returned take both from the live document.
persist::Settings PrintDocument::settings() const {
  persist::Settings settings = m_settings;
  persist::storeLayoutState(m_state, settings);
  settings.printerFont = persist::fontSettingOf(m_printerFont);
  return settings;
}

enhance::GlobalFilter PrintDocument::globalFilter() const {
  return {m_settings.globalFilter, enhance::globalFilterFile(m_startupFolder), !m_filtersApplied};
}

// The lookup copies the global filter as it is now and points at the shared codec. It must not
// outlive the document, and a lookup made before a filter change keeps the old setting. A negative
// width or height marks an unreadable file.
queue::ImageFactsLookup PrintDocument::imageFacts() const {
  return [codec = &m_codec, global = globalFilter()](const std::string& file) -> std::optional<queue::ImageFacts> {
    const imaging::ImageFileInfo info = codec->readFileInfo(file);
    if (info.width < 0 || info.height < 0) return std::nullopt;
    queue::ImageFacts facts;
    facts.effective = queue::effectiveSize({info.width, info.height}, enhance::filterGeometryFor(file, global));
    facts.filtered = !global.noFilters && enhance::hasFilterFile(file);
    return facts;
  };
}

print::PrintJobSettings PrintDocument::printJobSettings() const {
  print::PrintJobSettings settings;
  settings.preparation.fitMode = m_state.fitMode;
  settings.preparation.threshold = m_settings.interpolationThreshold;
  settings.preparation.filter = m_settings.interpolationFilter == persist::InterpolationFilter::BicubicSpline
                                    ? print::ResampleFilter::BicubicSpline
                                    : print::ResampleFilter::Mitchell;
  settings.prescaling = m_settings.printPrescaling;
  settings.printInformation = m_state.printInformation;
  settings.hairline = m_settings.hairlineBorder;
  settings.dpiX = m_metrics.dpiX;
  settings.dpiY = m_metrics.dpiY;
  settings.captionHeight = m_metrics.captionHeight;
  settings.sharpening = m_settings.printSharpening;
  settings.finishing = m_state.finishing;
  settings.pageWidth = m_metrics.pageWidth;
  settings.pageHeight = m_metrics.pageHeight;
  return settings;
}

persist::LayoutLines PrintDocument::layoutLines() const {
  persist::LayoutLines lines = persist::layoutLinesOf(m_state);
  lines.boundXText = m_boundTexts.x;
  lines.boundYText = m_boundTexts.y;
  return lines;
}

// Positions are 1-based, and anything outside the queue or unreadable gives a default resolution.
// The caption reserves one line for print information and one for an annotation. For example, both
// present with `captionHeight` 40 take 80 pixels.
print::PrintResolution PrintDocument::printResolutionOf(int position) const {
  if (position < 1 || position > m_queue.entryCount()) return {};
  const queue::QueueEntry& entry = m_queue.entry(position);
  const std::optional<queue::ImageFacts> facts = imageFacts()(entry.fileName);
  if (!facts) return {};
  const int32_t captionLines = (m_state.printInformation ? 1 : 0) + (entry.annotation.empty() ? 0 : 1);
  return print::printResolution(facts->effective, entry.placement, m_metrics.dpiX, m_metrics.dpiY, m_state.fitMode,
                                captionLines * m_metrics.captionHeight);
}

bool PrintDocument::printsSoft(const print::PrintResolution& resolution) const {
  return print::printsSoft(resolution, m_settings.interpolationThreshold);
}

// A new page is offered only in Freehand, on the last real page and not on the sample.
bool PrintDocument::nextPageOffersNewPage() const {
  return m_state.layoutMode == LayoutMode::Freehand && !m_pageShown.sample && m_pageShown.page == m_queue.pageCount();
}

// Replaces everything: state, font and standard size text come from the settings, the history is
// cleared, and a full layout follows.
void PrintDocument::applySettings(const persist::Settings& settings) {
  m_settings = settings;
  m_codec.setCameraOrientation(settings.cameraOrientation);
  m_state = persist::layoutStateOf(settings);
  m_printerFont = persist::printerFontOf(settings.printerFont);
  m_boundTexts.standardSize = std::string(queue::standardSizeText(settings.boundX, settings.boundY));
  forgetHistory();
  finish(changed::Everything, true);
}

// The change works on a full copy, so it sees current values. The parts owned by other operations
// are then put back, so a change to them here is dropped without notice. Comparing with
// `settings()` makes a change that only touched those parts tell nobody.
void PrintDocument::changeSettings(const std::function<void(persist::Settings&)>& change) {
  persist::Settings changed = settings();
  change(changed);
  // The layout state and the printer font change only through their own
  // operations, which lay the queue out again.
  persist::storeLayoutState(m_state, changed);
  changed.printerFont = persist::fontSettingOf(m_printerFont);
  // Turning pictures upright refits the queue: its own operation.
  changed.cameraOrientation = m_settings.cameraOrientation;
  if (changed == settings()) return;
  m_settings = std::move(changed);
  finish(changed::Settings, false);
}

// Returns true without work when the state is already as asked. Every entry is refitted in place
// and its line is re-marked before the history is cleared.
bool PrintDocument::setFiltersApplied(bool on) {
  if (refused()) return false;
  if (on == m_filtersApplied) return true;
  m_filtersApplied = on;
  // Filters that turn or cut the pictures now count, or no longer do:
  // each entry takes its picture's proportions in place.
  const queue::ImageFactsLookup facts = imageFacts();
  for (int position = 1; position <= m_queue.entryCount(); ++position) {
    (void)queue::refitEntryToItsImage(m_queue, position, m_state, m_metrics, facts);
  }
  enhance::remarkQueueLines(m_queue, m_metrics.dpiX, m_metrics.dpiY, m_state.unit, filterMarkProbe());
  // The steps before hold places fitted to the pictures as they were.
  forgetHistory();
  finish(changed::Settings | changed::Entries, true);
  return true;
}

// Lines re-marked while filters are off never carry the filtered mark, even for a picture with a
// filter file.
enhance::FilterFileProbe PrintDocument::filterMarkProbe() const {
  // A filter file that does not apply is no reason for the " - filtered" mark.
  if (!m_filtersApplied) return [](const std::string&) { return false; };
  return [](const std::string& file) { return enhance::hasFilterFile(file); };
}

// A saved gamma replaces the setting and drops any running one. An unsaved gamma is held in
// `m_runningGamma` alone and leaves the stored setting as it was.
void PrintDocument::setMonitorGamma(double gamma, bool save) {
  const double held = enhance::effectiveGamma(gamma);
  if (save) {
    m_runningGamma.reset();
    m_settings.monitorGamma = held;
  } else {
    m_runningGamma = held;
  }
  finish(changed::Settings, false);
}

void PrintDocument::setStatus(std::string text) {
  if (text == m_status) return;
  m_status = std::move(text);
  finish(changed::Status, false);
}

// Position 0 is also what `dropFiles` falls back to when a drop finds no place among the entries.
// On the sample, the request names page 1 as shown.
queue::AddOutcome PrintDocument::addFiles(const std::vector<std::string>& files, int copies,
                                          const queue::PreviewAsk& ask) {
  queue::AddOutcome outcome;
  if (refused()) {
    outcome.refusal = busyPrintingMessage();
    return outcome;
  }
  if (files.empty()) return outcome;
  queue::AddRequest request;
  request.files = files;
  request.position = 0;
  request.copies = copies;
  request.freehandDrop = m_state.freehandDrop;
  request.previewSize = m_dropPreviewSize;
  request.shownPage = m_pageShown.sample ? 1 : m_pageShown.page;
  // The state keeps the clamped count, while the request carries the count as given.
  m_state.copies = queue::clampCopies(copies);
  beginStep();
  outcome = queue::addImages(m_queue, m_state, m_metrics, request, imageFacts(), ask);
  // Appending shows the last page once laid out.
  if (outcome.appended) m_pageShown = {};
  // When nothing was added, the step stays unnamed, so `finish` still lays out but records no undo
  // step.
  if (outcome.added > 0) nameStep(photosStepName("Add", outcome.added));
  finish(changed::Entries | changed::Selection, true);
  return outcome;
}

queue::AddOutcome PrintDocument::dropFiles(const std::vector<std::string>& files, int copies, queue::Point drop,
                                           queue::Size previewSize, const queue::PreviewAsk& ask) {
  queue::AddOutcome outcome;
  if (refused()) {
    outcome.refusal = busyPrintingMessage();
    return outcome;
  }
  if (files.empty()) return outcome;
  m_state.freehandDrop = drop;
  m_dropPreviewSize = previewSize;
  // The sample holds no entries to drop among, so a drop there appends like `addFiles`.
  const int position =
      m_pageShown.sample ? 0 : queue::insertionForDrop(m_queue, m_pageShown.page, drop, previewSize, m_metrics);
  if (position == 0) return addFiles(files, copies, ask);
  queue::AddRequest request;
  request.files = files;
  request.position = position;
  request.copies = copies;
  request.freehandDrop = drop;
  request.previewSize = previewSize;
  request.shownPage = m_pageShown.page;
  beginStep();
  outcome = queue::addImages(m_queue, m_state, m_metrics, request, imageFacts(), ask);
  if (outcome.added > 0) nameStep(photosStepName("Add", outcome.added));
  finish(changed::Entries | changed::Selection, true);
  return outcome;
}

queue::AddOutcome PrintDocument::addPackage(const std::vector<std::string>& files, const queue::PrintPackage& package) {
  queue::AddOutcome outcome;
  if (refused()) {
    outcome.refusal = busyPrintingMessage();
    return outcome;
  }
  // Without files or package sizes nothing happens: no copy is taken and no listener is told.
  if (files.empty() || package.sizes.empty()) return outcome;
  queue::AddRequest request;
  request.files = files;
  request.freehandDrop = m_state.freehandDrop;
  request.previewSize = m_dropPreviewSize;
  request.shownPage = m_pageShown.sample ? 1 : m_pageShown.page;
  beginStep();
  outcome = queue::addPackage(m_queue, m_state, m_metrics, request, package, imageFacts());
  if (outcome.appended) m_pageShown = {};
  if (outcome.added > 0) nameStep("Add Package " + package.name);
  finish(changed::Entries | changed::Selection, true);
  return outcome;
}

// A failed replacement returns without `finish`. Its copy stays unnamed, and the next `finish`
// drops it without recording.
bool PrintDocument::replaceImage(int position, const std::string& file) {
  if (refused() || position < 1 || position > m_queue.entryCount()) return false;
  beginStep();
  if (!queue::replaceEntryImage(m_queue, position, file, m_state, m_metrics, imageFacts())) return false;
  nameStep("Replace Image");
  finish(changed::Entries | changed::Page, false);
  return true;
}

// An emptied queue is given one page, so the page shown and the editor keep a page to stand on.
int PrintDocument::removeSelected() {
  if (refused()) return 0;
  beginStep();
  const int removed = queue::removeSelected(m_queue);
  if (removed == 0) return 0;
  if (m_queue.empty()) m_queue.setPageCount(1);
  nameStep(photosStepName("Remove", removed));
  finish(changed::Entries | changed::Selection, true);
  return removed;
}

// Positions outside the queue and repeated positions are harmless. For example, {2, 2, 99} in a
// three-entry queue selects entry 2 only. Listeners are told only when some mark changed.
bool PrintDocument::setSelected(const std::vector<int>& positions) {
  if (refused()) return false;
  std::vector<bool> wanted(static_cast<size_t>(m_queue.entryCount()), false);
  for (int position : positions) {
    if (position >= 1 && position <= m_queue.entryCount()) wanted[static_cast<size_t>(position - 1)] = true;
  }
  bool anyChanged = false;
  for (int position = 1; position <= m_queue.entryCount(); ++position) {
    queue::QueueEntry& entry = m_queue.entry(position);
    anyChanged = anyChanged || entry.selected != wanted[static_cast<size_t>(position - 1)];
    entry.selected = wanted[static_cast<size_t>(position - 1)];
  }
  if (anyChanged) finish(changed::Selection, false);
  return true;
}

bool PrintDocument::toggleSelectAll() {
  if (refused() || m_queue.empty()) return false;
  queue::toggleSelectAll(m_queue);
  finish(changed::Selection, false);
  return true;
}

// Nothing is marked on the sample. The Selection change is sent even when no mark moved.
std::vector<int> PrintDocument::markEntries(queue::Point click, bool wholePage, queue::Size previewSize) {
  if (refused() || m_pageShown.sample) return {};
  std::vector<int> marked = queue::markEntries(m_queue, m_pageShown.page, click, wholePage, previewSize, m_metrics);
  finish(changed::Selection, false);
  return marked;
}

// While printing, the refusal comes back as the only failure text. Filters are deleted for the
// selected entries.
std::vector<std::string> PrintDocument::deleteFilters() {
  if (refused()) return {busyPrintingMessage()};
  std::vector<std::string> failures =
      enhance::deleteSelectedFilters(m_queue, m_metrics.dpiX, m_metrics.dpiY, m_state.unit, globalFilter());
  finish(changed::Entries, false);
  return failures;
}

// Returns true without work when the setting already matches. The codec is switched before the
// facts lookup is made, so the refit reads the new proportions.
bool PrintDocument::setCameraOrientation(bool on) {
  if (refused()) return false;
  if (on == m_settings.cameraOrientation) return true;
  m_settings.cameraOrientation = on;
  m_codec.setCameraOrientation(on);
  // Every picture may now be turned: each entry takes its new proportions.
  const queue::ImageFactsLookup facts = imageFacts();
  for (int position = 1; position <= m_queue.entryCount(); ++position) {
    (void)queue::refitEntryToItsImage(m_queue, position, m_state, m_metrics, facts);
  }
  // The steps before hold places fitted to the pictures the other way up.
  forgetHistory();
  finish(changed::Settings | changed::Entries, true);
  return true;
}

// Runs after filter files change on disk: each entry takes its picture's new effective size, and
// its line is re-marked.
bool PrintDocument::filtersChanged() {
  if (refused()) return false;
  const queue::ImageFactsLookup facts = imageFacts();
  for (int position = 1; position <= m_queue.entryCount(); ++position) {
    (void)queue::refitEntryToItsImage(m_queue, position, m_state, m_metrics, facts);
  }
  enhance::remarkQueueLines(m_queue, m_metrics.dpiX, m_metrics.dpiY, m_state.unit, filterMarkProbe());
  // The steps before hold places fitted to the pictures as they were.
  forgetHistory();
  finish(changed::Entries, true);
  return true;
}

// Only the box texts change here. The bounds take them on `confirmBounds`, and no undo step is
// taken.
bool PrintDocument::typeBoundTexts(std::string x, std::string y) {
  if (refused()) return false;
  if (x == m_boundTexts.x && y == m_boundTexts.y) return true;
  m_boundTexts.x = std::move(x);
  m_boundTexts.y = std::move(y);
  finish(changed::BoundTexts, false);
  return true;
}

// `parseBound` reads the typed text in the current unit against the usable area. Text it cannot
// read gives 0. The standard size label is worked out from the leading numbers of the boxes.
bool PrintDocument::confirmBounds() {
  if (refused()) return false;
  beginStep();
  m_state.boundX = queue::parseBound(m_boundTexts.x, m_metrics.usableWidth, m_metrics.dpiX, m_state.unit);
  m_state.boundY = queue::parseBound(m_boundTexts.y, m_metrics.usableHeight, m_metrics.dpiY, m_state.unit);
  m_boundTexts.standardSize = std::string(
      queue::confirmedSizeText(readLeadingReal(m_boundTexts.x), readLeadingReal(m_boundTexts.y), m_state.unit));
  nameStep("Print Size");
  finish(changed::Options | changed::BoundTexts, true);
  return true;
}

bool PrintDocument::chooseStandardSize(int index) {
  // The index is 0-based into `kStandardSizes`, and anything outside that table is refused.
  if (refused() || index < 0 || index >= static_cast<int>(queue::kStandardSizes.size())) return false;
  const queue::StandardSize& size = queue::kStandardSizes[static_cast<size_t>(index)];
  beginStep();
  m_state.boundX = size.boundX;
  m_state.boundY = size.boundY;
  m_boundTexts.standardSize = std::string(size.name);
  nameStep("Print Size");
  finish(changed::Options | changed::BoundTexts, true);
  return true;
}

bool PrintDocument::refitQueue() {
  if (refused()) return false;
  beginStep();
  (void)queue::refitEntries(m_queue, m_state, m_metrics, imageFacts());
  nameStep("Apply Bounds");
  finish(changed::Entries | changed::Selection, true);
  return true;
}

bool PrintDocument::setFitMode(queue::FitMode mode) {
  if (refused()) return false;
  beginStep();
  m_state.fitMode = mode;
  // A new fit mode applies to every entry.
  for (int position = 1; position <= m_queue.entryCount(); ++position) m_queue.entry(position).selected = false;
  (void)queue::refitEntries(m_queue, m_state, m_metrics, imageFacts());
  nameStep("Fit Mode");
  finish(changed::Options | changed::Entries | changed::Selection, true);
  return true;
}

bool PrintDocument::setOrientation(queue::Orientation orientation) {
  if (refused()) return false;
  beginStep();
  queue::applyOrientationChoice(m_state, m_queue.empty(), queue::orientationText(orientation));
  nameStep("Orientation");
  finish(changed::Options, true);
  return true;
}

bool PrintDocument::setLayoutMode(queue::LayoutMode mode, std::optional<queue::ManualPosition> manual) {
  if (refused()) return false;
  beginStep();
  m_state.layoutMode = mode;
  if (manual) {
    m_state.manualX = manual->x;
    m_state.manualY = manual->y;
  }
  nameStep("Layout Mode");
  finish(changed::Options, true);
  return true;
}

bool PrintDocument::setMargins(const queue::Margins& margins) {
  if (refused()) return false;
  beginStep();
  m_state.marginLeft = margins.left;
  m_state.marginRight = margins.right;
  m_state.marginTop = margins.top;
  m_state.marginBottom = margins.bottom;
  nameStep("Margins");
  finish(changed::Options, true);
  return true;
}

bool PrintDocument::setFinishing(const queue::Finishing& finishing) {
  if (refused()) return false;
  const queue::Finishing held = queue::heldFinishing(finishing);
  if (held == m_state.finishing) return true;
  beginStep();
  m_state.finishing = held;
  nameStep("Cut Marks and Bleed");
  finish(changed::Options, true);
  return true;
}

// Takes no undo step. Undo instead re-marks the lines in whatever unit is current. Both boxes are
// converted from the old unit before `m_state.unit` changes, because the conversion reads it.
bool PrintDocument::setUnit(queue::Unit unit) {
  if (refused()) return false;
  if (unit == m_state.unit) return true;
  // The boxes keep what they show, converted; the bounds stay in inches.
  m_boundTexts.x = queue::convertBoxText(m_boundTexts.x, m_state.unit, unit);
  m_boundTexts.y = queue::convertBoxText(m_boundTexts.y, m_state.unit, unit);
  // The drop box sizes are the one table kept in the display unit.
  for (persist::DropSize& size : m_settings.dropSizes) {
    size.first = queue::convertDropLength(size.first, m_state.unit, unit);
    size.second = queue::convertDropLength(size.second, m_state.unit, unit);
  }
  m_state.unit = unit;
  enhance::remarkQueueLines(m_queue, m_metrics.dpiX, m_metrics.dpiY, unit);
  finish(changed::Options | changed::Entries | changed::BoundTexts | changed::Settings, false);
  return true;
}

bool PrintDocument::setBounds(double boundX, double boundY) {
  if (refused()) return false;
  beginStep();
  m_state.boundX = boundX;
  m_state.boundY = boundY;
  m_boundTexts.standardSize = std::string(queue::confirmedSizeText(boundX, boundY, m_state.unit));
  rewriteBoundTexts();
  nameStep("Print Size");
  finish(changed::Options | changed::BoundTexts, true);
  return true;
}

// The cell is 1-based into the drop size table. `upper` picks which of the cell's bounds
// `dropBounds` gives, and the change then goes through `setBounds` as a normal Print Size step.
bool PrintDocument::chooseDropSize(int cell, bool upper) {
  if (refused() || cell < 1 || cell > static_cast<int>(m_settings.dropSizes.size())) return false;
  const persist::DropSize& size = m_settings.dropSizes[static_cast<size_t>(cell - 1)];
  const queue::DropBounds bounds = queue::dropBounds(size.first, size.second, upper, m_state.unit);
  return setBounds(bounds.x, bounds.y);
}

bool PrintDocument::customizeDropSize(int cell, const std::string& x, const std::string& y) {
  if (refused() || cell < 1 || cell > static_cast<int>(m_settings.dropSizes.size())) return false;
  const double boundX = queue::parseBound(x, m_metrics.usableWidth, m_metrics.dpiX, m_state.unit);
  const double boundY = queue::parseBound(y, m_metrics.usableHeight, m_metrics.dpiY, m_state.unit);
  // Unreadable text gives 0; a size of nothing would be useless on the box.
  if (boundX <= 0 || boundY <= 0) return false;
  // The table is kept in the display unit, so a metric box stores millimetres. For example, bounds
  // of 4 by 6 inches store 101.6 by 152.4.
  const double scale = m_state.unit == queue::Unit::Metric ? queue::kMmPerInch : 1.0;
  m_settings.dropSizes[static_cast<size_t>(cell - 1)] = {boundX * scale, boundY * scale};
  beginStep();
  m_state.boundX = boundX;
  m_state.boundY = boundY;
  m_boundTexts.standardSize = std::string(queue::confirmedSizeText(boundX, boundY, m_state.unit));
  rewriteBoundTexts();
  nameStep("Print Size");
  finish(changed::Options | changed::BoundTexts | changed::Settings, true);
  return true;
}

// Returns true without a step when unchanged. No layout is asked for, because only the caption
// text changes.
bool PrintDocument::setPrintInformation(bool on) {
  if (refused()) return false;
  if (m_state.printInformation == on) return true;
  beginStep();
  m_state.printInformation = on;
  nameStep("Print Information");
  finish(changed::Options, false);
  return true;
}

// Takes no undo step. The font is stored as it is, and the layout runs again because caption sizes
// feed the template.
bool PrintDocument::setPrinterFont(const queue::PrinterFont& font) {
  if (refused()) return false;
  m_printerFont = font;
  finish(changed::Options | changed::Settings, true);
  return true;
}

bool PrintDocument::printerChanged() {
  if (refused()) return false;
  // The old resolution is read before `computeTemplate` replaces `m_metrics`. Freehand places are
  // then converted from the old resolution to the new one, and any place that left the usable area
  // is shifted back and counted.
  const int32_t beforeX = m_metrics.dpiX;
  const int32_t beforeY = m_metrics.dpiY;
  // The setup may have turned the paper.
  m_state.orientation = m_device.orientation();
  (void)queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  int moved = 0;
  if (m_state.layoutMode == LayoutMode::Freehand) {
    for (int position = 1; position <= m_queue.entryCount(); ++position) {
      queue::Placement& placement = m_queue.entry(position).placement;
      placement = queue::rescalePlacement(placement, beforeX, beforeY, m_metrics.dpiX, m_metrics.dpiY);
      // Smaller or turned paper: a print placed by hand stays on the page.
      const queue::Placement onPaper = queue::shiftedOntoArea(placement, m_metrics.usableWidth, m_metrics.usableHeight);
      if (!(onPaper == placement)) {
        placement = onPaper;
        ++moved;
      }
    }
  }
  // The steps before hold places in the old printer's pixels.
  forgetHistory();
  finish(changed::Options | changed::Entries, true);
  // Said after the layout, whose page count would cover it.
  if (moved > 0) {
    setStatus(std::to_string(moved) + (moved == 1 ? " picture was" : " pictures were") +
              " moved to stay on the new paper.");
  }
  return true;
}

// Equal spans in both directions name the step "Move", and any change of span names it "Resize". A
// freehand placement switches the mode to Freehand, and Options is told along with Entries.
bool PrintDocument::placeEntry(int position, queue::Placement placement, bool freehand) {
  if (refused() || position < 1 || position > m_queue.entryCount()) return false;
  // The places of the last layout are kept as they are: Freehand lays out
  // nothing, so every other image stays where the user sees it.
  beginStep();
  const queue::Placement was = m_queue.entry(position).placement;
  nameStep(placement.spanX() == was.spanX() && placement.spanY() == was.spanY() ? "Move" : "Resize");
  if (freehand && m_state.layoutMode != LayoutMode::Freehand) m_state.layoutMode = LayoutMode::Freehand;
  queue::QueueEntry& entry = m_queue.entry(position);
  entry.placement = placement;
  entry.line = queue::queueLine(entry.fileName, placement, m_metrics.dpiX, m_metrics.dpiY, m_state.unit,
                                enhance::hasFilterFile(entry.fileName));
  finish(freehand ? changed::Entries | changed::Options : Changes{changed::Entries}, true);
  return true;
}

// Both texts are parsed, then limited to what the metrics allow. Positions outside the queue and
// unreadable pictures are skipped. When nothing is refitted, this returns false and tells nobody,
// and its copy stays unnamed.
bool PrintDocument::refitEntriesTo(const std::vector<int>& positions, const std::string& x, const std::string& y,
                                   bool keepPlace) {
  if (refused()) return false;
  const queue::Bounds bounds =
      queue::limitedBounds({queue::parseBound(x, m_metrics.usableWidth, m_metrics.dpiX, m_state.unit),
                            queue::parseBound(y, m_metrics.usableHeight, m_metrics.dpiY, m_state.unit)},
                           m_metrics);
  const queue::ImageFactsLookup facts = imageFacts();
  const bool stay = keepPlace || m_state.layoutMode == LayoutMode::Freehand;
  beginStep();
  bool anyRefitted = false;
  for (int position : positions) {
    if (position < 1 || position > m_queue.entryCount()) continue;
    queue::QueueEntry& entry = m_queue.entry(position);
    const std::optional<queue::ImageFacts> fact = facts(entry.fileName);
    // An image that cannot be read keeps its rectangle.
    if (!fact || !queue::canBeFitted(fact->effective)) continue;
    const queue::Placement at = stay ? entry.placement : queue::Placement{};
    entry.placement = queue::refitAtPlace(at, fact->effective, bounds, m_state.fitMode, m_metrics);
    entry.line =
        queue::queueLine(entry.fileName, entry.placement, m_metrics.dpiX, m_metrics.dpiY, m_state.unit, fact->filtered);
    anyRefitted = true;
  }
  if (anyRefitted) {
    nameStep("Resize");
    finish(changed::Entries, true);
  }
  return anyRefitted;
}

// No breaks in Freehand. Setting a break stores the page number negated, never above -1; clearing
// it stores `pageNumber()`. For example, an entry with `pageNumber()` 3 and no break gets -3.
bool PrintDocument::togglePageBreak(int position) {
  if (refused() || position < 1 || position > m_queue.entryCount()) return false;
  if (m_state.layoutMode == LayoutMode::Freehand) return false;
  beginStep();
  queue::QueueEntry& entry = m_queue.entry(position);
  entry.page = entry.startsNewPage() ? entry.pageNumber() : -std::max(entry.pageNumber(), 1);
  nameStep("Page Break");
  finish(changed::Entries, true);
  return true;
}

// The clipboard is taken before the entry is removed, and like `removeSelected` an emptied queue
// keeps one page.
std::optional<queue::EditorClipboard> PrintDocument::cutEntry(int position) {
  if (refused() || position < 1 || position > m_queue.entryCount()) return std::nullopt;
  queue::EditorClipboard clip = queue::clipboardOf(m_queue.entry(position));
  beginStep();
  m_queue.removeEntry(position);
  if (m_queue.empty()) m_queue.setPageCount(1);
  nameStep("Cut");
  finish(changed::Entries | changed::Selection, true);
  return clip;
}

// In Freehand the entry goes onto the editor's page, at least 1. Other modes store 1. A position
// outside the queue becomes 0. If `addEntry` fails, the copy is left unnamed and the next `finish`
// drops it.
bool PrintDocument::pasteEntry(int position, const queue::EditorClipboard& clip, int32_t editorPage) {
  if (refused()) return false;
  queue::QueueEntry entry;
  entry.fileName = clip.fileName;
  entry.line = clip.line;
  entry.annotation = clip.annotation;
  entry.placement = clip.placement;
  entry.framePosition = clip.framePosition;
  entry.page = m_state.layoutMode == LayoutMode::Freehand ? std::max(editorPage, 1) : 1;
  const int at = position >= 1 && position <= m_queue.entryCount() ? position : 0;
  beginStep();
  if (!m_queue.addEntry(at, std::move(entry)).ok()) return false;
  nameStep("Paste");
  finish(changed::Entries, true);
  return true;
}

// The text is cut first and compared with the old annotation after, so text that exceeds the limit
// in the same way as before takes no step.
bool PrintDocument::setAnnotation(int position, std::string text) {
  if (refused() || position < 1 || position > m_queue.entryCount()) return false;
  queue::QueueEntry& entry = m_queue.entry(position);
  // The limit counts characters: the cut never splits a UTF-8 sequence.
  int characters = 0;
  const int limit = queue::annotationLimit(entry.placement, m_metrics.captionWidth);
  for (size_t at = 0; at < text.size(); ++at) {
    // A byte of the form 10xxxxxx continues a sequence and is not counted. For example, with limit
    // 2, "añb" counts 'a' at 0, 'ñ' at 1 and 'b' at 3, so it is cut at 3 and leaves "añ". A limit
    // of 0 leaves nothing.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (++characters > limit) {
      text.resize(at);
      break;
    }
  }
  if (entry.annotation == text) return true;
  beginStep();
  entry.annotation = std::move(text);
  nameStep("Annotation");
  finish(changed::Entries, false);
  return true;
}

bool PrintDocument::placePictureInFrame(int position, queue::FramePosition where) {
  if (refused() || position < 1 || position > m_queue.entryCount()) return false;
  beginStep();
  // A count of 0 means nothing moved. The copy then stays unnamed and no listener is told.
  if (queue::placePictureInFrame(m_queue, position, where, m_settings.copiesFollowFrame) == 0) return false;
  nameStep("Move Picture in Frame");
  finish(changed::Entries, false);
  return true;
}

void PrintDocument::setCopiesFollowFrame(bool on) {
  if (on == m_settings.copiesFollowFrame) return;
  m_settings.copiesFollowFrame = on;
  finish(changed::Settings, false);
}

void PrintDocument::rebuildQueueLines() {
  enhance::remarkQueueLines(m_queue, m_metrics.dpiX, m_metrics.dpiY, m_state.unit, filterMarkProbe());
  finish(changed::Entries, false);
}

// Refused inside an open EditScope as well as while printing. `EditHistory` receives the current
// edited parts so that it can keep them for the other direction.
bool PrintDocument::undo() {
  if (refused() || m_scopeDepth > 0) return false;
  const EditHistory::Applied applied = m_history.undo(editedParts());
  afterUndoOrRedo(applied);
  return applied.done;
}

bool PrintDocument::redo() {
  if (refused() || m_scopeDepth > 0) return false;
  const EditHistory::Applied applied = m_history.redo(editedParts());
  afterUndoOrRedo(applied);
  return applied.done;
}

// A copy left over from an earlier unnamed operation must not be recorded on top of the step just
// applied.
void PrintDocument::afterUndoOrRedo(const EditHistory::Applied& applied) {
  m_stepBefore.reset();
  if (!applied.done) {
    // A history that no longer fitted the queue has been cleared.
    finish(changed::History, false);
    return;
  }
  // The template follows the options taken back (turning the paper with
  // them); the places stay exactly as they were, so no layout runs.
  (void)queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  // The lines show the unit chosen since.
  if (applied.linesUnit != m_state.unit) {
    enhance::remarkQueueLines(m_queue, m_metrics.dpiX, m_metrics.dpiY, m_state.unit);
  }
  // No layout runs, so the status line is rebuilt here from the queue as restored.
  m_status = queue::statusText(m_queue.empty(), m_queue.pageCount());
  updateInsertAfter();
  // Everything except Printing is told, since the job flag did not change.
  finish(changed::Everything & ~changed::Printing, false);
}

// A page past the last is clamped; for example, page 7 of 4 shows page 4. Page 0, a negative page,
// or any page of an empty queue becomes the default choice.
bool PrintDocument::showPage(PageChoice page) {
  if (!page.sample && (m_queue.empty() || page.page < 1)) page = {};
  if (!page.sample) page.page = std::min(page.page, m_queue.pageCount());
  m_pageShown = page;
  updateInsertAfter();
  finish(changed::Page, false);
  return true;
}

bool PrintDocument::previousPage() {
  // From page 1 or the sample the box shows "Sample", and the layout then
  // shows the last page: previous wraps round.
  m_pageShown = (!m_pageShown.sample && m_pageShown.page >= 2) ? PageChoice{false, m_pageShown.page - 1} : PageChoice{};
  finish(changed::Page, true);
  return true;
}

// A new page is added only in Freehand, from the last page and not while printing, and it counts
// as a step. From the sample, `current` is 0, so the next page is page 1. At the last page this
// returns false.
bool PrintDocument::nextPage(bool startNewPage) {
  if (startNewPage && nextPageOffersNewPage() && !refused()) {
    beginStep();
    m_queue.setPageCount(m_queue.pageCount() + 1);
    nameStep("New Page");
  }
  const int32_t current = m_pageShown.sample ? 0 : m_pageShown.page;
  if (m_queue.empty() || current >= m_queue.pageCount()) return false;
  m_pageShown = {false, current + 1};
  finish(changed::Page, true);
  return true;
}

// The copy is taken before the session's layout is applied, so undoing "Open Session" brings back
// the queue as it was. The session's own problems come first, followed by those from loading its
// entries.
std::vector<std::string> PrintDocument::openSession(const persist::SessionRead& session) {
  if (refused()) return {busyPrintingMessage()};
  // A file that is not a session changes nothing.
  if (session.refusal) return {*session.refusal};
  beginStep();
  persist::applyLayout(session.layout, m_state);
  if (const std::optional<std::string> size = persist::standardSizeAfterLoad(session.layout)) {
    m_boundTexts.standardSize = *size;
  }
  // The entries are rescaled to the resolution the template step reads.
  (void)queue::computeTemplate(m_state, m_device, m_printerFont, m_metrics, m_template);
  std::vector<std::string> problems = session.problems;
  for (std::string& problem : persist::loadSessionEntries(session, m_queue, m_metrics)) {
    problems.push_back(std::move(problem));
  }
  m_pageShown = {};
  nameStep("Open Session");
  finish(changed::Everything, true);
  return problems;
}

// Changes only the options. The entries stay and are placed again by the layout that `finish`
// runs.
bool PrintDocument::loadLayout(const persist::LayoutRead& read) {
  if (refused()) return false;
  beginStep();
  persist::applyLayout(read, m_state);
  if (const std::optional<std::string> size = persist::standardSizeAfterLoad(read)) m_boundTexts.standardSize = *size;
  nameStep("Load Layout");
  finish(changed::Options | changed::BoundTexts, true);
  return true;
}

Status PrintDocument::saveSession(const fs::path& file) const {
  return persist::writeSessionFile(file, layoutLines(), m_queue, m_metrics.dpiX, m_metrics.dpiY);
}

Status PrintDocument::saveLayout(const fs::path& file) const {
  return persist::writeLayoutFile(file, layoutLines());
}

void PrintDocument::setSoftProof(SoftProof proof) {
  if (proof == m_softProof) return;
  m_softProof = proof;
  finish(changed::Settings, false);
}

// The converter is built before anything is stored. A profile that cannot be used therefore leaves
// the current colour and converter untouched. An unmanaged colour leaves no converter.
Status PrintDocument::setPrinterColour(const print::PrinterColour& colour) {
  if (refused()) return Status::failure(busyPrintingMessage());
  std::shared_ptr<const print::ColourConverter> converter;
  if (colour.managed()) {
    std::string error;
    std::optional<print::ColourConverter> made = print::ColourConverter::forPrinter(colour, &error);
    if (!made) return Status::failure(error);
    converter = std::make_shared<const print::ColourConverter>(std::move(*made));
  }
  m_printerColour = colour;
  m_colourConverter = std::move(converter);
  finish(changed::Settings, false);
  return {};
}

// The kept table is read from the startup folder once, on first use. A printer with no entry gets
// the default colour. A kept colour that cannot be applied falls back to the default, and the
// reason goes to the status line.
void PrintDocument::usePrinterColourOf(const std::string& printerName) {
  if (!m_keptPrinterColours) {
    m_keptPrinterColours = print::readPrinterColours(m_startupFolder / print::kPrinterColourFileName);
  }
  const auto kept = m_keptPrinterColours->find(printerName);
  const Status applied = setPrinterColour(kept != m_keptPrinterColours->end() ? kept->second : print::PrinterColour{});
  if (!applied.ok()) {
    (void)setPrinterColour({});
    setStatus(applied.message());
  }
}

// Only a colour that could be applied is kept. The whole table is then written back, including the
// entries of other printers.
Status PrintDocument::keepPrinterColour(const std::string& printerName, const print::PrinterColour& colour) {
  const Status applied = setPrinterColour(colour);
  if (!applied.ok()) return applied;
  if (!m_keptPrinterColours) {
    m_keptPrinterColours = print::readPrinterColours(m_startupFolder / print::kPrinterColourFileName);
  }
  (*m_keptPrinterColours)[printerName] = colour;
  return print::writePrinterColours(m_startupFolder / print::kPrinterColourFileName, *m_keptPrinterColours);
}

std::optional<print::PrintJobResult> PrintDocument::print(print::PrintSurface& surface, print::PrintJobEvents events,
                                                          std::optional<int32_t> onlyPage) {
  // Returns nullopt without running when a job is already running or the queue is empty.
  if (m_printing || m_queue.empty()) return std::nullopt;
  // The job's pictures are read through one codec per thread: the calling
  // thread's, and one of its own for the worker that prepares pictures ahead.
  const auto readersFor = [global = globalFilter(),
                           colour = m_colourConverter](const std::shared_ptr<imaging::ImageCodec>& codec) {
    print::PictureReaders readers;
    readers.loadReduced = [codec, global, colour](
                              const std::string& file,
                              const print::PictureReaders::SizeCheck& serves) -> std::optional<print::LoadedPicture> {
      enhance::FilteredImage loaded = enhance::loadFilteredDib(*codec, file, global, serves);
      if (!loaded.ok() || loaded.image.empty()) return std::nullopt;
      // From the photo's own profile to the printer's, before any resampling.
      (void)print::toPrintColours(loaded.image, imaging::readEmbeddedProfile(file), colour.get());
      return print::LoadedPicture{std::move(loaded.image), loaded.fullSize.width, loaded.fullSize.height,
                                  std::move(loaded.warning)};
    };
    // A photo placed as its own JPEG data keeps its own colours: with a
    // printer profile every picture is converted instead.
    if (colour) return readers;
    readers.original =
        [global, upright = codec->cameraOrientation()](const std::string& file) -> std::optional<print::JpegData> {
      // A filter that changes pixels rules out placing the stored JPEG as it is.
      if (enhance::filterChangesPixels(file, global)) return std::nullopt;
      std::optional<std::string> bytes = readWholeFile(file);
      if (!bytes) return std::nullopt;
      const std::optional<imaging::JpegFrame> frame = imaging::placeableJpegFrame(*bytes);
      if (!frame) return std::nullopt;
      print::JpegData data{file,
                           std::move(*bytes),
                           static_cast<int32_t>(frame->width),
                           static_cast<int32_t>(frame->height),
                           frame->components == 1,
                           imaging::Orientation::Normal};
      // Placed as stored, turned upright by its placement.
      if (upright) data.orientation = imaging::recordedOrientation(data.bytes);
      return data;
    };
    return readers;
  };
  // A caller that brings any reader gets no worker readers made here. A caller's `load` also keeps
  // `loadReduced` from being filled in.
  const bool callersReaders = events.load || events.loadReduced || events.original;
  print::PictureReaders own = readersFor(std::shared_ptr<imaging::ImageCodec>(&m_codec, [](imaging::ImageCodec*) {}));
  if (!events.load && !events.loadReduced) events.loadReduced = std::move(own.loadReduced);
  if (!events.original) events.original = std::move(own.original);
  // Worker readers need a codec factory. Each call makes a new codec with the same orientation
  // setting as the calling thread's codec, and it gives empty readers when no codec can be made.
  if (!callersReaders && !events.workerReaders && m_makeCodec) {
    events.workerReaders = [makeCodec = m_makeCodec, upright = m_codec.cameraOrientation(), readersFor] {
      std::shared_ptr<imaging::ImageCodec> codec = makeCodec();
      if (!codec) return print::PictureReaders{};
      codec->setCameraOrientation(upright);
      return readersFor(codec);
    };
  }
  if (!events.fileDate) events.fileDate = [](const std::string& file) { return print::fileDateText(file); };
  // A whole job shows in the main window: its status line, and the queue
  // lines selected one by one as their entries print, so the selection
  // shows how far it went. A page job (the page editor's) leaves both alone
  // and tells only its caller.
  // The user's own selection comes back when the job ends: windows that
  // read the selection as a choice (the slide show's "In queue", Remove)
  // must never take the job's progress marks for one.
  const bool wholeJob = !onlyPage.has_value();
  // For a whole job the user's marks are saved and cleared, so the job's progress marks start from
  // nothing.
  std::vector<bool> selectionBefore;
  if (wholeJob) {
    bool anySelected = false;
    for (int position = 1; position <= m_queue.entryCount(); ++position) {
      selectionBefore.push_back(m_queue.entry(position).selected);
      anySelected = anySelected || m_queue.entry(position).selected;
      m_queue.entry(position).selected = false;
    }
    if (anySelected) finish(changed::Selection, false);
  }
  // The caller's hooks are wrapped, not replaced: the document updates itself first, then passes
  // the call on.
  events.status = [this, wholeJob, shown = std::move(events.status)](const std::string& text) {
    if (wholeJob) setStatus(text);
    if (shown) shown(text);
  };
  // Each entry is marked once as it starts, and an entry already marked tells no listener again.
  events.entryStarted = [this, wholeJob, started = std::move(events.entryStarted)](int position) {
    if (wholeJob && !m_queue.entry(position).selected) {
      m_queue.entry(position).selected = true;
      finish(changed::Selection, false);
    }
    if (started) started(position);
  };
  print::PrintJobSettings settings = printJobSettings();
  settings.onlyPage = onlyPage;

  m_printing = true;
  finish(changed::Printing, false);
  // The flag comes down however the job ends.
  struct Lower {
    PrintDocument& document;
    const std::vector<bool>& selectionBefore;
    ~Lower() {
      document.m_printing = false;
      Changes changes = changed::Printing;
      if (!selectionBefore.empty()) {
        const int count = std::min(document.m_queue.entryCount(), static_cast<int>(selectionBefore.size()));
        for (int position = 1; position <= count; ++position) {
          document.m_queue.entry(position).selected = selectionBefore[static_cast<size_t>(position - 1)];
        }
        changes |= changed::Selection;
      }
      document.finish(changes, false);
    }
  } lower{*this, selectionBefore};
  return print::runPrintJob(m_queue, settings, surface, events);
}

}  // namespace lumora::document
