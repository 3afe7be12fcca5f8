/*
 * Tests systemPaperName, which takes the paper from the papersize file's text when that names a
 * paper it knows and otherwise from whether the locale is metric, along with isMetricPaper.
 */
#include "print/system_paper.h"

#include <gtest/gtest.h>

namespace lumora::print {
namespace {

TEST(SystemPaper, ThePapersizeFileFirstThenTheLocale) {
  struct Case {
    std::optional<std::string> file;
    bool metric;
    const char* paper;
  };
  // Comment lines and surrounding spaces are skipped and case is ignored; an empty, missing or
  // unknown name gives A4 when metric and Letter otherwise.
  const Case cases[] = {
      {"a4\n", false, "A4"}, {"letter\n", true, "Letter"}, {"# chosen at install\n  Legal  \n", true, "Legal"},
      {"A5", false, "A5"},   {"folio\n", true, "A4"},  // no paper we know: the locale decides
      {"", false, "Letter"}, {std::nullopt, true, "A4"},   {std::nullopt, false, "Letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.value_or("(no file)"));
    EXPECT_EQ(systemPaperName(c.file, c.metric), c.paper);
  }
  EXPECT_TRUE(isMetricPaper("A4"));
  EXPECT_TRUE(isMetricPaper("B5"));
  EXPECT_FALSE(isMetricPaper("Letter"));
  EXPECT_FALSE(isMetricPaper("Legal"));
}

}  // namespace
}  // namespace lumora::print
