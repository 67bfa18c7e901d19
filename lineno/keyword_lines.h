// KeywordLines: walks the lines of a text of known length and tells, in the
// same scan that finds each line's end, whether the jump keyword occurs in
// the line. A line without it holds no keyword jump, so the workers skip
// the jump scanners there (the one line in many that jumps pays for them).
//
// The answer is exact for the keyword's occurrences: it says "holds" when
// and only when FindKeywordJump could find the keyword somewhere in the
// line. Where that shortcut would not be safe (an empty keyword, which
// occurs on every line; a keyword with a '\n', which the line scan would
// cut; jump forms, which the scanners read on every line) it says "holds"
// for every line.
//
// A value type over the caller's keyword; reads only [line, textEnd); any
// thread may use its own instance.
#ifndef BRENLO_LINENO_KEYWORD_LINES_H_
#define BRENLO_LINENO_KEYWORD_LINES_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "engine/TextEdit.h"
#include "lineno/text_shape.h"
#include "transforms/line_scan.h"

namespace brenlo::lineno {

class KeywordLines {
 public:
  // REQUIRES: `keyword` outlives this. `jumpForms`: whether any jump form
  // is declared.
  KeywordLines(std::basic_string_view<WCHAR> keyword, bool jumpForms)
      : keyword_(keyword),
        everyLine_(jumpForms || keyword.empty() || keyword.find(u'\n') != std::basic_string_view<WCHAR>::npos) {}

  // The end of the line that begins at `line` (its '\n', or `textEnd`), and
  // in *holds whether the line may hold a keyword jump.
  // REQUIRES: line <= textEnd; the text's NUL stands at `textEnd`.
  const WCHAR* LineEnd(const WCHAR* line, const WCHAR* textEnd, bool* holds) const {
    if (everyLine_) {
      *holds = true;
      return FindLineEnd(line, textEnd);
    }
    *holds = false;
    const WCHAR first = keyword_[0];
    const std::size_t size = keyword_.size();
    for (const WCHAR* p = line;; ++p) {
      p = transforms::FindEither(p, textEnd, u'\n', first);
      if (p == textEnd || *p == u'\n') return p;
      // The keyword holds no '\n', so a whole match lies inside the line.
      if (static_cast<std::size_t>(textEnd - p) >= size && std::equal(keyword_.begin() + 1, keyword_.end(), p + 1)) {
        *holds = true;
        return FindLineEnd(p + 1, textEnd);
      }
    }
  }

 private:
  std::basic_string_view<WCHAR> keyword_;
  bool everyLine_;
};

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_KEYWORD_LINES_H_
