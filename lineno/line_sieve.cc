// The line sieve's set and its window scan.

#include "lineno/line_sieve.h"

namespace brenlo::lineno {

void LineSieve::Add(WCHAR c) {
  if (all_) return;
  if (static_cast<unsigned>(c) >= 0x80) {
    all_ = true;
    return;
  }
  const unsigned char folded = static_cast<unsigned char>(static_cast<unsigned>(c) | 0x20u);
  for (std::size_t i = 0; i < count_; ++i) {
    if (chars_[i] == folded) return;
  }
  if (count_ == kMaxChars) {
    all_ = true;
    return;
  }
  chars_[count_++] = folded;
}

SievedLines::SievedLines(const LineSieve& sieve, const WCHAR* begin, const WCHAR* end)
    : sieve_(sieve), end_(end), window_(begin) {
#if defined(__SSE2__)
  for (std::size_t i = 0; i < sieve.count(); ++i) chars_[i] = _mm_set1_epi8(static_cast<char>(sieve.folded(i)));
#endif
  Load(begin);
}

void SievedLines::Load(const WCHAR* p) {
  window_ = p;
  newlines_ = 0;
  marks_ = 0;
  if (static_cast<std::size_t>(end_ - p) < kWindow) {
    // The stretch's last characters, one by one; its end ends a line.
    const unsigned n = static_cast<unsigned>(end_ - p);
    for (unsigned k = 0; k < n; ++k) {
      if (p[k] == u'\n') newlines_ |= 1u << k;
      if (sieve_.Marks(p[k])) marks_ |= 1u << k;
    }
    newlines_ |= 1u << n;
    return;
  }
#if defined(__SSE2__)
  // Sixteen characters as bytes: a character up to U+00FF keeps its value,
  // any other becomes 0x00 or 0xFF, which neither '\n' nor an ASCII
  // character of the sieve equals.
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  const __m128i bytes = _mm_packus_epi16(low, high);
  newlines_ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  if (sieve_.passesAll()) {
    marks_ = 0xFFFFu;
    return;
  }
  const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  __m128i hits = _mm_setzero_si128();
  for (std::size_t i = 0; i < sieve_.count(); ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(folded, chars_[i]));
  marks_ = static_cast<unsigned>(_mm_movemask_epi8(hits));
#else
  for (unsigned k = 0; k < kWindow; ++k) {
    if (p[k] == u'\n') newlines_ |= 1u << k;
    if (sieve_.Marks(p[k])) marks_ |= 1u << k;
  }
#endif
}

}  // namespace brenlo::lineno
