#include <gtest/gtest.h>

#include <vector>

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

// --- The program-aware reading ---------------------------------------------

struct AwareCase {
  char open;
  char close;
  bool hasClose;
  const char* input;
  const char* spaced;   // AddSpaceChar and AddSpaceChar_NOMT
  const char* tabbed;   // NormalMode
  int tokens;           // NormalMode's ticks: a comment is one token
  const char* compact;  // CompactMode
};

// Comment text stays as it is: a comment runs to its closing character, or
// to the line's end without one or when it does not close; one that holds
// another opening character ends at the first closing one.
const AwareCase kAwareCases[] = {
    {'(', ')', true, "( FANUC 0T )", "( FANUC 0T )", "( FANUC 0T )", 1, "( FANUC 0T )"},
    {'(', ')', true, "(1 TOOL NO)", "(1 TOOL NO)", "(1 TOOL NO)", 1, "(1 TOOL NO)"},
    // G 1 X 1 (T1D10) Y 2
    {'(', ')', true, "G1X1(T1D10)Y2", "G1 X1 (T1D10)Y2 ", "G1\tX1\t(T1D10)Y2\t", 7, "G1X1(T1D10)Y2"},
    // X 1 ' ' (A 1B \r \n Y 2 Z
    {'(', ')', true, "X1 (A 1B\r\nY2Z", "X1 (A 1B\r\nY2 Z", "X1 (A 1B\r\nY2\tZ", 9, "X1(A 1B\r\nY2Z"},
    // (A (1B) ' ' 2 C )
    {'(', ')', true, "(A (1B) 2C)", "(A (1B) 2 C)", "(A (1B) 2\tC)", 5, "(A (1B)2C)"},
    {'(', ')', true, "N5 (A) X", "N5 (A) X", "N5 (A) X", 6, "N5(A)X"},
    // G 1 X 1 ' ' ;T1 D10 \n G 2 X 2
    {';', 'x', false, "G1X1 ;T1 D10\nG2X2", "G1 X1 ;T1 D10\nG2 X2 ", "G1\tX1 ;T1 D10\nG2\tX2\t", 11,
     "G1X1;T1 D10\nG2X2"},
    {'(', ')', true, "", "", "", 0, ""},
};

class ProgramAwareSpacingTest : public SpacingWorkersTest {
 protected:
  ProgramAwareSpacingTest() { edit_.SetProgramAware(true); }
  void Use(const AwareCase& c) { edit_.SetCommentChar(WCHAR(c.open), WCHAR(c.close), c.hasClose); }
};

TEST_F(ProgramAwareSpacingTest, EveryModeLeavesCommentTextAsItIs) {
  for (const AwareCase& c : kAwareCases) {
    SCOPED_TRACE(Show(T(c.input)));
    Use(c);
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::AddSpaceChar, T(c.input))), Show(T(c.spaced)));
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::AddSpaceChar_NOMT, T(c.input))), Show(T(c.spaced)));
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::NormalMode, T(c.input), c.tokens)), Show(T(c.tabbed)));
    EXPECT_EQ(host_.Count(WM_TEXTEDIT_PROGRESS), c.tokens);
    EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::CompactMode, T(c.input))), Show(T(c.compact)));
  }
}

// InternalAddSpaceChar reads no field of the object: the plain rule.
TEST_F(ProgramAwareSpacingTest, InternalAddSpaceCharKeepsThePlainRule) {
  const Text input = T("(T1D10)");
  std::vector<WCHAR> buffer(input.size() * 2 + 1);
  ASSERT_EQ(edit_.InternalAddSpaceChar(input.c_str(), buffer.data()), 0);
  EXPECT_EQ(Show(Text(buffer.data())), Show(T("(T1 D10 )")));
}

// The worst case of the output bound holds between comments too.
TEST_F(ProgramAwareSpacingTest, WorstCaseStaysWithinTheBound) {
  Text input, spaced;
  for (int i = 0; i < 2000; ++i) {
    input += T("1a");
    spaced += T("1 a");
  }
  input += T("1(A)1");
  spaced += T("1 (A)1 ");
  EXPECT_EQ(Show(RunToResult(edit_, host_, &CTextEdit::AddSpaceChar, input)), Show(spaced));
}

}  // namespace
}  // namespace brenlo::test
