// Lines of a result matched with the lines of its input.

#include "cli/line_alignment.h"

namespace brenlo::cli {

std::vector<std::u16string_view> SplitLines(const char16_t* text) {
  std::vector<std::u16string_view> lines;
  const char16_t* begin = text;
  for (const char16_t* p = text;; ++p) {
    if (*p != u'\n' && *p != 0) continue;
    if (*p == 0 && p == begin) break;  // no line after a final '\n'
    lines.emplace_back(begin, static_cast<std::size_t>(p - begin));
    if (*p == 0) break;
    begin = p + 1;
  }
  return lines;
}

std::vector<std::size_t> AlignLines(const std::vector<std::u16string_view>& input,
                                    const std::vector<std::u16string_view>& result, bool dropsLines) {
  std::vector<std::size_t> from;
  from.reserve(result.size());
  std::size_t j = 0;
  for (const std::u16string_view line : result) {
    // delete-empty: the kept line is the next one that ends in this text.
    while (dropsLines && j < input.size() &&
           !(line.size() <= input[j].size() && input[j].substr(input[j].size() - line.size()) == line)) {
      ++j;
    }
    from.push_back(j++);
  }
  return from;
}

}  // namespace brenlo::cli
