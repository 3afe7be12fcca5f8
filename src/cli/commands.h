#pragma once

// The subcommands of lumora-cli. Each returns the JSON document to print on
// standard output and throws UsageError for bad input; those that take
// several files print a line per file themselves (cli/file_runs.h).

#include <string>
#include <vector>

namespace lumora::cli {

// fit --size WxH [--rotation DEG] [--crop L,T,R,B] --bounds BXxBY
//     --fit-mode MODE --dpi XxY --usable WxH [--refit]
[[nodiscard]] std::string runFit(const std::vector<std::string>& args);

// layout --session FILE.ses --dpi XxY --page WxH [--margins L,R,T,B]
//        [--metric] [--write OUT.ses]
[[nodiscard]] std::string runLayout(const std::vector<std::string>& args);
// package IMAGE... --name NAME [--packages FILE] [--session IN.ses] --dpi XxY
//         --page WxH [--fit-mode MODE] [--write OUT.ses] | package --list:
// the photos added as a print package and laid out, or the packages listed
[[nodiscard]] std::string runPackage(const std::vector<std::string>& args);

// settings [FILE] | settings --write-defaults FILE
[[nodiscard]] std::string runSettings(const std::vector<std::string>& args);

// filter-file FILE.flt | filter-file --stem IMAGE
[[nodiscard]] std::string runFilterFile(const std::vector<std::string>& args);

// info IMAGE...: the camera information texts, with the numbers in them
[[nodiscard]] std::string runInfo(const std::vector<std::string>& args);
// decode IMAGE... -o OUT.bmp|-|DIR [--scale 1|2|4|8]
[[nodiscard]] std::string runDecode(const std::vector<std::string>& args);
// xform IMAGE -o OUT.jpg --op OP [--overwrite]
[[nodiscard]] std::string runTransform(const std::vector<std::string>& args);
// thumb IMAGE... --cell WxH -o OUT.bmp|-|DIR [--cache-dir DIR]
[[nodiscard]] std::string runThumbnail(const std::vector<std::string>& args);
// check IMAGE...: shown or excluded by the file panel, and why
[[nodiscard]] std::string runCheck(const std::vector<std::string>& args);
// contact-sheet FOLDER|FILE... --columns N --pdf OUT.pdf [--date] [--paper P]
//               [--dpi N] [--orientation O] [--cache-dir DIR]: the photos
//               as a contact sheet, file names under the pictures
[[nodiscard]] std::string runContactSheet(const std::vector<std::string>& args);

// filter IMAGE -o OUT.(bmp|png|tif) [--filter FILE.flt] [--no-filter]
[[nodiscard]] std::string runFilter(const std::vector<std::string>& args);
// apply IMAGE... --filter FILE.flt [--tif] [--quality N] [--workers N]:
// new "{L}" images beside each, filtered, made `workers` at a time
[[nodiscard]] std::string runApply(const std::vector<std::string>& args);
// resample IN -o OUT --size WxH [--filter bicubic|mitchell]
[[nodiscard]] std::string runResample(const std::vector<std::string>& args);
// prepare IMAGE --placement L,T,R,B --dpi XxY [--fit-mode M] [--threshold N]
//         [--filter bicubic|mitchell] [--prescale] -o OUT.bmp
[[nodiscard]] std::string runPrepare(const std::vector<std::string>& args);

// print SESSION.ses --pdf OUT.pdf | --printer NAME [--borderless
//       [--overspray MM]] [--dpi N] [--paper P] [--orientation O] [--info]
//       [--hairline] [--threshold N] [--interp bicubic|mitchell] [--prescale]
[[nodiscard]] std::string runPrint(const std::vector<std::string>& args);
// printer-papers NAME: the queue's paper sizes, margins and borderless ones
[[nodiscard]] std::string runPrinterPapers(const std::vector<std::string>& args);
// calibration-sheet (--printer NAME | --pdf OUT.pdf) [--paper P]
//                   [--orientation O] [--dpi N]
[[nodiscard]] std::string runCalibrationSheet(const std::vector<std::string>& args);
// calibrate --printer NAME [--paper P] [--orientation O]
//           [--measured AX,AY,AB,AC [--mm] | --forget]
[[nodiscard]] std::string runCalibrate(const std::vector<std::string>& args);

// rename-sample TEMPLATE [IMAGE]: the "Sample" text, and with IMAGE its
// date and the name the template gives it
[[nodiscard]] std::string runRenameSample(const std::vector<std::string>& args);
// transfer --copy|--move --pattern PATTERN --from DIR --to DIR
//          [--rename TEMPLATE] [--overwrite]
[[nodiscard]] std::string runTransfer(const std::vector<std::string>& args);

// hotfolder --watch DIR --bounds WxH (--printer NAME | --pdf-dir DIR)
//           [--after SECONDS | --page-full] ...: photos printed as they
//           come, a JSON line a page, until SIGINT or SIGTERM
[[nodiscard]] std::string runHotFolder(const std::vector<std::string>& args);

[[nodiscard]] std::string usageText();
// "usage: lumora-cli " and the lines of usageText for `command`.
[[nodiscard]] std::string commandUsage(const std::string& command);

}  // namespace lumora::cli
