// Lone carriage returns, turned into line ends and back.

#include "cli/line_ends.h"

#include <string_view>

#include "cli/line_alignment.h"

namespace brenlo::cli {

void LoneCarriageReturns::Normalize(char16_t* text, std::size_t length) {
  lone_.clear();
  any_ = false;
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
