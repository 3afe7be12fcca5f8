#pragma once

// Our own temporary files left behind by a run that was killed mid-write.
//
// Every file we write whole goes through writeFileAtomically
// (common/line_file.cpp), which writes "<name>.tmp-<pid>-<number>" beside the
// target and renames it over the target when complete: <pid> is the writer's
// process id and <number> a random number below 1000000, both plain decimal
// as std::to_string gives them (no sign, no leading zero). A run that dies
// between the two steps leaves that file beside the photos for good; these
// functions find and remove such files, and nothing else.

#include <filesystem>
#include <string_view>

namespace lumora::files {

// Whether `fileName` (a bare name, no folder) has exactly the form above with
// a non-empty <name>. "a.jpg.tmp-123-45" yes; "a.jpg.tmp-", "a.jpg.tmp-123",
// "a.jpg.tmp-0123-45", "a.jpg.tmp-1-1234567", ".tmp-1-2" and "a.tmp" no.
[[nodiscard]] bool isOwnTemporaryName(std::string_view fileName);

// Whether the process that wrote a temporary file of that name is gone:
// its <pid> names no running process. A name not of the form above is
// never stale.
[[nodiscard]] bool isStaleTemporaryName(std::string_view fileName);

// Removes from `folder` (not its subfolders) each regular file whose name
// isOwnTemporaryName and whose writer is gone (isStaleTemporaryName). Its
// time does not count: a transfer gives its temporary file the photo's old
// time long before it is put in place, and a write still running, in this
// or another process, must never be touched. Symbolic links, folders and
// files that cannot be examined are left alone; a folder that cannot be
// read removes nothing. Returns how many files were removed.
int removeAbandonedTemporaryFiles(const std::filesystem::path& folder);

}  // namespace lumora::files
