#include "capi/utf.h"

#include <cstdio>
#include <cstring>

#include "engine/allocation.h"

namespace brenlo::capi {
namespace {

template <typename Unit>
std::size_t LineAt(const Unit* text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset; ++i) line += text[i] == Unit('\n') ? 1 : 0;
  return line;
}

template <typename Unit>
bool Fault(TextFault::Kind kind, const Unit* text, std::size_t offset, unsigned value, TextFault* fault) {
  fault->kind = kind;
  fault->offset = offset;
  fault->line = LineAt(text, offset);
  fault->value = value;
  return false;
}

std::string Hex(const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The bytes of one UTF-8 character after its lead byte, and what the lead
// byte gives of its value; 0 continuation bytes for a byte that begins
// none.
struct Lead {
  int follow;
  unsigned bits;
  unsigned least;  // the least value that needs this many bytes
};

Lead ReadLead(unsigned char c) {
  if (c >= 0xC0 && c <= 0xDF) return {1, c & 0x1Fu, 0x80};
  if (c >= 0xE0 && c <= 0xEF) return {2, c & 0x0Fu, 0x800};
  if (c >= 0xF0 && c <= 0xF7) return {3, c & 0x07u, 0x10000};
  return {0, 0, 0};
}

char* WriteCodePoint(unsigned cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

std::string DescribeFault(const TextFault& fault) {
  switch (fault.kind) {
    case TextFault::kNul: return "a NUL character";
    case TextFault::kBadLead: return Hex("byte 0x%02X", fault.value) + ", which begins no UTF-8 character";
    case TextFault::kBadFollow:
      return Hex("byte 0x%02X", fault.value) + ", whose character is cut short (too few continuation bytes follow)";
    case TextFault::kOverlong:
      return Hex("byte 0x%02X", fault.value) + ", which begins a character written in more bytes than it needs";
    case TextFault::kSurrogate:
      return "the surrogate " + Hex("U+%04X", fault.value) + " written as UTF-8, which is no character";
    case TextFault::kTooLarge: return Hex("byte 0x%02X", fault.value) + ", which begins a value above U+10FFFF";
    case TextFault::kLoneSurrogate: return "the unpaired surrogate " + Hex("U+%04X", fault.value);
  }
  return "a fault";
}

bool DecodeUtf8(const char* text, std::size_t length, Text* out, TextFault* fault) {
  CheckAllocation();
  out->resize(length);  // never more units than bytes
  WCHAR* w = out->data();
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      if (c == 0) return Fault(TextFault::kNul, text, i, 0, fault);
      *w++ = c;
      ++i;
      continue;
    }
    const Lead lead = ReadLead(c);
    if (lead.follow == 0) return Fault(TextFault::kBadLead, text, i, c, fault);
    if (length - i <= static_cast<std::size_t>(lead.follow)) return Fault(TextFault::kBadFollow, text, i, c, fault);
    unsigned cp = lead.bits;
    for (int k = 1; k <= lead.follow; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return Fault(TextFault::kBadFollow, text, i, c, fault);
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < lead.least) return Fault(TextFault::kOverlong, text, i, c, fault);
    if (cp >= 0xD800 && cp <= 0xDFFF) return Fault(TextFault::kSurrogate, text, i, cp, fault);
    if (cp > 0x10FFFF) return Fault(TextFault::kTooLarge, text, i, c, fault);
    if (cp < 0x10000) {
      *w++ = static_cast<WCHAR>(cp);
    } else {
      *w++ = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
      *w++ = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += static_cast<std::size_t>(lead.follow) + 1;
  }
  out->resize(static_cast<std::size_t>(w - out->data()));
  return true;
}

bool CopyUtf16(const std::uint16_t* text, std::size_t length, Text* out, TextFault* fault) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == 0) return Fault(TextFault::kNul, text, i, 0, fault);
  }
  CheckAllocation();
  out->resize(length);
  if (length != 0) std::memcpy(out->data(), text, length * sizeof(WCHAR));
  return true;
}

bool MeasureUtf8(const WCHAR* text, std::size_t* bytes, std::size_t* units, TextFault* fault) {
  std::size_t n = 0;
  std::size_t i = 0;
  for (; text[i] != 0; ++i) {
    const WCHAR c = text[i];
    if (c < 0x80) {
      n += 1;
    } else if (c < 0x800) {
      n += 2;
    } else if (IsHighSurrogate(c) && IsLowSurrogate(text[i + 1])) {
      n += 4;
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      return Fault(TextFault::kLoneSurrogate, text, i, c, fault);
    } else {
      n += 3;
    }
  }
  *bytes = n;
  *units = i;
  return true;
}

char* WriteUtf8(const WCHAR* text, std::size_t units, char* out) {
  for (std::size_t i = 0; i < units; ++i) {
    const WCHAR c = text[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (IsHighSurrogate(c)) {
      out = WriteCodePoint(0x10000 + ((static_cast<unsigned>(c) - 0xD800) << 10) + (text[++i] - 0xDC00u), out);
    } else {
      out = WriteCodePoint(c, out);
    }
  }
  return out;
}

std::string ToUtf8(std::basic_string_view<WCHAR> text) {
  std::string out;
  CheckAllocation();
  out.reserve(text.size());
  char buffer[4];
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned cp = text[i];
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
      cp = 0xFFFD;
    }
    out.append(buffer, WriteCodePoint(cp, buffer));
  }
  return out;
}

bool SettingText(const char* utf8, Text* out, TextFault* fault) {
  return DecodeUtf8(utf8, std::strlen(utf8), out, fault);
}

}  // namespace brenlo::capi
