// Reading and writing decimal numbers in library text.

#include "engine/decimal.h"

#include <climits>
#include <cstdint>

#include "engine/char_class.h"

namespace brenlo {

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
  // The magnitude in 32 unsigned bits (that of INT_MIN included), whose
  // division by 10 is a multiplication; the digits go straight to their
  // places, last digit first, once their count is known.
  const bool negative = value < 0;
  const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  int count = 1;
  for (std::uint32_t rest = magnitude; rest >= 10; rest /= 10) ++count;

  WCHAR* w = out;
  if (negative) *w++ = u'-';
  for (int zeros = minWidth - count - (negative ? 1 : 0); zeros > 0; --zeros) *w++ = u'0';
  WCHAR* const digitsEnd = w + count;
  std::uint32_t rest = magnitude;
  for (WCHAR* d = digitsEnd; d != w;) {
    *--d = static_cast<WCHAR>(u'0' + rest % 10);
    rest /= 10;
  }
  return static_cast<int>(digitsEnd - out);
}

int DecimalLength(int value) {
  // The magnitude against the powers of ten: compares, no division (a
  // renumbering asks this of every line).
  static constexpr std::uint32_t kPowers[] = {10u,      100u,      1000u,      10000u,     100000u,
                                              1000000u, 10000000u, 100000000u, 1000000000u};
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  int length = value < 0 ? 2 : 1;
  for (const std::uint32_t power : kPowers) {
    if (magnitude < power) break;
    ++length;
  }
  return length;
}

}  // namespace brenlo
