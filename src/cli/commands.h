#pragma once

// The subcommands of lumora-cli. Each returns the JSON document to print on
// standard output and throws UsageError for bad input.

#include <string>
#include <vector>

namespace lumora::cli {

// fit --size WxH [--rotation DEG] [--crop L,T,R,B] --bounds BXxBY
//     --fit-mode MODE --dpi XxY --usable WxH [--refit]
[[nodiscard]] std::string runFit(const std::vector<std::string>& args);

// layout --session FILE.ses --dpi XxY --page WxH [--margins L,R,T,B]
//        [--metric] [--write OUT.ses]
[[nodiscard]] std::string runLayout(const std::vector<std::string>& args);

// settings [FILE] | settings --write-defaults FILE
[[nodiscard]] std::string runSettings(const std::vector<std::string>& args);

// filter-file FILE.flt | filter-file --stem IMAGE
[[nodiscard]] std::string runFilterFile(const std::vector<std::string>& args);

[[nodiscard]] std::string usageText();

}  // namespace lumora::cli
