// How a renumbering reads one line, the same on every path (the one
// thread's in add_line_no.cc, the chunks' in chunked_numbering.cc): where
// the line ends and whether it may hold a jump (the jump syntax's
// shortcut), the block-skip mark that stays first, and its line-number word.
//
// Pure; any thread may call it.
#ifndef BRENLO_LINENO_NUMBERING_LINE_H_
#define BRENLO_LINENO_NUMBERING_LINE_H_

#include <cstddef>
#include <string_view>

#include "engine/TextEdit.h"
#include "engine/line_start.h"
#include "lineno/jump_syntax.h"
#include "lineno/skip_mark.h"

namespace brenlo::lineno {

struct NumberingLine {
  const WCHAR* end = nullptr;  // its '\n', or the end of the text (or chunk)
  bool mayJump = true;         // false: no jump stands in it
  std::size_t mark = 0;        // the block-skip mark's characters at its begin
  LineStartMatch start;        // its word, read after the mark
  // Whether the line gets a new number (it begins with no filter character).
  bool numbered() const { return start.rule != LineStart::kFiltered; }
};

// REQUIRES: `line` begins a line of the stretch that ends at `end`, where
// the text's NUL or a '\n' of a whole line stands; `skipMark` is the mark
// that stays first (empty: none).
inline NumberingLine ReadNumberingLine(const WCHAR* line, const WCHAR* end, const JumpSyntax& syntax,
                                       std::basic_string_view<WCHAR> skipMark, const LineStartSyntax& lineStart) {
  NumberingLine read;
  read.end = syntax.LineEnd(line, end, &read.mayJump);
  read.mark = SkipMarkLength(line, read.end, skipMark);
  read.start = ClassifyLineStart(line + read.mark, read.end, lineStart);
  return read;
}

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_NUMBERING_LINE_H_
