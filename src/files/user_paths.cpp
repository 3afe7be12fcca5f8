/*
 * Resolves home folders, from HOME or the password database, for expanding typed paths, and fills
 * the desktop trash. ensureTrashFolder makes its folders. moveToTrash first reserves a name by
 * creating that name's info file exclusively, then moves the file into "files" under the same
 * name, handing the move to transferFile when the file is on another file system. A failure after
 * the reservation removes the info file again.
 */
#include "files/user_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_transfer.h"

namespace lumora::files {

namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  // Only spaces and tabs are dropped: "  ~/x \t" becomes "~/x", and an all-blank string becomes
  // empty.
  return text.substr(first, last - first + 1);
}

// `home` followed by what comes after the prefix of `rest` ("" or "/...").
std::string joined(std::string_view home, std::string_view rest) {
  std::string path(home);
  // Keeps one slash between the two: home "/home/a/" with rest "/x" gives "/home/a/x", as home
  // "/home/a" does.
  if (!rest.empty() && !path.empty() && path.back() == '/') rest.remove_prefix(1);
  return path + std::string(rest);
}

std::string homeOfUser(std::string_view user) {
  const std::string name(user);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // An error, no entry or an entry without a home folder gives empty.
  if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
    return {};
  }
  return found->pw_dir;
}

