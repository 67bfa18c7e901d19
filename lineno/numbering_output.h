// The output of a renumbering, as both renumbering paths write it (the one
// thread's in add_line_no.cc, the chunks' in chunked_numbering.cc): the
// block's size, the new line-number word, and the three forms a jump
// target's field takes.
//
// Pure functions; any thread may call them.
#ifndef BRENLO_LINENO_NUMBERING_OUTPUT_H_
#define BRENLO_LINENO_NUMBERING_OUTPUT_H_

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <string>

#include "engine/TextEdit.h"
#include "engine/decimal.h"
#include "engine/text_scan.h"

namespace brenlo::lineno {

// a + b, a * b, or bad_alloc when the size would not fit: a block that
// cannot be sized cannot be allocated.
inline std::size_t AddSize(std::size_t a, std::size_t b) {
  if (a > std::numeric_limits<std::size_t>::max() - b) throw std::bad_alloc();
  return a + b;
}
inline std::size_t MulSize(std::size_t a, std::size_t b) {
  if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) throw std::bad_alloc();
  return a * b;
}

// The most characters the output can take: every line grows by at most one
// prefix (address, the number with at least `digitCount` digits, a space)
// and by the widening of the keyword's jump target: a known target by at
// most 10 (an 11-character number over one old digit), a reserved field by
// at most its width less one. Each target of a jump form widens by as much
// again; `formTargets` bounds their number in the whole text. Plus the NUL.
inline std::size_t OutputCapacity(const TextShape& shape, std::size_t addressLength, int digitCount, int width,
                                  std::size_t formTargets) {
  const std::size_t number = static_cast<std::size_t>(std::max(digitCount, kMaxDecimalChars));
  const std::size_t prefix = AddSize(AddSize(addressLength, number), 1);
  const std::size_t widen = static_cast<std::size_t>(std::max(kMaxDecimalChars - 1, width - 1));
  const std::size_t perLine = AddSize(prefix, widen);
  const std::size_t forms = MulSize(formTargets, widen);
  return AddSize(AddSize(AddSize(shape.length, MulSize(shape.lines, perLine)), forms), 1);
}

// The new line-number word: the address, the number zero-filled to
// `digitCount` digits, one space. Returns the position past it.
inline WCHAR* WritePrefix(WCHAR* out, const std::basic_string<WCHAR>& address, int number, int digitCount) {
  out = std::copy(address.begin(), address.end(), out);
  out += WriteDecimal(out, number, digitCount);
  *out++ = u' ';
  return out;
}

// The characters of a prefix's number: WriteDecimal's with `digitCount`.
inline std::size_t PrefixDigits(int number, int digitCount) {
  return static_cast<std::size_t>(std::max(DecimalLength(number), digitCount));
}

// A target whose line is known writes its new number left-aligned over the
// old digits; when it is shorter, the rest of the old digits become spaces:
// the line never shrinks. Writes max(length, oldDigits) characters at `out`
// and returns the position past them.
inline WCHAR* WriteKnownField(WCHAR* out, int number, int oldDigits) {
  const int length = WriteDecimal(out, number, 0);
  WCHAR* const end = out + std::max(length, oldDigits);
  std::fill(out + length, end, WCHAR(u' '));
  return end;
}

// A forward target reserves a field of `width` characters: the old digits,
// then spaces up to the width (none when the digits fill it), so that a
// target never filled in still reads right. Returns the position past it.
inline WCHAR* WriteReservedField(WCHAR* out, const WCHAR* digits, int oldDigits, int width) {
  out = std::copy(digits, digits + oldDigits, out);
  if (width > oldDigits) out = std::fill_n(out, width - oldDigits, WCHAR(u' '));
  return out;
}

// Filling in a reserved field once its target's line is numbered: exactly
// `width` characters, the number left-aligned, cut after `width`
// characters, then spaces; a field whose old digits were more than the
// width was not widened, and the old digits behind it become spaces so
// that they do not read as part of the new number. The line keeps its
// length. REQUIRES: width > 0; the field holds max(width, oldDigits)
// characters.
inline void FillReservedField(WCHAR* field, int number, int width, int oldDigits) {
  WCHAR text[kMaxDecimalChars];
  const int length = WriteDecimal(text, number, 0);
  for (int j = 0; j < width; ++j) field[j] = j < length ? text[j] : WCHAR(u' ');
  for (int j = width; j < oldDigits; ++j) field[j] = u' ';
}

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_NUMBERING_OUTPUT_H_
