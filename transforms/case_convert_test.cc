#include <gtest/gtest.h>

#include <string>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct Case {
  const char* input;
  const char* upper;
  const char* lower;
};

using CaseConvertTest = TransformTest;

TEST_F(CaseConvertTest, ChangesAsciiLettersAlone) {
  const Case kCases[] = {
      {"n10 g01 x-12.5 (tool change) f300\r\n", "N10 G01 X-12.5 (TOOL CHANGE) F300\r\n",
       "n10 g01 x-12.5 (tool change) f300\r\n"},
      {"N10 G01 X5", "N10 G01 X5", "n10 g01 x5"},
      // The neighbours of both letter ranges stay.
      {"@AZ[`az{", "@AZ[`AZ{", "@az[`az{"},
      // Letters above 127 stay: accented, Greek, full-width.
      {"äÄ éÉ αΑ ｚＺ", "äÄ éÉ αΑ ｚＺ", "äÄ éÉ αΑ ｚＺ"},
      // U+8061 and U+8041: above 127, though their low bits spell 'a' and 'A'.
      {"\xe8\x81\xa1\xe8\x81\x81x\xe8\x81\xa1X", "\xe8\x81\xa1\xe8\x81\x81X\xe8\x81\xa1X",
       "\xe8\x81\xa1\xe8\x81\x81x\xe8\x81\xa1x"},
      {"", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::MakeUpperChar, T(c.input))), Show(T(c.upper)));
    EXPECT_EQ(Show(RunSynchronous(edit_, host_, &CTextEdit::MakeLowerChar, T(c.input))), Show(T(c.lower)));
  }
}

// Every character from U+0001 to U+FFFF, at every position within a step
// of the block conversion (the text is shifted by 0 to 8 characters):
// exactly 'a'-'z' and 'A'-'Z' change, by the case bit alone.
TEST_F(CaseConvertTest, EveryCharacterAtEveryOffset) {
  Text all;
  for (unsigned c = 1; c <= 0xFFFF; ++c) all += static_cast<WCHAR>(c);
  for (std::size_t shift = 0; shift <= 8; ++shift) {
    SCOPED_TRACE("shifted by " + std::to_string(shift));
    const Text input = Text(shift, u'x') + all;
    Text upper = input, lower = input;
    for (WCHAR& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 0x20) : c;
    for (WCHAR& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 0x20) : c;
    // Compared whole, so that a failure does not print 64 Ki characters.
    EXPECT_TRUE(RunSynchronous(edit_, host_, &CTextEdit::MakeUpperChar, input) == upper);
    EXPECT_TRUE(RunSynchronous(edit_, host_, &CTextEdit::MakeLowerChar, input) == lower);
  }
}

TEST_F(CaseConvertTest, LeavesTheTextPointerAlone) {
  const Text text = T("g01");
  EXPECT_EQ(edit_.MakeUpperChar(text.c_str()), 0);
  EXPECT_EQ(edit_.MakeLowerChar(text.c_str()), 0);
  EXPECT_EQ(edit_.m_pText, nullptr);
}

}  // namespace
}  // namespace brenlo::test