std::string ownHome() {
  // A set, non-empty HOME wins; only otherwise is the password entry of the real user id read.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

std::string expandUserPath(std::string_view typed, std::string_view home, const UserHomeLookup& userHome) {
  const std::string_view text = trimmed(typed);
  const std::string asTyped(text);
  // "$HOME" counts only as a whole word: "$HOMEWORK" is someone's folder.
  for (const std::string_view variable : {std::string_view("${HOME}"), std::string_view("$HOME")}) {
    if (text.substr(0, variable.size()) != variable) continue;
    const std::string_view rest = text.substr(variable.size());
    // Whatever follows the variable must start with "/", else the text is another name and stays
    // as typed.
    if (!rest.empty() && rest.front() != '/') return asTyped;
    return home.empty() ? asTyped : joined(home, rest);
  }
  if (text.empty() || text.front() != '~') return asTyped;
  const size_t slash = text.find('/');
  // For "~bob/x" the user is "bob" and the rest "/x"; for "~" alone both are empty and the own
  // home is used.
  const std::string_view user = text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
  const std::string base = user.empty() ? std::string(home) : (userHome ? userHome(user) : std::string());
  return base.empty() ? asTyped : joined(base, rest);
}

std::string expandUserPath(std::string_view typed) {
  return expandUserPath(typed, ownHome(), homeOfUser);
}

fs::path homeTrashFolder(const char* xdgDataHome, const char* home) {
  // Relative values are to be ignored, as if the variable were unset.
  if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "Trash";
  if (home && home[0] == '/') return fs::path(home) / ".local" / "share" / "Trash";
  return {};
}

fs::path homeTrashFolder() {
  // When ownHome finds nothing, its empty string fails the absolute-path test.
  return homeTrashFolder(std::getenv("XDG_DATA_HOME"), ownHome().c_str());
}

bool ensureTrashFolder(const fs::path& trash) {
  if (trash.empty() || !trash.is_absolute()) return false;
  // The folders are made one by one, so each new one is the user's alone.
  std::vector<fs::path> missing;
  std::error_code error;
  // Walks up from the trash, collecting each missing folder until an existing one is met.
  for (fs::path folder = trash.lexically_normal(); !fs::exists(folder, error); folder = folder.parent_path()) {
    missing.push_back(folder);
    if (folder == folder.root_path()) return false;
  }
  // Walked backwards, the list runs from the highest missing folder down to the trash, then
  // "files" and "info".
  missing.insert(missing.begin(), {trash / "info", trash / "files"});
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (fs::is_directory(*folder, error)) continue;
    if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return fs::is_directory(trash / "files", error) && fs::is_directory(trash / "info", error);
}

namespace {

// Bytes other than letters, digits, "/" and "-_.!~*'()" as "%XX".
std::string escapedPath(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        std::strchr("/-_.!~*'()", c) != nullptr) {
      escaped += c;
    } else {
      escaped += '%';
      // High nibble, then low: a space, byte 0x20, becomes "%20".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

std::string localTimeText(std::time_t when) {
  std::tm local{};
  char text[32] = {};
  // On a conversion or formatting failure the epoch text is used, so the info file always has a
  // date.
  if (!::localtime_r(&when, &local) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) {
    return "1970-01-01T00:00:00";
  }
  return text;
}

// "name.jpg", then "name (2).jpg", "name (3).jpg", ...
std::string trashName(const fs::path& file, int attempt) {
  if (attempt == 1) return file.filename().string();
  // Attempt 1 keeps the name; attempt 3 of "a.tar.gz" gives "a.tar (3).gz", the number going
  // before the last extension.
  return file.stem().string() + " (" + std::to_string(attempt) + ")" + file.extension().string();
}

bool writeAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t got = ::write(fd, text.data() + written, text.size() - written);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    written += static_cast<size_t>(got);
  }
  return true;
}

// Renames without replacing a file already at `to`.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  // With RENAME_NOREPLACE the rename fails with EEXIST rather than replace `to`, in one step.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only a rejected flag reaches the fallback; any other error stays in errno for the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: the name was reserved by its
  // information file, so only a stray file could be in the way.
  std::error_code error;
  // symlink_status also sees a dangling symbolic link at `to`; EEXIST then sends the caller on to
  // the next name.
  if (fs::exists(fs::symlink_status(to, error))) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

Status moveToTrash(const fs::path& file, const fs::path& trash, std::time_t deletedAt) {
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error).lexically_normal();
  // symlink_status: a symbolic link is trashed as itself, even one whose target is gone.
  if (error || !fs::exists(fs::symlink_status(absolute, error))) {
    return Status::failure(file.string() + " could not be sent to the trash: it is not there.");
  }
  const std::string information =
      "[Trash Info]\nPath=" + escapedPath(absolute.string()) + "\nDeletionDate=" + localTimeText(deletedAt) + "\n";
  // Names are tried in turn up to "name (10000).ext"; the first whose info file can be created is
  // used.
  for (int attempt = 1; attempt <= 10000; ++attempt) {
    const std::string name = trashName(absolute, attempt);
    const fs::path info = trash / "info" / (name + ".trashinfo");
    const fs::path target = trash / "files" / name;
    // The information file reserves the name; one already there is another's.
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Status::failure(file.string() + " could not be sent to the trash: " + std::strerror(errno) + ".");
    }
    const bool written = writeAll(fd, information);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      ::unlink(info.c_str());
      return Status::failure(file.string() + " could not be sent to the trash: its information could not be written.");
    }
    if (renameNoReplace(absolute, target)) return {};
    // errno is saved before unlink can change it.
    const int cause = errno;
    // Across file systems the reservation is kept for the copying move below; otherwise the name
    // is freed at once.
    if (cause != EXDEV) ::unlink(info.c_str());
    // A file already sits in "files" under this name, so the next name is tried with a new info
    // file.
    if (cause == EEXIST) continue;
    if (cause == EXDEV) {
      // From another disk (a camera card) the photo is copied, checked and
      // only then removed, as every move across disks is.
      const Status moved = transferFile(absolute, target, TransferMode::Move, false);
      if (moved.ok()) return {};
      ::unlink(info.c_str());
      return Status::failure("Not sent to the trash: " + moved.message());
    }
    return Status::failure(file.string() + " could not be sent to the trash: " + std::strerror(cause) + ".");
  }
  return Status::failure(file.string() + " could not be sent to the trash: no free name is left there.");
}

}  // namespace lumora::files
