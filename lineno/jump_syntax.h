// Reading the jumps of one line: the keyword's target, and the targets of
// the declared jump forms (CTextEdit::AddJumpForm, whose comment gives the
// reading rules). The renumbering and deleting scanners and the checker all
// read jumps through these functions, so that they agree on what a jump is.
//
// Pure functions over a line [begin, end): they read nothing at or past
// `end`, allocate nothing and keep no state; any thread may call them.
#ifndef BRENLO_LINENO_JUMP_SYNTAX_H_
#define BRENLO_LINENO_JUMP_SYNTAX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/TextEdit.h"

namespace brenlo::lineno {

// A target as it stands in the line.
struct JumpTarget {
  WCHAR* word = nullptr;       // where the jump begins: the keyword, or the address letter
  WCHAR* target = nullptr;     // D: the first digit, or the '#' or '[' of a computed target
  WCHAR* targetEnd = nullptr;  // E: past the last digit, or past the expression
  bool computed = false;
};

// The keyword's jump: the first occurrence of `keyword` in the line (code
// unit by code unit; an empty keyword occurs at the line begin), then any
// spaces (U+0020 only), then digits, or a computed target (see
// ComputedTargetEnd). Only the first occurrence counts. False, with `jump`
// untouched, when the line has none.
bool FindKeywordJump(WCHAR* begin, WCHAR* end, std::basic_string_view<WCHAR> keyword, JumpTarget* jump);

// The end of the computed target that begins at `p` (a '#' or a '['): a '['
// runs to its matching ']' (or the line end when none closes it); a '#'
// takes the digits after it, or the bracket after it. REQUIRES: p < end and
// *p is '#' or '['.
WCHAR* ComputedTargetEnd(WCHAR* p, WCHAR* end);

// How the jump forms are read: the declared forms and the comment syntax.
struct FormSyntax {
  const std::vector<CTextEdit::JumpForm>* forms = nullptr;
  WCHAR commentStart = 0;
  WCHAR commentEnd = 0;
  bool commentHasEnd = true;
};

// A set of forms, bit i for forms[i] (there are at most
// CTextEdit::kMaxJumpForms of them).
using FormSet = std::uint64_t;
static_assert(CTextEdit::kMaxJumpForms <= 64, "a FormSet holds one bit per form");

// The forms whose block word stands in the line outside comments.
FormSet FindBlockWords(const WCHAR* begin, const WCHAR* end, const FormSyntax& syntax);

// Finds the next target of the forms in `active` from *cursor on, outside
// comments, and moves *cursor just past it (past its digits, or past a
// computed target's expression). False, with *cursor at `end`, when none
// follows. REQUIRES: *cursor is `begin`, or where an earlier call left it
// (moved since along with the text it points into): a position outside any
// comment.
bool NextFormTarget(WCHAR** cursor, WCHAR* begin, WCHAR* end, FormSet active, const FormSyntax& syntax,
                    JumpTarget* target);

// An upper bound of the form targets in the whole `text`, whose NUL stands
// at `textEnd`: every address letter of any form followed by a digit
// counts, whatever stands around it. A renumbering sizes its output with
// it. REQUIRES: text <= textEnd.
std::size_t CountFormTargetBound(const WCHAR* text, const WCHAR* textEnd,
                                 const std::vector<CTextEdit::JumpForm>& forms);

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_JUMP_SYNTAX_H_
