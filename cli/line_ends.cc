// Lone carriage returns, turned into line ends and back.

#include "cli/line_ends.h"

#include <string_view>

namespace brenlo::cli {

namespace {

// The lines of a NUL-terminated text, each without its '\n'.
std::vector<std::u16string_view> LinesOf(const char16_t* text) {
  std::vector<std::u16string_view> lines;
  const char16_t* begin = text;
  for (const char16_t* p = text;; ++p) {
    if (*p == u'\n' || *p == 0) {
      if (*p == 0 && p == begin) break;  // no line after a final '\n'
      lines.emplace_back(begin, static_cast<std::size_t>(p - begin));
      if (*p == 0) break;
      begin = p + 1;
    }
  }
  return lines;
}

}  // namespace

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
  std::u16string out;
  const std::vector<std::u16string_view> in = LinesOf(input);
  const std::vector<std::u16string_view> lines = LinesOf(result);
  const std::u16string_view all(result);
  const bool finalLineEnd = !all.empty() && all.back() == u'\n';
  std::size_t j = 0;  // the input line the result line came from
  for (std::size_t k = 0; k < lines.size(); ++k, ++j) {
    // delete-empty: the kept line is the next one that ends in this text.
    while (dropsLines && j < in.size() &&
           !(lines[k].size() <= in[j].size() && in[j].substr(in[j].size() - lines[k].size()) == lines[k])) {
      ++j;
    }
    out += lines[k];
    if (k + 1 < lines.size() || finalLineEnd) out += j < lone_.size() && lone_[j] ? u'\r' : u'\n';
  }
  return out;
}

}  // namespace brenlo::cli
