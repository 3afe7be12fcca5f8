// Today's image types printed end to end: a session holding one photo of
// each type goes through `lumora-cli print` into a PDF, and the page that
// poppler's pdftoppm draws from it shows the photo's four coloured quarters
// where the photo was placed. A damaged file of each type is named in the
// command's own message, and the command ends normally.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "imaging/dng_file.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

const fs::path kFixtures = fs::path(LUMORA_FIXTURES_DIR) / "new_types";
constexpr int kDpi = 50;

struct CliRun {
  int status = -1;  // -1: the command did not end by itself (a crash)
  std::string out;
  std::string err;
};

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

CliRun runCli(const std::vector<std::string>& args, const fs::path& scratch) {
  std::string command = quoted(LUMORA_CLI_PATH);
  for (const std::string& arg : args) command += " " + quoted(arg);
  const fs::path errFile = scratch / "stderr";
  command += " 2>" + quoted(errFile.string());
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = readWholeFile(errFile).value_or("");
  return run;
}

// A session of one photo in 2 x 2 inch bounds, placed as its 4:3 shape
// fits them (2 x 1.5 inches).
fs::path writeSession(const fs::path& folder, const fs::path& photo) {
  const fs::path session = folder / "job.ses";
  std::ofstream(session, std::ios::binary)
      << " 2.00\r\n 2.00\r\nPortrait\r\nRotate Image\r\nFALSE\r\nCompact\r\n"
         "0.00\r\n0.00\r\n"
      << photo.string() << " <2.00 x 2.00>\r\n\r\n0\r\n0\r\n599\r\n449\r\n1\r\n300\r\n300\r\n";
  return session;
}

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The first entry's placement in the command's report.
std::optional<Rect> placementIn(const std::string& json) {
  static const std::regex kEntry(R"re("left":(\d+),"top":(\d+),"right":(\d+),"bottom":(\d+))re");
  std::smatch match;
  if (!std::regex_search(json, match, kEntry)) return std::nullopt;
  return Rect{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

bool havePdftoppm() {
  return std::system("command -v pdftoppm > /dev/null 2>&1") == 0;
}

// Page 1 of a PDF as pdftoppm draws it at the printer's resolution.
test_support::Ppm rasterised(const fs::path& pdf) {
  const std::string prefix = (pdf.parent_path() / "page").string();
  const std::string command =
      "pdftoppm -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile " + quoted(pdf.string()) + " " + quoted(prefix);
  if (std::system(command.c_str()) != 0) return {};
  return test_support::readPpm(readWholeFile(prefix + ".ppm").value_or(""));
}

struct TypeCase {
  std::string file;  // a fixture, or photo.dng made by the test
};
void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.file;
}

class NewTypesPrinted : public testing::TestWithParam<TypeCase> {
 protected:
  // The photo in the test's own folder (a DNG is made there).
  fs::path photo() {
    const fs::path target = m_temp.path() / GetParam().file;
    if (GetParam().file == "photo.dng") {
      test_support::writeDng(target);
    } else {
      fs::copy_file(kFixtures / GetParam().file, target);
    }
    return target;
  }
  TempDir m_temp;
};

TEST_P(NewTypesPrinted, ThePrintedPageShowsThePhoto) {
  if (!havePdftoppm()) {
    // Continuous integration installs poppler-utils: there, this is a fault.
    if (std::getenv("CI") != nullptr) FAIL() << "pdftoppm is not installed";
    GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
  }
  const fs::path file = photo();
  const fs::path pdf = m_temp.path() / "job.pdf";
  const CliRun printed = runCli({"print", writeSession(m_temp.path(), file).string(), "--pdf", pdf.string(), "--dpi",
                                 std::to_string(kDpi), "--paper", "4x6"},
                                m_temp.path());
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.err, "");
  EXPECT_NE(printed.out.find(R"("unreadable":[],"damaged":[])"), std::string::npos) << printed.out;
  const std::optional<Rect> rect = placementIn(printed.out);
  ASSERT_TRUE(rect.has_value()) << printed.out;
  const test_support::Ppm page = rasterised(pdf);
  ASSERT_GT(page.width, rect->right);
  ASSERT_GT(page.height, rect->bottom);
  const int w = rect->right - rect->left + 1;
  const int h = rect->bottom - rect->top + 1;
  struct Corner {
    const char* name;
    int x, y;
    std::array<int, 3> colour;
  };
  const Corner corners[] = {
      {"top left", rect->left + w / 4, rect->top + h / 4, {255, 0, 0}},
      {"top right", rect->left + 3 * w / 4, rect->top + h / 4, {0, 255, 0}},
      {"bottom left", rect->left + w / 4, rect->top + 3 * h / 4, {0, 0, 255}},
      {"bottom right", rect->left + 3 * w / 4, rect->top + 3 * h / 4, {255, 255, 0}},
  };
  for (const Corner& corner : corners) {
    const std::array<int, 3> got = page.at(corner.x, corner.y);
    EXPECT_TRUE(test_support::near(got, corner.colour))
        << corner.name << ": " << got[0] << "," << got[1] << "," << got[2];
  }
  // Outside the placement the paper stays white.
  EXPECT_TRUE(test_support::near(page.at(rect->right + 5, rect->bottom + 5), {255, 255, 255}));
}

TEST_P(NewTypesPrinted, ADamagedFileIsNamedAsUnreadableAndNothingIsWritten) {
  const std::string whole = readWholeFile(photo()).value();
  // Cut after its first bytes (the type's signature is still there), and
  // its picture data overwritten (the file's length kept).
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string scrambled = whole;
  for (size_t i = 40; i < scrambled.size(); ++i) scrambled[i] = static_cast<char>(0x5A ^ (i * 7));
  const Damage damages[] = {{"cut", whole.substr(0, 60)}, {"scrambled", scrambled}};
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const fs::path broken = m_temp.path() / (std::string(damage.name) + fs::path(GetParam().file).extension().string());
    std::ofstream(broken, std::ios::binary) << damage.bytes;
    const fs::path pdf = m_temp.path() / (std::string(damage.name) + ".pdf");
    const CliRun printed = runCli(
        {"print", writeSession(m_temp.path(), broken).string(), "--pdf", pdf.string(), "--dpi", "50"}, m_temp.path());
    EXPECT_EQ(printed.status, 1) << printed.err;
    // The command's own line ends what it says (the JPEG XL decoder adds
    // lines of its own before it).
    const std::string said =
        "lumora-cli print: nothing could be printed: no picture could be read (" + broken.string() + ")\n";
    ASSERT_GE(printed.err.size(), said.size()) << printed.err;
    EXPECT_EQ(printed.err.substr(printed.err.size() - said.size()), said) << printed.err;
    if (GetParam().file != "photo.jxl") {
      EXPECT_EQ(printed.err, said);
    }
    EXPECT_EQ(printed.out, "");
    EXPECT_FALSE(fs::exists(pdf));
  }
}

INSTANTIATE_TEST_SUITE_P(Types, NewTypesPrinted,
                         testing::Values(TypeCase{"photo.webp"}, TypeCase{"photo.heic"}, TypeCase{"photo.avif"},
                                         TypeCase{"photo.jxl"}, TypeCase{"photo.dng"}),
                         [](const testing::TestParamInfo<TypeCase>& param) {
                           return fs::path(param.param.file).extension().string().substr(1);
                         });

}  // namespace
}  // namespace lumora
