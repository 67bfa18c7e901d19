// The spacing rule of AddSpaceChar (separator: space) and NormalMode
// (separator: tab), and the token scanner it runs on.
//
// Read from its first character, a text is a sequence of tokens:
//   * a letter run: a maximal run of letters (brenlo::IsLetter);
//   * a number run: a maximal run of number characters (a digit, '+', '-' or
//     '.'); a sign or a point standing alone is a number run too;
//   * an other character: one character that is neither, whitespace, line
//     ends and brackets included.
// Every token is copied unchanged. Only a number run receives the separator,
// and only when the character behind it is not whitespace; the NUL counts as
// not whitespace, so a text that ends in a number run ends with a separator.
// Whitespace of the input is never removed, doubled or replaced, so applying
// the rule to its own result changes nothing.
//
// Output bound: a separator follows only a number run that a non-number
// character or the NUL follows, so an input of n characters gives at most
// n + ceil(n/2) characters before the NUL.
//
// With the program-aware reading the rule applies between comments only
// (ApplySpacingRuleOutsideComments, below). The workers run the rule block
// by block, so that a cancel stops them (SpaceText, below).
//
// Pure functions of their arguments: no object, no shared state, any thread.
#ifndef BRENLO_TRANSFORMS_SPACING_H_
#define BRENLO_TRANSFORMS_SPACING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/TextEdit.h"
#include "engine/cancel.h"
#include "transforms/char_table.h"
#include "transforms/comment_reading.h"

