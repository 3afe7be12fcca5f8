/*
 * Keeps the print log as a text file with one record per line and six tab-separated fields: time,
 * outcome word, size, modified time, photo path and detail. Tabs, line breaks and backslashes in
 * the text fields are escaped. PrintLog holds the records in memory: load reads them, handled
 * looks a photo up by path, size and time, and add merges with what the file holds now, under a
 * lock. add then keeps only the newest kMostRecords and rewrites the whole file. Lines that do not
 * parse are dropped on reading, so the next add removes them from the file.
 */
#include "document/hot_folder_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>

#include "common/line_file.h"

namespace lumora::document {

namespace fs = std::filesystem;

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// An unknown escape keeps its character, so a backslash followed by x gives x; a lone trailing
// backslash is kept as it is.
std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

template <typename Number>
bool readNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be a number: "12a" and an empty field both fail.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// An advisory lock beside the log for one read-change-write, so that two
// runs adding at once both keep their records.
class LogLock {
 public:
  // If the lock file cannot be opened, a symlink included because of O_NOFOLLOW, the add goes
  // ahead without a lock. A wait cut short by a signal is retried. Closing the descriptor releases
  // the lock.
  explicit LogLock(const fs::path& log) {
    const fs::path lock = log.string() + ".lock";
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd >= 0) {
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~LogLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

 private:
  int m_fd = -1;
};

std::vector<PrintLogRecord> recordsOf(const std::string& content) {
  std::vector<PrintLogRecord> records;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string_view line(content.data() + start, end - start);
    // Lines ending in CRLF are read the same as plain ones. A last line without a newline is still
    // read.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    PrintLogRecord record;
    if (readPrintLogLine(line, record)) records.push_back(std::move(record));
    start = end + 1;
  }
  return records;
}

}  // namespace

std::string printLogLine(const PrintLogRecord& record) {
  return escaped(record.time) + '\t' + (record.outcome == PrintLogRecord::Outcome::Printed ? "printed" : "failed") +
         '\t' + std::to_string(record.size) + '\t' + std::to_string(record.modified) + '\t' + escaped(record.photo) +
         '\t' + escaped(record.detail);
}

// Since every tab splits a field, only the escaping keeps a record at six fields. The record is
// filled only when the whole line parses.
bool readPrintLogLine(std::string_view line, PrintLogRecord& record) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Exactly six fields; anything else, an empty line included, is rejected.
  if (fields.size() != 6) return false;
  PrintLogRecord read;
  if (fields[1] == "printed") {
    read.outcome = PrintLogRecord::Outcome::Printed;
  } else if (fields[1] == "failed") {
    read.outcome = PrintLogRecord::Outcome::Failed;
  } else {
    return false;
  }
  if (!readNumber(fields[2], read.size) || !readNumber(fields[3], read.modified) || fields[4].empty()) return false;
  read.time = unescaped(fields[0]);
  read.photo = unescaped(fields[4]);
  read.detail = unescaped(fields[5]);
  record = std::move(read);
  return true;
}

std::string printLogTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  // Local time without a zone; the 19 characters fit the 32-byte buffer.
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, length);
}

PrintLog::PrintLog(fs::path file) : m_file(std::move(file)) {}

Status PrintLog::load() {
  std::error_code error;
  // A missing file is an empty log, not an error.
  if (!fs::exists(m_file, error)) {
    m_records.clear();
    return {};
  }
  const std::optional<std::string> content = readWholeFile(m_file);
  if (!content) return Status::failure("The print log " + m_file.string() + " cannot be read.");
  m_records = recordsOf(*content);
  return {};
}

bool PrintLog::handled(const std::string& photo, uint64_t size, int64_t modified) const {
  // Newest first; a match of any outcome counts as handled.
  for (auto record = m_records.rbegin(); record != m_records.rend(); ++record) {
    if (record->photo == photo && record->size == size && record->modified == modified) return true;
  }
  return false;
}

Status PrintLog::add(const std::vector<PrintLogRecord>& records) {
  if (records.empty()) return {};
  const LogLock lock(m_file);
  // What other runs wrote since this one read the file stays.
  if (std::optional<std::string> content = readWholeFile(m_file)) m_records = recordsOf(*content);
  // The new records stay in memory even if the write below fails, so handled sees them for the
  // rest of this run.
  m_records.insert(m_records.end(), records.begin(), records.end());
  // The oldest records are dropped first.
  if (m_records.size() > kMostRecords) {
    m_records.erase(m_records.begin(), m_records.end() - static_cast<std::ptrdiff_t>(kMostRecords));
  }
  std::string content;
  for (const PrintLogRecord& record : m_records) content += printLogLine(record) + '\n';
  std::error_code error;
  // A failure to create the folder is left for the write to report.
  fs::create_directories(m_file.parent_path(), error);
  return writeFileAtomically(m_file, content);
}

}  // namespace lumora::document
