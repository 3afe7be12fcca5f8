#include "files/temporary_files.h"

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

bool isOwnTemporaryName(std::string_view fileName) {
  constexpr std::string_view kMarker = ".tmp-";
  const size_t marker = fileName.rfind(kMarker);
  if (marker == std::string_view::npos || marker == 0) return false;
  const std::string_view tail = fileName.substr(marker + kMarker.size());
  const size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return false;
  // A process id is positive; the random part is below 1000000.
  return isPlainDecimal(tail.substr(0, dash), 10, false) && isPlainDecimal(tail.substr(dash + 1), 6, true);
}

int removeAbandonedTemporaryFiles(const fs::path& folder, fs::file_time_type now, std::chrono::seconds minimumAge) {
  int removed = 0;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return 0;
  for (const fs::directory_entry& entry : entries) {
    if (!isOwnTemporaryName(entry.path().filename().string())) continue;
    std::error_code entryError;
    // Only the file itself: never follow a link to somewhere else.
    if (!fs::is_regular_file(entry.symlink_status(entryError)) || entryError) continue;
    const fs::file_time_type written = fs::last_write_time(entry.path(), entryError);
    if (entryError || now - written <= minimumAge) continue;
    if (fs::remove(entry.path(), entryError)) ++removed;
  }
  return removed;
}

}  // namespace lumora::files
