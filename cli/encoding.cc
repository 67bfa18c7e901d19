#include "cli/encoding.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cli/crew.h"
#include "cli/legacy_codec.h"
#include "cli/library_text.h"
#include "engine/text_scan.h"

namespace brenlo::cli {

namespace {

// Bytes decoded or characters encoded per step of the fast loops: small
// enough for a stack copy that stays in the first-level cache, and for the
// last part of a text, shorter than a block and taken character by
// character, to stay short (a batch's programs are a few blocks each).
constexpr std::size_t kBlock = 1024;

std::string Where(std::size_t byteOffset, std::size_t lineEnds) {
  return "at byte offset " + std::to_string(byteOffset) + " (line " + std::to_string(lineEnds + 1) + ")";
}

Status NulError(std::size_t byteOffset, std::size_t lineEnds) {
  return Status::Error("holds a NUL character (U+0000) " + Where(byteOffset, lineEnds) +
                       "; a program text ends at its first NUL, so everything after it would be "
                       "lost. Remove the NUL, or name the file's encoding with --encoding");
}

Status InvalidUtf8Error(std::size_t byteOffset, std::size_t lineEnds) {
  return Status::Error("is not valid UTF-8 " + Where(byteOffset, lineEnds) +
                       "; name the file's encoding with --encoding (latin1 takes any byte)");
}

// Length of the valid UTF-8 sequence at s (1 to 4), with its code point in
// *cp; 0 when the bytes there are no valid sequence (a stray continuation
// byte, an overlong form, a surrogate, a value above U+10FFFF, or a sequence
// cut off by the end).
// REQUIRES: avail >= 1.
std::size_t Utf8Sequence(const unsigned char* s, std::size_t avail, std::uint32_t* cp) {
  const unsigned b0 = s[0];
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  auto cont = [&](std::size_t k, unsigned lo, unsigned hi) { return k < avail && s[k] >= lo && s[k] <= hi; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1, 0x80, 0xBF)) return 0;
    *cp = ((b0 & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // E0 needs A0..BF (no overlong form), ED needs 80..9F (no surrogate).
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF)) return 0;
    *cp = ((b0 & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    // F0 needs 90..BF (no overlong form), F4 needs 80..8F (up to U+10FFFF).
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF) || !cont(3, 0x80, 0xBF)) return 0;
    *cp = ((b0 & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

// The code point of the surrogate pair `high`, `low`.
constexpr std::uint32_t PairCodePoint(char16_t high, char16_t low) {
  return 0x10000 + ((std::uint32_t{high} - 0xD800) << 10) + (low - 0xDC00u);
}

// Writes `cp` (at most U+10FFFF) as UTF-16 at `out`: one unit, or a
// surrogate pair from U+10000 on. Returns the number of units.
std::size_t PutUtf16(std::uint32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// Writes `cp` (no surrogate, at most U+10FFFF) as UTF-8 at `out`. Returns
// the number of bytes, 1 to 4.
std::size_t PutUtf8(std::uint32_t cp, unsigned char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

bool IsValidUtf8(const unsigned char* s, std::size_t n) {
  std::size_t j = 0;
  while (j < n) {
    // ASCII runs, eight bytes at a time.
    if (n - j >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s + j, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        j += 8;
        continue;
      }
    }
    std::uint32_t cp;
    const std::size_t len = Utf8Sequence(s + j, n - j, &cp);
    if (len == 0) return false;
    j += len;
  }
  return true;
}

bool StartsWith(const unsigned char* bytes, std::size_t size, std::string_view mark) {
  return size >= mark.size() && std::memcmp(bytes, mark.data(), mark.size()) == 0;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// The byte-order mark of `encoding`; the single- and double-byte code
// pages have none.
std::string_view ByteOrderMark(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8: return kUtf8Bom;
    case Encoding::kUtf16Le: return kUtf16LeBom;
    case Encoding::kUtf16Be: return kUtf16BeBom;
    case Encoding::kLatin1:
    case Encoding::kCp1252:
    case Encoding::kShiftJis: break;
  }
  return {};
}

std::size_t BomBytes(TextFormat format) { return format.bom ? ByteOrderMark(format.encoding).size() : 0; }

// Block helpers. Each loops over exactly kBlock elements with no other
// memory in play, so that the compiler turns it into vector code.

// True when every byte of the block is ASCII other than NUL (kUtf8), or
// other than NUL (latin1): bit 7 of (b - 1) | b is set for 0 and for bytes
// from 0x80; bit 7 of (b - 1) & ~b only for 0.
template <bool kUtf8>
bool PlainBytes(const unsigned char* __restrict block) {
  unsigned char acc = 0;
  for (std::size_t k = 0; k < kBlock; ++k) {
    const unsigned char b = block[k];
    acc |= kUtf8 ? static_cast<unsigned char>((b - 1) | b) : static_cast<unsigned char>((b - 1) & ~b);
  }
  return (acc & 0x80) == 0;
}

template <typename Unit>
std::size_t CountNewlines(const Unit* __restrict block) {
  unsigned count = 0;
  for (std::size_t k = 0; k < kBlock; ++k) count += block[k] == '\n';
  return count;
}

void Widen(const unsigned char* __restrict block, char16_t* __restrict out) {
  for (std::size_t k = 0; k < kBlock; ++k) out[k] = block[k];
}

// Narrows a block of units to bytes and returns the OR of all units, so the
// caller can tell whether they all fitted.
unsigned Narrow(const char16_t* __restrict units, unsigned char* __restrict out) {
  unsigned acc = 0;
  for (std::size_t k = 0; k < kBlock; ++k) {
    acc |= units[k];
    out[k] = static_cast<unsigned char>(units[k]);
  }
  return acc;
}

// Writes a block of units as UTF-16 bytes in the given byte order.
void Split(const char16_t* __restrict units, unsigned char* __restrict out, bool bigEndian) {
  if (bigEndian) {
    for (std::size_t k = 0; k < kBlock; ++k) {
      out[2 * k] = static_cast<unsigned char>(units[k] >> 8);
      out[2 * k + 1] = static_cast<unsigned char>(units[k]);
    }
  } else {
    for (std::size_t k = 0; k < kBlock; ++k) {
      out[2 * k] = static_cast<unsigned char>(units[k]);
      out[2 * k + 1] = static_cast<unsigned char>(units[k] >> 8);
    }
  }
}

// Decodes UTF-8 or latin1 bytes into code units at dst, which may lie below
// src in the same block (see the InputBytes invariant): every step reads its
// bytes before it writes, and never writes more bytes than it has read.
// `base` is the byte offset of src[0] in the file, for messages. Writes no
// NUL after the units.
template <bool kUtf8>
Status DecodeEightBit(const unsigned char* src, std::size_t count, std::size_t base, char16_t* dst, std::size_t* length,
                      std::size_t* lineEnds) {
  std::size_t i = 0;  // units written
  std::size_t j = 0;  // bytes read
  std::size_t lines = 0;
  unsigned char block[kBlock];
  while (j < count) {
    // Fast path: a whole block of ASCII without NUL (for latin1: any block
    // without NUL) widens byte for byte. The bytes are copied out first, so
    // the widening may overwrite them.
    if (count - j >= kBlock) {
      std::memcpy(block, src + j, kBlock);
      if (PlainBytes<kUtf8>(block)) {
        lines += CountNewlines(block);
        Widen(block, dst + i);
        i += kBlock;
        j += kBlock;
        continue;
      }
    }
    // Slow path: one character at a time, straight from src, up to the first
    // character boundary at or after the end of this block.
    const std::size_t end = count - j < kBlock ? count : j + kBlock;
    while (j < end) {
      std::uint32_t cp = src[j];
      std::size_t len = 1;
      if (kUtf8) {
        len = Utf8Sequence(src + j, count - j, &cp);
        if (len == 0) return InvalidUtf8Error(base + j, lines);
      }
      if (cp == 0) return NulError(base + j, lines);
      j += len;
      lines += cp == '\n';
      i += PutUtf16(cp, dst + i);
    }
  }
  *length = i;
  *lineEnds = lines;
  return Status::Ok();
}

// --- Passes on a crew (cli/crew.h) ------------------------------------------
// A large text is cut into pieces right after a '\n', so that no character
// (a UTF-8 sequence, a surrogate pair) and no "\r\n" is cut in two, and
// each piece is handled on its own, with the result of the one pass.

// Piece bounds of [s, s + n): 0, then about every n / pieces a position
// right after a '\n', then n.
template <typename Unit>
std::vector<std::size_t> CutsAfterNewlines(const Unit* s, std::size_t n, std::size_t pieces) {
  std::vector<std::size_t> cuts{0};
  const std::size_t step = std::max<std::size_t>(n / std::max<std::size_t>(pieces, 1), 1);
  for (std::size_t at = 0; n - at > step;) {
    const Unit* newline = std::find(s + at + step, s + n, Unit('\n'));
    if (newline == s + n) break;
    at = static_cast<std::size_t>(newline - s) + 1;
    if (at == n) break;
    cuts.push_back(at);
  }
  cuts.push_back(n);
  return cuts;
}

// The pieces a crew of `workers` cuts a text of `n` units into: eight a
// worker, so that a slow one holds the others up little, and none much
// under CrewLeastPiece units.
std::size_t PiecesFor(std::size_t n, std::size_t workers) {
  return std::max<std::size_t>(1, std::min(workers * 8, n / CrewLeastPiece()));
}

// What decoding a piece of eight-bit bytes gives, read without decoding.
struct ByteSurvey {
  bool clean = true;  // no byte that the decoding refuses (then the rest is unset)
  std::size_t units = 0;
  std::size_t lineEnds = 0;
  bool loneCr = false;  // a '\r' that no '\n' follows
};

// True when a '\r' of block[0, kBlock) is not followed by '\n'; reads
// block[kBlock] too.
bool LoneCrInBlock(const unsigned char* __restrict block) {
  unsigned lone = 0;
  for (std::size_t k = 0; k < kBlock; ++k) lone |= (block[k] == '\r') & (block[k + 1] != '\n');
  return lone != 0;
}

// Surveys the piece [s, s + n) of UTF-8 or latin1 bytes as DecodeEightBit
// reads it; `last`: the piece ends the text.
template <bool kUtf8>
ByteSurvey SurveyBytes(const unsigned char* s, std::size_t n, bool last) {
  ByteSurvey survey;
  std::size_t j = 0;
  while (j < n) {
    if (n - j > kBlock && PlainBytes<kUtf8>(s + j)) {
      survey.units += kBlock;
      survey.lineEnds += CountNewlines(s + j);
      survey.loneCr = survey.loneCr || LoneCrInBlock(s + j);
      j += kBlock;
      continue;
    }
    const std::size_t end = n - j <= kBlock ? n : j + kBlock;
    while (j < end) {
      std::uint32_t cp = s[j];
      std::size_t len = 1;
      if (kUtf8) len = Utf8Sequence(s + j, n - j, &cp);
      if (len == 0 || cp == 0) {
        survey.clean = false;
        return survey;
      }
      if (cp == '\r' && (j + 1 == n ? last : s[j + 1] != '\n')) survey.loneCr = true;
      survey.lineEnds += cp == '\n';
      survey.units += cp >= 0x10000 ? 2 : 1;
      j += len;
    }
  }
  return survey;
}

// DecodeEightBit of [src, src + count) to dst on `crew`, where src stands
// `gap` bytes after dst in the same block (gap >= count, the InputBytes
// invariant). False, with nothing written, when a piece holds a byte the
// decoding refuses: the one-pass decoding then says where. The pieces are
// surveyed first, so that each knows where its units go. A piece may be
// decoded once every byte its units overwrite has been read: the pieces
// whose units all end below the first byte still unread go at once, about
// half of what is left each round, and the last few in one pass (which
// overwrites only bytes it has read, as in one pass over the whole).
template <bool kUtf8>
bool DecodeEightBitOnCrew(Crew& crew, const unsigned char* src, std::size_t count, std::size_t base, char16_t* dst,
                          std::size_t gap, std::size_t* length, std::size_t* lineEnds, bool* loneCr) {
  const std::vector<std::size_t> cuts = CutsAfterNewlines(src, count, PiecesFor(count, crew.size()));
  const std::size_t pieces = cuts.size() - 1;
  std::vector<ByteSurvey> surveys(pieces);
  crew.For(pieces, [&](std::size_t i) {
    surveys[i] = SurveyBytes<kUtf8>(src + cuts[i], cuts[i + 1] - cuts[i], i + 1 == pieces);
  });
  std::vector<std::size_t> units{0};  // where each piece's units begin
  std::size_t lines = 0;
  bool lone = false;
  for (const ByteSurvey& survey : surveys) {
    if (!survey.clean) return false;
    units.push_back(units.back() + survey.units);
    lines += survey.lineEnds;
    lone = lone || survey.loneCr;
  }
  const auto decode = [&](std::size_t first, std::size_t last) {
    std::size_t written = 0;
    std::size_t ignored = 0;
    (void)DecodeEightBit<kUtf8>(src + cuts[first], cuts[last] - cuts[first], base + cuts[first], dst + units[first],
                                &written, &ignored);
  };
  std::size_t next = 0;  // the first piece not decoded
  for (;;) {
    // In bytes from dst: every unit written before src + cuts[next] has
    // been read already.
    const std::size_t unread = gap + cuts[next];
    std::size_t end = next;
    while (end < pieces && 2 * units[end + 1] <= unread) ++end;
    if (end == next) break;
    crew.For(end - next, [&, next](std::size_t k) { decode(next + k, next + k + 1); });
    next = end;
  }
  if (next < pieces) decode(next, pieces);
  *length = units.back();
  *lineEnds = lines;
  *loneCr = lone;
  return true;
}

// IsValidUtf8, for a large text in pieces on a crew: a piece cut right
// after a '\n' is valid exactly where the whole is.
bool IsValidUtf8OnCrew(const unsigned char* s, std::size_t n) {
  if (!CrewPays(n)) return IsValidUtf8(s, n);
  Crew crew(std::thread::hardware_concurrency());
  const std::vector<std::size_t> cuts = CutsAfterNewlines(s, n, PiecesFor(n, crew.size()));
  std::atomic<bool> valid{true};
  crew.For(cuts.size() - 1, [&](std::size_t i) {
    if (valid && !IsValidUtf8(s + cuts[i], cuts[i + 1] - cuts[i])) valid = false;
  });
  return valid;
}

// Checks (and for the other byte order, swaps) UTF-16 code units in place.
Status DecodeUtf16(char16_t* units, std::size_t count, bool swap, std::size_t* lineEnds) {
  std::size_t lines = 0;
  for (std::size_t k0 = 0; k0 < count; k0 += kBlock) {
    const std::size_t k1 = count - k0 < kBlock ? count : k0 + kBlock;
    unsigned zero = 0;
    std::size_t newlines = 0;
    for (std::size_t k = k0; k < k1; ++k) {
      char16_t u = units[k];
      if (swap) u = static_cast<char16_t>((u >> 8) | (u << 8));
      units[k] = u;
      zero |= u == 0;
      newlines += u == '\n';
    }
    if (zero != 0) {
      for (std::size_t k = k0; k < k1; ++k) {
        if (units[k] == 0) return NulError(2 * k, lines);
        lines += units[k] == '\n';
      }
    }
    lines += newlines;
  }
  *lineEnds = lines;
  return Status::Ok();
}

bool Grow(BigBuffer& out, std::size_t need) {
  if (out.size() >= need) return true;
  std::size_t size = out.size() + out.size() / 2 + (std::size_t{1} << 16);
  if (size < need) size = need;
  return out.Resize(size);
}

Status OutOfMemory() { return Status::Error("not enough memory to hold the result; free some memory and try again"); }

Status Unencodable(char16_t c, Encoding encoding, std::size_t lineEnds) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
  if (encoding == Encoding::kLatin1) {
    return Status::Error("the result holds U+" + std::string(hex) + " on line " + std::to_string(lineEnds + 1) +
                         ", which latin1 cannot hold; use only latin1 characters in the "
                         "options, or convert the file to UTF-8 first");
  }
  return Status::Error("the result holds a lone surrogate U+" + std::string(hex) + " on line " +
                       std::to_string(lineEnds + 1) + ", which UTF-8 cannot hold");
}

// One run of EncodeText: the text still to read and the bytes written.
struct EncodeCursor {
  const char16_t* p;      // the next unit to encode
  std::size_t pos = 0;    // bytes written
  std::size_t lines = 0;  // '\n' characters read
};

// Where an encoder's unit-by-unit step stopped.
enum class Stop {
  kBlockEnd,  // at the end of its stretch, or one unit past it (a pair)
  kRefused,   // at a unit the encoding cannot hold
};

// The encoders. Each has
//   kWidest: the most bytes one unit takes (a pair takes 4 for 2 units);
//   Block(units, out): the fast path for kBlock units before the text's
//     end, in vector code. Returns the bytes written, or 0 when the block
//     needs the unit-by-unit step (which then writes it again);
//   Units(cursor, end, out): one unit at a time from cursor.p up to `end`,
//     which lies at most at the NUL, committed to the cursor unit by unit;
//   and the two that a crew runs (EncodeOnCrew), Measure(p, end, bytes):
//     the bytes [p, end) take, or false for a unit the encoding refuses.

// The OR of a block of units.
unsigned UnitsOr(const char16_t* __restrict units) {
  unsigned acc = 0;
  for (std::size_t k = 0; k < kBlock; ++k) acc |= units[k];
  return acc;
}

struct Latin1Encoder {
  static constexpr std::size_t kWidest = 1;
  static bool Measure(const char16_t* p, const char16_t* end, std::size_t* bytes) {
    for (const char16_t* q = p; q < end; q += kBlock) {
      if (end - q >= static_cast<std::ptrdiff_t>(kBlock)) {
        if (UnitsOr(q) > 0xFFu) return false;
        continue;
      }
      for (const char16_t* u = q; u < end; ++u) {
        if (*u > 0xFF) return false;
      }
    }
    *bytes = static_cast<std::size_t>(end - p);
    return true;
  }
  static std::size_t Block(const char16_t* units, unsigned char* out) {
    return Narrow(units, out) < 0x100u ? kBlock : 0;
  }
  static Stop Units(EncodeCursor& c, const char16_t* end, unsigned char* out) {
    for (; c.p < end; ++c.p) {
      const char16_t u = *c.p;
      if (u > 0xFF) return Stop::kRefused;
      c.lines += u == '\n';
      out[c.pos++] = static_cast<unsigned char>(u);
    }
    return Stop::kBlockEnd;
  }
};

struct Utf8Encoder {
  static constexpr std::size_t kWidest = 3;
  // A pair cut by `end` counts as a lone surrogate.
  static bool Measure(const char16_t* p, const char16_t* end, std::size_t* bytes) {
    std::size_t n = 0;
    while (p < end) {
      if (end - p >= static_cast<std::ptrdiff_t>(kBlock) && UnitsOr(p) < 0x80u) {
        n += kBlock;
        p += kBlock;
        continue;
      }
      const char16_t* const stop = end - p < static_cast<std::ptrdiff_t>(kBlock) ? end : p + kBlock;
      for (; p < stop; ++p) {
        const char16_t u = *p;
        if (u < 0x80) {
          n += 1;
        } else if (u < 0x800) {
          n += 2;
        } else if (!IsSurrogate(u)) {
          n += 3;
        } else {
          if (!IsHighSurrogate(u) || p + 1 >= end || !IsLowSurrogate(p[1])) return false;
          n += 4;
          ++p;
        }
      }
    }
    *bytes = n;
    return true;
  }
  // All ASCII: one byte a unit.
  static std::size_t Block(const char16_t* units, unsigned char* out) {
    return Narrow(units, out) < 0x80u ? kBlock : 0;
  }
  static Stop Units(EncodeCursor& c, const char16_t* end, unsigned char* out) {
    for (; c.p < end; ++c.p) {
      const char16_t u = *c.p;
      std::uint32_t cp = u;
      if (IsSurrogate(u)) {
        // A lone surrogate has no UTF-8 form. c.p[1] is at most the NUL.
        if (!IsHighSurrogate(u) || !IsLowSurrogate(c.p[1])) return Stop::kRefused;
        cp = PairCodePoint(u, c.p[1]);
        ++c.p;  // the pair's second unit; the block's room allows one extra
      }
      c.lines += u == '\n';
      c.pos += PutUtf8(cp, out + c.pos);
    }
    return Stop::kBlockEnd;
  }
};

template <bool kBigEndian>
struct Utf16Encoder {
  static constexpr std::size_t kWidest = 2;
  // Any units: UTF-16 holds them all.
  static std::size_t Block(const char16_t* units, unsigned char* out) {
    Split(units, out, kBigEndian);
    return 2 * kBlock;
  }
  static Stop Units(EncodeCursor& c, const char16_t* end, unsigned char* out) {
    for (; c.p < end; ++c.p) {
      const char16_t u = *c.p;
      c.lines += u == '\n';
      const unsigned char low = static_cast<unsigned char>(u & 0xFF);
      const unsigned char high = static_cast<unsigned char>(u >> 8);
      out[c.pos++] = kBigEndian ? high : low;
      out[c.pos++] = kBigEndian ? low : high;
    }
    return Stop::kBlockEnd;
  }
};

// One step of encoding from `c` towards `end` (at most the NUL) at `out`:
// a whole block in vector code where one lies before `end` and the fast
// path takes it, else unit by unit up to the block's end or `end`.
template <typename Encoder>
Stop EncodeStep(EncodeCursor& c, const char16_t* end, unsigned char* out) {
  if (end - c.p >= static_cast<std::ptrdiff_t>(kBlock)) {
    const std::size_t written = Encoder::Block(c.p, out + c.pos);
    if (written > 0) {
      c.pos += written;
      c.lines += CountNewlines(c.p);
      c.p += kBlock;
      return Stop::kBlockEnd;
    }
  }
  return Encoder::Units(c, end - c.p < static_cast<std::ptrdiff_t>(kBlock) ? end : c.p + kBlock, out);
}

// Encodes the text from `c` to its NUL, which stands at `nul`, with
// `Encoder`, a step at a time.
template <typename Encoder>
Status EncodeWith(EncodeCursor c, const char16_t* nul, Encoding encoding, BigBuffer& out, EncodedText* result) {
  while (c.p < nul) {
    // Room for a whole block first, so that the encoder checks nothing but
    // the characters.
    if (!Grow(out, c.pos + Encoder::kWidest * (kBlock + 1))) return OutOfMemory();
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    if (EncodeStep<Encoder>(c, nul, o) == Stop::kRefused) return Unencodable(*c.p, encoding, c.lines);
  }
  result->size = c.pos;
  result->lineEnds = c.lines;
  return Status::Ok();
}

// Encodes [p, end), which holds no NUL and nothing `Encoder` refuses, at
// `out`; returns the '\n' characters read.
template <typename Encoder>
std::size_t EncodePiece(const char16_t* p, const char16_t* end, unsigned char* out) {
  EncodeCursor c{p};
  while (c.p < end) (void)EncodeStep<Encoder>(c, end, out);
  return c.lines;
}

// EncodeWith for a large text of `length` units on a crew, from byte
// `pos` of `out`: each piece measures its bytes, so that each knows where
// they go, then writes them there. Nullopt, with nothing written, when a
// piece holds a unit the encoding cannot hold: the one-pass encoding then
// says which.
template <typename Encoder>
std::optional<Status> EncodeOnCrew(const char16_t* text, std::size_t length, std::size_t pos, BigBuffer& out,
                                   EncodedText* result) {
  Crew crew(std::thread::hardware_concurrency());
  const std::vector<std::size_t> cuts = CutsAfterNewlines(text, length, PiecesFor(length, crew.size()));
  const std::size_t pieces = cuts.size() - 1;
  std::vector<std::size_t> at(pieces + 1, 0);  // where each piece's bytes begin, from `pos`
  std::atomic<bool> encodable{true};
  crew.For(pieces, [&](std::size_t i) {
    if (!Encoder::Measure(text + cuts[i], text + cuts[i + 1], &at[i + 1])) encodable = false;
  });
  if (!encodable) return std::nullopt;
  at[0] = pos;
  for (std::size_t i = 0; i < pieces; ++i) at[i + 1] += at[i];
  if (!Grow(out, at[pieces] + 1)) return OutOfMemory();
  unsigned char* const o = reinterpret_cast<unsigned char*>(out.data());
  std::vector<std::size_t> lines(pieces);
  crew.For(pieces,
           [&](std::size_t i) { lines[i] = EncodePiece<Encoder>(text + cuts[i], text + cuts[i + 1], o + at[i]); });
  result->size = at[pieces];
  result->lineEnds = 0;
  for (const std::size_t n : lines) result->lineEnds += n;
  return Status::Ok();
}

// The names of --encoding, in the order the help lists them.
struct ChoiceName {
  const char* name;
  EncodingChoice choice;
};
constexpr ChoiceName kChoiceNames[] = {{"auto", EncodingChoice::kAuto},          {"utf-8", EncodingChoice::kUtf8},
                                       {"latin1", EncodingChoice::kLatin1},      {"cp1252", EncodingChoice::kCp1252},
                                       {"shift-jis", EncodingChoice::kShiftJis}, {"utf-16le", EncodingChoice::kUtf16Le},
                                       {"utf-16be", EncodingChoice::kUtf16Be}};

// The codec of an encoding that the system decodes, if it is one.
std::optional<LegacyCodec> LegacyOf(Encoding encoding) {
  if (encoding == Encoding::kCp1252) return LegacyCodec::kCp1252;
  if (encoding == Encoding::kShiftJis) return LegacyCodec::kShiftJis;
  return std::nullopt;
}

}  // namespace

std::optional<EncodingChoice> ParseEncodingChoice(std::string_view name) {
  for (const ChoiceName& c : kChoiceNames) {
    if (name == c.name) return c.choice;
  }
  return std::nullopt;
}

const char* EncodingChoiceName(EncodingChoice choice) {
  for (const ChoiceName& c : kChoiceNames) {
    if (choice == c.choice) return c.name;
  }
  return "?";
}

std::vector<std::string> EncodingChoiceNames() {
  std::vector<std::string> names;
  for (const ChoiceName& c : kChoiceNames) names.emplace_back(c.name);
  return names;
}

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8: return "UTF-8";
    case Encoding::kLatin1: return "latin1";
    case Encoding::kUtf16Le: return "UTF-16LE";
    case Encoding::kUtf16Be: return "UTF-16BE";
    case Encoding::kCp1252: return "cp1252";
    case Encoding::kShiftJis: return "Shift-JIS";
  }
  return "?";
}

TextFormat DetectFormat(const unsigned char* bytes, std::size_t size, EncodingChoice choice) {
  switch (choice) {
    case EncodingChoice::kAuto:
      if (StartsWith(bytes, size, kUtf8Bom)) return {Encoding::kUtf8, true};
      if (StartsWith(bytes, size, kUtf16LeBom)) return {Encoding::kUtf16Le, true};
      if (StartsWith(bytes, size, kUtf16BeBom)) return {Encoding::kUtf16Be, true};
      return {IsValidUtf8OnCrew(bytes, size) ? Encoding::kUtf8 : Encoding::kLatin1, false};
    case EncodingChoice::kUtf8: return {Encoding::kUtf8, StartsWith(bytes, size, kUtf8Bom)};
    case EncodingChoice::kLatin1: return {Encoding::kLatin1, false};
    case EncodingChoice::kCp1252: return {Encoding::kCp1252, false};
    case EncodingChoice::kShiftJis: return {Encoding::kShiftJis, false};
    case EncodingChoice::kUtf16Le: return {Encoding::kUtf16Le, StartsWith(bytes, size, kUtf16LeBom)};
    case EncodingChoice::kUtf16Be: return {Encoding::kUtf16Be, StartsWith(bytes, size, kUtf16BeBom)};
  }
  return {};
}

Status DecodeText(InputBytes& input, TextFormat format, DecodedText* out) {
  const std::size_t bom = BomBytes(format);
  out->format = format;
  if (format.encoding == Encoding::kUtf16Le || format.encoding == Encoding::kUtf16Be) {
    if (input.size % 2 != 0) {
      return Status::Error("has an odd number of bytes (" + std::to_string(input.size) + "), so it cannot be " +
                           EncodingName(format.encoding) + ": the byte at offset " + std::to_string(input.size - 1) +
                           " has no partner. Name the file's encoding with --encoding");
    }
    char16_t* units = reinterpret_cast<char16_t*>(input.buffer.data() + input.offset);
    const std::size_t count = input.size / 2;
    const bool little = format.encoding == Encoding::kUtf16Le;
    const bool swap = little != (std::endian::native == std::endian::little);
    Status status = DecodeUtf16(units, count, swap, &out->lineEnds);
    if (!status.ok()) return status;
    units[count] = 0;
    out->text = units + bom / 2;
    out->length = count - bom / 2;
    return Status::Ok();
  }
  char16_t* dst = reinterpret_cast<char16_t*>(input.buffer.data());
  if (const std::optional<LegacyCodec> codec = LegacyOf(format.encoding)) {
    Status status = DecodeLegacy(*codec, input.bytes(), input.size, 0, dst, &out->length, &out->lineEnds);
    if (!status.ok()) return status;
    out->text = dst;
    return Status::Ok();
  }
  const unsigned char* const src = input.bytes() + bom;
  const std::size_t count = input.size - bom;
  const bool utf8 = format.encoding == Encoding::kUtf8;
  out->text = dst;
  if (CrewPays(count) && input.offset != 0) {
    // A large text on several cores, its fresh pages faulted there too.
    Crew crew(std::thread::hardware_concurrency());
    bool loneCr = true;
    const bool decoded = utf8 ? DecodeEightBitOnCrew<true>(crew, src, count, bom, dst, input.offset + bom, &out->length,
                                                           &out->lineEnds, &loneCr)
                              : DecodeEightBitOnCrew<false>(crew, src, count, bom, dst, input.offset + bom,
                                                            &out->length, &out->lineEnds, &loneCr);
    if (decoded) {
      dst[out->length] = 0;
      out->mayHaveLoneCr = loneCr;
      return Status::Ok();
    }
  }
  Status status = utf8 ? DecodeEightBit<true>(src, count, bom, dst, &out->length, &out->lineEnds)
                       : DecodeEightBit<false>(src, count, bom, dst, &out->length, &out->lineEnds);
  if (!status.ok()) return status;
  dst[out->length] = 0;
  return Status::Ok();
}

std::optional<std::size_t> DoubleByteLetter(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i + 1 < size; ++i) {
    const unsigned char next = bytes[i + 1];
    if (bytes[i] >= 0x80 && ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'))) return i;
  }
  return std::nullopt;
}

bool DecodeUtf8String(std::string_view utf8, std::u16string* out) {
  out->clear();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t j = 0; j < utf8.size();) {
    std::uint32_t cp;
    const std::size_t len = Utf8Sequence(s + j, utf8.size() - j, &cp);
    if (len == 0) return false;
    j += len;
    char16_t units[2];
    out->append(units, PutUtf16(cp, units));
  }
  return true;
}

