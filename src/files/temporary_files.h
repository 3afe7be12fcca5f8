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

#include <chrono>
#include <filesystem>
#include <string_view>

namespace lumora::files {

// Whether `fileName` (a bare name, no folder) has exactly the form above with
// a non-empty <name>. "a.jpg.tmp-123-45" yes; "a.jpg.tmp-", "a.jpg.tmp-123",
// "a.jpg.tmp-0123-45", "a.jpg.tmp-1-1234567", ".tmp-1-2" and "a.tmp" no.
[[nodiscard]] bool isOwnTemporaryName(std::string_view fileName);

// A temporary file is only taken as abandoned once it has not been written
// for this long, so a write still running (in this or another process) is
// never touched.
inline constexpr std::chrono::minutes kAbandonedTemporaryAge{60};

// Removes from `folder` (not its subfolders) each regular file whose name
// isOwnTemporaryName and whose modification time is more than `minimumAge`
// before `now`. Symbolic links, folders and files that cannot be examined are
// left alone; a folder that cannot be read removes nothing. Returns how many
// files were removed.
int removeAbandonedTemporaryFiles(const std::filesystem::path& folder,
                                  std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now(),
                                  std::chrono::seconds minimumAge = kAbandonedTemporaryAge);

}  // namespace lumora::files
