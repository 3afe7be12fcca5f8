// The flash card copy/move and the rename template from the command line.

#include <ctime>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "files/auto_rename.h"
#include "files/file_grid.h"
#include "files/file_transfer.h"
#include "files/temporary_files.h"
#include "imaging/codec_backend.h"

namespace lumora::cli {

namespace fs = std::filesystem;

std::string runRenameSample(const std::vector<std::string>& arguments) {
  const std::vector<std::string> args = Options(arguments, {}, {}).operands();
  if (args.empty() || args.size() > 2) throw UsageError("expected TEMPLATE [IMAGE]");
  const std::string& renameTemplate = args[0];
  const bool valid = files::isValidRenameTemplate(renameTemplate);
  JsonWriter json;
  json.beginObject();
  json.key("template").value(renameTemplate);
  json.key("valid").value(valid);
  json.key("sample").value(files::renameSample(renameTemplate, std::time(nullptr)));
  if (args.size() == 2) {
    const fs::path image = args[1];
    requireInputFile(image.string());
    imaging::CodecBackend codec;
    const std::string date = files::fileDateText(image, &codec);
    if (date.empty()) throw UsageError(fileFailure(image.string(), "its date cannot be read"));
    json.key("date").value(date);
    // The name it would take in its own folder, were that folder empty.
    std::string name;
    if (valid) {
      const std::string fileName = image.filename().string();
      const std::string_view extension = files::fileExtension(fileName);
      const std::string stem =
          extension.empty() ? fileName : fileName.substr(0, fileName.size() - extension.size() - 1);
      name = files::expandRenameTemplate(renameTemplate, date, stem);
      if (!extension.empty()) name += "." + std::string(extension);
    }
    json.key("name").value(name);
  }
  json.endObject();
  return json.text();
}

std::string runTransfer(const std::vector<std::string>& args) {
  const Options options(args, {"--pattern", "--from", "--to", "--rename"}, {"--copy", "--move", "--overwrite"});
  options.requireNoOperands();
  if (options.has("--copy") == options.has("--move")) throw UsageError("give exactly one of --copy and --move");
  const files::TransferMode mode = options.has("--copy") ? files::TransferMode::Copy : files::TransferMode::Move;
  const std::string pattern = options.required("--pattern");
  const fs::path from = options.required("--from");
  const fs::path to = options.required("--to");
  const std::optional<std::string> renameTemplate = options.value("--rename");
  if (renameTemplate && !files::isValidRenameTemplate(*renameTemplate)) {
    throw UsageError("option --rename: Formatting error in '" + *renameTemplate + "'");
  }
  std::error_code error;
  if (!fs::is_directory(from, error)) throw UsageError("The \"from\" folder is invalid. (" + from.string() + ")");
  // The window asks before making the folder; asking for the transfer is
  // taken as the answer here.
  if (!fs::is_directory(to, error)) {
    fs::create_directories(to, error);
    if (error || !fs::is_directory(to, error)) throw UsageError("Cannot create the directory: " + to.string() + ".");
  }
  if (fs::equivalent(from, to, error)) throw UsageError("The \"from\" and \"to\" folders are the same.");
  // Temporary files that killed runs left in the target folder go, as the
  // window clears the folders it shows; those of running transfers stay.
  (void)files::removeAbandonedTemporaryFiles(to);
  const std::vector<fs::path> sources = files::transferSources(from, pattern);
  // Replacing files is never silent: it needs --overwrite, as the window
  // asks "Overwrite existing files?". A file that arrives while the run
  // goes is not replaced without it either: that file fails, reported.
  files::OverwriteConsent consent;
  consent.everyFile = options.has("--overwrite");
  if (!renameTemplate && !consent.everyFile) {
    const std::vector<std::string> taken = files::takenTargetNames(sources, to);
    if (!taken.empty()) {
      throw UsageError("Overwrite existing files? " + (to / taken.front()).string() +
                       " exists (give --overwrite or --rename)");
    }
  }
  imaging::CodecBackend codec;
  const files::TransferRun run =
      files::transferFiles(sources, to, mode, renameTemplate ? &*renameTemplate : nullptr, consent, {}, {}, &codec);
  JsonWriter json;
  json.beginObject();
  json.key("mode").value(mode == files::TransferMode::Copy ? "copy" : "move");
  json.key("total").value(run.total);
  json.key("done").value(run.done);
  json.key("status").value(files::transferCompleteText(run.done, run.total, mode));
  json.key("files").beginArray();
  for (const files::TransferredFile& file : run.files) {
    json.beginObject();
    json.key("source").value(file.source.string());
    json.key("target").value(file.target.string());
    json.key("ok").value(file.status.ok());
    if (!file.status.ok()) {
      json.key("error").value(file.status.message());
      warn("transfer", file.status.message());
    }
    json.endObject();
  }
  json.endArray();
  json.endObject();
  if (run.done == run.total) return json.text();
  // The report still goes out; the status says not everything went.
  std::cout << json.text() << '\n';
  throw std::runtime_error("Not all files were copied/moved. (" + std::to_string(run.total - run.done) + " of " +
                           std::to_string(run.total) + " failed)");
}

}  // namespace lumora::cli
