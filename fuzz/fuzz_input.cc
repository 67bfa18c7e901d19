// Decoding fuzz bytes into settings fields and a program text.

#include "fuzz/fuzz_input.h"

#include <climits>
#include <iterator>

namespace brenlo::fuzz {
namespace {

// Characters that the library's classifiers or the line model single out,
// beyond ASCII. Indexed by byte - 0x80, modulo the table's size.
constexpr WCHAR kSpecial[] = {
    // Whitespace other than ASCII (Unicode White_Space), and near misses.
    0x0085,
    0x00A0,
    0x1680,
    0x2000,
    0x2005,
    0x200A,
    0x2028,
    0x2029,
    0x202F,
    0x205F,
    0x3000,
    0x200B,
    0x180E,
    0xFEFF,
    // Letters of several scripts and categories (Lu, Ll, Lt, Lm, Lo).
    0x00C9,
    0x00E9,
    0x00DF,
    0x00AA,
    0x00BA,
    0x01C5,
    0x02B0,
    0x0130,
    0x0131,
    0x017F,
    0x0391,
    0x03B1,
    0x0416,
    0x0436,
    0x05D0,
    0x0627,
    0x4E2D,
    0xAC00,
    0xFF21,
    0xFF41,
    0x212A,
    0x00B5,
    // Not letters, though they look like letters or digits.
    0x2160,
    0x00B2,
    0x0660,
    0x0966,
    0xFF10,
    0xFF19,
    0x2212,
    0xFF0D,
    0x00B7,
    0x00AD,
    0x02C7,
    0x0301,
    // Surrogates, alone or in pairs, and non-characters.
    0xD800,
    0xDBFF,
    0xDC00,
    0xDFFF,
    0xD83D,
    0xDE00,
    0xFFFD,
    0xFFFE,
    0xFFFF,
    // Characters just past the ASCII range.
    0x0080,
    0x009F,
    0x00FF,
    0x0100,
};
constexpr std::size_t kSpecialCount = std::size(kSpecial);

// Decodes [p, end) into `out`, stopping before the first byte in `stops`
// (a NUL-free set of ASCII bytes); returns where it stopped.
const std::uint8_t* Decode(const std::uint8_t* p, const std::uint8_t* end, const char* stops, Text* out) {
  auto isStop = [stops](std::uint8_t b) {
    for (const char* s = stops; *s != 0; ++s)
      if (b == static_cast<std::uint8_t>(*s)) return true;
    return false;
  };
  while (p != end && !isStop(*p)) {
    const std::uint8_t b = *p++;
    if (b == 0) continue;
    if (b < 0x80) {
      out->push_back(static_cast<WCHAR>(b));
    } else if (b < 0xFF) {
      out->push_back(kSpecial[(b - 0x80u) % kSpecialCount]);
    } else if (end - p >= 2) {
      const WCHAR c = static_cast<WCHAR>(p[0] | (p[1] << 8));
      p += 2;
      if (c != 0) out->push_back(c);
    } else {
      p = end;
    }
  }
  return p;
}

}  // namespace

FuzzInput ParseFuzzInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  const std::uint8_t* p = data;
  const std::uint8_t* const end = data + size;
  for (;;) {
    input.fields.emplace_back();
    p = Decode(p, end, "|\n", &input.fields.back());
    if (p == end) return input;
    if (*p++ == '\n') break;
  }
  Decode(p, end, "", &input.text);
  return input;
}

const Text* FieldText(const FuzzInput& input, std::size_t i) {
  if (i >= input.fields.size()) return nullptr;
  return &input.fields[i];
}

std::optional<int> FieldNumber(const FuzzInput& input, std::size_t i, int lo, int hi) {
  const Text* field = FieldText(input, i);
  if (field == nullptr) return std::nullopt;
  bool negative = false;
  bool digits = false;
  long long value = 0;
  for (WCHAR c : *field) {
    if (c == u'-' && !digits) {
      negative = true;
    } else if (c >= u'0' && c <= u'9') {
      digits = true;
      if (value <= LLONG_MAX / 100) value = value * 10 + (c - u'0');
    }
  }
  if (!digits) return std::nullopt;
  if (negative) value = -value;
  if (value < lo) return lo;
  if (value > hi) return hi;
  return static_cast<int>(value);
}

}  // namespace brenlo::fuzz
