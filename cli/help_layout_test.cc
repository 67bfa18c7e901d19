#include "cli/help_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace brenlo::cli {
namespace {

struct WrapCase {
  const char* name;
  std::string text;
  std::size_t column;  // where the caller left the line
  std::size_t indent;
  std::string out;
};

// The one word-wrap of the help: the exact lines for words that just fit
// in 79 columns and one character more, indented continuations, runs of
// white space, and words longer than a line.
TEST(HelpLayoutTest, WrapWordsKeepsToTheColumns) {
  const std::string x39(39, 'x');
  const std::string y39(39, 'y');
  const std::string z90(90, 'z');
  const WrapCase cases[] = {
      {"short", "a b", 0, 0, "a b\n"},
      {"empty", "", 0, 0, "\n"},
      {"ends at column 79", x39 + " " + y39, 0, 0, x39 + " " + y39 + "\n"},
      {"one past column 79", x39 + " " + y39 + "y", 0, 0, x39 + "\n" + y39 + "y\n"},
      {"white space runs", "  a \t\n  b\r\n", 0, 0, "a b\n"},
      {"continuations indented", "aaaa bbbb cccc", 68, 4, "aaaa bbbb\n    cccc\n"},
      {"a first word stays where the caller left", "abc def", 78, 2, "abc\n  def\n"},
      {"a word longer than a line", "a " + z90 + " b", 0, 0, "a\n" + z90 + "\nb\n"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    WrapWords(out, c.text, c.column, c.indent);
    EXPECT_EQ(out.str(), c.out);
  }
}

}  // namespace
}  // namespace brenlo::cli
