/*
 * Builds file names from the date a picture was taken. isValidRenameTemplate checks a template
 * first, and expandRenameTemplate then fills it field by field from a "yyyy:mm:dd hh:nn:ss" date.
 * findRenameTarget ties the steps together: it asks fileDateText for the date (codec facts, then
 * the file's first bytes, then the whole file, then the modification time) and probes the folder
 * for a free name. isDigitDate is the gate that keeps camera text with non-digits out of names.
 * renameSample and autoRenameTarget are thin wrappers over the same steps.
 */
#include "files/auto_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "imaging/image_codec.h"
#include "info/camera_info.h"

namespace lumora::files {

std::string modificationTimeText(const std::filesystem::path& file) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(file, error);
  if (error) return {};
  // file_clock::to_sys moves the filesystem clock onto system_clock, the only clock that to_time_t
  // accepts.
  const time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  // A time that localtime_r cannot represent gives an empty text, the same as an unreadable file.
  if (!::localtime_r(&seconds, &local)) return {};
  char text[32];
  // For years 1000 to 9999 this gives 19 characters; if the text did not fit, strftime would
  // return 0 and the result would be empty.
  const size_t length = std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return std::string(text, length);
}

namespace fs = std::filesystem;

namespace {

constexpr size_t kDateLength = 19;

// "yyyy:mm:dd hh:nn:ss" with a digit wherever a field has one.
bool isDigitDate(std::string_view text) {
  if (text.size() != kDateLength) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the digit positions are enforced; positions 4, 7, 10, 13 and 16 may hold any character,
    // so "2024-05-01T12-30-45" passes as well.
    const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (!separator && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string_view field(std::string_view date, size_t start, size_t length) {
  // A date too short for the field gives an empty view rather than reading past its end:
  // field("2024:05", 8, 2) is empty.
  if (date.size() < start + length) return {};
  return date.substr(start, length);
}

// The bare name without its last extension.
std::string_view stemOf(std::string_view fileName) {
  // The last dot splits the name: "a.b.jpg" gives "a.b", and ".profile" gives an empty stem.
  const size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

}  // namespace

bool isValidRenameTemplate(std::string_view renameTemplate) {
  if (renameTemplate.empty() || renameTemplate.front() == '.') return false;
  if (renameTemplate.find("??") != std::string_view::npos) return false;
  // A "/" in a template would place the name in another folder.
  return renameTemplate.find_first_of("/\\:*<>|") == std::string_view::npos;
}

std::string expandRenameTemplate(std::string_view renameTemplate, std::string_view dateTime, std::string_view oldName) {
  std::string name;
  for (size_t i = 0; i < renameTemplate.size(); ++i) {
    if (renameTemplate[i] != '?') {
      name += renameTemplate[i];
      continue;
    }
    // A "?" at the end, or before an unknown code, gives nothing.
    if (++i >= renameTemplate.size()) break;
    // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values;
    // lowering the letter makes "?Y" act as "?y".
    switch (std::tolower(static_cast<unsigned char>(renameTemplate[i]))) {
      // For example, "?y-?m-?d" with "2024:05:01 12:30:45" gives "2024-05-01".
      case 'y': name += field(dateTime, 0, 4); break;
      case 'm': name += field(dateTime, 5, 2); break;
      case 'd': name += field(dateTime, 8, 2); break;
      case 'h': name += field(dateTime, 11, 2); break;
      case 'n': name += field(dateTime, 14, 2); break;
      case 's': name += field(dateTime, 17, 2); break;
      case 'o': name += oldName; break;
      default: break;
    }
  }
  return name;
}

std::string localDateTimeText(std::time_t moment) {
  std::tm local{};
  if (!::localtime_r(&moment, &local)) return {};
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return std::string(text, length);
}

std::string renameSample(std::string_view renameTemplate, std::time_t now) {
  if (!isValidRenameTemplate(renameTemplate)) return std::string(kFormattingError);
  // If the local time cannot be formed, the date fields expand to nothing and only the literal
  // text and "oldname" remain.
  return expandRenameTemplate(renameTemplate, localDateTimeText(now), "oldname");
}

std::string fileDateText(const fs::path& file, imaging::ImageCodec* codec) {
  if (codec != nullptr) {
    // HEIF and camera raw files keep the date where only a codec library
    // reads it; other files give no facts and go on to their own reader.
    const std::optional<imaging::CameraFacts> facts = codec->readCameraFacts(file);
    if (facts) {
      // The codec's facts are used only when they yield a digit-form date; otherwise the byte
      // readers below still run.
      const std::string date = info::readCameraInfo(file, {}, facts).dateTime;
      if (isDigitDate(date)) return date;
    }
  }
  // A JPEG keeps its Exif block in one APP1 segment of at most 64 KiB that
  // starts within its first 50 bytes, so this much of the file gives the
  // date without reading the whole photo; the whole file is read only when
  // it gives none.
  constexpr size_t kHead = 65536 + 128;
  const std::unique_ptr<char[]> head(new char[kHead]);
  ssize_t got = -1;
  struct stat info {};
  // O_CLOEXEC keeps the descriptor from passing into programs started while it is open.
  if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    if (::fstat(fd, &info) == 0) {
      // pread is retried when a signal interrupts it; a file shorter than kHead simply yields
      // fewer bytes.
      do got = ::pread(fd, head.get(), kHead, 0);
      while (got < 0 && errno == EINTR);
    }
    ::close(fd);
  }
  // If open, fstat or the read fails, got stays -1, and the result is empty without trying the
  // modification time.
  if (got < 0) return {};
  std::string date =
      info::cameraInfoFromBytes(std::string_view(head.get(), static_cast<size_t>(got)), file.string(), {}).dateTime;
  // The whole file is read again only when the head did not already hold all of it.
  if (!isDigitDate(date) && info.st_size > got) date = info::readCameraInfo(file, {}).dateTime;
  if (isDigitDate(date)) return date;
  return modificationTimeText(file);
}

std::string_view fileExtension(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  // Examples: "photo.jpg" gives "jpg", "archive.tar.gz" gives "gz", and "name." gives an empty
  // extension.
  return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
}

RenameTarget findRenameTarget(const fs::path& source, const fs::path& folder, std::string_view renameTemplate,
                              imaging::ImageCodec* codec) {
  const std::string sourceName = source.filename().string();
  const auto none = [&](const std::string& why) { return RenameTarget{{}, source.string() + ": " + why}; };
  if (!isValidRenameTemplate(renameTemplate)) return none("the rename template is invalid (Formatting error)");
  const std::string date = fileDateText(source, codec);
  // An empty date means every fallback failed, including the modification time.
  if (date.empty()) return none("its date cannot be read");
  // The default template with "2024:05:01 12:30:45" gives "2024-05-01 12.30.45", and the suffix
  // then adds ".jpg".
  const std::string name = expandRenameTemplate(renameTemplate, date, stemOf(sourceName));
  if (name.empty()) return none("the rename template gives it an empty name");
  const std::string_view extension = fileExtension(sourceName);
  const std::string suffix = extension.empty() ? std::string() : "." + std::string(extension);
  // A valid template can still expand to a leading dot: "?q.x" drops the unknown "?q" and leaves
  // ".x".
  if (name.front() == '.' && sourceName.front() != '.') {
    return none("the rename template gives it a hidden name (\"" + name + suffix + "\")");
  }
  const auto tooLong = [&](const std::string& candidate) {
    return none("the name the rename template gives it is too long (" + std::to_string(candidate.size()) +
                " bytes, at most " + std::to_string(NAME_MAX) + "): " + candidate);
  };
  enum class Look { Free, Taken, TooLong };
  const auto look = [&](const std::string& candidate) {
    // The byte length is checked against NAME_MAX before any filesystem call.
    if (candidate.size() > NAME_MAX) return Look::TooLong;
    // Only a name that is surely absent is free; one whose state cannot be
    // read counts as in use.
    struct stat info {};
    // lstat does not follow links, so a dangling symlink counts as taken.
    if (::lstat((folder / candidate).c_str(), &info) == 0) return Look::Taken;
    if (errno == ENAMETOOLONG) return Look::TooLong;
    // Any error other than ENOENT (EACCES, for instance) counts as taken, which sends the search
    // on to the next number.
    return errno == ENOENT ? Look::Free : Look::Taken;
  };
  const std::string first = name + suffix;
  switch (look(first)) {
    case Look::Free: return {folder / first, {}};
    case Look::TooLong: return tooLong(first);
    case Look::Taken: break;
  }
  // Numbered names look like "2024-05-01 12.30.45(0001).jpg"; "(9999)" and its NUL fit the 8-byte
  // buffer.
  for (int k = 1; k <= 9999; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "(%04d)", k);
    const std::string candidate = name + number + suffix;
    switch (look(candidate)) {
      case Look::Free: return {folder / candidate, {}};
      // A numbered name is 6 bytes longer than the first, so it can exceed NAME_MAX where the
      // first did not; that ends the search.
      case Look::TooLong: return tooLong(candidate);
      case Look::Taken: break;
    }
  }
  return none("no free name in " + folder.string() + " (" + first + " and its 9999 numbered names are taken)");
}

fs::path autoRenameTarget(const fs::path& source, const fs::path& folder, std::string_view renameTemplate,
                          imaging::ImageCodec* codec) {
  // The problem text is dropped, so a caller sees only an empty path on failure.
  return findRenameTarget(source, folder, renameTemplate, codec).path;
}

}  // namespace lumora::files
