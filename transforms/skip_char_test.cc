#include <gtest/gtest.h>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct Case {
  const char* mark;
  const char* input;
  const char* expected;
};

using SkipCharTest = TransformTest;

TEST_F(SkipCharTest, AddSkipCharMarksEveryLine) {
  const Case kCases[] = {
      {"/", "N10 G01 X5\r\n\r\nM30\r\n", "/N10 G01 X5\r\n/\r\n/M30\r\n"},
      {"/", "A\nB", "/A\n/B"},
      {"/", "A\nB\n", "/A\n/B\n"},
      {"/", "\n", "/\n"},
      {"/", "A\n\nB", "/A\n/\n/B"},
      {"/", "/A", "//A"},
      {"/", "  (C)\r\n", "/  (C)\r\n"},
      {"/", "A\rB", "/A\rB"},
      {"/1", "A\nB", "/1A\n/1B"},
      {"", "A\nB\r\n", "A\nB\r\n"},
      {"/", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)) + " mark " + c.mark);
    edit_.SetSkipChar(T(c.mark).c_str());
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::AddSkipChar, T(c.input))), Show(T(c.expected)));
  }
}

TEST_F(SkipCharTest, DeleteSkipCharDropsTheFirstMarkCharacterEverywhere) {
  const Case kCases[] = {
      {"/", "/N10 G01 X5\r\n/\r\n/M30\r\n", "N10 G01 X5\r\n\r\nM30\r\n"},
      {"/", "N20 (A/B)", "N20 (AB)"},
      {"/", "//A", "A"},
      {"/", "////", ""},
      {"/", "N10 G01 X5\r\n", "N10 G01 X5\r\n"},
      {"/1", "/1A\n/1B", "1A\n1B"},
      {"", "/A\n", "/A\n"},
      {"/", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)) + " mark " + c.mark);
    edit_.SetSkipChar(T(c.mark).c_str());
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteSkipChar, T(c.input))), Show(T(c.expected)));
  }
}

TEST_F(SkipCharTest, DeleteSkipCharUndoesAddSkipCharWithOneCharacterMark) {
  std::vector<Text> texts = {T("N10 G01 X5\r\n\r\nM30\r\n"), T("A\rB"), T("\n\n"), T("")};
  for (const Text& t : RandomTexts("GX01 (.)\t\r\n\nÄ", 200, 24)) texts.push_back(t);
  for (const char* mark : {"/", "%"}) {
    edit_.SetSkipChar(T(mark).c_str());
    for (const Text& text : texts) {
      SCOPED_TRACE(Show(text) + " mark " + mark);
      const Text marked = RunSynchronous(edit_, host_, &CTextEdit::AddSkipChar, text);
      EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::DeleteSkipChar, marked)), Show(text));
    }
  }
}

// --- The program-aware reading ---------------------------------------------

class ProgramAwareSkipTest : public SkipCharTest {
 protected:
  ProgramAwareSkipTest() { edit_.SetProgramAware(true); }

  Text Run(Operation op, const char* mark, const Text& text) {
    edit_.SetSkipChar(T(mark).c_str());
    return RunSynchronous(edit_, host_, op, text);
  }
};

// A mark comes out only where a control reads one: at the block's start
// after optional blanks, or right after its number word; with a level digit
// when the mark ends in ‹/›. Division and comments stay.
TEST_F(ProgramAwareSkipTest, DeleteSkipCharTakesOutOnlyReadMarks) {
  const Case kCases[] = {
      {"/", "#1=#2/2", "#1=#2/2"},
      {"/", "IF[#26LE[#500/2]]GOTO80", "IF[#26LE[#500/2]]GOTO80"},
      {"/", "N20 (A/B)", "N20 (A/B)"},
      {"/", "/N10 G01 X5\r\n/\r\n/M30\r\n", "N10 G01 X5\r\n\r\nM30\r\n"},
      {"/", "  /G01 X#1/2", "  G01 X#1/2"},
      {"/", "N10 /G01", "N10 G01"},
      {"/", "N10/G01", "N10G01"},
      {"/", "10  /G01", "10  G01"},
      {"/", "10/ 5X", "10 5X"},
      {"/", "/2G01\n/9X\n/0X\nN5 /3Y", "G01\nX\n0X\nN5 Y"},
      {"/", "//A", "/A"},
      {"/", "NLOOP /G01\nN /G01", "NLOOP /G01\nN /G01"},
      {"/1", "/1A\n/12A", "A\n2A"},
      {" /", "  /5X", " X"},
      // A mark that begins with a digit takes no level digit.
      {"1/", "1/5X", "5X"},
      {"", "/A\n", "/A\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)) + " mark " + c.mark);
    EXPECT_EQ(Show(Run(&CTextEdit::DeleteSkipChar, c.mark, T(c.input))), Show(T(c.expected)));
  }
}

// The mark goes before the line, except before a line that begins with a
// digit, where it would read as a skip level: there it goes behind the
// number word. Tape-mark and program-number lines stay as they are.
TEST_F(ProgramAwareSkipTest, AddSkipCharPutsTheMarkWhereItReadsBackAsItself) {
  const Case kCases[] = {
      {"/", "N10 G01 X5\r\n\r\nM30\r\n", "/N10 G01 X5\r\n/\r\n/M30\r\n"},
      {"/", "%\nO1000\n  :20 (B)\nG1\n%\n", "%\nO1000\n  :20 (B)\n/G1\n%\n"},
      {"/", "10 G01\n2X\n0X\n  10 G01", "10 /G01\n2/X\n0/X\n  10 /G01"},
      // A digit behind the number word's spaces: the mark goes right after
      // its digits.
      {"/", "10 5X\n10 05X", "10/ 5X\n10/ 05X"},
      {"/", "5\n5 ", "5/\n5 /"},
      {"/", "/2G01", "//2G01"},
      {"/1", "10 G01", "/110 G01"},
      {" /", "5X", "5 /X"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)) + " mark " + c.mark);
    EXPECT_EQ(Show(Run(&CTextEdit::AddSkipChar, c.mark, T(c.input))), Show(T(c.expected)));
  }
}

// Skipping a program and unskipping it gives it back, for every mark.
TEST_F(ProgramAwareSkipTest, DeleteSkipCharUndoesAddSkipCharOnEveryText) {
  std::vector<Text> texts = {T("10 G01\n#1=#2/2\n/2G01\n%\nO1000\nN10 /X"), T("")};
  for (const Text& t : RandomTexts("/N0159 X%O:(\r\n\n", 400, 24)) texts.push_back(t);
  for (const char* mark : {"/", "/1", " /", "1/", "%", "N", "//", "/\n", "\n/"}) {
    for (const Text& text : texts) {
      SCOPED_TRACE(Show(text) + " mark " + Show(T(mark)));
      EXPECT_EQ(Show(Run(&CTextEdit::DeleteSkipChar, mark, Run(&CTextEdit::AddSkipChar, mark, text))), Show(text));
    }
  }
}

}  // namespace
}  // namespace brenlo::test
