#pragma once

// The print document: the one holder of what the windows show and change.
// It owns the print queue, the layout state, the printer metrics and the
// template, the printer font, the page shown, the bound boxes' texts, the
// options of the settings file and the printing flag.
//
// Every operation is one call: it changes the model through the core's
// functions, runs the template and layout steps once when the change needs
// them, and tells the listeners once which parts changed. Inside an
// EditScope the notices (and the layout) wait for the end of the scope, so
// a batch of edits gives one notice. While a print job runs every edit is
// refused (the job reads the queue) and returns false or a refused outcome.
//
// Each operation that changes the queue or the page options records one
// named step in the document's history ("Remove 3 Photos", "Layout Mode"),
// a batch scope one step for all its edits; Undo and Redo walk that one
// history for every window. A change the history cannot take back (a new
// printer's resolution, filters that turn or cut the pictures) clears it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "document/edit_history.h"
#include "enhance/filter_file.h"
#include "imaging/image_codec.h"
#include "persist/layout_file.h"
#include "persist/settings_file.h"
#include "print/colour_management.h"
#include "print/print_job.h"
#include "print/print_resolution.h"
#include "queue/layout_engine.h"
#include "queue/page_editing.h"
#include "queue/page_setup.h"
#include "queue/print_packages.h"
#include "queue/queue_operations.h"

namespace lumora::document {

// What a notice says changed; listeners redraw only those parts.
using Changes = uint32_t;
namespace changed {
enum : Changes {
  Entries = 1u << 0,     // entries added, removed, replaced or refitted; queue lines
  Selection = 1u << 1,   // which entries are selected
  Layout = 1u << 2,      // template, metrics, placements, pages, status
  Options = 1u << 3,     // bounds, fit mode, orientation, layout mode, margins, unit, captions
  Page = 1u << 4,        // the page shown
  Settings = 1u << 5,    // options of the settings file without a layout
  Printing = 1u << 6,    // a job started or ended
  BoundTexts = 1u << 7,  // the bound boxes' texts or the standard size text
  Status = 1u << 8,      // the status line
  History = 1u << 9,     // steps recorded, undone, redone or forgotten
  Everything = 0x3ffu,
};
}  // namespace changed

// "The queue cannot be changed while printing."
[[nodiscard]] std::string busyPrintingMessage();

class PrintDocument {
 public:
  // `makeCodec` gives the windows' workers a codec each (decoders are not
  // shared between threads); `codec` serves the calling thread.
  PrintDocument(queue::PrintDevice& device, imaging::ImageCodec& codec, std::filesystem::path startupFolder,
                imaging::CodecFactory makeCodec = {});
  PrintDocument(const PrintDocument&) = delete;
  PrintDocument& operator=(const PrintDocument&) = delete;

  // Listeners are told after every operation; the id removes one again.
  using Listener = std::function<void(Changes)>;
  int addListener(Listener listener);
  void removeListener(int id);

  // Batch edits: one layout pass, one notice and one undo step (named by
  // its first edit) when the outermost scope ends.
  class EditScope {
   public:
    explicit EditScope(PrintDocument& document);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

   private:
    PrintDocument& m_document;
  };

  // --- What the windows read ---
  [[nodiscard]] const queue::PrintQueue& printQueue() const { return m_queue; }
  [[nodiscard]] const queue::LayoutState& layout() const { return m_state; }
  [[nodiscard]] const queue::PrinterMetrics& metrics() const { return m_metrics; }
  [[nodiscard]] const queue::PageTemplate& pageTemplate() const { return m_template; }
  [[nodiscard]] const queue::PrinterFont& printerFont() const { return m_printerFont; }
  [[nodiscard]] queue::PageChoice pageShown() const { return m_pageShown; }
  [[nodiscard]] const BoundTexts& boundTexts() const { return m_boundTexts; }
  [[nodiscard]] const std::string& statusText() const { return m_status; }
  [[nodiscard]] bool printing() const { return m_printing; }
  [[nodiscard]] const std::filesystem::path& startupFolder() const { return m_startupFolder; }
  [[nodiscard]] imaging::ImageCodec& codec() const { return m_codec; }
  [[nodiscard]] const imaging::CodecFactory& codecFactory() const { return m_makeCodec; }
  // The settings file's values as they stand now (layout state included).
  [[nodiscard]] persist::Settings settings() const;
  // Template and layout passes run so far (one per operation that lays out).
  [[nodiscard]] int layoutPasses() const { return m_layoutPasses; }

