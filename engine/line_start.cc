// Classifying the start of a line: the letter run, the digits, the spaces.
//
// Each scanner takes a cursor and moves it only when it matched.

#include "engine/line_start.h"

#include "engine/char_class.h"

namespace brenlo {
namespace {

// Matches the letter run at *cursor when it equals `address` exactly: the
// same characters and no further letter after them. The address is compared
// in place, so nothing is copied; an address that holds a non-letter can
// never match, since the run stops at the first non-letter.
bool ScanAddress(const WCHAR** cursor, const WCHAR* end, std::basic_string_view<WCHAR> address) {
  const WCHAR* p = *cursor;
  for (const WCHAR a : address) {
    if (p == end || !IsLetter(*p) || *p != a) return false;
    ++p;
  }
  if (p != end && IsLetter(*p)) return false;  // the run is longer
  *cursor = p;
  return true;
}

// Matches one or more digits.
bool ScanDigits(const WCHAR** cursor, const WCHAR* end) {
  const WCHAR* p = *cursor;
  while (p != end && IsDigit(*p)) ++p;
  if (p == *cursor) return false;
  *cursor = p;
  return true;
}

// Skips spaces (U+0020 only: a tab stays with the text that follows).
void SkipSpaces(const WCHAR** cursor, const WCHAR* end) {
  while (*cursor != end && **cursor == u' ') ++*cursor;
}

bool IsFilterChar(WCHAR c, std::basic_string_view<WCHAR> filter) {
  return filter.find(c) != std::basic_string_view<WCHAR>::npos;
}

}  // namespace

LineStartMatch ClassifyLineStart(const WCHAR* begin, const WCHAR* end, const LineStartSyntax& syntax) {
  LineStartMatch match;
  match.rest = begin;
  // An empty line's first character is its '\n'. The last line of a text is
  // never empty, so *end is read only when it is a '\n'.
  const WCHAR first = begin != end ? *begin : *end;
  if (!syntax.filter.empty() && first != 0 && IsFilterChar(first, syntax.filter)) {
    match.rule = LineStart::kFiltered;
    return match;
  }

  const WCHAR* cursor = begin;
  if (begin != end && IsLetter(*begin) && !syntax.address.empty()) {
    if (!ScanAddress(&cursor, end, syntax.address)) {
      match.rule = LineStart::kOtherLetters;
      return match;
    }
    const WCHAR* digits = cursor;
    if (!ScanDigits(&cursor, end)) {
      match.rule = LineStart::kAddressOnly;
      match.rest = cursor;
      return match;
    }
    match.rule = LineStart::kAddressWord;
    match.digits = digits;
    match.digitsEnd = cursor;
    SkipSpaces(&cursor, end);
    match.rest = cursor;
    return match;
  }

  if (ScanDigits(&cursor, end)) {
    match.rule = LineStart::kDigits;
    match.digits = begin;
    match.digitsEnd = cursor;
    SkipSpaces(&cursor, end);
    match.rest = cursor;
    return match;
  }

  match.rule = LineStart::kOther;
  return match;
}

}  // namespace brenlo
