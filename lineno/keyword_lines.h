// KeywordLines: finds the lines of a text of known length that hold the
// jump keyword, so that the workers run the jump scanners only there (the
// one line in many that jumps pays for them): line by line, in the same
// scan that finds each line's end (LineEnd), or straight from one such line
// to the next (NextKeywordLine).
//
// The answer is exact for the keyword's occurrences: a line counts when and
// only when FindKeywordJump could find the keyword somewhere in it. Where
// that shortcut would not be safe (an empty keyword, which occurs on every
// line; a keyword with a '\n', which the line scan would cut; jump forms,
// which the scanners read on every line) every line counts.
//
// Occurrences are found by the keyword's last character, four characters a
// step, and only those are compared whole. The last one, as the first one
// of a keyword is often an address letter that most lines of a program hold
// (the G of GOTO), while the last one is seldom anywhere else.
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
    for (const WCHAR* p = line;; ++p) {
      p = transforms::FindEither(p, textEnd, u'\n', keyword_.back());
      if (p == textEnd || *p == u'\n') return p;
      if (MatchEndsAt(p, line)) {
        *holds = true;
        return FindLineEnd(p + 1, textEnd);
      }
    }
  }

  // The next line from `from` on that may hold a keyword jump: its end is
  // returned (its '\n', or `textEnd`) and its begin stored in *lineBegin.
  // Null when no line from `from` on holds the keyword.
  // REQUIRES: `from` is a line begin or `textEnd`; the text's NUL stands at
  // `textEnd`.
  const WCHAR* NextKeywordLine(const WCHAR* from, const WCHAR* textEnd, const WCHAR** lineBegin) const {
    if (from == textEnd) return nullptr;
    if (everyLine_) {
      *lineBegin = from;
      return FindLineEnd(from, textEnd);
    }
    const std::size_t size = keyword_.size();
    if (static_cast<std::size_t>(textEnd - from) < size) return nullptr;
    for (const WCHAR* p = from + (size - 1);; ++p) {
      p = transforms::FindChar(p, textEnd, keyword_.back());
      if (p == textEnd) return nullptr;
      if (!MatchEndsAt(p, from)) continue;
      // The keyword holds no '\n', so the match lies inside one line; its
      // begin is found backwards, no further back than `from`.
      const WCHAR* begin = p - (size - 1);
      while (begin != from && begin[-1] != u'\n') --begin;
      *lineBegin = begin;
      return FindLineEnd(p + 1, textEnd);
    }
  }

 private:
  // Whether the keyword stands whole in [low, last]. REQUIRES: *last is the
  // keyword's last character.
  bool MatchEndsAt(const WCHAR* last, const WCHAR* low) const {
    const std::size_t before = keyword_.size() - 1;
    return static_cast<std::size_t>(last - low) >= before &&
           std::equal(keyword_.begin(), keyword_.end() - 1, last - before);
  }

  std::basic_string_view<WCHAR> keyword_;
  bool everyLine_;
};

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_KEYWORD_LINES_H_
