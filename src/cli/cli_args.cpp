/*
 * Turns a command's argument list into valued options, switches and operands, and parses option
 * values strictly. The constructor first scans for the ending "--" and for valued options left
 * without a value. It then hands only the arguments before that "--" to CLI11, and appends
 * everything after it to the operands untouched. The accessors only read the three members the
 * constructor fills. The value parsers share split and the whole-text number checks, and every bad
 * input ends in a UsageError.
 */
#include "cli/cli_args.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace lumora::cli {

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
                 const std::set<std::string>& switches) {
  // The options end at the first "--" that is not an option's value; what
  // follows it is operands, whatever it looks like. A valued option needs a
  // value of its own: the next option or "--" is none.
  size_t optionsEnd = args.size();
  // Example: in {"--dpi", "300x300", "a.jpg", "--", "-x.jpg"} the value at index 1 is stepped
  // over, so optionsEnd becomes 3 and "-x.jpg" is later appended as an operand. A "--" right after
  // a valued option is refused as a missing value, not taken as that value.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      optionsEnd = i;
      break;
    }
    if (!valued.count(args[i])) continue;
    if (i + 1 == args.size() || args[i + 1] == "--" || valued.count(args[i + 1]) || switches.count(args[i + 1])) {
      throw UsageError("option " + args[i] + " needs a value");
    }
    ++i;
  }
  // CLI11 parses; anything it does not know is left over and refused here
  // by our own words, the first of it named.
  CLI::App parser;
  parser.allow_extras(true);
  // "--help" is answered before a command runs, with our own usage.
  parser.set_help_flag();
  std::map<std::string, CLI::Option*> options;
  for (const std::string& name : valued) {
    // Binding to m_values[name] creates an empty entry for every valued option; those never given
    // are erased after parsing. TakeLast keeps the last of repeated values: "--dpi 1x1 --dpi 2x2"
    // gives "2x2".
    options[name] = parser.add_option(name, m_values[name])->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  std::map<std::string, CLI::Option*> flags;
  for (const std::string& name : switches) flags[name] = parser.add_flag(name);
  parser.add_option("operands", m_operands);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rend() - static_cast<std::ptrdiff_t>(optionsEnd), args.rend());
  try {
    parser.parse(reversed);
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }
  if (!parser.remaining().empty()) {
    throw UsageError("unknown option '" + parser.remaining().front() +
                     "' (to name a file that starts with '-', put -- before it)");
  }
  if (optionsEnd < args.size()) m_operands.insert(m_operands.end(), args.begin() + optionsEnd + 1, args.end());
  for (const auto& [name, option] : options) {
    // Without this erase, has() and value() would report an empty value for every valued option
    // that was never given.
    if (option->count() == 0) m_values.erase(name);
  }
  for (const auto& [name, flag] : flags) {
    if (flag->count() > 0) m_switches.insert(name);
  }
}

void Options::requireNoOperands() const {
  if (!m_operands.empty()) throw UsageError("unexpected argument '" + m_operands.front() + "'");
}

std::vector<std::string> Options::files(const std::string& what, size_t least, size_t most) const {
  if (m_operands.size() < least) throw UsageError(what + " is required");
  if (m_operands.size() > most) {
    throw UsageError("unexpected argument '" + m_operands[most] + "'" +
                     (most == 1 ? " (expected one " + what + ")" : ""));
  }
  for (const std::string& operand : m_operands) {
    if (operand == "-") throw UsageError(standardInputRefusal());
  }
  return m_operands;
}

std::string standardInputRefusal() {
  return "'-' stands for standard input, which is not read here; name the file (./- for a file named '-')";
}

bool Options::has(const std::string& name) const {
  return m_switches.count(name) || m_values.count(name);
}

std::optional<std::string> Options::value(const std::string& name) const {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return std::nullopt;
  return found->second;
}

std::string Options::required(const std::string& name) const {
  const auto found = value(name);
  if (!found) throw UsageError("option " + name + " is required");
  return *found;
}

namespace {

// from_chars accepts no leading blank or '+', and end must reach the last character: "12" and "-3"
// pass, while " 12", "+12", "12px" and an out-of-range "99999999999" fail.
bool parseWholeInt(std::string_view text, int32_t& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

bool parseWholeReal(std::string_view text, double& out) {
  // '+' is refused here; isfinite rejects the "inf" and "nan" that from_chars accepts, and an
  // out-of-range exponent fails through the error code.
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

// Every separator yields a part, empty ones included: "300x600" gives {"300", "600"}, "300x" gives
// {"300", ""}, and "" gives {""}, so callers check the count and the empty parts fail to parse.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

[[noreturn]] void malformed(const std::string& option, const std::string& text, const std::string& expected) {
  throw UsageError("option " + option + ": malformed value '" + text + "' (expected " + expected + ")");
}

}  // namespace

IntPair parseIntPair(const std::string& option, const std::string& text, int32_t minimum) {
  const auto parts = split(text, 'x');
  IntPair pair;
  if (parts.size() != 2 || !parseWholeInt(parts[0], pair.first) || !parseWholeInt(parts[1], pair.second) ||
      pair.first < minimum || pair.second < minimum) {
    malformed(option, text, "WxH, whole numbers of at least " + std::to_string(minimum));
  }
  return pair;
}

RealPair parseRealPair(const std::string& option, const std::string& text) {
  const auto parts = split(text, 'x');
  RealPair pair;
  if (parts.size() != 2 || !parseWholeReal(parts[0], pair.first) || !parseWholeReal(parts[1], pair.second)) {
    malformed(option, text, "AxB, two numbers");
  }
  return pair;
}

std::vector<double> parseRealList(const std::string& option, const std::string& text, size_t count) {
  const auto parts = split(text, ',');
  std::vector<double> values(parts.size());
  bool good = parts.size() == count;
  for (size_t i = 0; good && i < parts.size(); ++i) good = parseWholeReal(parts[i], values[i]);
  if (!good) malformed(option, text, std::to_string(count) + " numbers separated by commas");
  return values;
}

double parseReal(const std::string& option, const std::string& text) {
  double value = 0;
  if (!parseWholeReal(text, value)) malformed(option, text, "a number");
  return value;
}

void warn(const std::string& command, const std::string& text) {
  std::cerr << "lumora-cli " << command << ": " << text << '\n';
}

std::string fileFailure(const std::string& file, std::string reason) {
  std::replace(reason.begin(), reason.end(), '\r', ' ');
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  if (reason.empty()) reason = "cannot be read";
  // Example: for file "a.jpg", the reason "a.jpg: truncated\n" is returned as "a.jpg: truncated "
  // with no prefix, while "truncated" becomes "a.jpg: truncated". An empty file name never counts
  // as already named.
  if (!file.empty() && reason.find(file) != std::string::npos) return reason;
  return file + ": " + reason;
}

}  // namespace lumora::cli
