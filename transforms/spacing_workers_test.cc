#include <gtest/gtest.h>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct Case {
  const char* input;
  const char* spaced;  // AddSpaceChar and AddSpaceChar_NOMT
  const char* tabbed;  // NormalMode
  int tokens;          // NormalMode's ticks, one per token
};

const Case kCases[] = {
    // N 10 G 01 X -12.5 Y 3 \r \n M 30
    {"N10G01X-12.5Y3\r\nM30", "N10 G01 X-12.5 Y3\r\nM30 ", "N10\tG01\tX-12.5\tY3\r\nM30\t", 12},
    {"G01X10Y20", "G01 X10 Y20 ", "G01\tX10\tY20\t", 6},
    {"G01X10", "G01 X10 ", "G01\tX10\t", 4},
    {"G01 X10", "G01 X10 ", "G01 X10\t", 5},
    {"G01 X10\r\n", "G01 X10\r\n", "G01 X10\r\n", 7},
    {"G01 X10Y5", "G01 X10 Y5 ", "G01 X10\tY5\t", 7},
    {"A-B", "A- B", "A-\tB", 3},
    {"X-.5Y", "X-.5 Y", "X-.5\tY", 3},
    {"(T1D10)", "(T1 D10 )", "(T1\tD10\t)", 6},
    {"ÄÖ1 ", "ÄÖ1 ", "ÄÖ1 ", 3},
    {"", "", "", 0},
};

using SpacingWorkersTest = TransformTest;

TEST_F(SpacingWorkersTest, AddSpaceCharSpacesOnItsWorker) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::AddSpaceChar, T(c.input))), Show(T(c.spaced)));
    EXPECT_EQ(host_.Trace(), "RESULT");
  }
}

TEST_F(SpacingWorkersTest, AddSpaceCharNomtDeliversBeforeItReturns) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::AddSpaceChar_NOMT, T(c.input))), Show(T(c.spaced)));
  }
}

TEST_F(SpacingWorkersTest, NormalModeTabsAndPostsOneTickPerToken) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::NormalMode, T(c.input), c.tokens)), Show(T(c.tabbed)));
    EXPECT_EQ(host_.Count(WM_TEXTEDIT_PROGRESS), c.tokens);
  }
}

// The worst case of the output bound: every number run is one character
// and touches the next token, so n characters gain ceil(n/2) separators.
TEST_F(SpacingWorkersTest, WorstCaseFillsTheBoundExactly) {
  Text input, spaced, tabbed;
  for (int i = 0; i < 2000; ++i) {
    input += T("1a");
    spaced += T("1 a");
    tabbed += T("1\ta");
  }
  input += T("1");
  spaced += T("1 ");
  tabbed += T("1\t");
  ASSERT_EQ(spaced.size(), input.size() + (input.size() + 1) / 2);
  EXPECT_EQ(RunToResult(edit_, host_, &CTextEdit::AddSpaceChar, input), spaced);
  EXPECT_EQ(RunSynchronous(edit_, host_, &CTextEdit::AddSpaceChar_NOMT, input), spaced);
  EXPECT_EQ(RunToResult(edit_, host_, &CTextEdit::NormalMode, input, 4001), tabbed);
  EXPECT_EQ(host_.Count(WM_TEXTEDIT_PROGRESS), 4001);
}

TEST_F(SpacingWorkersTest, AddSpaceCharChangesNothingInItsOwnResult) {
  for (const Text& text : RandomTexts("GXa01+-. \t\r\n(#=Ä\u00A0", 300, 24)) {
    SCOPED_TRACE(Show(text));
    const Text once = RunSynchronous(edit_, host_, &CTextEdit::AddSpaceChar_NOMT, text);
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::AddSpaceChar, once)), Show(once));
  }
}

// AddSpaceChar and NormalMode take their separators at the same places
// (their paths through the library differ): on texts without tabs, the tab
// form with every tab read as a space is the space form.
TEST_F(SpacingWorkersTest, SpaceAndTabFormsAgreeOnEverySeparator) {
  for (const Text& text : RandomTexts("GXa01+-. \r\n(#=Ä\u00A0\u2003", 300, 24)) {
    SCOPED_TRACE(Show(text));
    const Text spaced = RunSynchronous(edit_, host_, &CTextEdit::AddSpaceChar_NOMT, text);
    Text tabbed = RunToResult(edit_, host_, &CTextEdit::NormalMode, text);
    for (WCHAR& c : tabbed) c = c == WCHAR('\t') ? WCHAR(' ') : c;
    EXPECT_EQ(Show(tabbed), Show(spaced));
  }
}

}  // namespace
}  // namespace brenlo::test
