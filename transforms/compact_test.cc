/*
 * Runs CompactMode through RunToResult, first on a table of exact input and output pairs, then on
 * generated texts whose result is fed back in. Both tests compare texts through Show.
 */
#include <gtest/gtest.h>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

using CompactTest = TransformTest;

TEST_F(CompactTest, KeepsBlankRunsOnlyBetweenTwoLetters) {
  const Case kCases[] = {
      {"  N10 G01  X5 (TOOL  CHANGE) \r\n\tM30 \r\n", "N10G01X5(TOOL  CHANGE)\r\nM30\r\n"},
      {"G01 X10", "G01X10"},
      {"IF [#1 EQ 2] GOTO 10", "IF[#1EQ2]GOTO10"},
      {"(TOOL CHANGE)", "(TOOL CHANGE)"},
      {"A \t B", "A \t B"},
      // Every blank but '\r' and '\n', beyond ASCII too, is a blank.
      {"A\u00A0\v\fB", "A\u00A0\v\fB"},
      {"(ÄNDERUNG VON WERKZEUG)", "(ÄNDERUNG VON WERKZEUG)"},
      {"A 1", "A1"},
      {"1 A", "1A"},
      {"A \r\nB", "A\r\nB"},
      {"\r\n  G01 X1", "\r\nG01X1"},
      {"A\u3000\n \n", "A\n\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"  \t ", ""},
      {"A ", "A"},
      {"  A", "A"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::CompactMode, T(c.input))), Show(T(c.expected)));
    // RunToResult clears the host first and drains the queue last, so this also rules out a
    // progress message before or after the result.
    EXPECT_EQ(host_.Trace(), "RESULT");
  }
}

// A kept run still has its two letters around it on the second pass: "A  B 1" gives "A  B1", then
// the same again.
TEST_F(CompactTest, ChangesNothingInItsOwnResult) {
  for (const Text& text : RandomTexts("GXa01. \t\r\n(Ä\u00A0\u3000", 300, 24)) {
    SCOPED_TRACE(Show(text));
    const Text once = RunToResult(edit_, host_, &CTextEdit::CompactMode, text);
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::CompactMode, once)), Show(once));
  }
}

}  // namespace
}  // namespace brenlo::test