  [[nodiscard]] enhance::GlobalFilter globalFilter() const;
  // The monitor gamma every displayed picture takes: the one tried in the
  // calibration window for this run, else the saved one.
  [[nodiscard]] double monitorGamma() const { return m_runningGamma.value_or(m_settings.monitorGamma); }
  // Header size turned and cut by each image's filter, and whether it has one.
  [[nodiscard]] queue::ImageFactsLookup imageFacts() const;
  // The job's options: fit mode, interpolation, prescaling, captions, border,
  // sharpening, cut marks and bleed.
  [[nodiscard]] print::PrintJobSettings printJobSettings() const;
  // The layout lines of a layout or session file: the bound boxes as shown.
  [[nodiscard]] persist::LayoutLines layoutLines() const;
  // The resolution entry `position` prints at (zero when its image cannot
  // be read), and whether that is below the soft-print limit.
  [[nodiscard]] print::PrintResolution printResolutionOf(int position) const;
  [[nodiscard]] bool printsSoft(const print::PrintResolution& resolution) const;
  // "Next" on the last page in "Freehand" offers a new page first.
  [[nodiscard]] bool nextPageOffersNewPage() const;

  // --- Start-up and options without a layout of their own ---
  // Takes every value of the settings file; one layout pass.
  void applySettings(const persist::Settings& settings);
  // Changes view and print options kept in the settings file (global filter,
  // hairline, interpolation, thumbnail choices, window places ...). Values
  // that belong to the layout state are not taken from here.
  void changeSettings(const std::function<void(persist::Settings&)>& change);
  void setStatus(std::string text);
  // Pictures turned upright as their camera was held (the Exif
  // orientation), or shown and printed as stored: kept in the settings and
  // given to the codec. Every entry is fitted again in place to its
  // picture's new proportions; one layout. Refused while printing.
  bool setCameraOrientation(bool on);
  // Whether the photos' filters apply (their own filter files and the
  // global filter). Off, every picture is laid out at its own size and
  // orientation, shown and printed as it is: one choice that the layout,
  // the windows' pictures and the print job all read through
  // globalFilter(). On at start and not kept in the settings: a document
  // that prints photos unfiltered (the hot folder's "No filter") says so
  // itself. Every entry is fitted again in place; one layout, and the
  // history is forgotten. Refused while printing.
  [[nodiscard]] bool filtersApplied() const { return m_filtersApplied; }
  bool setFiltersApplied(bool on);
  // A calibrated gamma: saved (kept in the settings file), or in force for
  // this run only (the calibration window's Cancel). 0 becomes 0.01.
  void setMonitorGamma(double gamma, bool save);

  // --- The queue ---
  // Appends the files (in "Freehand" after the last entry of the page shown,
  // at the last drop point), `copies` times each. `ask` previews each file.
  queue::AddOutcome addFiles(const std::vector<std::string>& files, int copies, const queue::PreviewAsk& ask = {});
  // Files dropped on the page preview at `drop` (preview pixels, preview of
  // `previewSize`): inserted by the side of the image they fell on.
  queue::AddOutcome dropFiles(const std::vector<std::string>& files, int copies, queue::Point drop,
                              queue::Size previewSize, const queue::PreviewAsk& ask = {});
  // The files each added once as `package`: every size its count of times,
  // fitted to that size (the bounds stay as they are), appended as addFiles
  // appends; one layout, one notice and one undo step for them all.
  queue::AddOutcome addPackage(const std::vector<std::string>& files, const queue::PrintPackage& package);
  // The entry's image replaced and refitted in place; no layout.
  bool replaceImage(int position, const std::string& file);
  // Removes the selected entries; returns how many (0 when refused).
  int removeSelected();
  bool setSelected(const std::vector<int>& positions);
  bool toggleSelectAll();
  // Marks the entries of the page shown under `click` (all with wholePage).
  std::vector<int> markEntries(queue::Point click, bool wholePage, queue::Size previewSize);
  // Deletes the filter files of the selected entries; the failures.
  std::vector<std::string> deleteFilters();
  // Filter files or image files changed outside the queue (the editor's
  // batch run): every entry is fitted again in place, as its filter may now
  // turn or cut it or its image has a new size, and every queue line is
  // marked anew; one layout, one notice.
  bool filtersChanged();

