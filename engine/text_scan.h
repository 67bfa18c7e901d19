// Scans over library text that every subsystem shares: the length of a
// NUL-terminated text (with a count taken on the way), the end of a line,
// and the first of a few characters in a stretch of known length.
//
// The finders look at four 16-bit characters per step: a 64-bit word is
// loaded (with memcpy, so alignment does not matter) and all of its lanes
// are compared at once. They read only characters inside [p, end). The
// length scans read each character up to the NUL and none past it.
//
// Pure functions; any thread may call them.
#ifndef BRENLO_ENGINE_TEXT_SCAN_H_
#define BRENLO_ENGINE_TEXT_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/TextEdit.h"

namespace brenlo {

namespace scan_internal {

static_assert(sizeof(WCHAR) == 2, "the scans pack four 16-bit characters in a word");

constexpr std::uint64_t kEveryLane = 0x0001000100010001u;
constexpr std::uint64_t kLow15 = 0x7FFF7FFF7FFF7FFFu;
constexpr std::uint64_t kHigh = 0x8000800080008000u;

inline std::uint64_t LoadFour(const WCHAR* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline std::uint64_t Broadcast(WCHAR c) { return kEveryLane * static_cast<std::uint16_t>(c); }

// The high bit of every lane of `word` that equals the same lane of
// `pattern`, and no other bit. Exact: the sum of the low 15 bits of a lane
// never carries into the next lane.
inline std::uint64_t EqualLanes(std::uint64_t word, std::uint64_t pattern) {
  const std::uint64_t diff = word ^ pattern;
  return ~(((diff & kLow15) + kLow15) | diff) & kHigh;
}

// The index, 0 to 3, of the first character that a non-zero lane mask marks.
inline std::size_t FirstLane(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 16;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 16;
  }
}

}  // namespace scan_internal

// The first position of [p, end) that holds one of `chars` (one to four
// characters), or `end` when none does.
template <typename... Chars>
const WCHAR* FindFirstOf(const WCHAR* p, const WCHAR* end, Chars... chars) {
  static_assert(sizeof...(Chars) >= 1 && sizeof...(Chars) <= 4, "one to four characters");
  using namespace scan_internal;
  const std::uint64_t patterns[] = {Broadcast(static_cast<WCHAR>(chars))...};
  for (; end - p >= 4; p += 4) {
    const std::uint64_t word = LoadFour(p);
    std::uint64_t hits = 0;
    for (const std::uint64_t pattern : patterns) hits |= EqualLanes(word, pattern);
    if (hits != 0) return p + FirstLane(hits);
  }
  for (; p != end; ++p) {
    if (((*p == static_cast<WCHAR>(chars)) || ...)) return p;
  }
  return end;
}

// The same over a writable stretch.
template <typename... Chars>
WCHAR* FindFirstOf(WCHAR* p, WCHAR* end, Chars... chars) {
  return p + (FindFirstOf(static_cast<const WCHAR*>(p), static_cast<const WCHAR*>(end), chars...) - p);
}

// The line's end: its '\n', or `textEnd`, where the text's NUL stands.
// REQUIRES: line <= textEnd.
inline const WCHAR* FindLineEnd(const WCHAR* line, const WCHAR* textEnd) {
  return FindFirstOf(line, textEnd, u'\n');
}

// Walks a NUL-terminated text to its NUL and adds count(c) for every
// character c before it. Four characters a round, each tested for the NUL
// before the next is read, so nothing past the NUL is touched. Returns the
// length; *total receives the sum.
// REQUIRES: `count` maps a WCHAR to 0 or 1.
template <typename Count>
std::size_t ScanToNul(const WCHAR* text, Count count, std::size_t* total) {
  const WCHAR* p = text;
  std::size_t sum = 0;
  for (;; p += 4) {
    if (p[0] == 0) break;
    sum += count(p[0]);
    if (p[1] == 0) {
      p += 1;
      break;
    }
    sum += count(p[1]);
    if (p[2] == 0) {
      p += 2;
      break;
    }
    sum += count(p[2]);
    if (p[3] == 0) {
      p += 3;
      break;
    }
    sum += count(p[3]);
  }
  *total = sum;
  return static_cast<std::size_t>(p - text);
}

// Length of a NUL-terminated text in characters.
inline std::size_t TextLength(const WCHAR* text) {
  std::size_t none;
  return ScanToNul(text, [](WCHAR) -> std::size_t { return 0; }, &none);
}

// A text's length and its lines, as the line-numbering operations count
// them: a line ends before its '\n' or at the NUL; a '\n' directly before
// the NUL ends the last line; an empty text has no line.
struct TextShape {
  std::size_t length = 0;  // characters before the NUL
  std::size_t lines = 0;
};

inline TextShape MeasureText(const WCHAR* text) {
  TextShape shape;
  std::size_t newlines = 0;
  shape.length = ScanToNul(text, [](WCHAR c) -> std::size_t { return c == u'\n'; }, &newlines);
  shape.lines = newlines + (shape.length != 0 && text[shape.length - 1] != u'\n' ? 1 : 0);
  return shape;
}

// A text's length and a bound of its line ends of either kind: the count of
// characters from 8 to 15, which include '\t', '\n' and '\r' (the tabs and
// other controls counted with them only loosen the bound). The operations
// whose lines end at '\r' or '\n' size their output once with it.
struct TextMeasure {
  std::size_t length = 0;    // characters before the NUL
  std::size_t lineEnds = 0;  // characters from 8 to 15
};

// The characters that MeasureLineEnds counts: 8 to 15, one test.
inline bool CountsAsLineEnd(WCHAR c) { return (static_cast<unsigned>(c) & 0xFFF8u) == 8u; }

inline TextMeasure MeasureLineEnds(const WCHAR* text) {
  TextMeasure measure;
  measure.length = ScanToNul(text, [](WCHAR c) -> std::size_t { return CountsAsLineEnd(c); }, &measure.lineEnds);
  return measure;
}

}  // namespace brenlo

#endif  // BRENLO_ENGINE_TEXT_SCAN_H_
