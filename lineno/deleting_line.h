// How a deleting run reads the text, the same on every path (the one
// thread's in delete_line_no.cc, the chunks' in chunked_deleting.cc): the
// lines that may hold a jump, the targets it protects, and where the copy
// of each line begins.
//
// Pure but for the jump map that DeletingLine reads (the run's, which
// nothing changes while the copies are made); any thread may call them.
#ifndef BRENLO_LINENO_DELETING_LINE_H_
#define BRENLO_LINENO_DELETING_LINE_H_

#include <cstddef>
#include <string_view>

#include "engine/TextEdit.h"
#include "engine/cancel.h"
#include "engine/decimal.h"
#include "engine/line_start.h"
#include "engine/text_scan.h"
#include "lineno/jump_syntax.h"
#include "lineno/run_state.h"
#include "lineno/skip_mark.h"

namespace brenlo::lineno {

// Calls each(begin, end) for every line of [from, textEnd) that may hold a
// jump (JumpSyntax::NextJumpLine), in text order, polling `cancel` before
// each. REQUIRES: `from` begins a line; a '\n' of a whole line or the
// text's NUL stands at `textEnd`.
template <typename Each>
void ForEachJumpLine(const JumpSyntax& syntax, const WCHAR* from, const WCHAR* textEnd, const CancelCheck& cancel,
                     Each&& each) {
  const WCHAR* begin = nullptr;
  while (const WCHAR* const lineEnd = syntax.NextJumpLine(from, textEnd, &begin)) {
    cancel.Poll();
    each(begin, lineEnd);
    if (lineEnd == textEnd) break;
    from = lineEnd + 1;
  }
}

// Calls each(number, position) for every target of the line [begin, end)
// that a deleting run protects: every jump that is no computed target, by
// its value and the position just past its digits (the line's end itself
// when the digits end the line).
template <typename Each>
void ForEachProtectedTarget(const JumpSyntax& syntax, WCHAR* begin, WCHAR* end, Each&& each) {
  LineJumps jumps(syntax, begin, end);
  JumpTarget jump;
  while (jumps.Next(&jump)) {
    if (!jump.computed) each(ReadDecimal(jump.target, jump.targetEnd), jump.targetEnd);
  }
}

// One line as the copy reads it: [from, next) is copied, after the `mark`
// characters at the line's begin when `from` is not the begin.
struct DeletingLine {
  const WCHAR* from = nullptr;
  const WCHAR* next = nullptr;  // past its '\n', or the end of the text
  std::size_t mark = 0;
  // The characters the copy writes.
  std::size_t kept(const WCHAR* line) const {
    return (from != line ? mark : 0) + static_cast<std::size_t>(next - from);
  }
};

// The line that begins at `line`: its line-number word is dropped, with the
// spaces after its digits, unless a jump names its number (the run's jump
// map holds it as a key); with block-skip numbering the mark stays first
// and the word after it is dropped by the same rule. REQUIRES: `line`
// begins a line of the stretch that ends at `end`, where the text's NUL or
// a '\n' of a whole line stands; `lineStart` has the object's address and
// no filter; `skipMark` is the mark that stays first (empty: none).
inline DeletingLine ReadDeletingLine(CTextEdit& edit, const RunState& run, const WCHAR* line, const WCHAR* end,
                                     std::basic_string_view<WCHAR> skipMark, const LineStartSyntax& lineStart) {
  const WCHAR* const lineEnd = FindLineEnd(line, end);
  DeletingLine read;
  read.mark = SkipMarkLength(line, lineEnd, skipMark);
  const LineStartMatch start = ClassifyLineStart(line + read.mark, lineEnd, lineStart);
  read.from = start.rest;
  if (start.digits != nullptr) {
    // The range includes the spaces after the digits; they end the
    // conversion and do not change the value. Digits alone never give -1,
    // so no value here is mistaken for a missing entry.
    const int number = ReadDecimal(start.digits, start.rest);
    if (run.MayHaveKey(number) && edit.FindGotoMapLine(number) == 1) read.from = line;  // a target keeps its word
  }
  read.next = lineEnd != end ? lineEnd + 1 : lineEnd;
  return read;
}

// Writes the line's copy at `w` and returns the position past it.
inline WCHAR* WriteDeletingLine(const WCHAR* line, const DeletingLine& read, WCHAR* w) {
  if (read.from != line) w = std::copy(line, line + read.mark, w);
  return std::copy(read.from, read.next, w);
}

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_DELETING_LINE_H_
