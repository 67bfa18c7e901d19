// The character classes the spacing and compact scanners ask for, answered
// with one lookup per character.
//
// ASCII comes from a table that is filled once, at load time, from the
// library's classifier (engine/char_class.h), so the two never disagree;
// beyond ASCII the classifier itself is asked, out of line, so that the
// lookup stays small enough to inline into the scanners' loops. The table
// is read-only after load, so any thread may call ClassOf.
#ifndef BRENLO_TRANSFORMS_CHAR_TABLE_H_
#define BRENLO_TRANSFORMS_CHAR_TABLE_H_

#include <array>
#include <cstdint>

#include "engine/TextEdit.h"

namespace brenlo::transforms {

// Class bits; a character may carry several (a blank is also whitespace).
enum CharClass : unsigned {
  kNumberChar = 1,  // a digit, '+', '-' or '.'
  kWhitespace = 2,  // brenlo::IsWhitespace
  kLetterChar = 4,  // brenlo::IsLetter
  kBlankChar = 8,   // brenlo::IsSpaceNotEol: whitespace but '\r' and '\n'
};

// The class bits of a character, computed with the classifier.
unsigned ComputeClass(WCHAR c);

namespace internal {
extern const std::array<std::uint8_t, 128> kAsciiClasses;
}  // namespace internal

inline unsigned ClassOf(WCHAR c) {
  const unsigned u = static_cast<unsigned>(c);
  return u < 128 ? internal::kAsciiClasses[u] : ComputeClass(c);
}

}  // namespace brenlo::transforms

#endif  // BRENLO_TRANSFORMS_CHAR_TABLE_H_
