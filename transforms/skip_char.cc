// AddSkipChar and DeleteSkipChar: the block-skip mark in front of every line,
// and its first character out of the whole text again. Both run on the
// caller's thread and deliver their result before they return.

#include <cstring>
#include <string>

#include "engine/TextEdit.h"
#include "engine/fault_injection.h"
#include "engine/frames.h"
#include "transforms/text_shape.h"

// Lines end at '\n' alone (a "\r" before it belongs to the line; a lone '\r'
// ends nothing). The whole skip string goes before every line, an empty line
// included, whatever the line already begins with; nothing follows a '\n'
// that ends the text. An empty skip string gives the input back.
int CTextEdit::AddSkipChar(const WCHAR* text) {
  if (text == nullptr) return -1;
  m_pText = text;
  const std::basic_string<WCHAR>& mark = m_strSkipChar;

  const brenlo::transforms::TextShape shape = brenlo::transforms::MeasureText(text, false);
  std::basic_string<WCHAR> out;
  brenlo::CheckAllocation();
  out.reserve(shape.length + shape.lines * mark.size());

  const WCHAR* p = text;
  while (*p != 0) {
    out.append(mark);
    const WCHAR* line = p;
    for (WCHAR c = *p; c != 0 && c != u'\n'; c = *++p) {
    }
    if (*p == u'\n') ++p;
    out.append(line, static_cast<std::size_t>(p - line));
  }
  brenlo::DeliverResult(m_hWnd, out.c_str());
  return 0;
}

// Removes every occurrence of the skip string's first character, wherever it
// stands; further characters of the string stay. With an empty skip string
// the sought character is the NUL, which no character of the text equals.
int CTextEdit::DeleteSkipChar(const WCHAR* text) {
  if (text == nullptr) return -1;
  m_pText = text;
  const WCHAR mark = m_strSkipChar.empty() ? WCHAR(0) : m_strSkipChar[0];

  const std::size_t n = brenlo::TextLength(text);
  brenlo::TextBlock block = brenlo::NewTextBlock(n + 1);  // never longer than the input
  WCHAR* out = block.get();
  if (mark == 0) {
    std::memcpy(out, text, (n + 1) * sizeof(WCHAR));
  } else {
    const WCHAR* const end = text + n;
    for (const WCHAR* p = text; p != end; ++p) {
      const WCHAR c = *p;
      *out = c;
      out += c != mark;  // written always, kept only when it is not the mark
    }
    *out = 0;
  }
  brenlo::DeliverResult(m_hWnd, block.get());
  return 0;
}
