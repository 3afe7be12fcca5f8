// package: photos added to a queue as a print package, laid out for a page
// and written as a session; or the packages of a file listed.

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "common/line_file.h"
#include "document/print_document.h"
#include "imaging/codec_backend.h"
#include "persist/layout_file.h"
#include "persist/program_folders.h"
#include "queue/bound_fitting.h"
#include "queue/print_packages.h"

namespace lumora::cli {

namespace fs = std::filesystem;

namespace {

// The text must equal a mode's display text exactly, so "rotate image" is refused; the error
// spells out the accepted forms.
queue::FitMode parseFitMode(const std::string& text) {
  for (queue::FitMode mode : queue::kFitModes) {
    if (queue::fitModeText(mode) == text) return mode;
  }
  throw UsageError("option --fit-mode: unknown mode '" + text +
                   "' (expected \"Rotate Image\", \"Rotate Bounds\" or \"Crop Image\")");
}

// The file the window keeps its packages in, unless one is named.
fs::path packagesFileOf(const Options& options) {
  // A named packages file must be a regular file. Otherwise the file sits in the settings folder,
  // which is worked out from the current folder and the user's folder variables, so a current
  // folder that cannot be read is a usage error.
  if (auto named = options.value("--packages")) {
    requireInputFile(*named);
    return *named;
  }
  std::error_code error;
  const fs::path here = fs::current_path(error);
  if (error) throw UsageError("the current folder cannot be read: give --packages FILE");
  return persist::programFolders(here, persist::userFolderVariables()).settings / queue::kPrintPackagesFileName;
}

const queue::PrintPackage& packageNamed(const std::vector<queue::PrintPackage>& packages, const std::string& name,
                                        const fs::path& file) {
  // The name as the menus show it; any letter case when that is the only match.
  const auto exact = std::find_if(packages.begin(), packages.end(),
                                  [&name](const queue::PrintPackage& package) { return package.name == name; });
  // An exact match wins. Only when there is none does the first package whose ASCII upper-cased
  // name equals the upper-cased request count, so "wallet" finds "Wallet".
  if (exact != packages.end()) return *exact;
  const auto loose = std::find_if(packages.begin(), packages.end(), [&name](const queue::PrintPackage& package) {
    return toUpperAscii(package.name) == toUpperAscii(name);
  });
  if (loose != packages.end()) return *loose;
  // The error lists every package name in the file, comma-separated, so the user can see the names
  // that would be accepted.
  std::string known;
  for (const queue::PrintPackage& package : packages) known += (known.empty() ? "" : ", ") + package.name;
  throw UsageError("option --name: no package named '" + name + "' in " + file.string() +
                   (known.empty() ? " (it holds none)" : " (it holds: " + known + ")"));
}

void writePackage(JsonWriter& json, const queue::PrintPackage& package) {
  json.beginObject();
  json.key("name").value(package.name);
  // "prints" is the package's total as packagePrintCount gives it, and each size follows as its
  // count with width and height in inches.
  json.key("prints").value(queue::packagePrintCount(package));
  json.key("sizes").beginArray();
  for (const queue::PackageSize& size : package.sizes) {
    json.beginObject();
    json.key("count").value(size.count);
    json.key("width").value(size.widthInches);
    json.key("height").value(size.heightInches);
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace

std::string runPackage(const std::vector<std::string>& args) {
  const Options options(args, {"--name", "--packages", "--session", "--dpi", "--page", "--fit-mode", "--write"},
                        {"--list", "--overwrite"});
  const fs::path packagesFile = packagesFileOf(options);
  const queue::PackagesRead read = queue::readPrintPackages(packagesFile);
  // A damaged file still gives what could be read of it.
  for (const std::string& problem : read.problems) warn("package", problem);

  JsonWriter json;
  // List mode takes no image operands and reports the file's read problems in the JSON as well,
  // after they were already warned about on standard error.
  if (options.has("--list")) {
    options.requireNoOperands();
    json.beginObject();
    json.key("file").value(packagesFile.string());
    json.key("packages").beginArray();
    for (const queue::PrintPackage& package : read.packages) writePackage(json, package);
    json.endArray();
    json.key("problems").beginArray();
    for (const std::string& problem : read.problems) json.value(problem);
    json.endArray();
    json.endObject();
    return json.text();
  }

  // At least one image, with no upper limit.
  const std::vector<std::string> images = options.files("IMAGE", 1, SIZE_MAX);
  const queue::PrintPackage& package = packageNamed(read.packages, options.required("--name"), packagesFile);
  // Both values are pairs parsed by parseIntPair with a least value of 1, so a zero dpi or zero
  // page side is refused before any work.
  const IntPair dpi = parseIntPair("--dpi", options.required("--dpi"), 1);
  const IntPair page = parseIntPair("--page", options.required("--page"), 1);
  const std::optional<std::string> sessionPath = options.value("--session");
  const bool overwrite = options.has("--overwrite");
  // Every input is checked before anything is read. The session is added to the sources so that
  // --write can never replace it, nor any of the photos.
  for (const std::string& image : images) requireInputFile(image);
  if (sessionPath) requireInputFile(*sessionPath);
  std::vector<std::string> sources = images;
  if (sessionPath) sources.push_back(*sessionPath);
  // The output is refused here, before the document is built, so that a refused name costs no
  // work.
  if (auto out = options.value("--write")) checkOutput(*out, sources, overwrite);

  queue::FixedPrintDevice device(dpi.first, dpi.second, {page.first, page.second});
  imaging::CodecBackend codec;
  document::PrintDocument doc(device, codec, fs::current_path());
  persist::Settings settings = persist::defaultSettings(fs::current_path());
  // Captions use a default PrinterFont instead of the one from the default settings.
  settings.printerFont = persist::fontSettingOf(queue::PrinterFont{});
  doc.applySettings(settings);
  std::vector<std::string> problems;
  if (sessionPath) {
    const std::optional<persist::SessionRead> session = persist::readSessionFile(*sessionPath);
    if (!session) throw UsageError(*sessionPath + ": cannot be read");
    if (session->refusal) throw UsageError(*session->refusal);
    // Each session problem is flattened to one line and prefixed with the session's name. These
    // problems are held back and warned about only after the output is written.
    for (std::string& problem : doc.openSession(*session)) {
      std::replace(problem.begin(), problem.end(), '\n', ' ');
      problems.push_back(*sessionPath + ": " + problem);
    }
  }
  // The session's own fit mode unless one is given here.
  if (auto mode = options.value("--fit-mode")) (void)doc.setFitMode(parseFitMode(*mode));

  // addPackage stops at the first photo it cannot fit and names it in stoppedAt. An empty refusal
  // then means a side of no pixels, and the whole run fails as bad input.
  const queue::AddOutcome outcome = doc.addPackage(images, package);
  if (outcome.stoppedAt) {
    throw UsageError(fileFailure(*outcome.stoppedAt,
                                 outcome.refusal.empty() ? "cannot be fitted: a side of no pixels" : outcome.refusal));
  }
  const queue::PrintQueue& queue = doc.printQueue();
  if (auto out = options.value("--write")) {
    // The session is written from the document's layout lines, its queue and the device's dpi,
    // through writeOutput's temporary file.
    writeOutput(*out, overwrite, [&](const fs::path& file) {
      return writeFileAtomically(
          file, persist::sessionFileContent(doc.layoutLines(), queue, doc.metrics().dpiX, doc.metrics().dpiY));
    });
  }
  for (const std::string& problem : problems) warn("package", problem);
  // Photos that could not be read were skipped by addPackage, and each one gets its own line on
  // standard error.
  for (const std::string& file : outcome.unreadable) {
    std::cerr << "lumora-cli package: " << fileFailure(file, "cannot be read as an image: not added") << '\n';
  }

  json.beginObject();
  json.key("package").value(package.name);
  json.key("added").value(outcome.added);
  json.key("pageCount").value(queue.pageCount());
  json.key("status").value(doc.statusText());
  json.key("unreadable").beginArray();
  for (const std::string& file : outcome.unreadable) json.value(file);
  json.endArray();
  json.key("entries").beginArray();
  for (const queue::QueueEntry& entry : queue.entries()) {
    json.beginObject();
    json.key("file").value(entry.fileName);
    json.key("line").value(entry.line);
    json.key("left").value(entry.placement.left);
    json.key("top").value(entry.placement.top);
    json.key("right").value(entry.placement.right);
    json.key("bottom").value(entry.placement.bottom);
    json.key("page").value(entry.page);
    json.endObject();
  }
  json.endArray();
  if (auto out = options.value("--write")) json.key("output").value(*out);
  json.endObject();
  // With unreadable photos, the JSON is printed here and ReportedFailure(2) follows. main prints
  // nothing more for that exception, so the report still appears once while the exit status is 2.
  if (outcome.unreadable.empty()) return json.text();
  // The rest was added and written; the photos left out still fail the run.
  std::cout << json.text() << '\n';
  throw ReportedFailure(2);
}

}  // namespace lumora::cli
