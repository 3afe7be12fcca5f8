// lumora-cli: the core of Lumora for scripts and tests. JSON on standard
// output; bad input gives one line on standard error and exit status 2.

#include <clocale>
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "common/process_setup.h"

int main(int argc, char** argv) {
  lumora::setUpProcess();
  // Dates in captions are written as the user's locale writes them.
  std::setlocale(LC_TIME, "");
  using Command = std::function<std::string(const std::vector<std::string>&)>;
  const std::map<std::string, Command> commands{
      {"fit", lumora::cli::runFit},
      {"layout", lumora::cli::runLayout},
      {"package", lumora::cli::runPackage},
      {"settings", lumora::cli::runSettings},
      {"filter-file", lumora::cli::runFilterFile},
      {"info", lumora::cli::runInfo},
      {"decode", lumora::cli::runDecode},
      {"xform", lumora::cli::runTransform},
      {"check", lumora::cli::runCheck},
      {"thumb", lumora::cli::runThumbnail},
      {"contact-sheet", lumora::cli::runContactSheet},
      {"print", lumora::cli::runPrint},
      {"printer-papers", lumora::cli::runPrinterPapers},
      {"calibration-sheet", lumora::cli::runCalibrationSheet},
      {"calibrate", lumora::cli::runCalibrate},
      {"filter", lumora::cli::runFilter},
      {"apply", lumora::cli::runApply},
      {"resample", lumora::cli::runResample},
      {"prepare", lumora::cli::runPrepare},
      {"rename-sample", lumora::cli::runRenameSample},
      {"transfer", lumora::cli::runTransfer},
      {"hotfolder", lumora::cli::runHotFolder},
  };
  if (argc < 2) {
    std::cerr << "lumora-cli: missing command (try lumora-cli --help)\n";
    return 2;
  }
  if (std::string(argv[1]) == "--version") {
    std::cout << "lumora-cli " << LUMORA_VERSION << '\n';
    return 0;
  }
  if (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::cout << lumora::cli::usageText();
    return 0;
  }
  const auto command = commands.find(argv[1]);
  if (command == commands.end()) {
    std::cerr << "lumora-cli: unknown command '" << argv[1] << "'\n";
    return 2;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  // "COMMAND --help" asks for that command's usage, whatever else is given
  // before "--" (after it, "--help" is a file name).
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::cout << lumora::cli::commandUsage(argv[1]);
      return 0;
    }
  }
  try {
    // A command that sent its picture to standard output has no report.
    const std::string output = command->second(args);
    if (!output.empty()) std::cout << output << '\n';
    // A full disk or a closed pipe must not pass for success.
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "lumora-cli " << argv[1] << ": cannot write to standard output\n";
      return 1;
    }
    return 0;
  } catch (const lumora::cli::ReportedFailure& failure) {
    // Each failing file has had its line; the lines before them still count.
    std::cout.flush();
    return failure.status();
  } catch (const lumora::cli::UsageError& error) {
    std::cerr << "lumora-cli " << argv[1] << ": " << error.what() << '\n';
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "lumora-cli " << argv[1] << ": " << error.what() << '\n';
    return 1;
  }
}