namespace brenlo::transforms {

// Writes the spaced form of the stretch from `src` to where `stop` says
// into `dst`, and returns the position past it; writes no NUL. Calls
// onToken() once before each token, never at the stop. A token begins at
// the stretch's start whatever stands before it.
// REQUIRES: the character at the stop is readable; dst holds n + ceil(n/2)
// + 1 characters for a stretch of n (the slot past the result may be
// written and is given back as free).
//
// One step per character, with no branch on the token kinds (runs in
// programs are short, so branching at every token boundary costs more than
// the classification): a token begins at every other character and wherever
// the kind changes.
template <typename Stop, typename OnToken>
WCHAR* SpaceStretch(const WCHAR* src, Stop stop, WCHAR* dst, WCHAR separator, OnToken&& onToken) {
  constexpr unsigned kRunKinds = kNumberChar | kLetterChar;
  unsigned previousKind = 0;  // 0: no run before, or an other character
  WCHAR c = *src;             // held, since a store through dst might alias src
  unsigned current = ClassOf(c);
  while (!stop(src, c)) {
    const unsigned kind = current & kRunKinds;
    if (kind == 0 || kind != previousKind) onToken();
    previousKind = kind;
    *dst++ = c;
    c = *++src;
    const unsigned next = ClassOf(c);
    // A number run ends before a character that is no number character, and
    // gets the separator unless that character is whitespace (the NUL is
    // not). The separator is always written and kept only then; the slot is
    // inside the bound, since at the latest the NUL goes there.
    *dst = separator;
    dst += ((current & kNumberChar) != 0 && (next & (kNumberChar | kWhitespace)) == 0) ? 1 : 0;
    current = next;
  }
  return dst;
}

// The same result as SpaceStretch with a token callback that does nothing,
// for the callers that want no ticks: with no token boundary to report, the
// scan only reads until the next place that takes a separator and copies
// the stretch before it with one copy.
// REQUIRES: as SpaceStretch.
template <typename Stop>
WCHAR* SpaceStretchQuietly(const WCHAR* src, Stop stop, WCHAR* dst, WCHAR separator) {
  const WCHAR* copied = src;  // [copied, p] is not yet written
  const WCHAR* p = src;
  unsigned current = ClassOf(*p);
  while (!stop(p, *p)) {
    // p is not at the stop, so p + 1 is at most the stop and readable.
    const unsigned next = ClassOf(p[1]);
    ++p;
    // The same test as SpaceStretch's: a number run ends before a
    // character that is neither a number character nor whitespace.
    if ((current & kNumberChar) != 0 && (next & (kNumberChar | kWhitespace)) == 0) {
      const std::size_t run = static_cast<std::size_t>(p - copied);
      std::memcpy(dst, copied, run * sizeof(WCHAR));
      dst += run;
      *dst++ = separator;
      copied = p;
    }
    current = next;
  }
  const std::size_t run = static_cast<std::size_t>(p - copied);
  std::memcpy(dst, copied, run * sizeof(WCHAR));
  return dst + run;
}

// Writes the spaced form of `src`, with its NUL, into `dst` and returns the
// position of that NUL. Calls onToken() once before each token, never for
// the NUL.
// REQUIRES: src is NUL-terminated; dst holds n + ceil(n/2) + 1 characters
// for an src of n characters.
template <typename OnToken>
WCHAR* ApplySpacingRule(const WCHAR* src, WCHAR* dst, WCHAR separator, OnToken&& onToken) {
  dst = SpaceStretch(src, StopAtNul{}, dst, separator, onToken);
  *dst = 0;
  return dst;
}

// ApplySpacingRule without ticks. Returns the position of the NUL written.
// REQUIRES: as ApplySpacingRule.
inline WCHAR* ApplySpacingRuleQuietly(const WCHAR* src, WCHAR* dst, WCHAR separator) {
  dst = SpaceStretchQuietly(src, StopAtNul{}, dst, separator);
  *dst = 0;
  return dst;
}

// With the program-aware reading: the spacing rule on the code between the
// comments (comment_reading.h), each comment copied as it is and counted as
// one token. A number run right before a comment gets the separator unless
// the opening character is a number character or whitespace, exactly as
// the rule treats that character as a neighbour; a comment never does. So
// the result holds every comment unchanged and stays within the bound
// above. With kTicks false onToken is never called and the quiet scan runs.
// Returns the position of the NUL written.
// REQUIRES: the text's NUL, or a '\n' (a block's end, see SpaceText), stands
// at `end`; dst as for ApplySpacingRule.
template <bool kTicks, typename OnToken>
WCHAR* ApplySpacingRuleOutsideComments(const WCHAR* src, const WCHAR* end, WCHAR* dst, WCHAR separator,
                                       const CommentStyle& style, OnToken&& onToken) {
  ForEachStretch(
      src, end, style,
      [&](const WCHAR* begin, const WCHAR* stretchEnd) {
        if constexpr (kTicks) {
          dst = SpaceStretch(begin, StopAt{stretchEnd}, dst, separator, onToken);
        } else {
          dst = SpaceStretchQuietly(begin, StopAt{stretchEnd}, dst, separator);
        }
      },
      [&](const WCHAR* begin, const WCHAR* commentEnd) {
        if constexpr (kTicks) onToken();
        const std::size_t n = static_cast<std::size_t>(commentEnd - begin);
        std::memcpy(dst, begin, n * sizeof(WCHAR));
        dst += n;
      });
  *dst = 0;
  return dst;
}

// The spacing rule over a whole text as the workers run it: block by block
// (engine/cancel.h), polling `cancel` before each block; between the
// comments when `comments` is not null (the program-aware reading), else
// over everything. A block begins at a '\n', which begins a token of its
// own, is whitespace to a number run before it and ends every comment, so
// the text and the ticks are exactly those of ApplySpacingRule (kTicks) or
// ApplySpacingRuleQuietly over the whole text, or of
// ApplySpacingRuleOutsideComments. The same holds for a chunk of whole
// lines that begins at the text's start or at a '\n' and ends before a
// '\n' (chunked_transform.h). Returns the position of the NUL written.
// REQUIRES: the text's NUL, or a '\n', stands at `end`; src begins the text
// or stands at a '\n'; dst as for ApplySpacingRule.
template <bool kTicks, typename OnToken>
WCHAR* SpaceText(const WCHAR* src, const WCHAR* end, WCHAR* dst, WCHAR separator, const CommentStyle* comments,
                 const CancelCheck& cancel, OnToken&& onToken) {
  ForEachBlock(src, end, cancel, [&](const WCHAR* begin, const WCHAR* blockEnd) {
    if (comments != nullptr) {
      dst = ApplySpacingRuleOutsideComments<kTicks>(begin, blockEnd, dst, separator, *comments, onToken);
      return;
    }
    const auto space = [&](auto stop) {
      if constexpr (kTicks) {
        return SpaceStretch(begin, stop, dst, separator, onToken);
      } else {
        return SpaceStretchQuietly(begin, stop, dst, separator);
      }
    };
    // The text's last block (the whole text without a cancel flag) stops at
    // the NUL, the cheaper test.
    dst = *blockEnd == 0 ? space(StopAtNul{}) : space(StopAt{blockEnd});
  });
  *dst = 0;
  return dst;
}

// The characters a result of `n` input characters needs at most, its NUL
// included, as the workers allocate it: n + floor(n/2) + 3 covers
// n + ceil(n/2) + 1.
inline std::size_t SpacedCapacity(std::size_t n) { return n + n / 2 + 3; }

}  // namespace brenlo::transforms

#endif  // BRENLO_TRANSFORMS_SPACING_H_
