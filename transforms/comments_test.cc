#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

// One comment style: the arguments of SetCommentChar.
struct Style {
  char open;
  char close;
  bool hasClose;
};
constexpr Style kBrackets{'(', ')', true};
constexpr Style kSemicolon{';', 'x', false};
constexpr Style kBracketNoClose{'(', ')', false};

struct Case {
  Style style;
  const char* input;
  const char* expected;
};

class CommentsTest : public TransformTest {
 protected:
  void Use(const Style& s) { edit_.SetCommentChar(WCHAR(s.open), WCHAR(s.close), s.hasClose); }
};

TEST_F(CommentsTest, AddCommentWrapsEveryLine) {
  const Case kCases[] = {
      {kBrackets, "N10 G01 X5\r\n\r\nM30", "(N10 G01 X5)\r\n()\r\n(M30)"},
      {kBrackets, "G01 X10\r\nG00 Z5\r\n", "(G01 X10)\r\n(G00 Z5)\r\n"},
      {kBrackets, "M30", "(M30)"},
      {kBrackets, "\r\n", "()\r\n"},
      {kBrackets, "\r\nG01", "()\r\n(G01)"},
      {kBrackets, "(TOOL 1)", "((TOOL 1))"},
      {kBrackets, "A\rB", "(A)\r(B)"},
      {kBrackets, "A\r\rB", "(A)\r()\r(B)"},
      // A '\n' without '\r' ends a line too, so an LF program is commented
      // line by line.
      {kBrackets, "A\nB\n", "(A)\n(B)\n"},
      {kBrackets, "A\nB", "(A)\n(B)"},
      {kBrackets, "A\r\n\nB", "(A)\r\n()\n(B)"},
      {kBrackets, "\n\r", "()\n()\r"},
      {kBrackets, "  X1 \t\r\n", "(  X1 \t)\r\n"},
      {kBrackets, "ÄNDERUNG", "(ÄNDERUNG)"},
      {kBrackets, "", ""},
      {kSemicolon, "G01\r\nG00", ";G01\r\n;G00"},
      {kSemicolon, "G01\nG00\n", ";G01\n;G00\n"},
      {kBracketNoClose, "\r\n", "(\r\n"},
      {kBracketNoClose, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    Use(c.style);
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::AddComment, T(c.input))), Show(T(c.expected)));
  }
}

TEST_F(CommentsTest, DeleteCommentDropsEveryCommentCharacter) {
  const Case kCases[] = {
      {kBrackets, "(N10 G01 X5)\r\n()\r\n(M30)", "N10 G01 X5\r\n\r\nM30"},
      {kBrackets, "G00 Z5 (SAFE)\r\n", "G00 Z5 SAFE\r\n"},
      {kBrackets, "((TOOL 1))", "TOOL 1"},
      {kBrackets, "X1) (Y2", "X1 Y2"},
      {kBrackets, "()()\r\n)(", "\r\n"},
      {kBrackets, "G01 X5\r\n", "G01 X5\r\n"},
      {kBrackets, "", ""},
      // Without a closing character the stored one stays in the text.
      {kBracketNoClose, "(A)", "A)"},
      {kSemicolon, ";G01 x1\r\n;;G00", "G01 x1\r\nG00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    Use(c.style);
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteComment, T(c.input))), Show(T(c.expected)));
  }
}

// SetCommentChar without a closing character keeps the old one stored; it
// plays no part until a style with a closing character names one again.
TEST_F(CommentsTest, StoredClosingCharacterIsUnusedUntilTurnedOn) {
  edit_.SetCommentChar(WCHAR('('), WCHAR(']'), true);
  edit_.SetCommentChar(WCHAR(';'), WCHAR('x'), false);
  EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::AddComment, T("A"))), Show(T(";A")));
  EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteComment, T("[;A];x"))), Show(T("[A]x")));
  edit_.SetCommentChar(WCHAR('['), WCHAR('x'), true);
  EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteComment, T("[A]x"))), Show(T("A]")));
}

