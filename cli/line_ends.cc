// Lone carriage returns, turned into line ends and back.

#include "cli/line_ends.h"

#include <string_view>

#include "cli/line_alignment.h"

namespace brenlo::cli {

bool HasLoneCarriageReturn(std::u16string_view text) {
  // Blocks of a fixed size with no early exit inside, which the compiler
  // turns into vector code; most texts have none (CRLF or LF ends).
  constexpr std::size_t kBlock = 32;
  const char16_t* const p = text.data();
  const std::size_t length = text.size();
  std::size_t i = 0;
  for (; i + kBlock < length; i += kBlock) {
    unsigned lone = 0;
    for (std::size_t k = 0; k < kBlock; ++k) lone |= (p[i + k] == u'\r') & (p[i + k + 1] != u'\n');
    if (lone != 0) return true;
  }
  for (; i < length; ++i) {
    if (p[i] == u'\r' && (i + 1 == length || p[i + 1] != u'\n')) return true;
  }
  return false;
}

void LoneCarriageReturns::Normalize(char16_t* text, std::size_t length) {
  lone_.clear();
  any_ = false;
  if (!HasLoneCarriageReturn(std::u16string_view(text, length))) return;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == u'\n') {
      lone_.push_back(false);
    } else if (text[i] == u'\r' && (i + 1 == length || text[i + 1] != u'\n')) {
      text[i] = u'\n';
      lone_.push_back(true);
      any_ = true;
    }
  }
}

std::u16string LoneCarriageReturns::Restore(const char16_t* input, const char16_t* result, bool dropsLines) const {
  const std::vector<std::u16string_view> lines = SplitLines(result);
  const std::vector<std::size_t> from = AlignLines(SplitLines(input), lines, dropsLines);
  const std::u16string_view all(result);
  const bool finalLineEnd = !all.empty() && all.back() == u'\n';
  std::u16string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    out += lines[k];
    const std::size_t j = from[k];
    if (k + 1 < lines.size() || finalLineEnd) out += j < lone_.size() && lone_[j] ? u'\r' : u'\n';
  }
  return out;
}

}  // namespace brenlo::cli
