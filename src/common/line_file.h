#pragma once

// Line-per-value text files (settings, layout, session and filter files).
//
// One value per line, lines ended by CR LF. Flags are "TRUE" or "FALSE",
// integers plain decimal, reals in the 23-character form of formatReal().
// A line is read only while the file has not ended; a read past the end
// leaves the caller's value as it was, so missing lines keep their defaults.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace lumora {

class LineReader {
 public:
  // Splits on CR LF, and also on a lone LF or CR, so files edited by hand on
  // any system read alike. A final line terminator does not start another
  // (empty) line.
  explicit LineReader(std::string content);

  // Reads the whole file; std::nullopt when it cannot be opened or read.
  [[nodiscard]] static std::optional<LineReader> open(const std::filesystem::path& path);

  [[nodiscard]] bool atEnd() const { return m_pos >= m_content.size(); }
  [[nodiscard]] int linesRead() const { return m_linesRead; }

  // Each returns false, leaving `value` unchanged, when the file has ended.
  bool readText(std::string& value);
  // True exactly when the line equals "TRUE"; with `ignoreCase` it is
  // compared after conversion to upper case.
  bool readFlag(bool& value, bool ignoreCase = false);
  bool readInt(int32_t& value);
  bool readReal(double& value);
  // Reads and drops one line; false at the end.
  bool skipLine();

 private:
  std::string m_content;
  size_t m_pos = 0;
  int m_linesRead = 0;
};

class LineWriter {
 public:
  // A CR or LF inside `value` is written as a blank: one value, one line.
  void text(std::string_view value);
  void flag(bool value);
  void integer(int64_t value);
  void real(double value);

  [[nodiscard]] const std::string& content() const { return m_content; }

 private:
  std::string m_content;
};

// The whole file as bytes; std::nullopt when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// A fresh name for a temporary file beside `path`:
// "<path>.tmp-<pid>-<number>", the form files/temporary_files.h recognises
// when a killed run leaves one behind.
[[nodiscard]] std::filesystem::path temporaryPathBeside(const std::filesystem::path& path);

// Creates a new temporary file beside `path` (never an existing one, and
// never through a link), trying fresh names while a name is taken: a run
// killed mid-write may have left one behind under this process's number.
// Returns the open descriptor and sets `temporary`; -1 with errno set.
[[nodiscard]] int createTemporaryBeside(const std::filesystem::path& path, unsigned mode,
                                        std::filesystem::path& temporary);

// Writes all of `content` to the descriptor, going on after interruptions
// and short writes; false with errno set on failure.
[[nodiscard]] bool writeAll(int fd, std::string_view content);

// The C library's text for an errno value ("file too large" for EFBIG).
[[nodiscard]] std::string describeErrno(int error);

// Writes `content` to a temporary file beside `path`, flushes it and renames
// it over `path`, so a failure at any point leaves the previous file intact
// and no partial file behind. The message names the file on failure.
[[nodiscard]] Status writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// writeFileAtomically piece by piece, for files too large to hold in
// memory: the pieces go to the temporary file as they come, and commit()
// flushes it and renames it over `path`. Without a successful commit the
// temporary file is removed and `path` stays as it was.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False once any write has failed; later pieces are dropped.
  bool write(std::string_view piece);
  // Bytes written so far.
  [[nodiscard]] uint64_t size() const { return m_size; }
  // The first failure, or the rename's; the message names the file.
  [[nodiscard]] Status commit();
  // Removes the temporary file; `path` stays as it was.
  void discard();

 private:
  std::filesystem::path m_path;
  std::filesystem::path m_temp;
  int m_fd = -1;
  int m_error = 0;
  bool m_finished = false;  // committed or discarded
  uint64_t m_size = 0;
};

// Appends `content` to `path` (creating it when missing).
[[nodiscard]] Status appendToFile(const std::filesystem::path& path, std::string_view content);

[[nodiscard]] std::string toUpperAscii(std::string_view text);

}  // namespace lumora