void AppendUtf8(std::u16string_view text, std::string* out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = PairCodePoint(text[i], text[i + 1]);
      ++i;
    } else if (IsSurrogate(text[i])) {
      cp = 0xFFFD;
    }
    unsigned char bytes[4];
    out->append(reinterpret_cast<const char*>(bytes), PutUtf8(cp, bytes));
  }
}

Status EncodeText(const char16_t* text, TextFormat format, BigBuffer& out, EncodedText* result) {
  return EncodeText(text, TextLength(ToLibrary(text)), format, out, result);
}

Status EncodeText(const char16_t* text, std::size_t length, TextFormat format, BigBuffer& out, EncodedText* result) {
  EncodeCursor cursor{text};
  if (format.bom) {
    const std::string_view mark = ByteOrderMark(format.encoding);
    if (!Grow(out, mark.size())) return OutOfMemory();
    std::memcpy(out.data(), mark.data(), mark.size());
    cursor.pos = mark.size();
  }
  if (const std::optional<LegacyCodec> codec = LegacyOf(format.encoding)) {
    return EncodeLegacy(*codec, text, cursor.pos, out, &result->size, &result->lineEnds);
  }
  const char16_t* const nul = text + length;
  if (format.encoding == Encoding::kLatin1 || format.encoding == Encoding::kUtf8) {
    if (CrewPays(length)) {
      const std::optional<Status> encoded = format.encoding == Encoding::kUtf8
                                                ? EncodeOnCrew<Utf8Encoder>(text, length, cursor.pos, out, result)
                                                : EncodeOnCrew<Latin1Encoder>(text, length, cursor.pos, out, result);
      if (encoded) return *encoded;
    }
  }
  switch (format.encoding) {
    case Encoding::kLatin1: return EncodeWith<Latin1Encoder>(cursor, nul, format.encoding, out, result);
    case Encoding::kUtf8: return EncodeWith<Utf8Encoder>(cursor, nul, format.encoding, out, result);
    case Encoding::kUtf16Le: return EncodeWith<Utf16Encoder<false>>(cursor, nul, format.encoding, out, result);
    default: break;
  }
  return EncodeWith<Utf16Encoder<true>>(cursor, nul, format.encoding, out, result);
}

}  // namespace brenlo::cli
