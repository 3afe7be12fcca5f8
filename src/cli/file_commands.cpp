// The flash card copy/move and the rename template from the command line.

#include "files/file_commands.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// A transfer's questions answered from the command line's options, so that
// the command runs the same checks as the windows and nothing ever waits on
// a terminal. Naming the target with --to asks for it to be made; --overwrite
// answers "Overwrite existing files?" with Yes, for the files there when it
// is asked (one that arrives during the run fails, reported, and stays as it
// is). A question no option answers is refused: the command stops before
// touching a file, and the refusal is its one-line error.
class CommandLineDialogue final : public files::TransferDialogue {
 public:
  CommandLineDialogue(fs::path source, fs::path target, bool overwrite)
      : m_source(std::move(source)), m_target(std::move(target)), m_overwrite(overwrite) {}

  void showError(const std::string& text) override {
    m_refusal = text;
    // The folder is named, as the window shows it in its box.
    if (text == files::kFlashCardCheckTexts.sourceInvalid) m_refusal += " (" + m_source.string() + ")";
  }
  bool confirm(const std::string& question) override {
    m_refusal = question + " (lumora-cli has no option that answers this)";
    return false;
  }
  bool confirmCreate(const std::string& question) override {
    (void)question;
    return true;
  }
  bool confirmOverwrite(const std::vector<std::string>& taken) override {
    if (m_overwrite) return true;
    m_refusal = std::string(files::kOverwriteQuestion) + " " + (m_target / taken.front()).string() +
                " exists (give --overwrite or --rename)";
    return false;
  }
  void runStarts() override {
    // Temporary files that killed runs left in the target folder go, as the
    // window clears the folders it shows; those of running transfers stay.
    (void)files::removeAbandonedTemporaryFiles(m_target);
  }
  void showStatus(const std::string& text) override { (void)text; }
  bool keepGoing() override { return true; }

  // Why the command stopped before its run.
  [[nodiscard]] const std::string& refusal() const { return m_refusal; }

 private:
  fs::path m_source;
  fs::path m_target;
  bool m_overwrite;
  std::string m_refusal;
};

}  // namespace

std::string runTransfer(const std::vector<std::string>& args) {
  const Options options(args, {"--pattern", "--from", "--to", "--rename"}, {"--copy", "--move", "--overwrite"});
  options.requireNoOperands();
  if (options.has("--copy") == options.has("--move")) throw UsageError("give exactly one of --copy and --move");
  files::TransferCommand command;
  command.mode = options.has("--copy") ? files::TransferMode::Copy : files::TransferMode::Move;
  command.pattern = options.required("--pattern");
  command.sourceFolder = options.required("--from");
  command.targetFolder = options.required("--to");
  command.targetShown = command.targetFolder.string();
  command.texts = files::kFlashCardCheckTexts;
  command.renameTemplate = options.value("--rename");
  if (command.renameTemplate && !files::isValidRenameTemplate(*command.renameTemplate)) {
    throw UsageError("option --rename: Formatting error in '" + *command.renameTemplate + "'");
  }
  imaging::CodecBackend codec;
  command.codec = &codec;
  CommandLineDialogue dialogue(command.sourceFolder, command.targetFolder, options.has("--overwrite"));
  const files::TransferCommandResult result = files::runTransferCommand(command, dialogue);
  if (!result.ran) throw UsageError(dialogue.refusal());
  const files::TransferRun& run = result.run;
  const files::TransferMode mode = command.mode;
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
  throw std::runtime_error(std::string(files::kNotAllTransferred) + " (" + std::to_string(run.total - run.done) +
                           " of " + std::to_string(run.total) + " failed)");
}

}  // namespace lumora::cli
