#include "transforms/char_table.h"

#include "engine/char_class.h"

namespace brenlo::transforms {

unsigned ComputeClass(WCHAR c) {
  const bool number = IsDigit(c) || c == u'+' || c == u'-' || c == u'.';
  return (number ? kNumberChar : 0u) | (IsWhitespace(c) ? kWhitespace : 0u) | (IsLetter(c) ? kLetterChar : 0u) |
         (IsSpaceNotEol(c) ? kBlankChar : 0u);
}

namespace internal {

const std::array<std::uint8_t, 128> kAsciiClasses = [] {
  std::array<std::uint8_t, 128> table{};
  for (unsigned u = 0; u < 128; ++u) table[u] = static_cast<std::uint8_t>(ComputeClass(WCHAR(u)));
  return table;
}();

}  // namespace internal
}  // namespace brenlo::transforms
