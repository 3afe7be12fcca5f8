// lumora-cli transfer takes the same checks as the flash card window: a
// missing card, a target inside the card, nothing to copy, a folder to make
// and names already taken. Each case looks at the whole tree afterwards, so
// a photo lost, replaced or put where it was not asked for shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/cli_run.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumora::test_support::readFile;
using lumora::test_support::runLumoraCli;
using lumora::test_support::TempDir;
using lumora::test_support::writeFile;

// Path below the root -> content; a folder's content is "/".
using Tree = std::map<std::string, std::string>;

constexpr char kFolder[] = "/";

Tree treeOf(const fs::path& root) {
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? std::string(kFolder) : readFile(entry.path());
  }
  return tree;
}

// The card and an empty album every case starts from.
const Tree kStart{
    {"album", kFolder},        {"card", kFolder},           {"card/a.jpg", "photo a"},
    {"card/b.jpg", "photo b"}, {"card/notes.txt", "notes"},
};

Tree with(Tree tree, const Tree& changes, const std::vector<std::string>& gone = {}) {
  for (const auto& [name, content] : changes) tree[name] = content;
  for (const std::string& name : gone) tree.erase(name);
  return tree;
}

struct TransferCase {
  const char* name;
  Tree before;  // the tree the command starts from
  std::vector<std::string> args;
  int status;
  std::string err;  // standard error holds this ("" for nothing at all)
  std::string out;  // standard output holds this ("" for nothing at all)
  Tree after;
};

void PrintTo(const TransferCase& c, std::ostream* out) {
  *out << c.name;
}

// "{root}" in `text` stands for the case's folder.
std::string rooted(std::string text, const fs::path& root) {
  for (size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at)) {
    text.replace(at, 6, root.string());
  }
  return text;
}

const Tree kClash = with(kStart, {{"album/a.jpg", "kept"}});

const TransferCase kCases[] = {
    {"MissingSource",
     kStart,
     {"--copy", "--pattern", "*.jpg", "--from", "{root}/gone", "--to", "{root}/new"},
     2,
     "lumora-cli transfer: The \"from\" folder is invalid. ({root}/gone)\n",
     "",
     kStart},
    {"SameFolder",
     kStart,
     {"--move", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/album/../card/"},
     2,
     "lumora-cli transfer: The \"from\" and \"to\" folders are the same.\n",
     "",
     kStart},
    {"TargetInsideTheSource",
     kStart,
     {"--move", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/card/sorted"},
     0,
     "",
     R"("total":2,"done":2,"status":"2/2 file(s) moved (operation complete).")",
     with(kStart, {{"card/sorted", kFolder}, {"card/sorted/a.jpg", "photo a"}, {"card/sorted/b.jpg", "photo b"}},
          {"card/a.jpg", "card/b.jpg"})},
    // The new folder is itself an entry of the card that matches: it is
    // reported and left where it is, never moved into itself.
    {"TargetInsideTheSourceMatchesThePattern",
     kStart,
     {"--move", "--pattern", "*", "--from", "{root}/card", "--to", "{root}/card/sorted"},
     1,
     "Not all files were copied/moved. (1 of 4 failed)",
     R"("total":4,"done":3,)",
     with(kStart,
          {{"card/sorted", kFolder},
           {"card/sorted/a.jpg", "photo a"},
           {"card/sorted/b.jpg", "photo b"},
           {"card/sorted/notes.txt", "notes"}},
          {"card/a.jpg", "card/b.jpg", "card/notes.txt"})},
    {"NothingMatches",
     kStart,
     {"--copy", "--pattern", "*.png", "--from", "{root}/card", "--to", "{root}/album"},
     0,
     "",
     R"({"mode":"copy","total":0,"done":0,"status":"0/0 file(s) copied (operation complete).","files":[]})",
     kStart},
    {"FolderToMake",
     kStart,
     {"--copy", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/album/2024/june"},
     0,
     "",
     R"("total":2,"done":2,)",
     with(kStart, {{"album/2024", kFolder},
                   {"album/2024/june", kFolder},
                   {"album/2024/june/a.jpg", "photo a"},
                   {"album/2024/june/b.jpg", "photo b"}})},
    {"FolderToMakeIsAFile",
     kStart,
     {"--copy", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/card/notes.txt"},
     2,
     "lumora-cli transfer: Cannot create the directory: {root}/card/notes.txt.\n",
     "",
     kStart},
    {"NameClashRefused",
     kClash,
     {"--move", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/album"},
     2,
     "lumora-cli transfer: Overwrite existing files? {root}/album/a.jpg exists (give --overwrite or --rename)\n",
     "",
     kClash},
    {"NameClashOverwritten",
     kClash,
     {"--move", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/album", "--overwrite"},
     0,
     "",
     R"("total":2,"done":2,)",
     with(kStart, {{"album/a.jpg", "photo a"}, {"album/b.jpg", "photo b"}}, {"card/a.jpg", "card/b.jpg"})},
    {"NameClashRenamed",
     kClash,
     {"--copy", "--pattern", "*.jpg", "--from", "{root}/card", "--to", "{root}/album", "--rename", "?o"},
     0,
     "",
     R"("total":2,"done":2,)",
     with(kClash, {{"album/a(0001).jpg", "photo a"}, {"album/b.jpg", "photo b"}})},
};

class TransferCommandTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferCommandTest, AgreesWithTheWindowAndLosesNoFile) {
  const TransferCase& c = GetParam();
  TempDir root;
  for (const auto& [name, content] : c.before) {
    if (content == kFolder) {
      fs::create_directories(root.path() / name);
    } else {
      writeFile(root.path() / name, content);
    }
  }
  std::vector<std::string> args{"transfer"};
  for (const std::string& arg : c.args) args.push_back(rooted(arg, root.path()));

  const lumora::test_support::CliResult result = runLumoraCli(args);

  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.err.empty() || c.status == 2) {
    EXPECT_EQ(result.err, rooted(c.err, root.path()));
  } else {
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  if (c.out.empty()) {
    EXPECT_EQ(result.out, "");
  } else {
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
  }
  EXPECT_EQ(treeOf(root.path()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferCommandTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TransferCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
