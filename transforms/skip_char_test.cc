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

}  // namespace
}  // namespace brenlo::test
