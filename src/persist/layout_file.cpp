#include "persist/layout_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/line_fields.h"
#include "common/numeric.h"
#include "queue/frame_cut.h"
#include "queue/units.h"

namespace lumora::persist {

using queue::LayoutState;
using queue::Placement;
using queue::PrintQueue;
using queue::QueueEntry;
using queue::Unit;

namespace {

// A coordinate or page number read from a file is kept within this range,
// far beyond any page, so no later sum can overflow.
constexpr int32_t kCoordinateLimit = 1 << 24;

int32_t clampCoordinate(int32_t value) {
  return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

Placement sanePlacement(Placement p) {
  p.left = clampCoordinate(p.left);
  p.top = clampCoordinate(p.top);
  p.right = std::max(clampCoordinate(p.right), p.left);
  p.bottom = std::max(clampCoordinate(p.bottom), p.top);
  return p;
}

int32_t sanePage(int32_t page) {
  page = clampCoordinate(page);
  return page == 0 ? 1 : page;
}

// The word that starts the frame positions after the vertical resolution.
constexpr std::string_view kFramePositionsWord = "FramePositions";

// " FramePositions 2:0.2500,0.5000 ..." for the entries whose picture is
// not in the middle of its frame; empty when every one is.
std::string framePositionsText(const PrintQueue& queue) {
  std::string text;
  for (int position = 1; position <= queue.entryCount(); ++position) {
    const queue::FramePosition held = queue::heldFramePosition(queue.entry(position).framePosition);
    if (held == queue::FramePosition{}) continue;
    text += ' ' + std::to_string(position) + ':' + formatFixed(held.x, 4) + ',' + formatFixed(held.y, 4);
  }
  return text.empty() ? text : ' ' + std::string(kFramePositionsWord) + text;
}

// A whole token that is a number, else std::nullopt.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view token) {
  Number value{};
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// Reads "n:x,y" tokens after the frame positions word of the resolution
// line into the entries; returns how many tokens were damaged (an entry
// that does not exist, a position that is not a number from 0 to 1).
int readFramePositions(std::string_view line, std::vector<SessionEntry>& entries) {
  std::vector<std::string_view> tokens;
  for (size_t at = 0; at < line.size();) {
    const size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    tokens.push_back(line.substr(start, end - start));
    at = end;
  }
  const auto word = std::find(tokens.begin(), tokens.end(), kFramePositionsWord);
  if (word == tokens.end()) return 0;
  int damaged = 0;
  for (auto token = word + 1; token != tokens.end(); ++token) {
    const size_t colon = token->find(':');
    const size_t comma = token->find(',', colon == std::string_view::npos ? 0 : colon);
    if (colon == std::string_view::npos || comma == std::string_view::npos) {
      ++damaged;
      continue;
    }
    const std::optional<int64_t> number = wholeNumber<int64_t>(token->substr(0, colon));
    const std::optional<double> x = wholeNumber<double>(token->substr(colon + 1, comma - colon - 1));
    const std::optional<double> y = wholeNumber<double>(token->substr(comma + 1));
    const auto fraction = [](const std::optional<double>& value) { return value && *value >= 0 && *value <= 1; };
    if (!number || *number < 1 || *number > static_cast<int64_t>(entries.size()) || !fraction(x) || !fraction(y)) {
      ++damaged;
      continue;
    }
    entries[static_cast<size_t>(*number - 1)].framePosition = queue::heldFramePosition({*x, *y});
  }
  return damaged;
}

// A damaged session names this many of its damaged entries one by one and
// counts the rest, so a message box stays readable.
constexpr int kDamagedEntriesNamed = 5;

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A whole line that is a plain decimal integer, blanks around allowed.
bool isIntegerLine(std::string_view line) {
  line = trimmed(line);
  if (!line.empty() && (line.front() == '-' || line.front() == '+')) line.remove_prefix(1);
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A bound or position box line: a number starts it, in any decimal notation.
bool startsWithNumber(std::string_view line) {
  line = trimmed(line);
  if (!line.empty() && (line.front() == '-' || line.front() == '+')) line.remove_prefix(1);
  if (!line.empty() && (line.front() == '.' || line.front() == ',')) line.remove_prefix(1);
  return !line.empty() && line.front() >= '0' && line.front() <= '9';
}

// "path <width x height>" or "path - filtered>": a path, " <" and a final ">".
bool isQueueLine(std::string_view line) {
  const size_t open = line.find(" <");
  return open != std::string_view::npos && open > 0 && line.back() == '>';
}

std::string shortened(std::string_view text) {
  constexpr size_t kShown = 60;
  return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

double boundFromBox(const std::string& text, Unit unit) {
  const double value = readLeadingReal(text);
  return unit == Unit::Metric ? value / queue::kMmPerInch : value;
}

constexpr std::string_view kCutMarksName = "CutMarks=";
constexpr std::string_view kGutterName = "Gutter=";
constexpr std::string_view kBleedName = "Bleed=";

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool isFinishingLine(std::string_view line) {
  return startsWith(line, kCutMarksName) || startsWith(line, kGutterName) || startsWith(line, kBleedName);
}

// Reads one finishing line into `finishing`; a flag that is neither "TRUE"
// nor "FALSE" is passed over.
void readFinishingLine(std::string_view line, std::optional<queue::Finishing>& finishing) {
  queue::Finishing read = finishing.value_or(queue::Finishing{});
  if (startsWith(line, kCutMarksName)) {
    const std::string_view value = line.substr(kCutMarksName.size());
    if (value != "TRUE" && value != "FALSE") return;
    read.cutMarks = value == "TRUE";
  } else if (startsWith(line, kGutterName)) {
    read.gutter = readLeadingReal(line.substr(kGutterName.size()));
  } else if (startsWith(line, kBleedName)) {
    read.bleed = readLeadingReal(line.substr(kBleedName.size()));
  } else {
    return;
  }
  finishing = queue::heldFinishing(read);
}

}  // namespace

LayoutLines layoutLinesOf(const LayoutState& state) {
  LayoutLines lines;
  lines.boundXText = queue::boundBoxText(state.boundX, state.unit);
  lines.boundYText = queue::boundBoxText(state.boundY, state.unit);
  lines.orientation = queue::orientationText(state.orientation);
  lines.fitMode = queue::fitModeText(state.fitMode);
  lines.printInformation = state.printInformation;
  lines.layoutMode = queue::layoutModeText(state.layoutMode);
  lines.manualXText = formatFixed(state.manualX, 2);
  lines.manualYText = formatFixed(state.manualY, 2);
  lines.finishing = state.finishing;
  return lines;
}

void applyLayout(const LayoutRead& read, LayoutState& state) {
  if (read.boundXText) state.boundX = boundFromBox(*read.boundXText, state.unit);
  if (read.boundYText) state.boundY = boundFromBox(*read.boundYText, state.unit);
  if (read.orientation) state.orientation = queue::orientationFromText(*read.orientation);
  if (read.fitMode) state.fitMode = queue::fitModeFromText(*read.fitMode);
  if (read.printInformation) state.printInformation = *read.printInformation;
  if (read.layoutMode) state.layoutMode = queue::layoutModeFromText(*read.layoutMode);
  if (read.manualXText) state.manualX = readLeadingReal(*read.manualXText);
  if (read.manualYText) state.manualY = readLeadingReal(*read.manualYText);
  state.finishing = read.finishing.value_or(queue::Finishing{});
}

std::optional<std::string> standardSizeAfterLoad(const LayoutRead& read) {
  if (!read.boundXText && !read.boundYText) return std::nullopt;
  const double first = read.boundXText ? readLeadingReal(*read.boundXText) : -1;
  const double second = read.boundYText ? readLeadingReal(*read.boundYText) : -1;
  return std::string(queue::standardSizeText(first, second));
}

namespace {

// Each line is read into its LayoutRead field, so that a line the file does
// not reach is told apart, and written from its LayoutLines field.
using LayoutFields = LineFields<LayoutRead, LayoutLines>;

LayoutFields::Field textLine(std::optional<std::string> LayoutRead::*read, std::string LayoutLines::*written) {
  return {[read](LineReader& reader, LayoutRead& into) {
            std::string line;
            if (reader.readText(line)) into.*read = std::move(line);
          },
          [written](LineWriter& writer, const LayoutLines& from) { writer.text(from.*written); }};
}

// In the order of LayoutLine.
const LayoutFields& layoutFields() {
  static const LayoutFields fields = [] {
    LayoutFields f;
    f << textLine(&LayoutRead::boundXText, &LayoutLines::boundXText)
      << textLine(&LayoutRead::boundYText, &LayoutLines::boundYText)
      << textLine(&LayoutRead::orientation, &LayoutLines::orientation)
      << textLine(&LayoutRead::fitMode, &LayoutLines::fitMode)
      // Compared as upper case.
      << LayoutFields::Field{[](LineReader& reader, LayoutRead& into) {
                               bool flag = false;
                               if (reader.readFlag(flag, /*ignoreCase=*/true)) into.printInformation = flag;
                             },
                             [](LineWriter& writer, const LayoutLines& from) { writer.flag(from.printInformation); }}
      << textLine(&LayoutRead::layoutMode, &LayoutLines::layoutMode)
      << textLine(&LayoutRead::manualXText, &LayoutLines::manualXText)
      << textLine(&LayoutRead::manualYText, &LayoutLines::manualYText);
    return f;
  }();
  return fields;
}

}  // namespace

void writeLayoutLine(LineWriter& writer, const LayoutLines& lines, LayoutLine line) {
  layoutFields()[static_cast<size_t>(line)].write(writer, lines);
}

std::string finishingLinesContent(const queue::Finishing& finishing) {
  const queue::Finishing held = queue::heldFinishing(finishing);
  if (held == queue::Finishing{}) return {};
  LineWriter writer;
  writer.text(std::string(kCutMarksName) + (held.cutMarks ? "TRUE" : "FALSE"));
  writer.text(std::string(kGutterName) + formatReal(held.gutter));
  writer.text(std::string(kBleedName) + formatReal(held.bleed));
  return writer.content();
}

// A session keeps cut marks, gutter and bleed on the line of the
// horizontal resolution, after a blank (" CutMarks=TRUE Gutter=0.25
// Bleed=0.125"), only when set: its last two lines stay the resolution pair
// a reader that knows only the described lines looks for, and that reader
// takes the line's number as ever.
static std::string finishingWords(const queue::Finishing& finishing) {
  const queue::Finishing held = queue::heldFinishing(finishing);
  if (held == queue::Finishing{}) return {};
  char gutter[32];
  char bleed[32];
  std::snprintf(gutter, sizeof gutter, "%.10g", held.gutter);
  std::snprintf(bleed, sizeof bleed, "%.10g", held.bleed);
  return ' ' + std::string(kCutMarksName) + (held.cutMarks ? "TRUE" : "FALSE") + ' ' + std::string(kGutterName) +
         gutter + ' ' + std::string(kBleedName) + bleed;
}

std::string layoutFileContent(const LayoutLines& lines) {
  LineWriter writer;
  layoutFields().write(writer, lines);
  return writer.content() + finishingLinesContent(lines.finishing);
}

LayoutRead readLayoutLines(LineReader& reader) {
  LayoutRead read;
  layoutFields().read(reader, read);
  return read;
}

std::string saveFailedMessage(const std::filesystem::path& path) {
  return path.string() + " could not be saved.\nWrite access denied.";
}

Status writeLayoutFile(const std::filesystem::path& path, const LayoutLines& lines) {
  if (!writeFileAtomically(path, layoutFileContent(lines)).ok()) return Status::failure(saveFailedMessage(path));
  return {};
}

void dropByteOrderMark(std::string& content) {
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
}

std::optional<std::string> refusalOf(std::string_view content, std::string_view name, std::string_view kind) {
  const auto refuse = [&](std::string_view why) {
    return std::string(name) + " is not a " + std::string(kind) + " file: " + std::string(why) + ".";
  };
  if (content.rfind("\xFF\xFE", 0) == 0 || content.rfind("\xFE\xFF", 0) == 0) {
    return refuse("it is UTF-16 text, not plain 8-bit text");
  }
  // Text files of lines hold no control characters but line ends and tabs;
  // a NUL in particular marks binary data or UTF-16 text.
  for (const char c : content) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\r' && c != '\n' && c != '\t') || byte == 0x7F) {
      return refuse("it holds binary data or UTF-16 text, not lines of text");
    }
  }
  // Both files begin with the two bound boxes, each a number.
  LineReader reader{std::string(content.substr(0, std::min<size_t>(content.size(), 4096)))};
  for (int line = 0; line < 2; ++line) {
    std::string text;
    if (reader.readText(text) && !startsWithNumber(text)) {
      return refuse("its first lines do not hold the bound sizes");
    }
  }
  return std::nullopt;
}

LayoutFileRead parseLayout(std::string content, std::string_view name) {
  LayoutFileRead read;
  dropByteOrderMark(content);
  read.refusal = refusalOf(content, name, "layout");
  if (read.refusal) return read;
  LineReader reader(std::move(content));
  read.layout = readLayoutLines(reader);
  std::string line;
  while (reader.readText(line)) readFinishingLine(line, read.layout.finishing);
  return read;
}

std::optional<LayoutFileRead> readLayoutFile(const std::filesystem::path& path) {
  std::optional<std::string> content = readWholeFile(path);
  if (!content) return std::nullopt;
  return parseLayout(std::move(*content), path.string());
}

SessionRead parseSession(std::string content, std::string_view name) {
  SessionRead session;
  dropByteOrderMark(content);
  session.refusal = refusalOf(content, name, "session");
  if (session.refusal) return session;
  const bool blank = content.find_first_not_of(" \t\r\n") == std::string::npos;
  LineReader reader(std::move(content));
  session.layout = readLayoutLines(reader);
  int damaged = 0;
  bool pairRead = false;
  const auto damagedEntry = [&](std::string problem) {
    if (++damaged <= kDamagedEntriesNamed) session.problems.push_back(std::move(problem));
  };
  while (!reader.atEnd()) {
    std::string first;
    std::string second;
    reader.readText(first);
    const bool hadSecond = reader.readText(second);
    // A queue line always holds "<"; a resolution line never does. A file
    // cut right after an entry's first line or two is an entry, not the pair.
    const bool cutEntry = first.find('<') != std::string::npos;
    if (reader.atEnd() && !cutEntry) {
      // The trailing pair: the resolutions the placements were saved at.
      session.savedDpiX = readLeadingInt(first);
      session.savedDpiY = hadSecond ? readLeadingInt(second) : 0;
      pairRead = true;
      for (size_t at = first.find(' '); at != std::string::npos; at = first.find(' ', at + 1)) {
        const std::string_view word = std::string_view(first).substr(at + 1, first.find(' ', at + 1) - at - 1);
        if (isFinishingLine(word)) readFinishingLine(word, session.layout.finishing);
      }
      if (const int damagedPositions = readFramePositions(second, session.entries); damagedPositions > 0) {
        session.problems.push_back("The session holds " + std::to_string(damagedPositions) +
                                   " damaged places of pictures in their frames; those pictures keep the middle "
                                   "of the photo.");
      }
      if (session.savedDpiX <= 0 || session.savedDpiY <= 0) {
        session.problems.push_back(
            "The session's printer resolution is missing or damaged; "
            "placements are used as saved.");
      }
      break;
    }
    SessionEntry entry;
    entry.line = std::move(first);
    entry.annotation = std::move(second);
    int32_t values[5] = {0, 0, 0, 0, 0};
    int present = 0;
    bool allIntegers = true;
    for (int32_t& value : values) {
      std::string text;
      if (!reader.readText(text)) continue;
      ++present;
      allIntegers = allIntegers && isIntegerLine(text);
      value = readLeadingInt(text);
    }
    entry.placement = {values[0], values[1], values[2], values[3]};
    entry.page = values[4];
    const std::string number = std::to_string(session.entries.size() + 1);
    if (present < 5) {
      damagedEntry("The session file ends inside the entry for " + queue::fileNameOfLine(entry.line) +
                   "; its missing values read as 0.");
    } else if (!isQueueLine(entry.line)) {
      damagedEntry("Entry " + number + " is damaged: \"" + shortened(entry.line) +
                   "\" is not a file name followed by its size.");
    } else if (!allIntegers) {
      damagedEntry("Entry " + number + " (" + queue::fileNameOfLine(entry.line) +
                   ") is damaged: its placement or page is not a whole number.");
    }
    session.entries.push_back(std::move(entry));
  }
  // Even a session of an empty queue ends with the resolution pair: a file
  // without entries or pair (empty, or a layout file) would empty the queue
  // or print nothing while seeming to work.
  if (!pairRead && session.entries.empty()) {
    const std::string why = blank ? "it is empty" : "it holds page options but no print queue (a layout file?)";
    SessionRead refused;
    refused.refusal = std::string(name) + " is not a session file: " + why + ".";
    return refused;
  }
  // Entries that end the file without the resolution pair: the file was cut
  // at an entry's end, or the pair was read as an entry.
  if (!pairRead && !session.entries.empty()) {
    session.problems.push_back("The session file ends without the printer resolution; placements are used as saved.");
  }
  if (damaged > kDamagedEntriesNamed) {
    session.problems.push_back(std::to_string(damaged - kDamagedEntriesNamed) +
                               " more damaged entries were loaded as read.");
  }
  return session;
}

std::optional<SessionRead> readSessionFile(const std::filesystem::path& path) {
  std::optional<std::string> content = readWholeFile(path);
  if (!content) return std::nullopt;
  return parseSession(std::move(*content), path.string());
}

std::string sessionFileContent(const LayoutLines& lines, const PrintQueue& queue, int32_t dpiX, int32_t dpiY) {
  LineWriter writer;
  for (const QueueEntry& entry : queue.entries()) {
    writer.text(entry.line);
    writer.text(entry.annotation);
    writer.integer(entry.placement.left);
    writer.integer(entry.placement.top);
    writer.integer(entry.placement.right);
    writer.integer(entry.placement.bottom);
    writer.integer(entry.page);
  }
  writer.text(std::to_string(dpiX) + finishingWords(lines.finishing));
  writer.text(std::to_string(dpiY) + framePositionsText(queue));
  LineWriter layout;
  layoutFields().write(layout, lines);
  return layout.content() + writer.content();
}

Status writeSessionFile(const std::filesystem::path& path, const LayoutLines& lines, const PrintQueue& queue,
                        int32_t dpiX, int32_t dpiY) {
  if (!writeFileAtomically(path, sessionFileContent(lines, queue, dpiX, dpiY)).ok()) {
    return Status::failure(saveFailedMessage(path));
  }
  return {};
}

std::vector<std::string> loadSessionEntries(const SessionRead& session, PrintQueue& queue,
                                            const queue::PrinterMetrics& metrics) {
  std::vector<std::string> problems;
  queue.clear();
  // A saved resolution pair that reads 0 or less is not used.
  const bool rescale = session.savedDpiX > 0 && session.savedDpiY > 0;
  for (const SessionEntry& saved : session.entries) {
    QueueEntry entry;
    entry.line = saved.line;
    entry.fileName = queue::fileNameOfLine(saved.line);
    entry.annotation = saved.annotation;
    Placement p = sanePlacement(saved.placement);
    if (rescale) p = queue::rescalePlacement(p, session.savedDpiX, session.savedDpiY, metrics.dpiX, metrics.dpiY);
    entry.placement = sanePlacement(p);
    entry.page = sanePage(saved.page);
    entry.framePosition = saved.framePosition;
    if (!queue.addEntry(0, std::move(entry)).ok()) {
      problems.push_back(queue::queueFullMessage() + " " +
                         std::to_string(session.entries.size() - queue.entries().size()) +
                         " images of the session were not loaded.");
      break;
    }
  }
  return problems;
}

}  // namespace lumora::persist
