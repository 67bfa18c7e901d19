// AddComment and DeleteComment: every line into a comment, and every comment
// character out again. Both run on the caller's thread and deliver their
// result before they return.

#include <cstring>
#include <string>

#include "engine/TextEdit.h"
#include "engine/allocation.h"
#include "engine/frames.h"
#include "engine/text_scan.h"

// A line's content ends at a '\r', at a '\n' (also one that no '\r'
// precedes, so that every line of an LF program becomes a comment of its
// own) or at the NUL. The opening character goes before the content, the
// closing one (when the style has one) after it, before the line end, so
// "\r\n" stays the last thing of the line. Nothing follows a line end that
// ends the text.
int CTextEdit::AddComment(const WCHAR* text) {
  if (text == nullptr) return -1;
  m_pText = text;
  const WCHAR open = m_chCommentStart;
  const WCHAR close = m_chCommentEnd;
  const bool hasClose = m_bCommentEnd;

  // The length and the bound of the line ends come from one scan.
  const brenlo::TextMeasure measure = brenlo::MeasureLineEnds(text);
  const std::size_t n = measure.length;
  const WCHAR* const end = text + n;
  // Every line but the last ends in a '\r' or '\n' of its own, so a bound
  // on those plus one bounds the line count.
  const std::size_t lines = n == 0 ? 0 : measure.lineEnds + 1;
  // One block sized once; each line's content goes in with one copy.
  brenlo::TextBlock block = brenlo::NewTextBlock(n + lines * (hasClose ? 2 : 1) + 1);
  WCHAR* out = block.get();

  const WCHAR* p = text;
  while (p != end) {
    const WCHAR* contentEnd = brenlo::FindFirstOf(p, end, u'\r', u'\n');
    const std::size_t content = static_cast<std::size_t>(contentEnd - p);
    *out++ = open;
    std::memcpy(out, p, content * sizeof(WCHAR));
    out += content;
    if (hasClose) *out++ = close;
    p = contentEnd;  // at a line end or at the NUL
    if (*p == u'\r') *out++ = *p++;
    if (*p == u'\n') *out++ = *p++;
  }
  *out = 0;
  brenlo::DeliverResult(m_hWnd, block.get());
  return 0;
}

// Drops every opening character and, while the style has one, every closing
// character, wherever it stands: no pairing, no look at line starts.
int CTextEdit::DeleteComment(const WCHAR* text) {
  if (text == nullptr) return -1;
  m_pText = text;
  const WCHAR open = m_chCommentStart;
  // Without a closing character the stored one is not sought: searching for
  // the opening character twice keeps the scan to one comparison set.
  const WCHAR close = m_bCommentEnd ? m_chCommentEnd : open;

  const std::size_t n = brenlo::TextLength(text);
  const WCHAR* const end = text + n;
  std::basic_string<WCHAR> out;
  brenlo::CheckAllocation();
  out.reserve(n);  // the result is never longer than the input

  // A NUL comment character is never found: no character before `end` is 0.
  for (const WCHAR* p = text; p != end;) {
    const WCHAR* mark = brenlo::FindFirstOf(p, end, open, close);
    out.append(p, static_cast<std::size_t>(mark - p));
    p = mark == end ? end : mark + 1;  // a comment character is left out
  }
  brenlo::DeliverResult(m_hWnd, out.c_str());
  return 0;
}
