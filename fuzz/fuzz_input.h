// FuzzInput: what the bytes of one fuzz input mean to every target.
//
// An input is a settings line and a program text:
//
//   field|field|...\n<program text>
//
// The bytes before the first '\n' are the settings, split at '|'; each
// target says what its fields mean. A missing field keeps the object's
// default; an empty one is an empty string (a number field without digits
// keeps the default too). Everything after that '\n' is the program text. With
// no '\n' the whole input is the settings line and the text is empty.
//
// Bytes become 16-bit characters so that every character is reachable, yet
// a plain ASCII file stays a readable, hand-editable seed:
//   * 0x01..0x7F: that character;
//   * 0x80..0xFE: one of a table of characters the classifiers treat
//     specially (Unicode whitespace, letters of other scripts, digits that
//     are not ASCII digits, surrogates, non-characters);
//   * 0xFF b1 b2: the character b1 + 256 * b2 (any 16-bit value; the only
//     way to put '|' or '\n' into a settings field);
//   * 0x00, a 0xFF without two bytes behind it, and a character 0 produced
//     by 0xFF: dropped, since a library text ends at its first NUL.
//
// Pure functions; no state.
#ifndef BRENLO_FUZZ_FUZZ_INPUT_H_
#define BRENLO_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/TextEdit.h"

namespace brenlo::fuzz {

using Text = std::basic_string<WCHAR>;

struct FuzzInput {
  std::vector<Text> fields;  // the settings line, split at '|'
  Text text;                 // the program text; never holds a NUL
};

FuzzInput ParseFuzzInput(const std::uint8_t* data, std::size_t size);

// Field i, or null when the input has fewer fields.
const Text* FieldText(const FuzzInput& input, std::size_t i);

// Field i read as a decimal integer (an optional '-', then digits; other
// characters are skipped), clamped to [lo, hi]; nullopt when the field is
// missing or holds no digit.
std::optional<int> FieldNumber(const FuzzInput& input, std::size_t i, int lo, int hi);

}  // namespace brenlo::fuzz

#endif  // BRENLO_FUZZ_FUZZ_INPUT_H_
