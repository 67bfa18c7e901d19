// Reading numbers out of one line: GetLineNo, and the two jump-target
// scanners, FindGotoLineToTable (deleting) and FindGotoLineNo (renumbering).
//
// A jump is the first occurrence of the keyword m_strGotoKeyWord in the line,
// then any number of spaces (U+0020 only), then one or more digits: the
// target. Only the first occurrence counts, so a line has at most one target.

#include <algorithm>

#include "engine/TextEdit.h"
#include "engine/char_class.h"
#include "lineno/decimal.h"

namespace {

struct JumpTarget {
  WCHAR* digits;     // D: the target's first digit
  WCHAR* digitsEnd;  // E: just past its last digit
};

// Finds the jump target of [begin, end). Returns false when the line has
// none; then `target` is untouched. Nothing at or past `end` is read.
bool FindJumpTarget(WCHAR* begin, WCHAR* end, const std::basic_string<WCHAR>& keyword, JumpTarget* target) {
  // The first occurrence, compared code unit by code unit (case counts). An
  // empty keyword occurs at the line begin.
  WCHAR* const found = std::search(begin, end, keyword.begin(), keyword.end());
  if (found == end && !keyword.empty()) return false;
  WCHAR* p = found + keyword.size();
  while (p != end && *p == u' ') ++p;
  if (p == end || !brenlo::IsDigit(*p)) return false;
  WCHAR* digitsEnd = p;
  while (digitsEnd != end && brenlo::IsDigit(*digitsEnd)) ++digitsEnd;
  target->digits = p;
  target->digitsEnd = digitsEnd;
  return true;
}

// Moves [from, end) `by` places to the right, the last character first.
void ShiftRight(WCHAR* from, WCHAR* end, std::ptrdiff_t by) { std::copy_backward(from, end, end + by); }

}  // namespace

int CTextEdit::GetLineNo(WCHAR* begin, WCHAR* end) {
  if (begin == nullptr || end == nullptr || end < begin) return 0;
  return brenlo::lineno::ReadDecimal(begin, end);
}

void CTextEdit::FindGotoLineToTable(WCHAR* begin, WCHAR* end) {
  if (begin == nullptr || end == nullptr || end < begin) return;
  JumpTarget target;
  if (!FindJumpTarget(begin, end, m_strGotoKeyWord, &target)) return;
  const int number = brenlo::lineno::ReadDecimal(target.digits, target.digitsEnd);
  // The position recorded is just past the last digit (the line end itself
  // when the digits end the line).
  RecordGotoPosition(number, target.digitsEnd, 0);
}

WCHAR* CTextEdit::FindGotoLineNo(WCHAR* begin, WCHAR* end) {
  if (begin == nullptr || end == nullptr || end < begin) return end;
  JumpTarget target;
  if (!FindJumpTarget(begin, end, m_strGotoKeyWord, &target)) return end;
  WCHAR* const d = target.digits;
  WCHAR* const e = target.digitsEnd;
  const int oldDigits = static_cast<int>(e - d);
  const int number = brenlo::lineno::ReadDecimal(d, e);

  // A stored -1 cannot be told from a missing entry: both are forward.
  const auto known = m_LineMapTable.find(number);
  if (known != m_LineMapTable.end() && known->second != -1) {
    WCHAR text[brenlo::lineno::kMaxDecimalChars];
    const int length = brenlo::lineno::WriteDecimal(text, known->second, 0);
    const int grow = length - oldDigits;
    if (grow > 0) ShiftRight(e, end, grow);
    // The new number, left-aligned over the old digits; when it is shorter
    // the rest of the old digits become spaces: the line never shrinks.
    std::fill(d, d + std::max(length, oldDigits), WCHAR(u' '));
    std::copy(text, text + length, d);
    return grow > 0 ? end + grow : end;
  }

  // Forward: the target's line comes later (or never). Record the field
  // first, so that a failure leaves the line as it was.
  RecordGotoPosition(number, d, oldDigits);
  const int grow = m_nLineNoMaxWidth - oldDigits;
  if (grow <= 0) return end;  // the old digits fill the field (or overfill it)
  ShiftRight(e, end, grow);
  // Until the target's line is numbered the field holds the old digits and
  // spaces up to its width, so a target never filled in still reads right.
  std::fill(e, e + grow, WCHAR(u' '));
  return end + grow;
}
