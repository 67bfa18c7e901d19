// The line-start classifier: which line begins with a line-number word.
// Renumbering and deleting line numbers replace or drop the word it finds,
// and the block-skip transforms place their mark after it.
//
// A line may begin with a line-number word: the address letters followed by
// digits, or digits alone. ClassifyLineStart tells which of the start rules
// applies to one line and where the parts of the word stand, so that the
// renumbering worker can replace the word and the deleting worker can drop
// it. It reads only the line, allocates nothing and keeps no state; any
// thread may call it.
#ifndef BRENLO_ENGINE_LINE_START_H_
#define BRENLO_ENGINE_LINE_START_H_

#include <string_view>

#include "engine/TextEdit.h"

namespace brenlo {

// The start rules, in the order they are tried; the first that applies
// decides.
enum class LineStart {
  kFiltered,      // the first character is one of the filter characters
  kAddressWord,   // the letter run equals the address and digits follow it
  kAddressOnly,   // the letter run equals the address, no digit follows it
  kOtherLetters,  // a letter run that differs from the address
  kDigits,        // digits at the very start (with or without an address)
  kOther,         // anything else, a letter while the address is empty included
};

struct LineStartSyntax {
  // The address letters, compared exactly (case counts). Empty: no letter
  // run is an address, and a line beginning with a letter is kOther.
  std::basic_string_view<WCHAR> address;
  // Characters that exempt a line. Empty: no line is kFiltered.
  std::basic_string_view<WCHAR> filter;
};

struct LineStartMatch {
  LineStart rule = LineStart::kOther;
  // The old number's digits, for kAddressWord and kDigits; else both null.
  const WCHAR* digits = nullptr;
  const WCHAR* digitsEnd = nullptr;
  // Where the text that follows the word begins: past the digits and the
  // spaces (U+0020 only) that directly follow them for kAddressWord and
  // kDigits, past the letter run for kAddressOnly, and the line begin for
  // the other rules. [line begin, rest) is the whole word.
  const WCHAR* rest = nullptr;
};

// Classifies the line [begin, end).
// REQUIRES: begin <= end; `end` points at the line's '\n' or the text's
// NUL. Nothing past `end` is read, and the character at `end` only for an
// empty line (begin == end), whose first character for the filter test is
// its '\n' (a NUL there is no character of the line and never matches).
LineStartMatch ClassifyLineStart(const WCHAR* begin, const WCHAR* end, const LineStartSyntax& syntax);

}  // namespace brenlo

#endif  // BRENLO_ENGINE_LINE_START_H_
