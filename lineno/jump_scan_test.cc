// GetLineNo and the two jump-target scanners, called directly on buffers.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

TEST(GetLineNoTest, ReadsAsTheRuntimeDoesAndSaturates) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"123", 123},
      {"007", 7},
      {"12   ", 12},  // the spaces after a word's digits end the number
      {"12ab", 12},
      {"  \t42", 42},
      {"-17", -17},
      {"+5", 5},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999", INT_MIN},
  };
  CTextEdit edit;
  for (const Case& c : cases) {
    Text text = T(c.text);
    WCHAR* begin = text.data();
    EXPECT_EQ(edit.GetLineNo(begin, begin + text.size()), c.value) << Show(text);
  }
  // Only the range is read.
  Text digits = T("12345");
  EXPECT_EQ(edit.GetLineNo(digits.data(), digits.data() + 3), 123);
}

constexpr int kNone = -1;

// FindGotoLineNo on one line with W = 4 and keyword GOTO. The line sits in a
// buffer followed by spare slots holding '#': the scanner may widen the line
// into them, and the slots after the returned end stay untouched.
TEST(FindGotoLineNoTest, RewritesKnownTargetsAndReservesForwardOnes) {
  struct Case {
    const char* keyword;
    const char* line;
    int oldNo, newNo;  // one line map entry, or kNone
    const char* after;
    int reservedAt;  // offset of the position recorded under the target, or kNone
  };
  const Case cases[] = {
      // The worked examples.
      {"GOTO", "GOTO 5 X1", 5, 10, "GOTO 10 X1", kNone},
      {"GOTO", "GOTO 100;", 100, 5, "GOTO 5  ;", kNone},
      {"GOTO", "GOTO 120", 120, 35, "GOTO 35 ", kNone},
      {"GOTO", "GOTO 25", kNone, 0, "GOTO 25  ", 5},
      {"GOTO", "GOTO 25;X", kNone, 0, "GOTO 25  ;X", 5},
      {"GOTO", "GOTO 0120", kNone, 0, "GOTO 0120", 5},
      {"GOTO", "GOTO\t8", 8, 1, "GOTO\t8", kNone},
      {"GOTO", "X GOTO", kNone, 0, "X GOTO", kNone},
      // Spaces only between keyword and digits; case counts; first one only.
      {"GOTO", "GOTO   7", kNone, 0, "GOTO   7   ", 7},
      {"GOTO", "GOTO  ", kNone, 0, "GOTO  ", kNone},
      {"GOTO", "GOTO X", kNone, 0, "GOTO X", kNone},
      {"GOTO", "goto 5", 5, 10, "goto 5", kNone},
      {"GOTO", "GOTO X GOTO 5", 5, 10, "GOTO X GOTO 5", kNone},
      // Anywhere in the line: in a comment, inside a word, with no space.
      {"GOTO", "(GOTO 5)", 5, 10, "(GOTO 10)", kNone},
      {"GOTO", "XGOTO5", 5, 10, "XGOTO10", kNone},
      // The carriage return moves with the rest of the line.
      {"GOTO", "GOTO 5\r", 5, 10, "GOTO 10\r", kNone},
      {"GOTO", "GOTO 5\r", kNone, 0, "GOTO 5   \r", 5},
      // Widest numbers; a stored -1 counts as no entry.
      {"GOTO", "GOTO 2147483647", 2147483647, INT_MIN, "GOTO -2147483648", kNone},
      {"GOTO", "GOTO 7", 7, -1, "GOTO 7   ", 5},
      // An empty keyword stands at the line begin.
      {"", "  12 X", 12, 3, "  3  X", kNone},
      {"", "12", kNone, 0, "12  ", 0},
      {"", "X12", 12, 3, "X12", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(T(c.line)));
    CTextEdit edit;
    edit.SetLineNoMax(9999);
    edit.SetGotoKeyWord(T(c.keyword).c_str());
    if (c.oldNo != kNone) edit.InsertLineMapTable(c.oldNo, c.newNo);
    const Text line = T(c.line);
    Text buffer = line + Text(12, WCHAR(u'#'));
    WCHAR* begin = buffer.data();
    WCHAR* end = edit.FindGotoLineNo(begin, begin + line.size());
    const Text after = T(c.after);
    EXPECT_EQ(end - begin, static_cast<std::ptrdiff_t>(after.size()));
    EXPECT_EQ(Show(buffer), Show(after + Text(buffer.size() - after.size(), WCHAR(u'#'))));
    if (c.reservedAt == kNone) {
      EXPECT_TRUE(edit.m_GotoMapTable.empty());
    } else {
      const int target = edit.GetLineNo(begin + c.reservedAt, end);
      EXPECT_EQ(edit.FindGotoMapPos(target), (std::vector<WCHAR*>{begin + c.reservedAt}));
    }
  }
}

