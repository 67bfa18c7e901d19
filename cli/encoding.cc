#include "cli/encoding.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace brenlo::cli {

namespace {

// Bytes decoded or characters encoded per step of the fast loops: small
// enough for a stack copy that stays in the first-level cache.
constexpr std::size_t kBlock = 4096;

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

std::size_t BomBytes(TextFormat format) {
  if (!format.bom) return 0;
  return format.encoding == Encoding::kUtf8 ? 3 : 2;
}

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

// The number of units before the text's NUL, up to kBlock. Reads nothing
// past the NUL.
std::size_t UnitsBeforeNul(const char16_t* p) {
  std::size_t m = 0;
  while (m + 4 <= kBlock) {
    if (p[m] == 0) return m;
    if (p[m + 1] == 0) return m + 1;
    if (p[m + 2] == 0) return m + 2;
    if (p[m + 3] == 0) return m + 3;
    m += 4;
  }
  return m;
}

// Decodes UTF-8 or latin1 bytes into code units at dst, which may lie below
// src in the same block (see the InputBytes invariant): every step reads its
// bytes before it writes, and never writes more bytes than it has read.
// `base` is the byte offset of src[0] in the file, for messages.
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
      if (cp >= 0x10000) {
        cp -= 0x10000;
        dst[i++] = static_cast<char16_t>(0xD800 + (cp >> 10));
        dst[i++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      } else {
        dst[i++] = static_cast<char16_t>(cp);
        lines += cp == '\n';
      }
    }
  }
  dst[i] = 0;
  *length = i;
  *lineEnds = lines;
  return Status::Ok();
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

}  // namespace

std::optional<EncodingChoice> ParseEncodingChoice(std::string_view name) {
  if (name == "auto") return EncodingChoice::kAuto;
  if (name == "utf-8") return EncodingChoice::kUtf8;
  if (name == "latin1") return EncodingChoice::kLatin1;
  if (name == "utf-16le") return EncodingChoice::kUtf16Le;
  if (name == "utf-16be") return EncodingChoice::kUtf16Be;
  return std::nullopt;
}

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8: return "UTF-8";
    case Encoding::kLatin1: return "latin1";
    case Encoding::kUtf16Le: return "UTF-16LE";
    case Encoding::kUtf16Be: return "UTF-16BE";
  }
  return "?";
}

TextFormat DetectFormat(const unsigned char* bytes, std::size_t size, EncodingChoice choice) {
  switch (choice) {
    case EncodingChoice::kAuto:
      if (StartsWith(bytes, size, kUtf8Bom)) return {Encoding::kUtf8, true};
      if (StartsWith(bytes, size, kUtf16LeBom)) return {Encoding::kUtf16Le, true};
      if (StartsWith(bytes, size, kUtf16BeBom)) return {Encoding::kUtf16Be, true};
      return {IsValidUtf8(bytes, size) ? Encoding::kUtf8 : Encoding::kLatin1, false};
    case EncodingChoice::kUtf8: return {Encoding::kUtf8, StartsWith(bytes, size, kUtf8Bom)};
    case EncodingChoice::kLatin1: return {Encoding::kLatin1, false};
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
  Status status =
      format.encoding == Encoding::kUtf8
          ? DecodeEightBit<true>(input.bytes() + bom, input.size - bom, bom, dst, &out->length, &out->lineEnds)
          : DecodeEightBit<false>(input.bytes() + bom, input.size - bom, bom, dst, &out->length, &out->lineEnds);
  if (!status.ok()) return status;
  out->text = dst;
  return Status::Ok();
}

bool DecodeUtf8String(std::string_view utf8, std::u16string* out) {
  out->clear();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t j = 0; j < utf8.size();) {
    std::uint32_t cp;
    const std::size_t len = Utf8Sequence(s + j, utf8.size() - j, &cp);
    if (len == 0) return false;
    j += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

Status EncodeText(const char16_t* text, TextFormat format, BigBuffer& out, EncodedText* result) {
  std::size_t pos = 0;
  std::size_t lines = 0;
  if (format.bom) {
    std::string_view mark = format.encoding == Encoding::kUtf8      ? kUtf8Bom
                            : format.encoding == Encoding::kUtf16Le ? kUtf16LeBom
                                                                    : kUtf16BeBom;
    if (!Grow(out, mark.size())) return OutOfMemory();
    std::memcpy(out.data(), mark.data(), mark.size());
    pos = mark.size();
  }
  // Bytes one code unit can take at most (a surrogate pair: 4 for 2 units).
  const std::size_t widest = format.encoding == Encoding::kUtf8 ? 3 : format.encoding == Encoding::kLatin1 ? 1 : 2;
  const bool bigEndian = format.encoding == Encoding::kUtf16Be;
  const char16_t* p = text;
  for (;;) {
    // Room for a whole block first, so the inner loop checks nothing but the
    // characters. The text's length is unknown until its NUL.
    if (!Grow(out, pos + widest * (kBlock + 1))) return OutOfMemory();
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    // Fast path: a whole block before the NUL, all of it ASCII (for latin1:
    // all below U+0100; for UTF-16: anything), converted with vector code.
    if (UnitsBeforeNul(p) == kBlock) {
      bool done = true;
      if (format.encoding == Encoding::kUtf16Le || format.encoding == Encoding::kUtf16Be) {
        Split(p, o + pos, bigEndian);
        pos += 2 * kBlock;
      } else if (Narrow(p, o + pos) < (format.encoding == Encoding::kUtf8 ? 0x80u : 0x100u)) {
        pos += kBlock;
      } else {
        done = false;  // the slow path below writes the block again
      }
      if (done) {
        lines += CountNewlines(p);
        p += kBlock;
        continue;
      }
    }
    // Slow path: one unit at a time, up to the NUL or the end of the block.
    const char16_t* blockEnd = p + kBlock;
    switch (format.encoding) {
      case Encoding::kLatin1:
        for (; p < blockEnd; ++p) {
          const char16_t c = *p;
          if (c == 0) goto done;
          if (c > 0xFF) return Unencodable(c, format.encoding, lines);
          lines += c == '\n';
          o[pos++] = static_cast<unsigned char>(c);
        }
        break;
      case Encoding::kUtf8:
        for (; p < blockEnd; ++p) {
          const char16_t c = *p;
          if (c < 0x80) {
            if (c == 0) goto done;
            lines += c == '\n';
            o[pos++] = static_cast<unsigned char>(c);
          } else if (c < 0x800) {
            o[pos++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            o[pos++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
          } else if (c < 0xD800 || c > 0xDFFF) {
            o[pos++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            o[pos++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            o[pos++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
          } else if (c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 + ((std::uint32_t{c} - 0xD800) << 10) + (p[1] - 0xDC00u);
            ++p;  // the pair's second unit; the block's room allows one extra
            o[pos++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            o[pos++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            o[pos++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            o[pos++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
          } else {
            return Unencodable(c, format.encoding, lines);
          }
        }
        break;
      case Encoding::kUtf16Le:
      case Encoding::kUtf16Be:
        for (; p < blockEnd; ++p) {
          const char16_t c = *p;
          if (c == 0) goto done;
          lines += c == '\n';
          const unsigned char lo = static_cast<unsigned char>(c & 0xFF);
          const unsigned char hi = static_cast<unsigned char>(c >> 8);
          o[pos++] = bigEndian ? hi : lo;
          o[pos++] = bigEndian ? lo : hi;
        }
        break;
    }
  }
done:
  result->size = pos;
  result->lineEnds = lines;
  return Status::Ok();
}

}  // namespace brenlo::cli
