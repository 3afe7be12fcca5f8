#pragma once

// The rules every file we read or write by name keeps, so that no photo is
// ever replaced unasked and no special file stops the program:
//
// - Inputs are regular files (or links to one). A folder, named pipe,
//   device or socket is bad input, refused before it is opened: opening a
//   named pipe for reading would wait for a writer forever.
// - An output never replaces one of its command's own sources, and never an
//   existing file unless the caller was asked to replace it.
// - A complete file is put in place in one step: either without replacing
//   (the check and the placing are one system call, so a file that another
//   process put there meanwhile is never lost), or, when replacing was
//   asked for, over the old file, which keeps its owner, group and mode;
//   a file that would change hands (another user's) is not replaced.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// Why `path` cannot be read as a file, in words that follow its name ("is a
// named pipe (FIFO), not a file"); std::nullopt for a regular file or a
// link to one. Looks at the entry only, never opens it.
[[nodiscard]] std::optional<std::string> notARegularFile(const std::filesystem::path& path);

// Opens a regular file (or a link to one) for reading without ever waiting
// on a named pipe or device; -1 with errno set (EINVAL for a file of any
// other kind, EISDIR for a folder).
[[nodiscard]] int openRegularFile(const std::filesystem::path& path);

struct OutputRefusal {
  std::string message;        // names the file and why
  bool existingFile = false;  // an existing file, which `replace` would allow
};

// The rule for a file a command writes at `output`: std::nullopt when it
// may be written, else the refusal. Refused: one of `sources` itself (the
// same file by any name), an existing entry that is not a regular file, and
// an existing file unless `replace`.
[[nodiscard]] std::optional<OutputRefusal> outputRefusal(const std::filesystem::path& output,
                                                         const std::vector<std::filesystem::path>& sources,
                                                         bool replace);

// Why replacing a file of this owner and group would change its hands
// ("belongs to another user"); std::nullopt when this process can give the
// replacement the same owner and group.
[[nodiscard]] std::optional<std::string> ownershipChange(uid_t owner, gid_t group);

enum class Placement {
  Placed,
  TargetExists,  // without replacing: the name is taken (the file is left)
  Refused,       // replacing: the file belongs to another user (left as it was)
  Failed,        // errno says why
};

// Renames the complete file `from` (ours, beside `to`) to `to`. Without
// `replace` an existing `to` is never replaced, also on file systems whose
// rename cannot refuse (there a link, or at worst a look just before, does
// it). With `replace` an existing regular file's owner, group and mode pass
// to `from` first. `from` stays where it was unless Placed. `why` (may be
// null) receives a message naming `to` for Refused and Failed.
[[nodiscard]] Placement placeFile(const std::filesystem::path& from, const std::filesystem::path& to, bool replace,
                                  std::string* why = nullptr);

// `wanted` when no file of that name exists, else the first of
// "stem (2).ext", "stem (3).ext" ... that does not exist.
[[nodiscard]] std::filesystem::path freeFilePath(const std::filesystem::path& wanted);

// Moves the complete file `written` to `wanted`, or to the first free name
// after it when `wanted` exists (freeFilePath); an existing file is never
// replaced. Returns the name taken, or std::nullopt (and `written` removed)
// when the move failed; `error` then says why.
[[nodiscard]] std::optional<std::filesystem::path> placeNewFile(const std::filesystem::path& written,
                                                                const std::filesystem::path& wanted,
                                                                std::string& error);

}  // namespace lumora
