// Text helpers for the tests: write cases as plain UTF-8 literals, compare as
// library text, and print failures readably (\r, \n, \t and non-ASCII shown
// escaped, so a failing table row names its input).
#ifndef BRENLO_TESTS_SUPPORT_TEXT_H_
#define BRENLO_TESTS_SUPPORT_TEXT_H_

#include <string>
#include <string_view>

#include "engine/TextEdit.h"

namespace brenlo::test {

using Text = std::basic_string<WCHAR>;

// UTF-8 to library text (UTF-16 code units).
Text T(std::string_view utf8);

// Library text to UTF-8.
std::string U8(const Text& text);
std::string U8(const WCHAR* text);

// A readable, escaped rendering for failure messages: ‹A\r\n› for "A\r\n".
std::string Show(const Text& text);

}  // namespace brenlo::test

#endif  // BRENLO_TESTS_SUPPORT_TEXT_H_
