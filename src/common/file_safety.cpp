#include "common/file_safety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/line_file.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool inGroup(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Renames without ever replacing: errno EEXIST when `to` is taken.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A second name refuses an existing one just as well; then the first goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // File systems without links (memory cards): a look just before is the
  // best they allow.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::optional<std::string> notARegularFile(const fs::path& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    return errno == ENOENT ? std::string("no such file") : "cannot be examined (" + describeErrno(errno) + ")";
  }
  if (S_ISREG(entry.st_mode)) return std::nullopt;
  if (!S_ISLNK(entry.st_mode)) return "is " + kindOf(entry.st_mode) + ", not a file";
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return std::string("is a link to a file that does not exist");
  if (S_ISREG(target.st_mode)) return std::nullopt;
  return "is a link to " + kindOf(target.st_mode) + ", not to a file";
}

int openRegularFile(const fs::path& path) {
  // Looked at first, so that no device is opened (a tape would rewind).
  struct stat entry {};
  if (::stat(path.c_str(), &entry) != 0) return -1;
  if (!S_ISREG(entry.st_mode)) {
    errno = S_ISDIR(entry.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // Not blocking, should a pipe have taken the name since the look.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<OutputRefusal> outputRefusal(const fs::path& output, const std::vector<fs::path>& sources, bool replace) {
  struct stat entry {};
  if (::lstat(output.c_str(), &entry) != 0) {
    // Not there: writing it says whether it can be.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return OutputRefusal{output.string() + ": cannot be examined (" + describeErrno(errno) + ")"};
  }
  struct stat target {};
  const bool resolves = ::stat(output.c_str(), &target) == 0;
  if (resolves) {
    for (const fs::path& source : sources) {
      struct stat from {};
      if (::stat(source.c_str(), &from) == 0 && sameFile(from, target)) {
        const std::string which =
            source == output ? "is the input itself" : "is the same file as the input " + source.string();
        return OutputRefusal{output.string() + ": " + which + "; an output never replaces its own source"};
      }
    }
  }
  // A link to nothing: replacing it puts the file in the link's place.
  if (S_ISLNK(entry.st_mode) && !resolves) {
    if (replace) return std::nullopt;
    return OutputRefusal{output.string() + ": already exists (a link to a file that does not exist)", true};
  }
  const mode_t mode = resolves ? target.st_mode : entry.st_mode;
  if (!S_ISREG(mode)) return OutputRefusal{output.string() + ": is " + kindOf(mode) + ", not a file"};
  if (!replace) return OutputRefusal{output.string() + ": already exists", true};
  return std::nullopt;
}

std::optional<std::string> ownershipChange(uid_t owner, gid_t group) {
  // Only the system administrator may give a file away.
  if (::geteuid() == 0) return std::nullopt;
  if (owner != ::geteuid()) return "belongs to another user (user id " + std::to_string(owner) + ")";
  if (!inGroup(group))
    return "belongs to a group of which this user is no member (group id " + std::to_string(group) + ")";
  return std::nullopt;
}

Placement placeFile(const fs::path& from, const fs::path& to, bool replace, std::string* why) {
  // errno stays as the failing call left it, for callers that act on it.
  const auto failed = [&](Placement kind, std::string_view message) {
    const int error = errno;
    if (why) *why = to.string() + ": " + std::string(message);
    errno = error;
    return kind;
  };
  if (!replace) {
    if (renameWithoutReplacing(from, to)) return Placement::Placed;
    if (errno == EEXIST) return failed(Placement::TargetExists, "already exists");
    return failed(Placement::Failed, "could not be put in place (" + describeErrno(errno) + ")");
  }
  struct stat old {};
  if (::lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    struct stat ours {};
    if (::lstat(from.c_str(), &ours) != 0) {
      return failed(Placement::Failed, "could not be put in place (" + describeErrno(errno) + ")");
    }
    // The photo stays whose it was, with who may read it.
    if (ours.st_uid != old.st_uid || ours.st_gid != old.st_gid) {
      if (const std::optional<std::string> change = ownershipChange(old.st_uid, old.st_gid)) {
        return failed(Placement::Refused, *change + "; replacing it would take it over, so it is left as it was");
      }
      if (::lchown(from.c_str(), old.st_uid, old.st_gid) != 0) {
        return failed(Placement::Refused,
                      "its owner could not be kept (" + describeErrno(errno) + "), so it is left as it was");
      }
    }
    (void)::chmod(from.c_str(), old.st_mode & 0777);
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return Placement::Placed;
  return failed(Placement::Failed, "could not be replaced (" + describeErrno(errno) + ")");
}

namespace {

fs::path numberedPath(const fs::path& wanted, int number) {
  if (number < 2) return wanted;
  return wanted.parent_path() /
         (wanted.stem().string() + " (" + std::to_string(number) + ")" + wanted.extension().string());
}

bool occupied(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

fs::path freeFilePath(const fs::path& wanted) {
  int number = 1;
  while (occupied(numberedPath(wanted, number))) ++number;
  return numberedPath(wanted, number);
}

std::optional<fs::path> placeNewFile(const fs::path& written, const fs::path& wanted, std::string& error) {
  for (int number = 1; number < 100000; ++number) {
    const fs::path target = numberedPath(wanted, number);
    // A hard link takes the name only when it is free, in one step, so no
    // file that appeared meanwhile is replaced.
    if (::link(written.c_str(), target.c_str()) == 0) {
      std::error_code ignored;
      fs::remove(written, ignored);
      return target;
    }
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) {
      error = target.string() + ": " + describeErrno(errno);
      break;
    }
    // File systems without hard links (memory cards): a rename after the
    // check.
    if (occupied(target)) continue;
    std::error_code renamed;
    fs::rename(written, target, renamed);
    if (!renamed) return target;
    error = target.string() + ": " + renamed.message();
    break;
  }
  if (error.empty()) error = wanted.string() + ": no free file name";
  std::error_code ignored;
  fs::remove(written, ignored);
  return std::nullopt;
}

}  // namespace lumora
