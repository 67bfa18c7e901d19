// The spacing rule of AddSpaceChar (separator: space) and NormalMode
// (separator: tab), and the token scanner it runs on.
//
// Read from its first character, a text is a sequence of tokens:
//   * a letter run: a maximal run of letters (brenlo::IsLetter);
//   * a number run: a maximal run of number characters (a digit, '+', '-' or
//     '.'); a sign or a point standing alone is a number run too;
//   * an other character: one character that is neither, whitespace, line
//     ends and brackets included.
// Every token is copied unchanged. Only a number run receives the separator,
// and only when the character behind it is not whitespace; the NUL counts as
// not whitespace, so a text that ends in a number run ends with a separator.
// Whitespace of the input is never removed, doubled or replaced, so applying
// the rule to its own result changes nothing.
//
// Output bound: a separator follows only a number run that a non-number
// character or the NUL follows, so an input of n characters gives at most
// n + ceil(n/2) characters before the NUL.
//
// Pure functions of their arguments: no object, no shared state, any thread.
#ifndef BRENLO_TRANSFORMS_SPACING_H_
#define BRENLO_TRANSFORMS_SPACING_H_

#include <cstddef>
#include <cstdint>

#include "engine/TextEdit.h"
#include "engine/char_class.h"

namespace brenlo::transforms {

// A digit, '+', '-' or '.': one bit per character below 64.
inline bool IsNumberChar(WCHAR c) {
  constexpr std::uint64_t kNumberChars = (std::uint64_t{1} << '+') | (std::uint64_t{1} << '-') |
                                         (std::uint64_t{1} << '.') |
                                         (std::uint64_t{0x3FF} << '0');
  const unsigned u = static_cast<unsigned>(c);
  return u < 64 && ((kNumberChars >> u) & 1u) != 0;
}

// Writes the spaced form of `src`, with its NUL, into `dst` and returns the
// position of that NUL. Calls onToken() once before each token, never for
// the NUL.
// REQUIRES: src is NUL-terminated; dst holds n + ceil(n/2) + 1 characters
// for an src of n characters.
template <typename OnToken>
WCHAR* ApplySpacingRule(const WCHAR* src, WCHAR* dst, WCHAR separator, OnToken&& onToken) {
  for (WCHAR c = *src; c != 0; c = *src) {
    onToken();
    if (IsNumberChar(c)) {
      do {
        *dst++ = c;
        c = *++src;
      } while (IsNumberChar(c));
      if (!IsWhitespace(c)) *dst++ = separator;
    } else if (IsLetter(c)) {
      do {
        *dst++ = c;
        c = *++src;
      } while (IsLetter(c));
    } else {
      *dst++ = c;
      ++src;
    }
  }
  *dst = 0;
  return dst;
}

// The characters a result of `n` input characters needs at most, its NUL
// included, as the workers allocate it: n + floor(n/2) + 3 covers
// n + ceil(n/2) + 1.
inline std::size_t SpacedCapacity(std::size_t n) { return n + n / 2 + 3; }

}  // namespace brenlo::transforms

#endif  // BRENLO_TRANSFORMS_SPACING_H_
