// Block-skip numbering (CTextEdit::SetSkipFirst): a line that begins with
// the block-skip mark keeps it first, and the line-number rules read the
// line from the character after it.
//
// Pure; any thread may call it.
#ifndef BRENLO_LINENO_SKIP_MARK_H_
#define BRENLO_LINENO_SKIP_MARK_H_

#include <cstddef>
#include <string_view>

#include "engine/TextEdit.h"
#include "engine/text_scan.h"

namespace brenlo::lineno {

// The mark that numbering keeps first: m_strSkipChar when block-skip
// numbering is on, else empty (no line is marked).
inline std::basic_string_view<WCHAR> SkipMarkOf(bool skipFirst, const std::basic_string<WCHAR>& skipChar) {
  return skipFirst ? std::basic_string_view<WCHAR>(skipChar) : std::basic_string_view<WCHAR>();
}

// How many characters of the line [line, lineEnd) the mark takes: all of
// the mark when the line begins with it, else 0. An empty mark takes none.
inline std::size_t SkipMarkLength(const WCHAR* line, const WCHAR* lineEnd, std::basic_string_view<WCHAR> mark) {
  return !mark.empty() && BeginsWith(line, lineEnd, mark) ? mark.size() : 0;
}

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_SKIP_MARK_H_
