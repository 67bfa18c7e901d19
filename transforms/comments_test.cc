#include <gtest/gtest.h>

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
