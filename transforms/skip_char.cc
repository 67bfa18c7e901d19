// AddSkipChar and DeleteSkipChar: the block-skip mark in front of every line,
// and its first character out of the whole text again. Both run on the
// caller's thread and deliver their result before they return.

#include <cstring>
#include <string>

#include "engine/TextEdit.h"

#include "engine/frames.h"
#include "engine/text_scan.h"

// Lines end at '\n' alone (a "\r" before it belongs to the line; a lone '\r'
// ends nothing). The whole skip string goes before every line, an empty line
// included, whatever the line already begins with; nothing follows a '\n'
// that ends the text. An empty skip string gives the input back.
int CTextEdit::AddSkipChar(const WCHAR* text) {
  if (text == nullptr) return -1;
  m_pText = text;
  const std::basic_string<WCHAR>& mark = m_strSkipChar;

  // The length and the bound of the line ends come from one scan.
  const brenlo::TextMeasure measure = brenlo::MeasureLineEnds(text);
  const std::size_t n = measure.length;
  const WCHAR* const end = text + n;
  // Every line but the last ends in a '\n' of its own, so a bound on the
  // line ends plus one bounds the line count.
  const std::size_t lines = n == 0 ? 0 : measure.lineEnds + 1;
  // One block sized once; each line goes in with one copy.
  brenlo::TextBlock block = brenlo::NewTextBlock(n + lines * mark.size() + 1);
  WCHAR* out = block.get();

  const WCHAR* p = text;
  while (p != end) {
    const WCHAR* lineEnd = brenlo::FindFirstOf(p, end, u'\n');
    if (lineEnd != end) ++lineEnd;  // the '\n' belongs to its line
    const std::size_t length = static_cast<std::size_t>(lineEnd - p);
    for (const WCHAR c : mark) *out++ = c;  // a character or two, as a rule
    std::memcpy(out, p, length * sizeof(WCHAR));
    out += length;
    p = lineEnd;
  }
  *out = 0;
  brenlo::DeliverResult(m_hWnd, block.get());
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
  // Copies the runs between marks; a NUL mark is never found, since no
  // character before `end` is 0.
  const WCHAR* const end = text + n;
  for (const WCHAR* p = text; p != end;) {
    const WCHAR* found = brenlo::FindFirstOf(p, end, mark);
    const std::size_t run = static_cast<std::size_t>(found - p);
    std::memcpy(out, p, run * sizeof(WCHAR));
    out += run;
    p = found == end ? end : found + 1;
  }
  *out = 0;
  brenlo::DeliverResult(m_hWnd, block.get());
  return 0;
}
