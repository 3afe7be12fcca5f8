#pragma once

// What the hot folder printed, kept in the program's state folder, so that
// a photo is printed once however often the program starts again, and
// "Reprint" can find one again.
//
// One record a line, fields separated by tabs: local time (ISO 8601),
// "printed" or "failed", the file's size in bytes, its last-write time in
// nanoseconds, its full path, and where it went or why it failed. A tab,
// line break or backslash inside a text is written as \t, \n, \r or \\.
// Lines that do not read as a record are passed over. The file is written
// anew whole each time (a temporary file renamed over it, under a lock
// that other runs take too), so a crash leaves the old one or the new one,
// never half of one; it keeps the newest `kMostRecords` records.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/status.h"

namespace lumora::document {

struct PrintLogRecord {
  enum class Outcome { Printed, Failed };
  std::string time;  // "2026-12-13T16:23:32"
  Outcome outcome = Outcome::Printed;
  uint64_t size = 0;
  int64_t modified = 0;  // the file's last-write time, ns
  std::string photo;     // full path
  std::string detail;    // the PDF file or printer queue; or why it failed
  friend bool operator==(const PrintLogRecord&, const PrintLogRecord&) = default;
};

// The record's line, without its line end.
[[nodiscard]] std::string printLogLine(const PrintLogRecord& record);
// The record a line holds; false (and `record` untouched) when it holds none.
bool readPrintLogLine(std::string_view line, PrintLogRecord& record);
// The local time now, as records write it.
[[nodiscard]] std::string printLogTimeNow();

class PrintLog {
 public:
  static constexpr size_t kMostRecords = 5000;
  static constexpr const char* kFileName = "hotfolder.log";

  explicit PrintLog(std::filesystem::path file);

  [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
  // Reads the file; a missing file is an empty log. The failure names the
  // file when it exists but cannot be read (the records stay as they were).
  Status load();
  [[nodiscard]] const std::vector<PrintLogRecord>& records() const { return m_records; }
  // Whether this very file (its path, size and last-write time) was
  // printed or counted failed.
  [[nodiscard]] bool handled(const std::string& photo, uint64_t size, int64_t modified) const;
  // Adds the records to what the file holds now (another run may have
  // written since) and writes it anew. On failure the records are still
  // kept in memory for this run, and the message names the file.
  Status add(const std::vector<PrintLogRecord>& records);

 private:
  std::filesystem::path m_file;
  std::vector<PrintLogRecord> m_records;
};

}  // namespace lumora::document
