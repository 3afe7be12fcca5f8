#include "common/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "common/file_safety.h"
#include "common/numeric.h"

namespace lumora {

LineReader::LineReader(std::string content) : m_content(std::move(content)) {}

std::optional<LineReader> LineReader::open(const std::filesystem::path& path) {
  std::optional<std::string> content = readWholeFile(path);
  if (!content) return std::nullopt;
  return LineReader(std::move(*content));
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  // Regular files only: a named pipe would wait for a writer for ever.
  const int fd = openRegularFile(path);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  // Read in one go when the size is known; keep reading past it in case the
  // file grew, and stop at the real end.
  std::string content;
  content.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
  size_t filled = 0;
  while (true) {
    if (filled == content.size()) content.resize(content.size() + 65536);
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  content.resize(filled);
  return content;
}

bool LineReader::readText(std::string& value) {
  if (atEnd()) return false;
  const size_t end = m_content.find_first_of("\r\n", m_pos);
  if (end == std::string::npos) {
    value.assign(m_content, m_pos, std::string::npos);
    m_pos = m_content.size();
  } else {
    value.assign(m_content, m_pos, end - m_pos);
    m_pos = end + 1;
    if (m_content[end] == '\r' && m_pos < m_content.size() && m_content[m_pos] == '\n') ++m_pos;
  }
  ++m_linesRead;
  return true;
}

bool LineReader::readFlag(bool& value, bool ignoreCase) {
  std::string line;
  if (!readText(line)) return false;
  value = (ignoreCase ? toUpperAscii(line) : line) == "TRUE";
  return true;
}

bool LineReader::readInt(int32_t& value) {
  std::string line;
  if (!readText(line)) return false;
  value = readLeadingInt(line);
  return true;
}

bool LineReader::readReal(double& value) {
  std::string line;
  if (!readText(line)) return false;
  value = readLeadingReal(line);
  return true;
}

bool LineReader::skipLine() {
  std::string ignored;
  return readText(ignored);
}

void LineWriter::text(std::string_view value) {
  // A line break inside a value would shift every later line of the file;
  // such a value (a path may hold one) is written with blanks instead.
  const size_t start = m_content.size();
  m_content.append(value);
  std::replace_if(
      m_content.begin() + static_cast<std::ptrdiff_t>(start), m_content.end(),
      [](char c) { return c == '\r' || c == '\n'; }, ' ');
  m_content.append("\r\n");
}

void LineWriter::flag(bool value) {
  text(value ? "TRUE" : "FALSE");
}

void LineWriter::integer(int64_t value) {
  text(std::to_string(value));
}

void LineWriter::real(double value) {
  text(formatReal(value));
}

bool writeAll(int fd, std::string_view content) {
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

std::string describeErrno(int error) {
  // The size limit (ulimit -f) or the file system's largest file.
  if (error == EFBIG) return "file too large";
  return std::strerror(error);
}

std::filesystem::path temporaryPathBeside(const std::filesystem::path& path) {
  // Seeded once per thread: opening the system's random source for every
  // file costs more than the rest of naming it.
  thread_local std::minstd_rand generator{std::random_device{}()};
  const std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(generator() % 1000000);
  // A name at the file system's limit leaves no room for the suffix: the
  // temporary name then takes as much of it as fits, cut before a
  // character, not inside one.
  std::string name = path.filename().string();
  if (name.size() + suffix.size() > NAME_MAX) {
    size_t keep = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(std::max<size_t>(keep, 1));
  }
  return path.parent_path() / (name + suffix);
}

int createTemporaryBeside(const std::filesystem::path& path, unsigned mode, std::filesystem::path& temporary) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = temporaryPathBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
  AtomicFileWriter file(path);
  file.write(content);
  return file.commit();
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path) : m_path(std::move(path)) {
  m_fd = createTemporaryBeside(m_path, 0644, m_temp);
  if (m_fd < 0) {
    m_error = errno;
    m_finished = true;  // nothing of ours to remove
    return;
  }
  // A file written again keeps who may read it: a private file must not
  // become readable by everyone by being saved.
  struct stat previous {};
  if (::stat(m_path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
    (void)::fchmod(m_fd, previous.st_mode & 07777);
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

bool AtomicFileWriter::write(std::string_view piece) {
  if (m_finished || m_error != 0) return false;
  if (!writeAll(m_fd, piece)) {
    m_error = errno != 0 ? errno : EIO;
    return false;
  }
  m_size += piece.size();
  return true;
}

Status AtomicFileWriter::commit() {
  const auto failure = [&](int error) {
    discard();
    return Status::failure(m_path.string() + ": could not be written (" + describeErrno(error) + ")");
  };
  if (m_finished && m_error == 0) m_error = EBADF;  // committed or discarded before
  if (m_error != 0) return failure(m_error);
  if (::fsync(m_fd) != 0) return failure(errno);
  const int fd = std::exchange(m_fd, -1);
  if (::close(fd) != 0) return failure(errno);
  if (::rename(m_temp.c_str(), m_path.c_str()) != 0) return failure(errno);
  m_finished = true;
  return {};
}

void AtomicFileWriter::discard() {
  if (m_finished) return;
  m_finished = true;
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  ::unlink(m_temp.c_str());
}

Status appendToFile(const std::filesystem::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0)
    return Status::failure(path.string() + ": could not be opened for appending (" + describeErrno(errno) + ")");
  const bool written = writeAll(fd, content);
  const int error = errno;
  if (::close(fd) != 0 || !written) {
    return Status::failure(path.string() + ": could not be written (" + describeErrno(written ? errno : error) + ")");
  }
  return {};
}

std::string toUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace lumora