  // --- Bounds and page options ---
  // The boxes as typed; nothing is laid out until confirmed.
  bool typeBoundTexts(std::string x, std::string y);
  // "Ok": the typed boxes become the bounds.
  bool confirmBounds();
  bool chooseStandardSize(int index);
  // "Apply to images in the queue" after its question: the selected entries
  // (all when none is selected) refitted to the bounds.
  bool refitQueue();
  bool setFitMode(queue::FitMode mode);
  // A confirmed choice (the window asks orientationChangeWarning first).
  bool setOrientation(queue::Orientation orientation);
  bool setLayoutMode(queue::LayoutMode mode, std::optional<queue::ManualPosition> manual = std::nullopt);
  bool setMargins(const queue::Margins& margins);
  // Cut marks, gutter and bleed (held to their ranges); one layout, as the
  // gutter moves the prints apart.
  bool setFinishing(const queue::Finishing& finishing);
  // The unit of the boxes; the drop box sizes are converted with it.
  bool setUnit(queue::Unit unit);
  // Bounds chosen outside the boxes (the drop box), inches: the boxes are
  // rewritten and the "Std:" box names the size ("Custom" unless English
  // matches a standard size); one layout.
  bool setBounds(double boundX, double boundY);
  // The drop box size of `cell` (1..9) chosen in its upper (portrait) or
  // lower (landscape) part becomes the bounds; one layout.
  bool chooseDropSize(int cell, bool upper);
  // "Customize Drop Box" Ok: the texts are read with the bounds syntax and
  // become the bounds; the size is stored at `cell` in the display unit.
  // One layout, one notice.
  bool customizeDropSize(int cell, const std::string& x, const std::string& y);
  bool setPrintInformation(bool on);
  bool setPrinterFont(const queue::PrinterFont& font);
  // The printer or its setup changed: metrics read again, Freehand places
  // kept where they were on the paper at a new resolution.
  bool printerChanged();

  // --- Editing a page by hand ---
  // The entry's rectangle set by hand (moved, resized, "LARGER", "SMALLER").
  // `freehand` first switches the queue to "Freehand", every other entry
  // keeping the place it has now. One layout.
  bool placeEntry(int position, queue::Placement placement, bool freehand = false);
  // The entries refitted to bounds typed in the editor ("ROTATE 90
  // degrees", "Selected", "All"): the texts are read with the bounds syntax
  // and limits. `keepPlace` keeps left and top; otherwise outside "Freehand"
  // the rectangles start again at (0, 0) for the layout. One layout.
  bool refitEntriesTo(const std::vector<int>& positions, const std::string& x, const std::string& y, bool keepPlace);
  // A page break set or cleared before the entry ("PUSH to next page",
  // "REMOVE page break"); refused in "Freehand".
  bool togglePageBreak(int position);
  // "CUT to clipboard": the entry leaves the queue; what the clipboard holds.
  std::optional<queue::EditorClipboard> cutEntry(int position);
  // "PASTE": a new entry from the clipboard inserted before `position`
  // (appended beyond the end), on `editorPage` in "Freehand", else page 1.
  bool pasteEntry(int position, const queue::EditorClipboard& clip, int32_t editorPage);
  // "TEXT annotation" OK; the text is cut to the entry's annotation limit.
  bool setAnnotation(int position, std::string text);
  // Every queue line written again: size labels and "filtered" marks.
  void rebuildQueueLines();
  // The picture of entry `position` slid to `where` in its "Crop Image"
  // frame (queue/frame_cut.h), and with copiesFollowFrame() every copy of
  // it (the same photo at the same size) too: one step "Move Picture in
  // Frame", no layout. False when refused or nothing changed.
  bool placePictureInFrame(int position, queue::FramePosition where);
  // Whether every copy of a photo at its size follows a picture slid in
  // its frame. Kept in the settings ("CopiesFollowFrame"); on by default.
  [[nodiscard]] bool copiesFollowFrame() const { return m_settings.copiesFollowFrame; }
  void setCopiesFollowFrame(bool on);

  // --- Undo ---
  [[nodiscard]] const EditHistory& history() const { return m_history; }
  // The last step taken back, or done again: the queue, the page options,
  // the page shown and the bound boxes as they were, laid out as they were.
  // Refused while printing or inside a batch scope.
  bool undo();
  bool redo();

  // --- Pages ---
  bool showPage(queue::PageChoice page);
  bool previousPage();
  // `startNewPage`: the user said Yes to nextPageOffersNewPage().
  bool nextPage(bool startNewPage = false);

