// AddComment and DeleteComment: every line into a comment, and every comment
// character out again. Both run on the caller's thread and deliver their
// result before they return.

#include <string>

#include "engine/TextEdit.h"
#include "engine/fault_injection.h"
#include "engine/frames.h"
#include "transforms/text_shape.h"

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

  const brenlo::transforms::TextShape shape = brenlo::transforms::MeasureText(text, true);
  std::basic_string<WCHAR> out;
  brenlo::CheckAllocation();
  out.reserve(shape.length + shape.lines * (hasClose ? 2 : 1));

  const WCHAR* p = text;
  while (*p != 0) {
    out.push_back(open);
    const WCHAR* content = p;
    for (WCHAR c = *p; c != 0 && c != u'\r' && c != u'\n'; c = *++p) {
    }
    out.append(content, static_cast<std::size_t>(p - content));
    if (hasClose) out.push_back(close);
    if (*p == u'\r') out.push_back(*p++);
    if (*p == u'\n') out.push_back(*p++);
  }
  brenlo::DeliverResult(m_hWnd, out.c_str());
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
  std::basic_string<WCHAR> out;
  brenlo::CheckAllocation();
  out.reserve(n);  // the result is never longer than the input

  const WCHAR* p = text;
  for (;;) {
    const WCHAR* run = p;
    WCHAR c = *p;
    while (c != 0 && c != open && c != close) c = *++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (c == 0) break;  // a NUL comment character never matches the text
    ++p;                // a comment character: left out
  }
  brenlo::DeliverResult(m_hWnd, out.c_str());
  return 0;
}
