#include "engine/text_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text.h"

namespace brenlo {
namespace {

using Text = std::basic_string<WCHAR>;

// Every length up to three words and a half, every position of one or two
// sought characters, against plain loops. The fillers share bits with the
// sought ones ('\n' with its high bit set, all bits set, the neighbours of
// the range 8 to 15) so that a lane comparison that is not exact shows.
TEST(TextScanTest, AgreesWithPlainLoopsAtEveryLaneAndTail) {
  const WCHAR kFillers[] = {WCHAR('A'),  WCHAR(0x800A), WCHAR(0xFFFF), WCHAR(0x0B),
                            WCHAR(0x07), WCHAR(0x10),   WCHAR(0x0D0A)};
  for (WCHAR filler : kFillers) {
    for (std::size_t length = 0; length <= 14; ++length) {
      for (std::size_t first = 0; first <= length; ++first) {
        for (std::size_t second = first; second <= length; ++second) {
          Text text(length, filler);
          if (first < length) text[first] = WCHAR('\r');
          if (second < length) text[second] = WCHAR('\n');
          const WCHAR* p = text.data();
          const WCHAR* end = p + length;
          std::size_t controls = 0;
          const WCHAR* firstEither = end;
          const WCHAR* firstNewline = end;
          for (const WCHAR* q = end; q != p;) {
            --q;
            controls += *q >= 8 && *q <= 15;
            if (*q == WCHAR('\r') || *q == WCHAR('\n')) firstEither = q;
            if (*q == WCHAR('\n')) firstNewline = q;
          }
          SCOPED_TRACE(::testing::Message()
                       << "filler " << unsigned(filler) << " length " << length << " at " << first << "," << second);
          // The same text measured up to its NUL.
          const TextMeasure measure = MeasureLineEnds(text.c_str());
          EXPECT_EQ(measure.length, length);
          EXPECT_EQ(measure.lineEnds, controls);
          EXPECT_EQ(FindFirstOf(p, end, WCHAR('\r'), WCHAR('\n')) - p, firstEither - p);
          EXPECT_EQ(FindFirstOf(p, end, WCHAR('\n')) - p, firstNewline - p);
          EXPECT_EQ(FindLineEnd(p, end) - p, firstNewline - p);
          EXPECT_EQ(TextLength(text.c_str()), length);
          EXPECT_EQ(CountLineEnds(p, end), static_cast<std::size_t>(second < length && text[second] == WCHAR('\n')));
        }
      }
    }
  }
}

// A '\n' at every position of texts up to two blocks and a half, followed
// by each kind of character: the copy stops past it exactly when that
// character may be whitespace (up to U+0020, or from U+0085 on), also at a
// '\n' that ends the stretch, by what stands past the stretch; what it
// copied is the text up to there.
TEST(TextScanTest, CopyToLineEndBeforeMaybeBlankAtEveryPosition) {
  const struct {
    WCHAR next;
    bool stops;
  } kNexts[] = {{u' ', true},        {u'\t', true},         {u'\r', true},         {u'\n', true},
                {WCHAR(0x20), true}, {WCHAR(0x21), false},  {u'N', false},         {WCHAR(0x84), false},
                {WCHAR(0x85), true}, {WCHAR(0x3000), true}, {WCHAR(0xFFFF), true}, {WCHAR(0x7F), false}};
  for (const auto& n : kNexts) {
    for (std::size_t length = 1; length <= 20; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        Text text(length, u'X');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<WCHAR>(u'A' + i);
        text[at] = u'\n';
        text += n.next;  // past the stretch when at is its last position
        if (at + 1 < length) text[at + 1] = n.next;
        const WCHAR* p = text.data();
        SCOPED_TRACE(::testing::Message() << "next " << unsigned(n.next) << " length " << length << " at " << at);
        const std::size_t expected = n.stops ? at + 1 : length;
        Text copy(length, u'?');
        WCHAR* out = copy.data();
        EXPECT_EQ(static_cast<std::size_t>(CopyToLineEndBeforeMaybeBlank(p, p + length, &out) - p), expected);
        EXPECT_EQ(static_cast<std::size_t>(out - copy.data()), expected);
        EXPECT_EQ(test::Show(copy.substr(0, expected)), test::Show(text.substr(0, expected)));
      }
    }
  }
}

// The length scans read whole aligned blocks: a text that starts and ends
// anywhere in one, and spans several, counts exactly its own characters.
TEST(TextScanTest, LengthScansAtEveryAlignment) {
  alignas(16) WCHAR buffer[64];
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length = 0; length + start < 60; ++length) {
      // Newlines and controls before and after the text must not count.
      for (std::size_t i = 0; i < 64; ++i) buffer[i] = i % 3 == 0 ? WCHAR('\n') : WCHAR(i % 5 == 0 ? 9 : 'A' + i % 26);
      WCHAR* const text = buffer + start;
      text[length] = 0;
      std::size_t newlines = 0;
      std::size_t controls = 0;
      for (std::size_t i = 0; i < length; ++i) {
        newlines += text[i] == WCHAR('\n');
        controls += text[i] >= 8 && text[i] <= 15;
      }
      SCOPED_TRACE(::testing::Message() << "start " << start << " length " << length);
      EXPECT_EQ(TextLength(text), length);
      const TextShape shape = MeasureText(text);
      EXPECT_EQ(shape.length, length);
      EXPECT_EQ(shape.lines, newlines + (length != 0 && text[length - 1] != WCHAR('\n') ? 1 : 0));
      const TextMeasure measure = MeasureLineEnds(text);
      EXPECT_EQ(measure.length, length);
      EXPECT_EQ(measure.lineEnds, controls);
    }
  }
}