TEST_F(CommentsTest, DeleteCommentUndoesAddCommentOnTextsWithoutCommentCharacters) {
  std::vector<Text> texts = {T("N10 G01 X5\r\n\r\nM30"), T("A\nB\n"), T("A\rB\r"), T("\r\n\n\r"), T("")};
  for (const Text& t : RandomTexts("GX01 .\t\r\n\r\nÄ", 200, 24)) texts.push_back(t);
  for (const Style& style : {kBrackets, kSemicolon}) {
    Use(style);
    for (const Text& text : texts) {
      SCOPED_TRACE(Show(text));
      const Text commented = RunSynchronous(edit_, host_, &CTextEdit::AddComment, text);
      EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteComment, commented)), Show(text));
    }
  }
}

// --- The program-aware reading ---------------------------------------------

class ProgramAwareCommentsTest : public CommentsTest {
 protected:
  ProgramAwareCommentsTest() { edit_.SetProgramAware(true); }

  Text Comment(const Text& text) { return RunSynchronous(edit_, host_, &CTextEdit::AddComment, text); }
  Text Uncomment(const Text& text) { return RunSynchronous(edit_, host_, &CTextEdit::DeleteComment, text); }
};

// A line whose content holds no comment character is wrapped; one with flat
// comments becomes an empty comment and its stretches each in a comment of
// its own; one whose comments nest or do not close, a tape mark and a
// program number stay as they are.
TEST_F(ProgramAwareCommentsTest, AddCommentWritesFormsThatReadAsCommentsAlone) {
  const Case kCases[] = {
      {kBrackets, "G1 X1 (CUT) M8", "()(G1 X1 )(CUT)( M8)"},
      {kBrackets, "(CUT)", "()()(CUT)()"},
      {kBrackets, "(A)(B)", "()()(A)()(B)()"},
      {kBrackets, "G1 X1\r\n\r\nM30", "(G1 X1)\r\n()\r\n(M30)"},
      {kBrackets, "  X1 (A)\nB", "()(  X1 )(A)()\n(B)"},
      // No form of these reads as comments alone on a control without
      // nested comments: ‹(G1 X1 (CUT) M8)› would end at ‹(CUT)›.
      {kBrackets, "G1 X1 (CUT (2)) M8", "G1 X1 (CUT (2)) M8"},
      {kBrackets, "G1 X1 (CUT", "G1 X1 (CUT"},
      {kBrackets, "G1 X1) M8", "G1 X1) M8"},
      {kBrackets, "N10 (A)\r\nN20 (B\r\nN30", "()(N10 )(A)()\r\nN20 (B\r\n(N30)"},
      {kBrackets, "%\nO1000 (PART)\n  :20\nG1\n%", "%\nO1000 (PART)\n  :20\n(G1)\n%"},
      // ‹O› or ‹:› begin a program number only with a digit behind them.
      {kBrackets, "OX1\n:A\nO", "(OX1)\n(:A)\n(O)"},
      // One character for both ends: every second one closes.
      {{'"', '"', true}, "G1 \"CUT\" M8", "\"\"\"G1 \"\"CUT\"\" M8\""},
      {kSemicolon, "G1 X1 ;CUT\n;;A\n%", ";G1 X1 ;CUT\n;;;A\n%"},
      {kSemicolon, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    Use(c.style);
    EXPECT_EQ(Show(Comment(T(c.input))), Show(T(c.expected)));
  }
}

// Only what AddComment puts around a line comes out; a comment inside a
// line, behind code or indented, stays a comment.
TEST_F(ProgramAwareCommentsTest, DeleteCommentTakesOutOnlyTheCommentedForms) {
  const Case kCases[] = {
      {kBrackets, "()(G1 X1 )(CUT)( M8)", "G1 X1 (CUT) M8"},
      {kBrackets, "(G1 X1)\r\n()\r\n(M30)", "G1 X1\r\n\r\nM30"},
      {kBrackets, "G00 Z5 (SAFE)\r\n", "G00 Z5 (SAFE)\r\n"},
      {kBrackets, "  (A)", "  (A)"},
      // Not one of the forms: a row of comments without the leading empty
      // one, an even number behind it, a gap, a nesting.
      {kBrackets, "(A)(B)", "(A)(B)"},
      {kBrackets, "()(A)", "()(A)"},
      {kBrackets, "()(A)(B)", "()(A)(B)"},
      {kBrackets, "()(A)(B)(C) ", "()(A)(B)(C) "},
      {kBrackets, "((A))", "((A))"},
      {kBrackets, "X1) (Y2", "X1) (Y2"},
      {kSemicolon, ";G1 ;CUT\n;;A\nB;", "G1 ;CUT\n;A\nB;"},
      {kBracketNoClose, "(A)\n(", "A)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    Use(c.style);
    EXPECT_EQ(Show(Uncomment(T(c.input))), Show(T(c.expected)));
  }
}

// Commenting a program and uncommenting it gives it back, comments,
// nestings, program lines and all, whatever the comment characters.
TEST_F(ProgramAwareCommentsTest, DeleteCommentUndoesAddCommentOnEveryText) {
  std::vector<Text> texts = {T("G1 X1 (CUT) M8\r\n(A)(B)\n%\nO1000\n((\n)"), T("()()(CUT)()"), T("")};
  for (const Text& t : RandomTexts("()\";%O:1 X\r\n\n", 400, 24)) texts.push_back(t);
  const Style kStyles[] = {kBrackets,        kSemicolon,       kBracketNoClose, {'"', '"', true},
                           {'%', ')', true}, {'O', '1', true}, {' ', '(', true}};
  for (const Style& style : kStyles) {
    Use(style);
    for (const Text& text : texts) {
      SCOPED_TRACE(Show(text) + " with " + style.open + style.close + (style.hasClose ? "" : " (no close)"));
      EXPECT_EQ(Show(Uncomment(Comment(text))), Show(text));
    }
  }
}

TEST_F(ProgramAwareCommentsTest, CheckCommentsNamesTheLinesLeftAsTheyAre) {
  Use(kBrackets);
  // Lines end at "\r\n", a lone '\r' and a '\n', as AddComment splits them.
  const Text text = T("G1 (A) X1\r\nG1 (CUT (2)) M8\rN20 (B\nO1000 (P (Q))\nG1 X1) M8\n(A)");
  const std::vector<CTextEdit::JumpFinding> findings = edit_.CheckComments(text.c_str());
  struct Expected {
    int line;
    const char* message;
  };
  const Expected kExpected[] = {
      {2,
       "the comment that '(' opens at column 4 holds another '(' at column 9, so no form of this line reads as a "
       "comment on every control: it is left as it is; unnest its comments first"},
      {3,
       "the comment that '(' opens at column 5 does not close on its line, so no form of this line reads as a "
       "comment on every control: it is left as it is; close the comment with ')' first"},
      {5,
       "the ')' at column 6 closes no comment, so no form of this line reads as a comment on every control: it is "
       "left as it is; remove it or open its comment first"},
  };
  ASSERT_EQ(findings.size(), std::size(kExpected));
  for (std::size_t i = 0; i < findings.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(findings[i].line, kExpected[i].line);
    EXPECT_EQ(findings[i].column, 1);
    EXPECT_EQ(findings[i].kind, CTextEdit::JumpFinding::Kind::kNestedComment);
    EXPECT_FALSE(findings[i].renumberingOnly);
    EXPECT_EQ(U8(findings[i].message), kExpected[i].message);
    EXPECT_TRUE(findings[i].blockWord.empty() && findings[i].addresses.empty());
  }
  EXPECT_EQ(std::string(CTextEdit::JumpFindingKindName(findings[0].kind)), "nested-comment");
}

// Without the reading AddComment wraps every line, and without a closing
// character every line can be commented: nothing to name in either case.
TEST_F(ProgramAwareCommentsTest, CheckCommentsFindsNothingWhereEveryLineIsCommented) {
  const Text text = T("G1 (CUT (2)) M8\nX1)");
  Use(kBrackets);
  EXPECT_EQ(edit_.CheckComments(nullptr).size(), 0u);
  edit_.SetProgramAware(false);
  EXPECT_EQ(edit_.CheckComments(text.c_str()).size(), 0u);
  edit_.SetProgramAware(true);
  Use(kBracketNoClose);
  EXPECT_EQ(edit_.CheckComments(text.c_str()).size(), 0u);
}

TEST_F(CommentsTest, OperationsRecordTheirText) {
  const Text text = T("G01");
  EXPECT_EQ(edit_.AddComment(text.c_str()), 0);
  EXPECT_EQ(edit_.m_pText, text.c_str());
  const Text other = T("(G01)");
  EXPECT_EQ(edit_.DeleteComment(other.c_str()), 0);
  EXPECT_EQ(edit_.m_pText, other.c_str());
}

}  // namespace
}  // namespace brenlo::test
