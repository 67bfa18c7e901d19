#include <gtest/gtest.h>

#include "engine/cancel.h"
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

// The pass copies a long run of lines in blocks (engine/cancel.h): a block
// that ends inside a line, on a space or a tab, leaves it in its line, and
// one that ends right before a blank line still drops it.
TEST_F(EmptyLinesTest, KeepsTheWhitespaceWhereACopyBlockEnds) {
  const std::size_t block = kCancelBlockChars;
  struct Long {
    const char* name;
    Text input;
    Text expected;
  };
  Text spaced = T("NN");  // a space at every even offset from 2 on, the block's end among them
  while (spaced.size() < block + 100) spaced += T(" X");
  spaced += T("\n");
  Text tabbed = spaced;
  for (WCHAR& c : tabbed) c = c == u' ' ? u'\t' : c;
  const Text run = Text(block - 1, u'A') + T("\n");  // its '\n' ends the first block
  const Long kLong[] = {
      {"spaces", spaced, spaced},
      {"tabs", tabbed, tabbed},
      {"a blank line right after the block", run + T("   \r\nB\n"), run + T("B\n")},
      {"an indented line right after the block", run + T("\t B\n"), run + T("B\n")},
  };
  for (const Long& c : kLong) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(RunSynchronous(edit_, host_, &CTextEdit::DeleteEmptyLine, c.input) == c.expected);
  }
}

}  // namespace
}  // namespace brenlo::test