// CountLineEndsSeeingNul: a NUL at every position of texts up to three
// blocks and a half, among line ends and fillers that hold a zero byte (so
// that a comparison of bytes, not characters, shows), and none at all.
TEST(TextScanTest, CountLineEndsSeeingNulAtEveryPosition) {
  for (const WCHAR filler : {WCHAR(0x0100), WCHAR(0xFF00), WCHAR('A')}) {
    for (std::size_t length = 0; length <= 28; ++length) {
      for (std::size_t nulAt = 0; nulAt <= length; ++nulAt) {
        Text text(length, filler);
        for (std::size_t i = 0; i < length; i += 3) text[i] = WCHAR('\n');
        if (nulAt < length) text[nulAt] = 0;
        std::size_t newlines = 0;
        for (const WCHAR c : text) newlines += c == WCHAR('\n');
        SCOPED_TRACE(::testing::Message()
                     << "filler " << unsigned(filler) << " length " << length << " NUL at " << nulAt);
        bool nul = !(nulAt < length);
        EXPECT_EQ(CountLineEndsSeeingNul(text.data(), text.data() + length, &nul), newlines);
        EXPECT_EQ(nul, nulAt < length);
      }
    }
  }
}

// CountLineEnds sums its lanes in rounds: a stretch of line ends alone,
// longer than a round, counts every one, and one around a round's end too.
TEST(TextScanTest, CountLineEndsAcrossItsRounds) {
  const std::size_t round = 32767 * 8;
  for (const std::size_t length : {round - 1, round, round + 1, 3 * round + 5}) {
    SCOPED_TRACE(length);
    const Text text(length, WCHAR('\n'));
    EXPECT_EQ(CountLineEnds(text.data(), text.data() + length), length);
    EXPECT_EQ(MeasureText(text.c_str()).lines, length);
  }
}

// The whole blocks of a long text are counted in 16-bit counters that are
// added up before they overflow: texts past several such rounds, with line
// ends in every lane, count every one of them, at every alignment.
TEST(TextScanTest, LongTextsCountEveryLineEndAcrossCounterRounds) {
  constexpr std::size_t kRound = 0xFFFF * 8;  // characters the counters take
  for (const std::size_t length : {kRound - 1, kRound + 9, 2 * kRound + 8, 3 * kRound + 5}) {
    for (std::size_t start = 0; start < 8; start += 3) {
      // Nearly every character a '\n' or a '\t', so that each counter
      // nears its limit within a round, and letters in runs that shift
      // against the lanes.
      Text buffer(start + length + 1, WCHAR('x'));
      std::size_t newlines = 0;
      std::size_t controls = 0;
      for (std::size_t i = 0; i < length; ++i) {
        const WCHAR c = i % 7 == 1 ? WCHAR('G') : i % 5 == 0 ? WCHAR('\t') : WCHAR('\n');
        buffer[start + i] = c;
        newlines += c == WCHAR('\n');
        controls += c != WCHAR('G');
      }
      buffer[start + length] = 0;
      const WCHAR* const text = buffer.c_str() + start;
      SCOPED_TRACE(::testing::Message() << "length " << length << " start " << start);
      EXPECT_EQ(TextLength(text), length);
      const TextShape shape = MeasureText(text);
      EXPECT_EQ(shape.length, length);
      EXPECT_EQ(shape.lines, newlines + (text[length - 1] != WCHAR('\n') ? 1 : 0));
      const TextMeasure measure = MeasureLineEnds(text);
      EXPECT_EQ(measure.length, length);
      EXPECT_EQ(measure.lineEnds, controls);
    }
  }
}

}  // namespace
}  // namespace brenlo
