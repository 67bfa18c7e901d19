#include <gtest/gtest.h>

#include <vector>

#include "transforms/operation_testing.h"

namespace brenlo::test {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

// The spacing rule with the space, written into a buffer of exactly the
// documented n + ceil(n/2) + 1 characters followed by a guard that must stay
// untouched.
TEST(InternalAddSpaceCharTest, SpacesNumberRunsThatTouchTheNextToken) {
  const Case kCases[] = {
      {"N10G01X-12.5Y3\r\nM30", "N10 G01 X-12.5 Y3\r\nM30 "},
      {"G01X10Y20", "G01 X10 Y20 "},
      {"G01 X10\r\n", "G01 X10\r\n"},
      {"A-B", "A- B"},
      {"X-.5Y", "X-.5 Y"},
      {"+", "+ "},
      {"(T1D10)", "(T1 D10 )"},
      // "2+3" is one number run: signs are number characters.
      {"#1=#2+3", "#1 =#2+3 "},
      {"X1\tY2 Z3\n", "X1\tY2 Z3\n"},
      // Whitespace beyond ASCII (no-break space, ideographic space) counts.
      {"X1\u00A0Y2\u3000", "X1\u00A0Y2\u3000"},
      {"X1ÄY2", "X1 ÄY2 "},
      {"1a1a1", "1 a1 a1 "},
      {"", ""},
  };
  constexpr WCHAR kGuard = WCHAR(0x2603);
  CTextEdit edit;
  for (const Case& c : kCases) {
    SCOPED_TRACE(Show(T(c.input)));
    const Text input = T(c.input);
    const std::size_t bound = input.size() + (input.size() + 1) / 2 + 1;
    std::vector<WCHAR> buffer(bound + 4, kGuard);
    ASSERT_EQ(edit.InternalAddSpaceChar(input.c_str(), buffer.data()), 0);
    EXPECT_EQ(Show(Text(buffer.data())), Show(T(c.expected)));
    for (std::size_t i = bound; i < buffer.size(); ++i)
      EXPECT_EQ(unsigned(buffer[i]), unsigned(kGuard)) << "guard " << i;
  }
}

TEST(InternalAddSpaceCharTest, NullSourceOrDestinationWritesNothing) {
  CTextEdit edit;
  const Text input = T("G01X1");
  std::vector<WCHAR> buffer(16, WCHAR('Z'));
  EXPECT_EQ(edit.InternalAddSpaceChar(nullptr, buffer.data()), -1);
  EXPECT_EQ(buffer, std::vector<WCHAR>(16, WCHAR('Z')));
  EXPECT_EQ(edit.InternalAddSpaceChar(input.c_str(), nullptr), -1);
}

}  // namespace
}  // namespace brenlo::test
