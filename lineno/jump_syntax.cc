// Reading the keyword's jump and the jump forms' targets out of one line.
//
// The form scanners walk the line word by word: a word begins at a letter
// that no letter precedes and runs over its letters, then over the digits
// that follow them at once. Comments are stepped over whole.

#include "lineno/jump_syntax.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/char_class.h"
#include "lineno/decimal.h"
#include "transforms/line_scan.h"

namespace brenlo::lineno {
namespace {

// Past the comment that opens at `p`: past its closing character, or the
// line end when it has none (or the syntax closes comments at the line end).
template <typename Char>
Char* SkipComment(Char* p, Char* end, const FormSyntax& syntax) {
  if (!syntax.commentHasEnd) return end;
  Char* const close = std::find(p + 1, end, syntax.commentEnd);
  return close == end ? end : close + 1;
}

// One word: letters [word, digits), then digits [digits, digitsEnd) (maybe
// none).
template <typename Char>
struct Word {
  Char* word;
  Char* digits;
  Char* digitsEnd;
};

template <typename Char>
Word<Char> ReadWord(Char* p, Char* end) {
  Word<Char> w{p, p, p};
  while (w.digits != end && IsLetter(*w.digits)) ++w.digits;
  w.digitsEnd = w.digits;
  while (w.digitsEnd != end && IsDigit(*w.digitsEnd)) ++w.digitsEnd;
  return w;
}

// Plain digits: at least one, and no '.' after them (‹M97.1› and ‹P18.›
// are other words).
template <typename Char>
bool HasPlainDigits(const Word<Char>& w, const WCHAR* end) {
  return w.digitsEnd != w.digits && (w.digitsEnd == end || *w.digitsEnd != u'.');
}

// The forms whose block word `w` is. The letters are compared before the
// number is read, and the number is read once.
template <typename Char>
FormSet MatchBlockWord(const Word<Char>& w, const WCHAR* end, const std::vector<CTextEdit::JumpForm>& forms) {
  if (!HasPlainDigits(w, end)) return 0;
  const std::basic_string_view<WCHAR> letters(w.word, static_cast<std::size_t>(w.digits - w.word));
  FormSet matched = 0;
  bool haveValue = false;
  int value = 0;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const CTextEdit::JumpForm& form = forms[i];
    if (form.letters.size() != letters.size() || form.letters[0] != letters[0] || letters != form.letters) continue;
    if (!haveValue) {
      value = ReadDecimal(w.digits, w.digitsEnd);
      haveValue = true;
    }
    if (value == form.number) matched |= FormSet{1} << i;
  }
  return matched;
}

bool IsActiveAddress(WCHAR c, FormSet active, const std::vector<CTextEdit::JumpForm>& forms) {
  for (std::size_t i = 0; active != 0; ++i, active >>= 1) {
    if ((active & 1) != 0 && forms[i].addresses.find(c) != std::basic_string<WCHAR>::npos) return true;
  }
  return false;
}

bool StartsWord(const WCHAR* p, const WCHAR* begin) { return IsLetter(*p) && (p == begin || !IsLetter(p[-1])); }

// The first occurrence of `keyword` in [begin, end), or `end` when there is
// none (`begin` for an empty keyword), as std::search finds it: candidates
// are found by their first character, four characters a step, and only
// those are compared whole.
WCHAR* FindKeyword(WCHAR* begin, WCHAR* end, std::basic_string_view<WCHAR> keyword) {
  if (keyword.empty()) return begin;
  const std::size_t size = keyword.size();
  if (static_cast<std::size_t>(end - begin) < size) return end;
  // A match begins no later than `last`, so it never runs past `end`.
  const WCHAR* const last = end - (size - 1);
  for (const WCHAR* p = begin;; ++p) {
    p = transforms::FindChar(p, last, keyword[0]);
    if (p == last) return end;
    if (std::equal(keyword.begin() + 1, keyword.end(), p + 1)) return begin + (p - begin);
  }
}

// The first position of [p, end) that holds a, b or c, or `end` when none
// does: four characters a step.
const WCHAR* FindAnyOfThree(const WCHAR* p, const WCHAR* end, WCHAR a, WCHAR b, WCHAR c) {
  using namespace transforms::internal;
  const std::uint64_t patternA = Broadcast(a);
  const std::uint64_t patternB = Broadcast(b);
  const std::uint64_t patternC = Broadcast(c);
  for (; end - p >= 4; p += 4) {
    const std::uint64_t word = LoadFour(p);
    const std::uint64_t hits = EqualLanes(word, patternA) | EqualLanes(word, patternB) | EqualLanes(word, patternC);
    if (hits != 0) return p + FirstLane(hits);
  }
  for (; p != end; ++p) {
    if (*p == a || *p == b || *p == c) return p;
  }
  return end;
}

}  // namespace

bool FindKeywordJump(WCHAR* begin, WCHAR* end, std::basic_string_view<WCHAR> keyword, JumpTarget* jump) {
  WCHAR* const found = FindKeyword(begin, end, keyword);
  if (found == end && !keyword.empty()) return false;
  WCHAR* p = found + keyword.size();
  while (p != end && *p == u' ') ++p;
  if (p == end) return false;
  if (IsDigit(*p)) {
    WCHAR* digitsEnd = p;
    while (digitsEnd != end && IsDigit(*digitsEnd)) ++digitsEnd;
    *jump = JumpTarget{found, p, digitsEnd, false};
    return true;
  }
  if (*p == u'#' || *p == u'[') {
    *jump = JumpTarget{found, p, ComputedTargetEnd(p, end), true};
    return true;
  }
  return false;
}

