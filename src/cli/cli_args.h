#pragma once

// Command-line options of lumora-cli: "--name value" pairs and "--flag"
// switches, and the operands (the files) among them. An argument that starts
// with "-" is an option, but for "-" alone; after "--" every argument is an
// operand, so a file named "-dash.jpg" is given as "-- -dash.jpg". Values are
// parsed strictly: a malformed value is an error that names the option and
// the text found.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::cli {

// Bad input: printed as one line on standard error, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad input already reported, each file on its own line: the command ends
// with `status` and says nothing more.
class ReportedFailure : public std::runtime_error {
 public:
  explicit ReportedFailure(int status) : std::runtime_error("failures reported"), m_status(status) {}
  [[nodiscard]] int status() const { return m_status; }

 private:
  int m_status;
};

class Options {
 public:
  // `valued` names the options that take a value, `switches` those that
  // do not; any other option is refused. A valued option takes the next
  // argument whatever it is ("-o -", "--threshold -5"), unless that is one
  // of the options or "--".
  Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
          const std::set<std::string>& switches);

  [[nodiscard]] bool has(const std::string& name) const;
  [[nodiscard]] std::optional<std::string> value(const std::string& name) const;
  [[nodiscard]] std::string required(const std::string& name) const;

  // The arguments that are neither options nor their values, in order.
  [[nodiscard]] const std::vector<std::string>& operands() const { return m_operands; }
  // Throws UsageError naming the first operand, for commands that take none.
  void requireNoOperands() const;
  // The operands as files to read, named `what` ("IMAGE") in the messages:
  // between `least` and `most` of them. "-" is refused: no command reads
  // standard input.
  [[nodiscard]] std::vector<std::string> files(const std::string& what, size_t least, size_t most) const;
  // The single operand of a command that reads one file.
  [[nodiscard]] std::string file(const std::string& what) const { return files(what, 1, 1).front(); }

 private:
  std::map<std::string, std::string> m_values;
  std::set<std::string> m_switches;
  std::vector<std::string> m_operands;
};

// Why "-" is no file name here, and how to name a file called "-".
[[nodiscard]] std::string standardInputRefusal();

struct IntPair {
  int32_t first = 0;
  int32_t second = 0;
};
struct RealPair {
  double first = 0;
  double second = 0;
};

// "300x600": two whole numbers at least `minimum`.
[[nodiscard]] IntPair parseIntPair(const std::string& option, const std::string& text, int32_t minimum);
// "4x6", "4.25x6": two finite reals.
[[nodiscard]] RealPair parseRealPair(const std::string& option, const std::string& text);
// "0.1,0,0.9,1": exactly `count` finite reals.
[[nodiscard]] std::vector<double> parseRealList(const std::string& option, const std::string& text, size_t count);
[[nodiscard]] double parseReal(const std::string& option, const std::string& text);

// A warning that does not stop the command: "lumora-cli COMMAND: text" on
// standard error, one line.
void warn(const std::string& command, const std::string& text);

// The failure line for `file`: the file named once, then the reason. A
// reason that already names the file is kept as it is; line breaks in it
// become blanks.
[[nodiscard]] std::string fileFailure(const std::string& file, std::string reason);

}  // namespace lumora::cli
