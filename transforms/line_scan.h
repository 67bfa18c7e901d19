// Fast scans over a stretch of text of known length, for the line
// transforms: bounding the number of line ends to size an output once (with
// the length itself, for a text not yet measured), and finding the end of a
// run to copy it with one append.
//
// They look at four 16-bit characters per step: a 64-bit word is loaded
// (with memcpy, so alignment does not matter) and all of its lanes are
// compared at once. Only characters inside [p, end) are ever read (and, by
// MeasureLineEnds, only characters up to the NUL).
//
// Pure functions, any thread.
#ifndef BRENLO_TRANSFORMS_LINE_SCAN_H_
#define BRENLO_TRANSFORMS_LINE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/TextEdit.h"

namespace brenlo::transforms {

namespace internal {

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

// The high bit of every lane that holds a character from 8 to 15.
inline std::uint64_t ControlLanes(std::uint64_t word) {
  return EqualLanes(word & 0xFFF8FFF8FFF8FFF8u, Broadcast(WCHAR(8)));
}

// The index, 0 to 3, of the first character that a non-zero lane mask marks.
inline std::size_t FirstLane(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 16;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 16;
  }
}

}  // namespace internal

// How many characters of [p, end) lie from 8 to 15. Those include '\t',
// '\n' and '\r', so the figure bounds the line ends of the stretch; the
// tabs and other controls counted with them only loosen the bound.
inline std::size_t BoundLineEnds(const WCHAR* p, const WCHAR* end) {
  using namespace internal;
  std::size_t count = 0;
  while (end - p >= 8) {
    // Lane counters of one 16-bit lane each, folded before they can reach
    // 65536: at most 2 * 8192 per lane per round.
    const std::ptrdiff_t steps = (end - p) / 8 < 8192 ? (end - p) / 8 : 8192;
    const WCHAR* const stop = p + 8 * steps;
    std::uint64_t lanes = 0;
    for (; p != stop; p += 8) {
      lanes += (ControlLanes(LoadFour(p)) >> 15) + (ControlLanes(LoadFour(p + 4)) >> 15);
    }
    count += static_cast<std::size_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) +
                                      (lanes >> 48));
  }
  for (; p != end; ++p) count += (static_cast<unsigned>(*p) & 0xFFF8u) == 8u;
  return count;
}

// The length of a NUL-terminated text and BoundLineEnds of the whole of it,
// in one scan: the scan that finds the NUL counts the line ends on its way.
// Four characters a round, each tested for the NUL before the next is read,
// so nothing past the NUL is touched.
struct TextMeasure {
  std::size_t length = 0;    // characters before the NUL
  std::size_t lineEnds = 0;  // as BoundLineEnds(text, text + length)
};

inline TextMeasure MeasureLineEnds(const WCHAR* text) {
  auto isControl = [](WCHAR c) -> std::size_t { return (static_cast<unsigned>(c) & 0xFFF8u) == 8u; };
  const WCHAR* p = text;
  std::size_t count = 0;
  for (;; p += 4) {
    if (p[0] == 0) break;
    count += isControl(p[0]);
    if (p[1] == 0) {
      p += 1;
      break;
    }
    count += isControl(p[1]);
    if (p[2] == 0) {
      p += 2;
      break;
    }
    count += isControl(p[2]);
    if (p[3] == 0) {
      p += 3;
      break;
    }
    count += isControl(p[3]);
  }
  return TextMeasure{static_cast<std::size_t>(p - text), count};
}

// The first position of [p, end) that holds c, or end when none does.
inline const WCHAR* FindChar(const WCHAR* p, const WCHAR* end, WCHAR c) {
  using namespace internal;
  const std::uint64_t pattern = Broadcast(c);
  for (; end - p >= 4; p += 4) {
    const std::uint64_t hits = EqualLanes(LoadFour(p), pattern);
    if (hits != 0) return p + FirstLane(hits);
  }
  for (; p != end; ++p) {
    if (*p == c) return p;
  }
  return end;
}

// The first position of [p, end) that holds a or b, or end when none does.
inline const WCHAR* FindEither(const WCHAR* p, const WCHAR* end, WCHAR a, WCHAR b) {
  using namespace internal;
  const std::uint64_t patternA = Broadcast(a);
  const std::uint64_t patternB = Broadcast(b);
  for (; end - p >= 4; p += 4) {
    const std::uint64_t word = LoadFour(p);
    const std::uint64_t hits = EqualLanes(word, patternA) | EqualLanes(word, patternB);
    if (hits != 0) return p + FirstLane(hits);
  }
  for (; p != end; ++p) {
    if (*p == a || *p == b) return p;
  }
  return end;
}

}  // namespace brenlo::transforms

#endif  // BRENLO_TRANSFORMS_LINE_SCAN_H_
