/*
 * Picks the paper a first start uses: the first meaningful word of the papersize file, lowercased
 * and looked up in a fixed table, else A4 or Letter by the locale's measurement system. A separate
 * test tells metric paper names apart.
 */
#include "print/system_paper.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace lumora::print {

namespace {

// The papersize file's words and the page size keys they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kPapers{{
    {"a3", "A3"},
    {"a4", "A4"},
    {"a5", "A5"},
    {"b5", "B5"},
    {"letter", "Letter"},
    {"legal", "Legal"},
    {"executive", "Executive"},
    {"tabloid", "Tabloid"},
    {"ledger", "Ledger"},
    {"11x17", "Tabloid"},
}};

// The first word of the first line that is not blank or a "#" comment.
std::string lowerFirstWord(const std::string& text) {
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    // find gives npos on a last line without a newline; min clamps it to the text's end, so
    // lineEnd + 1 passes the end and stops the loop.
    const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    std::string word;
    for (size_t i = lineStart; i < lineEnd; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (std::isspace(byte)) {
        if (word.empty()) continue;
        break;
      }
      word += static_cast<char>(std::tolower(byte));
    }
    if (!word.empty() && word.front() != '#') return word;
    lineStart = lineEnd + 1;
  }
  return {};
}

}  // namespace

std::string systemPaperName(const std::optional<std::string>& papersizeContent, bool localeMetric) {
  if (papersizeContent) {
    const std::string word = lowerFirstWord(*papersizeContent);
    for (const auto& [name, key] : kPapers) {
      if (word == name) return std::string(key);
    }
  }
  return localeMetric ? "A4" : "Letter";
}

bool isMetricPaper(std::string_view paperName) {
  // Only a name of at most three characters starting with A or B counts: "A4" and "B5" do,
  // "Letter" does not.
  return !paperName.empty() && (paperName.front() == 'A' || paperName.front() == 'B') && paperName.size() <= 3;
}

}  // namespace lumora::print
