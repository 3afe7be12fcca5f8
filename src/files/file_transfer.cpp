/*
 * Copies or moves files into a folder one at a time and words the outcome for the user.
 * runTransferCommand checks the folders, gathers the sources and the overwrite consent, then
 * transferFiles passes each source through transferOne and transferFile, carries its filter file
 * after each success and hands the run to carryThumbnails. transferFile renames within one
 * filesystem; otherwise copyThrough writes a temporary file beside the target, flushes it,
 * verifies it for a move, puts it in place and only then unlinks the source. TransferSeam's failAt
 * and crossDevice let a caller force a failure at a chosen step or force the copy path.
 */
#include "files/file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "common/file_safety.h"
#include "common/line_file.h"
#include "enhance/filter_file.h"
#include "files/auto_rename.h"
#include "files/file_commands.h"
#include "files/file_grid.h"
#include "files/thumbnail_cache.h"

namespace lumora::files {

namespace fs = std::filesystem;

namespace {

// One mebibyte; sameContent holds two such buffers at once.
constexpr size_t kBufferSize = size_t{1} << 20;

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  // Takes ownership of fd; -1 stands for none.
  explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int get() const { return m_fd; }
  [[nodiscard]] bool valid() const { return m_fd >= 0; }
  // Closes now, reporting the error a late write may only show here.
  bool close() {
    // Cleared before closing, so the destructor never closes the number again, even when close
    // fails.
    const int fd = m_fd;
    m_fd = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int m_fd;
};

// Removes a temporary file unless it was put in place.
class TemporaryFile {
 public:
  // Every early return of copyThrough unlinks the path, so a half-written copy does not stay
  // behind.
  explicit TemporaryFile(fs::path path) : m_path(std::move(path)) {}
  ~TemporaryFile() {
    if (!m_kept) ::unlink(m_path.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  [[nodiscard]] const fs::path& path() const { return m_path; }
  // Called once the temporary has been put at the target, so the destructor leaves that path
  // alone.
  void keep() { m_kept = true; }

 private:
  fs::path m_path;
  bool m_kept = false;
};

Status failure(const fs::path& file, std::string_view what, int error) {
  // Gives "path: what (error text)" from the errno value.
  return Status::failure(file.string() + ": " + std::string(what) + " (" + describeErrno(error) + ")");
}

TransferStatus appearedMeanwhile(const fs::path& target) {
  // The true sets targetTaken, which makes transferOne look for the next free rename target.
  return {Status::failure(target.string() + ": a file of this name appeared meanwhile; it is left as it was"), true};
}

// Reads up to `size` bytes, as many as the file still has; -1 on error.
ssize_t readFull(int fd, char* data, size_t size) {
  // Retries interrupted reads and returns less than size only at end of file; 0 means the file was
  // already at its end.
  size_t got = 0;
  while (got < size) {
    const ssize_t read = ::read(fd, data + got, size - got);
    if (read < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return static_cast<ssize_t>(got);
}

// Copies the whole of `in` to `out` in the kernel where it can, else through
// a large buffer; false with errno set.
bool copyContent(int in, int out) {
  bool kernel = true;
  for (;;) {
    // Null offsets make the kernel use and advance both descriptors' own positions; each call asks
    // for up to 1 GiB, and 0 marks the end of input.
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    if (copied > 0) continue;
    if (copied == 0) return true;
    if (errno == EINTR) continue;
    // Not offered between these files: the buffer does it, from where the
    // kernel left off (the offsets moved with what it did copy).
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
      kernel = false;
      break;
    }
    // Any other error fails the copy, with errno left for the caller's message.
    return false;
  }
  if (kernel) return true;
  const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (;;) {
    const ssize_t read = readFull(in, buffer.get(), kBufferSize);
    if (read < 0) return false;
    if (read == 0) return true;
    if (!writeAll(out, std::string_view(buffer.get(), static_cast<size_t>(read)))) return false;
  }
}

// Whether the two files hold the same bytes, read from their starts.
bool sameContent(int a, int b, off_t size) {
  // pread at explicit offsets leaves both positions as they are. A read error, an unequal read or
  // an end of file before size gives false; size 0 gives true.
  const std::unique_ptr<char[]> left(new char[kBufferSize]);
  const std::unique_ptr<char[]> right(new char[kBufferSize]);
  off_t offset = 0;
  while (offset < size) {
    const size_t chunk = static_cast<size_t>(std::min<off_t>(size - offset, static_cast<off_t>(kBufferSize)));
    ssize_t gotLeft = 0;
    ssize_t gotRight = 0;
    do gotLeft = ::pread(a, left.get(), chunk, offset);
    while (gotLeft < 0 && errno == EINTR);
    do gotRight = ::pread(b, right.get(), chunk, offset);
    while (gotRight < 0 && errno == EINTR);
    if (gotLeft <= 0 || gotLeft != gotRight) return false;
    if (std::memcmp(left.get(), right.get(), static_cast<size_t>(gotLeft)) != 0) return false;
    offset += gotLeft;
  }
  return true;
}

// Flushes a folder, so that a name just put there survives a crash.
bool flushFolder(const fs::path& folder) {
  // A target given as a bare name has an empty parent, so the current folder is flushed.
  const FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

bool failsAt(const TransferSeam& seam, TransferStep step) {
  // A seam without failAt never fails.
  return seam.failAt && seam.failAt(step);
}

// The copy through a temporary file; see the header for the order of steps.
TransferStatus copyThrough(int in, const struct stat& source, const fs::path& sourcePath, const fs::path& target,
                           TransferMode mode, bool replace, bool targetExisted, const TransferSeam& seam) {
  const bool move = mode == TransferMode::Move;
  fs::path temporaryPath;
  // Mode 0600 until the source's permission bits are set below.
  FileDescriptor out(createTemporaryBeside(target, 0600, temporaryPath));
  if (!out.valid()) return failure(target, "could not be created", errno);
  TemporaryFile temporary(temporaryPath);
  // Reads on from the current offset of in, which transferFile opened fresh at the start.
  if (!copyContent(in, out.get())) return failure(target, "could not be written", errno);
  if (failsAt(seam, TransferStep::Written)) return failure(target, "could not be written", EIO);
  // Times and permission bits follow the source; a failure there is ignored and the copy goes on.
  const timespec times[2] = {source.st_atim, source.st_mtim};
  (void)::futimens(out.get(), times);
  (void)::fchmod(out.get(), source.st_mode & 0777);
  // The data reaches the disk before a rename can put it over an older file
  // or before the source goes; a new copy beside a kept source needs no wait.
  if ((move || targetExisted) && ::fsync(out.get()) != 0) return failure(target, "could not be flushed", errno);
  if (failsAt(seam, TransferStep::Flushed)) return failure(target, "could not be flushed", EIO);
  // Before a move may delete the source, the copy must match it in size and then byte for byte,
  // read back through a second descriptor.
  if (move) {
    struct stat written {};
    if (::fstat(out.get(), &written) != 0 || written.st_size != source.st_size) {
      return Status::failure(target.string() + ": the copy differs in size from " + sourcePath.string());
    }
    const FileDescriptor check(::open(temporary.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!check.valid() || !sameContent(in, check.get(), source.st_size)) {
      return Status::failure(target.string() + ": the copy differs from " + sourcePath.string());
    }
  }
  if (failsAt(seam, TransferStep::Verified)) return Status::failure(target.string() + ": the copy differs");
  // A write error that surfaces on close still stops the transfer while the temporary is removed
  // on return.
  if (!out.close()) return failure(target, "could not be written", errno);
  std::string why;
  // Without replace, a file of the target name that appeared meanwhile comes back as TargetExists
  // and is reported as taken.
  switch (placeFile(temporary.path(), target, replace, &why)) {
    case Placement::Placed: break;
    case Placement::TargetExists: return appearedMeanwhile(target);
    case Placement::Refused:
    case Placement::Failed: return Status::failure(why);
  }
  temporary.keep();
  // A copy is finished once placed; only a move goes on to flush and unlink the source.
  if (!move) return {};
  // The new name is made durable before the only other copy goes.
  const bool placed = flushFolder(target.parent_path()) && !failsAt(seam, TransferStep::Placed);
  if (!placed) {
    // The source stays; a copy we added is taken back, a file we replaced
    // now holds the photo as well.
    if (!targetExisted) ::unlink(target.c_str());
    return Status::failure(target.string() + ": could not be made durable; " + sourcePath.string() + " is kept");
  }
  // A link goes, never the file it points to.
  if (::unlink(sourcePath.c_str()) != 0) return failure(sourcePath, "was copied but could not be removed", errno);
  return {};
}

}  // namespace

TransferStatus transferFile(const fs::path& source, const fs::path& target, TransferMode mode, bool replace,
                            const TransferSeam& seam) {
  if (const std::optional<std::string> problem = notARegularFile(source)) {
    return Status::failure(source.string() + ": " + *problem + "; not transferred");
  }
  const FileDescriptor in(openRegularFile(source));
  if (!in.valid()) return failure(source, "could not be opened", errno);
  struct stat from {};
  if (::fstat(in.get(), &from) != 0) return failure(source, "could not be read", errno);
  struct stat entry {};
  // lstat sees the entry itself, so a link is recognised though fstat above describes the file it
  // points to.
  const bool link = ::lstat(source.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  struct stat existing {};
  // stat follows links, so a target that links to the source is caught as the same file.
  const bool targetExisted = ::stat(target.c_str(), &existing) == 0;
  if (targetExisted) {
    // Over itself a copy would gain nothing and a move would delete it.
    if (existing.st_dev == from.st_dev && existing.st_ino == from.st_ino) {
      return Status::failure(source.string() + ": is the same file as " + target.string());
    }
    // Without replace an existing target is refused with targetTaken set.
    if (!replace) return {Status::failure(target.string() + ": already exists"), true};
  }
  // A rename would move a link itself, which then points nowhere from its
  // new folder: a link's file is copied instead.
  if (mode == TransferMode::Move && !seam.crossDevice && !link) {
    // Without replace, placeFile moves without overwriting and a name that appeared meanwhile
    // counts as taken; with replace a plain rename overwrites.
    if (!replace) {
      switch (placeFile(source, target, false)) {
        case Placement::Placed: return {};
        case Placement::TargetExists: return appearedMeanwhile(target);
        case Placement::Refused:
        case Placement::Failed: break;
      }
    } else if (::rename(source.c_str(), target.c_str()) == 0) {
      return {};
    }
    // EXDEV means another filesystem and falls through to the copy; any other error ends the
    // transfer here.
    if (errno != EXDEV) return failure(source, "could not be moved", errno);
  }
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return copyThrough(in.get(), from, source, target, mode, replace, targetExisted, seam);
}

bool OverwriteConsent::allows(const std::string& name) const {
  // Names compare exactly, case included.
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> takenTargetNames(const std::vector<fs::path>& sources, const fs::path& folder) {
  std::vector<std::string> taken;
  for (const fs::path& source : sources) {
    struct stat info {};
    const std::string name = source.filename().string();
    // lstat counts any entry of the name, a dangling link too, as taken; a name shared by two
    // sources appears twice.
    if (::lstat((folder / name).c_str(), &info) == 0) taken.push_back(name);
  }
  return taken;
}

// Unlike matchingFiles, entries of every type are listed; transferOne refuses those
// notARegularFile objects to. An unreadable folder gives none.
std::vector<fs::path> transferSources(const fs::path& folder, std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (matchesPattern(name, pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string upperA = toUpperAscii(a);
    const std::string upperB = toUpperAscii(b);
    return upperA != upperB ? upperA < upperB : a < b;
  });
  std::vector<fs::path> sources;
  sources.reserve(names.size());
  for (const std::string& name : names) sources.push_back(folder / name);
  return sources;
}

// The filter file travels with replace allowed and its outcome is ignored, so it never fails the
// image.
void carryFilterFile(const fs::path& source, const fs::path& target, TransferMode mode) {
  const fs::path from = enhance::filterFileOf(source.string());
  const fs::path to = enhance::filterFileOf(target.string());
  std::error_code error;
  if (fs::exists(from, error)) {
    (void)transferFile(from, to, mode, true);
  } else if (fs::exists(to, error)) {
    // The image that filter belonged to was just replaced.
    fs::remove(to, error);
  }
}

namespace {

// One file of a batch into `folder`.
TransferredFile transferOne(const fs::path& source, const fs::path& folder, TransferMode mode,
                            const std::string* renameTemplate, const OverwriteConsent& consent,
                            const TransferSeam& seam, imaging::ImageCodec* codec) {
  TransferredFile file{source, {}, {}};
  struct stat info {};
  if (const std::optional<std::string> problem = notARegularFile(source)) {
    file.status = Status::failure(source.string() + ": " + *problem + "; not transferred");
  } else if (::stat(source.c_str(), &info) != 0) {
    file.status = failure(source, "could not be read", errno);
  } else if (info.st_size < 1) {
    file.status = Status::failure(source.string() + ": is empty (0 bytes)");
  } else if (renameTemplate) {
    // A name taken between the look and the placing (another transfer into
    // this folder) sends the photo on to the next free number.
    constexpr int kAttempts = 100;
    // Each attempt asks findRenameTarget afresh; only a targetTaken failure tries again, and an
    // empty target or any other failure ends the loop. After 100 taken names the last failure
    // stays.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const RenameTarget target = findRenameTarget(source, folder, *renameTemplate, codec);
      file.target = target.path;
      if (target.path.empty()) {
        file.status = Status::failure(target.problem);
        break;
      }
      const TransferStatus status = transferFile(source, target.path, mode, false, seam);
      file.status = status;
      if (!status.targetTaken) break;
    }
  } else {
    const std::string name = source.filename().string();
    file.target = folder / name;
    // Replaces only a name the user agreed to before the run.
    file.status = transferFile(source, file.target, mode, consent.allows(name), seam);
  }
  return file;
}

}  // namespace

TransferRun transferFiles(const std::vector<fs::path>& sources, const fs::path& folder, TransferMode mode,
                          const std::string* renameTemplate, const OverwriteConsent& consent,
                          const TransferProgress& progress, const TransferSeam& seam, imaging::ImageCodec* codec) {
  TransferRun run;
  run.total = static_cast<int>(sources.size());
  for (const fs::path& source : sources) {
    TransferredFile file = transferOne(source, folder, mode, renameTemplate, consent, seam, codec);
    if (file.status.ok()) {
      // Only after a success, and before progress is reported for that file.
      carryFilterFile(source, file.target, mode);
      ++run.done;
    }
    run.files.push_back(std::move(file));
    // Progress runs after every file, failures included; a false return stops the run, marked
    // stopped only when files are left, so false after the last of five leaves stopped unset.
    if (progress && !progress(run.done, run.total)) {
      run.stopped = run.files.size() < sources.size();
      break;
    }
  }
  return run;
}

std::string transferProgressText(int done, int total, TransferMode mode) {
  return std::to_string(done) + "/" + std::to_string(total) +
         (mode == TransferMode::Copy ? " files copied..." : " files moved...");
}

std::string transferCompleteText(int done, int total, TransferMode mode) {
  return std::to_string(done) + "/" + std::to_string(total) +
         (mode == TransferMode::Copy ? " file(s) copied (operation complete)."
                                     : " file(s) moved (operation complete).");
}

void carryThumbnails(const ThumbnailCache& cache, const TransferRun& run, TransferMode mode) {
  // Goes from the run's last file back to its first, skipping failures.
  for (auto file = run.files.rbegin(); file != run.files.rend(); ++file) {
    if (!file->status.ok()) continue;
    if (mode == TransferMode::Copy) {
      cache.imageCopied(file->source.string(), file->target.string());
    } else {
      cache.imageMoved(file->source.string(), file->target.string());
    }
  }
}

std::string transferShortfallText(const TransferRun& run, TransferMode mode) {
  const std::string verb = mode == TransferMode::Copy ? "copied" : "moved";
  const int tried = static_cast<int>(run.files.size());
  // failed counts tried files that did not succeed, untried those never reached: with 10 files, 6
  // tried and 4 done, the text says 4 of 10, 6 not copied, 2 could not be copied and, when
  // stopped, 4 left as they were.
  const int failed = tried - run.done;
  const int untried = run.total - tried;
  std::string text = std::to_string(run.done) + " of " + std::to_string(run.total) + " file(s) " + verb + ", " +
                     std::to_string(run.total - run.done) + " not " + verb + ".";
  if (failed > 0) text += "\n" + std::to_string(failed) + " file(s) could not be " + verb + ".";
  if (run.stopped && untried > 0) {
    text += "\nThe run was stopped: " + std::to_string(untried) + " file(s) were left as they were.";
  }
  return text;
}

bool TransferDialogue::confirmCreate(const std::string& question) {
  return confirm(question);
}

bool TransferDialogue::confirmOverwrite(const std::vector<std::string>& taken) {
  (void)taken;
  return confirm(std::string(kOverwriteQuestion));
}

namespace {

// `text` with "%1" standing for `folder`.
std::string withFolder(std::string_view text, const std::string& folder) {
  std::string result(text);
  // Only the first "%1" is replaced.
  if (const size_t at = result.find("%1"); at != std::string::npos) result.replace(at, 2, folder);
  return result;
}

// Checks 1 to 3 of runTransferCommand; false when one stopped the command.
bool foldersPass(const TransferCommand& command, TransferDialogue& dialogue) {
  const TransferCheckTexts& texts = command.texts;
  const fs::path& source = command.sourceFolder;
  const fs::path& target = command.targetFolder;
  std::error_code error;
  // Check 1 runs only when a sourceInvalid text is given.
  if (!texts.sourceInvalid.empty() && (source.empty() || !fs::is_directory(source, error))) {
    dialogue.showError(std::string(texts.sourceInvalid));
    return false;
  }
  // With an error code, equivalent gives false when either folder is missing, so a target yet to
  // be created goes on to the next check.
  if (fs::equivalent(source, target, error)) {
    dialogue.showError(std::string(texts.sameFolders));
    return false;
  }
  if (!target.empty() && fs::is_directory(target, error)) return true;
  // Declining creation stops the command without a message.
  if (!dialogue.confirmCreate(withFolder(texts.createQuestion, command.targetShown))) return false;
  error.clear();
  if (!target.empty()) fs::create_directories(target, error);
  // An empty target is never created and always ends in createFailed.
  if (target.empty() || error || !fs::is_directory(target, error)) {
    dialogue.showError(withFolder(texts.createFailed, command.targetShown));
    return false;
  }
  dialogue.targetCreated(target);
  return true;
}

}  // namespace

TransferCommandResult runTransferCommand(const TransferCommand& command, TransferDialogue& dialogue,
                                         const TransferSeam& seam) {
  // A stopped check returns a result whose ran is not set, with nothing transferred.
  if (!foldersPass(command, dialogue)) return {};
  const fs::path& target = command.targetFolder;
  // A pattern takes the source folder's matching entries; otherwise the command's own list is used
  // as given.
  const std::vector<fs::path> sources =
      command.pattern ? transferSources(command.sourceFolder, *command.pattern) : command.files;
  // Yes lets the files that are there now be replaced, none that arrives
  // while the run goes.
  OverwriteConsent consent;
  // With a rename template no file keeps its name, so no overwrite question is asked and consent
  // stays empty.
  if (!command.renameTemplate) {
    consent.names = takenTargetNames(sources, target);
    if (!consent.names.empty() && !dialogue.confirmOverwrite(consent.names)) return {};
  }
  const TransferMode mode = command.mode;
  dialogue.runStarts();
  TransferCommandResult result;
  result.ran = true;
  result.run = transferFiles(
      sources, target, mode, command.renameTemplate ? &*command.renameTemplate : nullptr, consent,
      [&](int done, int total) {
        dialogue.showStatus(transferProgressText(done, total, mode));
        return dialogue.keepGoing();
      },
      seam, command.codec);
  // Thumbnails follow only when a cache is given, once the whole run is over.
  if (command.thumbnails) {
    dialogue.showStatus(std::string(kUpdatingThumbnailsText));
    carryThumbnails(*command.thumbnails, result.run, mode);
  }
  dialogue.showStatus(transferCompleteText(result.run.done, result.run.total, mode));
  dialogue.runEnds();
  return result;
}

}  // namespace lumora::files
