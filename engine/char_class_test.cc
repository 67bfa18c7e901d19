#include "engine/char_class.h"

#include <gtest/gtest.h>

namespace brenlo {
namespace {

struct ClassCase {
  unsigned code;
  bool letter, digit, whitespace, blank;
};

// One row per character; a failure names the code point.
TEST(CharClassTest, ClassifiesLikeUnicodeOnEveryBuild) {
  const ClassCase cases[] = {
      {'A', true, false, false, false},     {'z', true, false, false, false},    {'0', false, true, false, false},
      {'9', false, true, false, false},     {'@', false, false, false, false},   {'[', false, false, false, false},
      {'`', false, false, false, false},    {'{', false, false, false, false},   {' ', false, false, true, true},
      {'\t', false, false, true, true},     {'\v', false, false, true, true},    {'\f', false, false, true, true},
      {'\r', false, false, true, false},    {'\n', false, false, true, false},   {0x85, false, false, true, true},
      {0xA0, false, false, true, true},     {0xC4, true, false, false, false},  // Ä
      {0xDF, true, false, false, false},                                        // ß
      {0xD7, false, false, false, false},                                       // ×
      {0x3A9, true, false, false, false},                                       // Ω
      {0x660, false, false, false, false},                                      // Arabic-Indic zero: no digit here
      {0x1680, false, false, true, true},   {0x2000, false, false, true, true},  {0x200A, false, false, true, true},
      {0x200B, false, false, false, false}, {0x2028, false, false, true, true},  {0x2029, false, false, true, true},
      {0x202F, false, false, true, true},   {0x205F, false, false, true, true},  {0x3000, false, false, true, true},
      {0x4E00, true, false, false, false},  {0xFF21, true, false, false, false},  // full-width A
      {0xFF10, false, false, false, false},                                       // full-width 0
      {0xD800, false, false, false, false},                                       // surrogate
      {0xFFFF, false, false, false, false},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.code);
    const WCHAR ch = static_cast<WCHAR>(c.code);
    EXPECT_EQ(IsLetter(ch), c.letter);
    EXPECT_EQ(IsDigit(ch), c.digit);
    EXPECT_EQ(IsWhitespace(ch), c.whitespace);
    EXPECT_EQ(IsSpaceNotEol(ch), c.blank);
  }
}

TEST(CharClassTest, CaseMapsAsciiLettersAlone) {
  EXPECT_EQ(ToUpperAscii(WCHAR('a')), WCHAR('A'));
  EXPECT_EQ(ToUpperAscii(WCHAR('z')), WCHAR('Z'));
  EXPECT_EQ(ToLowerAscii(WCHAR('A')), WCHAR('a'));
  EXPECT_EQ(ToLowerAscii(WCHAR('Z')), WCHAR('z'));
  for (unsigned c :
       {unsigned('@'), unsigned('['), unsigned('`'), unsigned('{'), 0xE4u, 0xC4u, 0x3B1u, 0x391u, 0xFF41u, 0xFF21u}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c);
    EXPECT_EQ(ToUpperAscii(static_cast<WCHAR>(c)), static_cast<WCHAR>(c));
    EXPECT_EQ(ToLowerAscii(static_cast<WCHAR>(c)), static_cast<WCHAR>(c));
  }
}

}  // namespace
}  // namespace brenlo
