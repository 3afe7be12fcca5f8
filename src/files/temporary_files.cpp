#include "files/temporary_files.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

namespace lumora::files {

namespace fs = std::filesystem;

namespace {

// A plain decimal of 1..maxDigits digits without a leading zero (a lone "0"
// is allowed only when `zeroAllowed`).
bool isPlainDecimal(std::string_view text, size_t maxDigits, bool zeroAllowed) {
  if (text.empty() || text.size() > maxDigits) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  if (text[0] == '0') return zeroAllowed && text.size() == 1;
  return true;
}

}  // namespace

namespace {

// The <pid> of a name of our form; std::nullopt for any other name.
std::optional<uint64_t> writerOf(std::string_view fileName) {
  constexpr std::string_view kMarker = ".tmp-";
  const size_t marker = fileName.rfind(kMarker);
  if (marker == std::string_view::npos || marker == 0) return std::nullopt;
  const std::string_view tail = fileName.substr(marker + kMarker.size());
  const size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pid = tail.substr(0, dash);
  // A process id is positive; the random part is below 1000000.
  if (!isPlainDecimal(pid, 10, false) || !isPlainDecimal(tail.substr(dash + 1), 6, true)) return std::nullopt;
  uint64_t value = 0;
  for (const char c : pid) value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

}  // namespace

bool isOwnTemporaryName(std::string_view fileName) {
  return writerOf(fileName).has_value();
}

bool isStaleTemporaryName(std::string_view fileName) {
  const std::optional<uint64_t> pid = writerOf(fileName);
  if (!pid) return false;
  // No process can carry a number beyond pid_t.
  if (*pid > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) return true;
  // A process of another user still counts as running (EPERM).
  return ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
}

int removeAbandonedTemporaryFiles(const fs::path& folder) {
  int removed = 0;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return 0;
  for (const fs::directory_entry& entry : entries) {
    if (!isStaleTemporaryName(entry.path().filename().string())) continue;
    std::error_code entryError;
    // Only the file itself: never follow a link to somewhere else.
    if (!fs::is_regular_file(entry.symlink_status(entryError)) || entryError) continue;
    if (fs::remove(entry.path(), entryError)) ++removed;
  }
  return removed;
}

}  // namespace lumora::files
