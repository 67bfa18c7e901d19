// Where a comment ends, as a control without nested comments reads it: from
// its opening character to the first closing character after it; without a
// closing character in use, or when none comes before the line ends, to the
// line's end. The jump reader and the block transforms both read comments
// with it, so that what one skips the other leaves alone.
//
// Pure; nothing is allocated; any thread.
#ifndef BRENLO_ENGINE_COMMENT_SYNTAX_H_
#define BRENLO_ENGINE_COMMENT_SYNTAX_H_

#include "engine/TextEdit.h"
#include "engine/text_scan.h"

namespace brenlo {

// The comment settings of an object (SetCommentChar), taken once per run.
struct CommentStyle {
  WCHAR open;
  WCHAR close;    // read only while hasClose
  bool hasClose;  // m_bCommentEnd
};

inline CommentStyle CommentStyleOf(const CTextEdit& edit) {
  return {edit.m_chCommentStart, edit.m_chCommentEnd, edit.m_bCommentEnd};
}

// Past the comment that opens at `open`: past the first closing character
// after it, or, without a closing character in use or when a '\r' or '\n'
// comes first, at that line end (or `end`).
// REQUIRES: open < end and *open is the opening character; nothing at or
// past `end` is read.
inline const WCHAR* CommentEnd(const WCHAR* open, const WCHAR* end, const CommentStyle& style) {
  if (!style.hasClose) return FindFirstOf(open + 1, end, u'\r', u'\n');
  const WCHAR* const stop = FindFirstOf(open + 1, end, style.close, u'\r', u'\n');
  return stop != end && *stop == style.close ? stop + 1 : stop;
}

}  // namespace brenlo

#endif  // BRENLO_ENGINE_COMMENT_SYNTAX_H_
