// Reading and writing decimal numbers in library text.

#include "lineno/decimal.h"

#include <climits>

#include "engine/char_class.h"

namespace brenlo::lineno {

int ReadDecimal(const WCHAR* begin, const WCHAR* end) {
  const WCHAR* p = begin;
  while (p != end && IsWhitespace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == u'+' || *p == u'-')) {
    negative = *p == u'-';
    ++p;
  }
  // One past INT_MAX is the magnitude of INT_MIN; accumulation stops there,
  // so the sum never overflows however many digits follow.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; p != end && IsDigit(*p); ++p) {
    if (magnitude < kLimit) magnitude = magnitude * 10 + (*p - u'0');
  }
  if (negative) return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

int WriteDecimal(WCHAR* out, int value, int minWidth) {
  // Digits are produced backwards into a scratch area, then copied.
  WCHAR digits[kMaxDecimalChars];
  int count = 0;
  long long magnitude = value;
  const bool negative = magnitude < 0;
  if (negative) magnitude = -magnitude;
  do {
    digits[count++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  WCHAR* w = out;
  if (negative) *w++ = u'-';
  for (int zeros = minWidth - count - (negative ? 1 : 0); zeros > 0; --zeros) *w++ = u'0';
  while (count > 0) *w++ = digits[--count];
  return static_cast<int>(w - out);
}

int DecimalLength(int value) {
  long long magnitude = value;
  int length = 1;
  if (magnitude < 0) {
    ++length;
    magnitude = -magnitude;
  }
  for (; magnitude >= 10; magnitude /= 10) ++length;
  return length;
}

}  // namespace brenlo::lineno
