#include <gtest/gtest.h>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

using EmptyLinesTest = TransformTest;

TEST_F(EmptyLinesTest, DropsBlankLinesAndIndentation) {
  const Case kCases[] = {
      {"  G01 X1\r\n\r\n   \r\n\tG00 Z5  \r\n", "G01 X1\r\nG00 Z5  \r\n"},
      {" \t\r\n\r\n  ", ""},
      {"A\nB", "A\nB"},
      {"A\n\nB", "A\nB"},
      {"A\r\n\r\nB", "A\r\nB"},
      {"\r\n\r\nA", "A"},
      {"A\n  ", "A\n"},
      {"A  \n", "A  \n"},
      // Kept lines in runs, broken by blank and indented lines.
      {"A\nB\nC\n\n  D\nE\r\n\tF\nG", "A\nB\nC\nD\nE\r\nF\nG"},
      // A lone '\r' is content of its line.
      {"A\rB\n", "A\rB\n"},
      {"A\r\r\nB", "A\r\r\nB"},
      // Whitespace beyond ASCII counts as well.
      {"\u3000A\n\u00A0\nB", "A\nB"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteEmptyLine, T(c.input))), Show(T(c.expected)));
  }
}

}  // namespace
}  // namespace brenlo::test