WCHAR* ComputedTargetEnd(WCHAR* p, WCHAR* end) {
  if (*p == u'#') {
    ++p;
    if (p == end || *p != u'[') {
      while (p != end && IsDigit(*p)) ++p;
      return p;
    }
  }
  // A bracket: to the ']' that closes it.
  int depth = 0;
  for (; p != end; ++p) {
    if (*p == u'[') ++depth;
    if (*p == u']' && --depth == 0) return p + 1;
  }
  return end;
}

FormSet FindBlockWords(const WCHAR* begin, const WCHAR* end, const FormSyntax& syntax) {
  const std::vector<CTextEdit::JumpForm>& forms = *syntax.forms;
  // The first letters of the block words: only a word that begins with one
  // of them is read. Most characters of a line are passed over with one
  // test of this set.
  std::uint64_t starts[2] = {0, 0};  // ASCII, one bit each
  bool otherStarts = false;          // some block word begins beyond ASCII
  for (const CTextEdit::JumpForm& form : forms) {
    const unsigned c = static_cast<unsigned>(form.letters[0]);
    if (c < 128) {
      starts[c >> 6] |= std::uint64_t{1} << (c & 63);
    } else {
      otherStarts = true;
    }
  }
  FormSet found = 0;
  const WCHAR* p = begin;
  // With at most two distinct first letters, the characters between one
  // candidate (a comment start or such a letter) and the next are passed
  // over four a step; the loop below would only step over them one by one.
  WCHAR first[2] = {0, 0};
  int distinct = 0;
  for (const CTextEdit::JumpForm& form : forms) {
    const WCHAR c = form.letters[0];
    if (distinct > 0 && (c == first[0] || c == first[1])) continue;
    if (distinct == 2) {
      distinct = 3;
      break;
    }
    first[distinct] = c;
    if (distinct == 0) first[1] = c;
    ++distinct;
  }
  const bool leap = distinct <= 2;
  while (p != end) {
    if (leap) {
      p = FindAnyOfThree(p, end, syntax.commentStart, first[0], first[1]);
      if (p == end) break;
    }
    const unsigned c = static_cast<unsigned>(*p);
    if (*p == syntax.commentStart) {
      p = SkipComment(p, end, syntax);
      continue;
    }
    const bool mayStart = c < 128 ? ((starts[c >> 6] >> (c & 63)) & 1) != 0 : otherStarts;
    // A word begins at a letter that no letter precedes.
    if (!mayStart || !StartsWord(p, begin)) {
      ++p;
      continue;
    }
    const Word<const WCHAR> w = ReadWord(p, end);
    found |= MatchBlockWord(w, end, forms);
    p = w.digitsEnd;
  }
  return found;
}

bool NextFormTarget(WCHAR** cursor, WCHAR* begin, WCHAR* end, FormSet active, const FormSyntax& syntax,
                    JumpTarget* target) {
  WCHAR* p = *cursor;
  while (p != end) {
    if (*p == syntax.commentStart) {
      p = SkipComment(p, end, syntax);
      continue;
    }
    if (!StartsWord(p, begin)) {
      ++p;
      continue;
    }
    const Word<WCHAR> w = ReadWord(p, end);
    p = w.digitsEnd;
    // An address is a word of one letter.
    if (w.digits - w.word != 1 || !IsActiveAddress(*w.word, active, *syntax.forms)) continue;
    if (HasPlainDigits(w, end)) {
      if (MatchBlockWord(w, end, *syntax.forms) != 0) continue;  // a block word is no target
      *target = JumpTarget{w.word, w.digits, w.digitsEnd, false};
      *cursor = p;
      return true;
    }
    if (w.digits == w.digitsEnd && w.digits != end && (*w.digits == u'#' || *w.digits == u'[')) {
      p = ComputedTargetEnd(w.digits, end);
      *target = JumpTarget{w.word, w.digits, p, true};
      *cursor = p;
      return true;
    }
  }
  *cursor = end;
  return false;
}

std::size_t CountFormTargetBound(const WCHAR* text, const WCHAR* textEnd,
                                 const std::vector<CTextEdit::JumpForm>& forms) {
  // The address letters of all forms, each once. Every one is a letter
  // (AddJumpForm admits no other), so a letter followed by a digit counts
  // exactly when the letter is one of them.
  std::basic_string<WCHAR> letters;
  for (const CTextEdit::JumpForm& form : forms) {
    for (const WCHAR c : form.addresses) {
      if (IsLetter(c) && letters.find(c) == std::basic_string<WCHAR>::npos) letters.push_back(c);
    }
  }
  if (letters.empty()) return 0;
  // A digit follows the letter at p when p + 1 is before `textEnd` (the NUL
  // is no digit).
  auto counts = [textEnd](const WCHAR* p) { return p + 1 != textEnd && IsDigit(p[1]); };
  std::size_t count = 0;
  if (letters.size() <= 2) {
    // One or two letters: found four characters a step.
    const WCHAR a = letters[0];
    const WCHAR b = letters.back();
    for (const WCHAR* p = text;; ++p) {
      p = transforms::FindEither(p, textEnd, a, b);
      if (p == textEnd) break;
      count += counts(p);
    }
    return count;
  }
  for (const WCHAR* p = text; p != textEnd; ++p) {
    if (letters.find(*p) != std::basic_string<WCHAR>::npos) count += counts(p);
  }
  return count;
}

}  // namespace brenlo::lineno
