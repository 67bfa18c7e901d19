/*
 * Converts test strings between UTF-8 and 16-bit code units, and renders them as printable ASCII
 * between two quotation marks for failure messages. T decodes a literal into library text and U8
 * encodes it back, both handling surrogate pairs by hand. Show works on the code units directly,
 * so it also displays what U8 would stop at or merge. The functions share no state.
 */
#include "tests/support/text.h"

#include <cstdio>

namespace brenlo::test {

Text T(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    unsigned cp = b;
    int extra = 0;
    if (b >= 0xF0) {
      cp = b & 0x07u;
      extra = 3;
    } else if (b >= 0xE0) {
      cp = b & 0x0Fu;
      extra = 2;
    } else if (b >= 0xC0) {
      cp = b & 0x1Fu;
      extra = 1;
    }
    ++i;
    // A sequence cut off by the end of the input ends here, keeping the bits read so far.
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<WCHAR>(cp));
    }
  }
  return out;
}

std::string U8(const WCHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    unsigned cp = static_cast<unsigned>(*text) & 0xFFFFu;
    // Reading text[1] stays in bounds because *text is not the terminator. A surrogate without its
    // partner falls through to the three-byte form.
    if (cp >= 0xD800 && cp < 0xDC00 && (static_cast<unsigned>(text[1]) & 0xFC00u) == 0xDC00u) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + ((static_cast<unsigned>(text[1]) & 0xFFFFu) - 0xDC00);
      ++text;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Going through c_str() ends the conversion at the first embedded NUL.
std::string U8(const Text& text) { return U8(text.c_str()); }

std::string Show(const Text& text) {
  std::string out = "\xE2\x80\xB9";  // ‹
  for (WCHAR c : text) {
    const unsigned u = static_cast<unsigned>(c) & 0xFFFFu;
    switch (u) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      // Doubling the backslash keeps a literal \n in the text distinct from a real newline.
      case '\\': out += "\\\\"; break;
      default:
        if (u >= 0x20 && u < 0x7F) {
          out.push_back(static_cast<char>(u));
        } else {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u%04X", u);
          out += buf;
        }
    }
  }
  out += "\xE2\x80\xBA";  // ›
  return out;
}

}  // namespace brenlo::test