TEST(FindGotoLineNoTest, ReservedFieldIsFilledWhenItsLineIsNumbered) {
  CTextEdit edit;
  edit.SetLineNoMax(9999);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  Text buffer = T("GOTO 25;X") + Text(4, WCHAR(u'#'));
  WCHAR* end = edit.FindGotoLineNo(buffer.data(), buffer.data() + 9);
  edit.InsertLineMapTable(25, 130);
  EXPECT_EQ(Text(buffer.data(), end), T("GOTO 130 ;X"));
}

// A forward target with more digits than W keeps its width; filling it in
// turns the old digits behind the new number into spaces.
TEST(FindGotoLineNoTest, TargetWiderThanTheFieldKeepsTheLineLength) {
  CTextEdit edit;
  edit.SetLineNoMax(99);  // W = 2
  edit.SetGotoKeyWord(T("GOTO").c_str());
  Text buffer = T("GOTO 1234;");
  WCHAR* end = edit.FindGotoLineNo(buffer.data(), buffer.data() + buffer.size());
  EXPECT_EQ(end, buffer.data() + buffer.size());
  EXPECT_EQ(buffer, T("GOTO 1234;"));  // left unfilled it keeps its digits
  edit.InsertLineMapTable(1234, 20);
  EXPECT_EQ(buffer, T("GOTO 20  ;"));
}

// Nothing at or past the line end is read: digits standing there are not
// part of the line.
TEST(FindGotoLineNoTest, ReadsNothingPastTheLineEnd) {
  CTextEdit edit;
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.InsertLineMapTable(12, 5);
  edit.InsertLineMapTable(1, 7);
  Text buffer = T("GOTO  12");
  WCHAR* begin = buffer.data();
  EXPECT_EQ(edit.FindGotoLineNo(begin, begin + 4), begin + 4);
  EXPECT_EQ(edit.FindGotoLineNo(begin, begin + 6), begin + 6);
  EXPECT_EQ(buffer, T("GOTO  12"));
  EXPECT_EQ(edit.FindGotoLineNo(begin, begin + 7), begin + 7);  // "GOTO  1": 1 is known
  EXPECT_EQ(buffer, T("GOTO  72"));
}

TEST(FindGotoLineToTableTest, RecordsThePositionPastTheLastDigit) {
  struct Case {
    const char* line;
    int target;      // kNone: nothing recorded
    int positionAt;  // offset of the recorded position
  };
  const Case cases[] = {
      {"N20 GOTO 40", 40, 11},  // the line end itself
      {"GOTO 0040 X", 40, 9},       {"(GOTO 7)", 7, 7},    {"GOTO\t40", kNone, 0},
      {"GOTO X GOTO 40", kNone, 0}, {"goto 40", kNone, 0}, {"N10 G01", kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(T(c.line)));
    CTextEdit edit;
    edit.SetGotoKeyWord(T("GOTO").c_str());
    const Text line = T(c.line);
    Text buffer = line;
    edit.FindGotoLineToTable(buffer.data(), buffer.data() + buffer.size());
    EXPECT_EQ(buffer, line);  // the text is never changed
    if (c.target == kNone) {
      EXPECT_TRUE(edit.m_GotoMapTable.empty());
    } else {
      EXPECT_EQ(edit.FindGotoMapPos(c.target), (std::vector<WCHAR*>{buffer.data() + c.positionAt}));
    }
  }
}

}  // namespace
}  // namespace brenlo::test
