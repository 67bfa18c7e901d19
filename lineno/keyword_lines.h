// KeywordLines: finds the lines of a text of known length that may hold a
// jump, so that the workers run the jump scanners only there (the one line
// in many that jumps pays for them): line by line, in the same scan that
// finds each line's end (LineEnd), or straight from one such line to the
// next (NextKeywordLine).
//
// A line counts when FindKeywordJump could find the keyword somewhere in it
// (exactly those lines, when no jump form is declared), or, with jump forms
// declared, when it holds the first letter of any form's block word
// anywhere: a line without one holds no block word, so the form scanners
// find nothing in it. Counting a line only lets the scanners look at it,
// so the extra lines cost time, never a different result. Where the
// shortcut would not be safe (an empty keyword, which occurs on every line;
// a keyword with a '\n', which the line scan would cut) or would not pay
// (block words with more than two distinct first letters) every line
// counts.
//
// Occurrences are found by the keyword's last character, four characters a
// step, and only those are compared whole. The last one, as the first one
// of a keyword is often an address letter that most lines of a program hold
// (the G of GOTO), while the last one is seldom anywhere else. The block
// words' first letters are looked for in the same step.
//
// A value type over the caller's keyword; reads only [line, textEnd); any
// thread may use its own instance.
#ifndef BRENLO_LINENO_KEYWORD_LINES_H_
#define BRENLO_LINENO_KEYWORD_LINES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/text_shape.h"
#include "transforms/line_scan.h"

namespace brenlo::lineno {

class KeywordLines {
 public:
  // REQUIRES: `keyword` outlives this. `forms`: the declared jump forms
  // (read here only, not kept).
  KeywordLines(std::basic_string_view<WCHAR> keyword, const std::vector<CTextEdit::JumpForm>& forms)
      : keyword_(keyword), everyLine_(keyword.empty() || keyword.find(u'\n') != std::basic_string_view<WCHAR>::npos) {
    if (everyLine_ || forms.empty()) return;
    // Up to two distinct first letters; a repeated one stands in both places.
    int distinct = 0;
    for (const CTextEdit::JumpForm& form : forms) {
      const WCHAR c = form.letters[0];
      if (distinct > 0 && (c == formStarts_[0] || c == formStarts_[1])) continue;
      if (distinct == 2) {
        everyLine_ = true;
        return;
      }
      formStarts_[distinct] = c;
      if (distinct == 0) formStarts_[1] = c;
      ++distinct;
    }
    hasForms_ = true;
  }

  // The end of the line that begins at `line` (its '\n', or `textEnd`), and
  // in *holds whether the line may hold a jump (see above).
  // REQUIRES: line <= textEnd; the text's NUL stands at `textEnd`.
  const WCHAR* LineEnd(const WCHAR* line, const WCHAR* textEnd, bool* holds) const {
    if (everyLine_) {
      *holds = true;
      return FindLineEnd(line, textEnd);
    }
    *holds = false;
    if (hasForms_) {
      for (const WCHAR* p = line;; ++p) {
        p = FindAnyOf(p, textEnd, u'\n', keyword_.back());
        if (p == textEnd || *p == u'\n') return p;
        if (IsFormStart(*p) || MatchEndsAt(p, line)) {
          *holds = true;
          return FindLineEnd(p + 1, textEnd);
        }
      }
    }
    for (const WCHAR* p = line;; ++p) {
      p = transforms::FindEither(p, textEnd, u'\n', keyword_.back());
      if (p == textEnd || *p == u'\n') return p;
      if (MatchEndsAt(p, line)) {
        *holds = true;
        return FindLineEnd(p + 1, textEnd);
      }
    }
  }

  // The next line from `from` on that may hold a jump (see above): its end
  // is returned (its '\n', or `textEnd`) and its begin stored in
  // *lineBegin. Null when no line from `from` on may hold one.
  // REQUIRES: `from` is a line begin or `textEnd`; the text's NUL stands at
  // `textEnd`.
  const WCHAR* NextKeywordLine(const WCHAR* from, const WCHAR* textEnd, const WCHAR** lineBegin) const {
    if (from == textEnd) return nullptr;
    if (everyLine_) {
      *lineBegin = from;
      return FindLineEnd(from, textEnd);
    }
    if (hasForms_) {
      for (const WCHAR* p = from;; ++p) {
        p = FindAnyOf(p, textEnd, keyword_.back(), keyword_.back());
        if (p == textEnd) return nullptr;
        if (!IsFormStart(*p) && !MatchEndsAt(p, from)) continue;
        *lineBegin = LineBeginOf(p, from);
        return FindLineEnd(p + 1, textEnd);
      }
    }
    const std::size_t size = keyword_.size();
    if (static_cast<std::size_t>(textEnd - from) < size) return nullptr;
    for (const WCHAR* p = from + (size - 1);; ++p) {
      p = transforms::FindChar(p, textEnd, keyword_.back());
      if (p == textEnd) return nullptr;
      if (!MatchEndsAt(p, from)) continue;
      // The keyword holds no '\n', so the match lies inside one line; its
      // begin is found backwards, no further back than `from`.
      *lineBegin = LineBeginOf(p - (size - 1), from);
      return FindLineEnd(p + 1, textEnd);
    }
  }

 private:
  // The begin of the line that holds `p`, no further back than `from`.
  // REQUIRES: from <= p, and `from` is a line begin.
  static const WCHAR* LineBeginOf(const WCHAR* p, const WCHAR* from) {
    while (p != from && p[-1] != u'\n') --p;
    return p;
  }

  bool IsFormStart(WCHAR c) const { return c == formStarts_[0] || c == formStarts_[1]; }

  // The first position of [p, end) that holds a, b or a block word's first
  // letter, or `end` when none does: four characters a step.
  const WCHAR* FindAnyOf(const WCHAR* p, const WCHAR* end, WCHAR a, WCHAR b) const {
    using namespace transforms::internal;
    const std::uint64_t patternA = Broadcast(a);
    const std::uint64_t patternB = Broadcast(b);
    const std::uint64_t patternC = Broadcast(formStarts_[0]);
    const std::uint64_t patternD = Broadcast(formStarts_[1]);
    for (; end - p >= 4; p += 4) {
      const std::uint64_t word = LoadFour(p);
      const std::uint64_t hits = EqualLanes(word, patternA) | EqualLanes(word, patternB) | EqualLanes(word, patternC) |
                                 EqualLanes(word, patternD);
      if (hits != 0) return p + FirstLane(hits);
    }
    for (; p != end; ++p) {
      if (*p == a || *p == b || IsFormStart(*p)) return p;
    }
    return end;
  }

  // Whether the keyword stands whole in [low, last]. REQUIRES: *last is the
  // keyword's last character.
  bool MatchEndsAt(const WCHAR* last, const WCHAR* low) const {
    const std::size_t before = keyword_.size() - 1;
    return static_cast<std::size_t>(last - low) >= before &&
           std::equal(keyword_.begin(), keyword_.end() - 1, last - before);
  }

  std::basic_string_view<WCHAR> keyword_;
  bool everyLine_;
  bool hasForms_ = false;         // forms are declared and looked for by their first letters
  WCHAR formStarts_[2] = {0, 0};  // the block words' first letters (one may stand twice)
};

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_KEYWORD_LINES_H_
