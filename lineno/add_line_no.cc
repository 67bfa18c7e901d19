// Renumbering: AddLineNo, ResetLineNo and their worker, LineNoThreadProc.
//
// One pass over the text. Each line gets a fresh line-number word (the
// address, the next number of the sequence zero-filled to the digit count,
// one space) unless it begins with a filter character; an old word is
// replaced and its number entered in the line map, which also fills in the
// jumps that were waiting for it; then the line's own jump is rewritten or
// reserved in place (CTextEdit::FindGotoLineNo), the targets of its jump
// forms with it. With block-skip numbering on, a line that begins with the
// mark keeps it first and is numbered after it.
//
// The output is one block sized for the worst case before the run, so it
// never moves and the positions the jump map holds into it stay valid until
// the run frees it.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/allocation.h"
#include "engine/cancel.h"
#include "engine/decimal.h"
#include "engine/frames.h"
#include "engine/line_start.h"
#include "engine/text_scan.h"
#include "lineno/jump_syntax.h"
#include "lineno/number_sequence.h"
#include "lineno/program_reading.h"
#include "lineno/run_state.h"
#include "lineno/skip_mark.h"
#include "lineno/workers.h"

namespace brenlo::lineno {
namespace {

// a + b, a * b, or bad_alloc when the size would not fit: a block that
// cannot be sized cannot be allocated.
std::size_t AddSize(std::size_t a, std::size_t b) {
  if (a > std::numeric_limits<std::size_t>::max() - b) throw std::bad_alloc();
  return a + b;
}
std::size_t MulSize(std::size_t a, std::size_t b) {
  if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) throw std::bad_alloc();
  return a * b;
}

// The most characters the output can take: every line grows by at most one
// prefix (address, the number with at least `digitCount` digits, a space)
// and by the widening of the keyword's jump target: a known target by at
// most 10 (an 11-character number over one old digit), a reserved field by
// at most its width less one. Each target of a jump form widens by as much
// again; `formTargets` bounds their number in the whole text. Plus the NUL.
std::size_t OutputCapacity(const TextShape& shape, std::size_t addressLength, int digitCount, int width,
                           std::size_t formTargets) {
  const std::size_t number = static_cast<std::size_t>(std::max(digitCount, kMaxDecimalChars));
  const std::size_t prefix = AddSize(AddSize(addressLength, number), 1);
  const std::size_t widen = static_cast<std::size_t>(std::max(kMaxDecimalChars - 1, width - 1));
  const std::size_t perLine = AddSize(prefix, widen);
  const std::size_t forms = MulSize(formTargets, widen);
  return AddSize(AddSize(AddSize(shape.length, MulSize(shape.lines, perLine)), forms), 1);
}

WCHAR* WritePrefix(WCHAR* out, const std::basic_string<WCHAR>& address, int number, int digitCount) {
  out = std::copy(address.begin(), address.end(), out);
  out += WriteDecimal(out, number, digitCount);
  *out++ = u' ';
  return out;
}

// Writes the numbered lines of `text` from `w` on and returns the position
// just past the last line. REQUIRES: the block at `w` holds OutputCapacity
// characters for `text`; the text's NUL stands at `textEnd`.
// `skipMark` is the block-skip mark that stays first (empty: none);
// `syntax` is made for the object's keyword and jump forms.
WCHAR* NumberEachLine(CTextEdit& edit, const WCHAR* text, const WCHAR* textEnd, int digitCount,
                      std::basic_string_view<WCHAR> skipMark, const JumpSyntax& syntax, ProgressTicker& ticker,
                      WCHAR* w) {
  const std::basic_string<WCHAR>& address = edit.m_strLineNoAddress;
  const LineStartSyntax lineStart{address, edit.m_strLineNoFilterChar};
  NumberSequence sequence(edit.m_nLineNoStart, edit.m_nLineNoStep, edit.m_nLineNoMax);
  const CancelCheck cancel = CancelCheckOf(edit);
  const WCHAR* line = text;
  while (*line != 0) {
    cancel.Poll();
    bool mayJump = true;
    const WCHAR* const lineEnd = syntax.LineEnd(line, textEnd, &mayJump);
    // A marked line keeps its mark first; the rules read what follows it.
    const std::size_t mark = SkipMarkLength(line, lineEnd, skipMark);
    w = std::copy(line, line + mark, w);
    const LineStartMatch start = ClassifyLineStart(line + mark, lineEnd, lineStart);
    int newNumber = 0;
    if (start.rule != LineStart::kFiltered) {
      newNumber = sequence.Next();
      w = WritePrefix(w, address, newNumber, digitCount);
    }
    WCHAR* const body = w;
    w = std::copy(start.rest, lineEnd, w);
    // The line's own entry comes before its jump is scanned, so a jump to
    // its own old number is a known target.
    if (start.digits != nullptr) edit.InsertLineMapTable(ReadDecimal(start.digits, start.digitsEnd), newNumber);
    // The body is a copy of a tail of the line: where the line may hold no
    // jump (no keyword, no block word's first letter), none stands in it.
    if (mayJump) w = edit.FindGotoLineNo(body, w);
    if (*lineEnd == u'\n') {
      *w++ = u'\n';
      line = lineEnd + 1;
    } else {
      line = lineEnd;
    }
    ticker.Line();
  }
  return w;
}

// REQUIRES: `runSlot` is the object's m_pRun; `forms` its jump forms;
// `skipMark` the mark that stays first (empty: none).
unsigned NumberLines(CTextEdit& edit, RunState*& runSlot, const std::vector<CTextEdit::JumpForm>& forms,
                     std::basic_string_view<WCHAR> skipMark) {
  const HWND hwnd = edit.m_hWnd;
  const int digitCount = std::max(edit.m_nLineNoDigitNumber, 0);  // negative: no zeros
  const TextShape shape = MeasureText(edit.m_pText);
  const JumpSyntax syntax(edit.m_strGotoKeyWord, forms, edit.m_chCommentStart, edit.m_chCommentEnd, edit.m_bCommentEnd);
  const std::size_t formTargets = syntax.CountFormTargetBound(edit.m_pText, edit.m_pText + shape.length);
  TextBlock out = NewTextBlock(
      OutputCapacity(shape, edit.m_strLineNoAddress.size(), digitCount, edit.m_nLineNoMaxWidth, formTargets));
  CheckAllocation();
  edit.m_LineMapTable.reserve(edit.m_LineMapTable.size() + shape.lines);

  WCHAR* end;
  {
    // The run ends before its result is sent: from that message on the
    // host owns the object again, so nothing of it is touched afterwards.
    const RunState run(runSlot, edit.m_GotoMapTable, shape.lines, syntax);
    ProgressTicker ticker(hwnd, edit.m_nCodeLienCount);
    SendBegin(hwnd);
    end = NumberEachLine(edit, edit.m_pText, edit.m_pText + shape.length, digitCount, skipMark, syntax, ticker,
                         out.get());
  }
  *end = 0;
  DeliverResult(hwnd, out.get());
  return 0;
}

// The program-aware renumbering: the whole text is read first
// (ProgramReading), so that every jump knows the line it lands on and the
// output its exact size; then one copy writes the new numbers, each target
// tight. Nothing is recorded in the jump map and nothing written through it.
unsigned NumberProgram(CTextEdit& edit, const ReadingSettings& settings) {
  const HWND hwnd = edit.m_hWnd;
  const WCHAR* const text = edit.m_pText;
  const TextShape shape = MeasureText(text);
  const WCHAR* const textEnd = text + shape.length;
  const JumpSyntax syntax = AwareSyntax(settings);
  ProgressTicker ticker(hwnd, edit.m_nCodeLienCount);
  SendBegin(hwnd);
  ProgramReading reading(text, shape.length, shape.lines, syntax, settings);
  reading.Resolve();
  TextBlock out = NewTextBlock(AddSize(shape.length + static_cast<std::size_t>(reading.Growth()), 1));
  CheckAllocation();
  edit.m_LineMapTable.reserve(edit.m_LineMapTable.size() + shape.lines);

  using Reading = ProgramReading;
  const std::vector<Reading::Line>& lines = reading.lines();
  const std::vector<Reading::Jump>& jumps = reading.jumps();
  WCHAR* w = out.get();
  const WCHAR* line = text;
  std::size_t j = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    settings.cancel.Poll();
    const WCHAR* const lineEnd = FindLineEnd(line, textEnd);
    const Reading::Line& facts = lines[i];
    const WCHAR* from = line;
    if ((facts.flags & Reading::kNumbered) != 0) {
      // The blanks and the mark stay first; the new word replaces the old.
      const ProgramLineStart start = ParseProgramLineStart(line, lineEnd, settings.address, settings.skipMark);
      w = std::copy(line, start.wordStart, w);
      w = WritePrefix(w, edit.m_strLineNoAddress, facts.assigned, settings.digits);
      from = start.word.rest;
      if ((facts.flags & Reading::kCarries) != 0) edit.m_LineMapTable.try_emplace(facts.carried, facts.assigned);
    }
    for (; j < jumps.size() && jumps[j].line == i; ++j) {
      const Reading::Jump& jump = jumps[j];
      if (jump.computed || jump.inWord || jump.landing >= lines.size()) continue;
      const Reading::Line& to = lines[jump.landing];
      if ((to.flags & Reading::kNumbered) == 0) continue;  // it keeps its number
      w = std::copy(from, text + jump.target, w);
      w += WriteDecimal(w, to.assigned, 0);
      from = text + jump.targetEnd;
    }
    w = std::copy(from, lineEnd, w);
    if (lineEnd != textEnd) {
      *w++ = u'\n';
      line = lineEnd + 1;
    } else {
      line = lineEnd;
    }
    ticker.Line();
  }
  *w = 0;
  DeliverResult(hwnd, out.get());
  return 0;
}

}  // namespace
}  // namespace brenlo::lineno

unsigned LineNoThreadProc(void* object) {
  if (object == nullptr) return static_cast<unsigned>(-1);
  CTextEdit* const self = static_cast<CTextEdit*>(object);
  if (self->m_pText == nullptr) return static_cast<unsigned>(-1);
  return brenlo::RunWorker(*self, [self]() -> unsigned {
    if (self->m_bProgramAware) return brenlo::lineno::NumberProgram(*self, brenlo::lineno::ReadingSettingsOf(*self));
    return brenlo::lineno::NumberLines(*self, self->m_pRun, self->m_JumpForms,
                                       brenlo::lineno::SkipMarkOf(self->m_bSkipFirst, self->m_strSkipChar));
  });
}

int CTextEdit::AddLineNo(const WCHAR* text) { return brenlo::LaunchWorker<LineNoThreadProc>(this, text); }

// The same operation under a second name.
int CTextEdit::ResetLineNo(const WCHAR* text) { return brenlo::LaunchWorker<LineNoThreadProc>(this, text); }
