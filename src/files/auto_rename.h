#pragma once

// Names made from the date a picture was taken: the rename template of the
// flash card window and of "Auto Rename Images".
//
// Template language: the template is copied character by character, except
// that "?" and the character after it are replaced: "?y" year (4 digits),
// "?m" month, "?d" day, "?h" hour (24-hour clock), "?n" minute, "?s" second
// (2 digits each), "?o" the old file name without folder and last extension;
// the letter may be of either case. "?" before any other character gives
// nothing (both go), and so does a "?" at the very end. The source's
// extension is never part of the template: it is appended to the name.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::imaging {
class ImageCodec;
}

namespace lumora::files {

// A file's modification time as "yyyy:mm:dd hh:nn:ss" in local time, the
// form of a camera's date; empty when the file cannot be read.
[[nodiscard]] std::string modificationTimeText(const std::filesystem::path& file);

inline constexpr std::string_view kDefaultRenameTemplate = "?y-?m-?d ?h.?n.?s";
inline constexpr std::string_view kFormattingError = "Formatting error";

// A template holding "/", "\", ":", "*", "<", ">", "|" or "??" is invalid,
// and so is an empty one (it would name every file ".ext") and one that
// starts with "." (every name would be hidden: "." gives "..jpg").
[[nodiscard]] bool isValidRenameTemplate(std::string_view renameTemplate);

// The template expanded with `dateTime` ("yyyy:mm:dd hh:nn:ss", fields taken
// by position) and `oldName`. A date shorter than 19 characters gives empty
// fields. Assumes nothing about validity: callers check it first.
[[nodiscard]] std::string expandRenameTemplate(std::string_view renameTemplate, std::string_view dateTime,
                                               std::string_view oldName);

// "yyyy:mm:dd hh:nn:ss" of a moment in local time.
[[nodiscard]] std::string localDateTimeText(std::time_t moment);

// The "Sample" panel: "Formatting error" for an invalid template, otherwise
// the template expanded with `now` and "oldname" (no extension).
[[nodiscard]] std::string renameSample(std::string_view renameTemplate, std::time_t now);

// The date a file's name is made from: the camera date of its Exif data or
// text records (read by the camera information reader; no picture is
// decoded) when it is a 19-character "yyyy:mm:dd hh:nn:ss" with digits in
// every field, else the file's modification time in local time. A camera
// date with anything but digits in its fields is not trusted, so a file
// cannot smuggle a "/" or ".." into a name. Empty when the file cannot be
// read at all.
//
// With a `codec`, the camera date of the files whose information only a
// codec library reaches (imaging::ImageCodec::readCameraFacts: a HEIC or
// AVIF file's Exif block, a camera raw file's shot facts) is asked of it
// first; without one, those files are dated by their own reader alone.
[[nodiscard]] std::string fileDateText(const std::filesystem::path& file, imaging::ImageCodec* codec = nullptr);

// The target of a file, or why it has none.
struct RenameTarget {
  std::filesystem::path path;  // empty when there is none
  std::string problem;         // why there is none, naming the file
};

// The full target path of `source` in `folder`: the expanded name plus "."
// and the source's extension (none when it has none); when that name is in
// use, the first free of name(0001).ext ... name(9999).ext. None when the
// template is invalid, the file's date cannot be read, the expanded name is
// empty or would be hidden (starts with "." where the source's own name
// does not), the name is longer than a file name may be, or no name is
// free.
// The date is fileDateText's (with `codec` when given).
[[nodiscard]] RenameTarget findRenameTarget(const std::filesystem::path& source, const std::filesystem::path& folder,
                                            std::string_view renameTemplate, imaging::ImageCodec* codec = nullptr);

// findRenameTarget's path alone.
[[nodiscard]] std::filesystem::path autoRenameTarget(const std::filesystem::path& source,
                                                     const std::filesystem::path& folder,
                                                     std::string_view renameTemplate,
                                                     imaging::ImageCodec* codec = nullptr);

// The extension of a bare file name: the text after its last "."; empty
// when it has none.
[[nodiscard]] std::string_view fileExtension(std::string_view fileName);

}  // namespace lumora::files