  // --- Files ---
  // Replaces the queue and the page options by the session's; returns what
  // the user must hear about (damaged lines, entries dropped).
  std::vector<std::string> openSession(const persist::SessionRead& session);
  bool loadLayout(const persist::LayoutRead& read);
  [[nodiscard]] Status saveSession(const std::filesystem::path& file) const;
  [[nodiscard]] Status saveLayout(const std::filesystem::path& file) const;

  // --- Printing ---
  // The current printer's colour profile. A profile that cannot be used is
  // refused (its message returned) and the previous choice stays.
  Status setPrinterColour(const print::PrinterColour& colour);
  [[nodiscard]] const print::PrinterColour& printerColour() const { return m_printerColour; }
  // The colour choice kept for `printerName` (sRGB when none is kept)
  // becomes the current one. A kept profile gone since (a disk not
  // mounted) leaves sRGB for this run, stays kept, and the status says why.
  void usePrinterColourOf(const std::string& printerName);
  // `colour` becomes the current one and is kept for `printerName` in the
  // settings folder's printer-colour file; a profile that cannot be used is
  // refused and nothing is kept.
  Status keepPrinterColour(const std::string& printerName, const print::PrinterColour& colour);
  // The soft proof of the windows: pictures shown as the printer profile
  // renders them, colours out of its reach marked on request. Kept for the
  // run; without a printer profile there is nothing to proof.
  struct SoftProof {
    bool on = false;
    bool markGamut = false;
    friend bool operator==(const SoftProof&, const SoftProof&) = default;
  };
  void setSoftProof(SoftProof proof);
  [[nodiscard]] SoftProof softProof() const { return m_softProof; }
  // The converter of the printer profile; null without colour management.
  [[nodiscard]] const print::ColourConverter* colourConverter() const { return m_colourConverter.get(); }

  // Runs the print job over the laid-out queue on `surface`; while it runs
  // the document refuses edits. `events.load` and `events.fileDate` are
  // filled in when empty. Refused (std::nullopt) while a job runs or when
  // the queue is empty.
  std::optional<print::PrintJobResult> print(print::PrintSurface& surface, print::PrintJobEvents events,
                                             std::optional<int32_t> onlyPage = std::nullopt);

 private:
  // Marks what changed; runs the layout and notifies unless a scope is open.
  void finish(Changes changes, bool relayout);
  void relayout();
  void rewriteBoundTexts();
  void updateInsertAfter();
  [[nodiscard]] bool refused() const { return m_printing; }
  // Before an operation that may be undone changes anything: what it
  // changes is copied (inside a scope, only by the scope's first edit).
  void beginStep();
  // The operation changed the document: its step is recorded under `name`
  // once laid out (inside a scope the first name stays).
  void nameStep(std::string name);
  [[nodiscard]] EditedParts editedParts() { return {m_queue, m_state, m_pageShown, m_boundTexts}; }
  void afterUndoOrRedo(const EditHistory::Applied& applied);
  // After a change no step can take back: the steps before it would bring
  // back places that no longer fit.
  void forgetHistory();
  // Whether a queue line is marked " - filtered": its own filter file, when
  // filters apply.
  [[nodiscard]] enhance::FilterFileProbe filterMarkProbe() const;

  queue::PrintDevice& m_device;
  imaging::ImageCodec& m_codec;
  imaging::CodecFactory m_makeCodec;
  std::filesystem::path m_startupFolder;
  persist::Settings m_settings;

  queue::PrintQueue m_queue;
  queue::LayoutState m_state;
  queue::PrinterMetrics m_metrics;
  queue::PageTemplate m_template;
  queue::PrinterFont m_printerFont;
  queue::PageChoice m_pageShown;
  BoundTexts m_boundTexts;
  std::string m_status;
  bool m_printing = false;
  std::optional<double> m_runningGamma;
  print::PrinterColour m_printerColour;
  // Read from its file at first use.
  std::optional<print::PrinterColours> m_keptPrinterColours;
  SoftProof m_softProof;
  bool m_filtersApplied = true;
  std::shared_ptr<const print::ColourConverter> m_colourConverter;
  // The preview size of the last drop, for Freehand adds at that point.
  queue::Size m_dropPreviewSize;

  std::vector<std::pair<int, Listener>> m_listeners;
  int m_nextListener = 1;
  int m_scopeDepth = 0;
  Changes m_pending = 0;
  bool m_layoutPending = false;
  int m_layoutPasses = 0;

  EditHistory m_history;
  std::optional<EditSnapshot> m_stepBefore;
  std::string m_stepName;
};

}  // namespace lumora::document
