#include <gtest/gtest.h>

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

TEST_F(CaseConvertTest, LeavesTheTextPointerAlone) {
  const Text text = T("g01");
  EXPECT_EQ(edit_.MakeUpperChar(text.c_str()), 0);
  EXPECT_EQ(edit_.MakeLowerChar(text.c_str()), 0);
  EXPECT_EQ(edit_.m_pText, nullptr);
}

}  // namespace
}  // namespace brenlo::test
