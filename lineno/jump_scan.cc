// Reading numbers out of one line: GetLineNo, and the two jump-target
// scanners, FindGotoLineToTable (deleting) and FindGotoLineNo (renumbering).
//
// A line's targets are the keyword's, if any (lineno/jump_syntax.h: the first
// occurrence of m_strGotoKeyWord, spaces, digits), and, in a line that holds
// a declared block word, every target of that jump form. Computed targets
// are no numbers and are left alone here.

#include <algorithm>
#include <cstddef>

#include "engine/TextEdit.h"
#include "engine/char_class.h"
#include "lineno/decimal.h"
#include "lineno/jump_syntax.h"

namespace {

using brenlo::lineno::JumpTarget;

// Moves [from, end) `by` places to the right, the last character first.
void ShiftRight(WCHAR* from, WCHAR* end, std::ptrdiff_t by) { std::copy_backward(from, end, end + by); }

// Whether the keyword's digits lie in the form target's. Both are maximal
// runs of digits, so they overlap only when they end together.
bool SameDigits(const JumpTarget& keyword, const JumpTarget& form) { return keyword.targetEnd == form.targetEnd; }

}  // namespace

int CTextEdit::GetLineNo(WCHAR* begin, WCHAR* end) {
  if (begin == nullptr || end == nullptr || end < begin) return 0;
  return brenlo::lineno::ReadDecimal(begin, end);
}

void CTextEdit::FindGotoLineToTable(WCHAR* begin, WCHAR* end) {
  if (begin == nullptr || end == nullptr || end < begin) return;
  JumpTarget keyword;
  const bool hasKeyword = brenlo::lineno::FindKeywordJump(begin, end, m_strGotoKeyWord, &keyword) && !keyword.computed;
  // The position recorded is just past the last digit (the line end itself
  // when the digits end the line).
  if (hasKeyword) {
    RecordGotoPosition(brenlo::lineno::ReadDecimal(keyword.target, keyword.targetEnd), keyword.targetEnd, 0);
  }
  if (m_JumpForms.empty()) return;

  const brenlo::lineno::FormSyntax syntax{&m_JumpForms, m_chCommentStart, m_chCommentEnd, m_bCommentEnd};
  const brenlo::lineno::FormSet active = brenlo::lineno::FindBlockWords(begin, end, syntax);
  if (active == 0) return;
  WCHAR* cursor = begin;
  JumpTarget target;
  while (brenlo::lineno::NextFormTarget(&cursor, begin, end, active, syntax, &target)) {
    if (target.computed || (hasKeyword && SameDigits(keyword, target))) continue;
    RecordGotoPosition(brenlo::lineno::ReadDecimal(target.target, target.targetEnd), target.targetEnd, 0);
  }
}

WCHAR* CTextEdit::FindGotoLineNo(WCHAR* begin, WCHAR* end) {
  if (begin == nullptr || end == nullptr || end < begin) return end;

  // Rewrites or reserves the target [d, e) of the line that now ends at
  // `end`, moves `end` with the rest of the line, and returns how many
  // places the characters from `e` on moved to the right.
  auto rewrite = [this, &end](WCHAR* d, WCHAR* e) -> std::ptrdiff_t {
    const int oldDigits = static_cast<int>(e - d);
    const int number = brenlo::lineno::ReadDecimal(d, e);

    // A stored -1 cannot be told from a missing entry: both are forward.
    const auto known = m_LineMapTable.find(number);
    if (known != m_LineMapTable.end() && known->second != -1) {
      WCHAR text[brenlo::lineno::kMaxDecimalChars];
      const int length = brenlo::lineno::WriteDecimal(text, known->second, 0);
      const int grow = std::max(length - oldDigits, 0);
      if (grow > 0) ShiftRight(e, end, grow);
      // The new number, left-aligned over the old digits; when it is shorter
      // the rest of the old digits become spaces: the line never shrinks.
      std::fill(d, d + std::max(length, oldDigits), WCHAR(u' '));
      std::copy(text, text + length, d);
      end += grow;
      return grow;
    }

    // Forward: the target's line comes later (or never). Record the field
    // first, so that a failure leaves the target as it was.
    RecordGotoPosition(number, d, oldDigits);
    const int grow = m_nLineNoMaxWidth - oldDigits;
    if (grow <= 0) return 0;  // the old digits fill the field (or overfill it)
    ShiftRight(e, end, grow);
    // Until the target's line is numbered the field holds the old digits and
    // spaces up to its width, so a target never filled in still reads right.
    std::fill(e, e + grow, WCHAR(u' '));
    end += grow;
    return grow;
  };

  JumpTarget keyword;
  // The keyword's digits while they wait for their turn; null once done.
  WCHAR* pending = nullptr;
  WCHAR* pendingEnd = nullptr;
  if (brenlo::lineno::FindKeywordJump(begin, end, m_strGotoKeyWord, &keyword) && !keyword.computed) {
    pending = keyword.target;
    pendingEnd = keyword.targetEnd;
  }

  if (!m_JumpForms.empty()) {
    const brenlo::lineno::FormSyntax syntax{&m_JumpForms, m_chCommentStart, m_chCommentEnd, m_bCommentEnd};
    const brenlo::lineno::FormSet active = brenlo::lineno::FindBlockWords(begin, end, syntax);
    // The targets are handled left to right, the keyword's in its place
    // among them: each rewrite moves only what stands after the target, so
    // every target still to come (and the cursor) moves with it by the same
    // amount, and positions recorded earlier stay where their fields are.
    WCHAR* cursor = begin;
    JumpTarget target;
    while (active != 0 && brenlo::lineno::NextFormTarget(&cursor, begin, end, active, syntax, &target)) {
      if (target.computed) continue;
      if (pending != nullptr && pending >= target.target && pending < target.targetEnd) {
        pending = nullptr;  // the keyword's digits are (a tail of) this target's
      } else if (pending != nullptr && pending < target.target) {
        // The keyword's digits come first. They end before the address
        // letter, since a letter is no digit.
        const std::ptrdiff_t moved = rewrite(pending, pendingEnd);
        target.target += moved;
        target.targetEnd += moved;
        cursor += moved;
        pending = nullptr;
      }
      const std::ptrdiff_t moved = rewrite(target.target, target.targetEnd);
      cursor += moved;
      if (pending != nullptr) {
        pending += moved;
        pendingEnd += moved;
      }
    }
  }
  if (pending != nullptr) rewrite(pending, pendingEnd);
  return end;
}
