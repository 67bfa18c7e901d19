// CheckJumps with the program-aware reading on (see check_program.cc).
#ifndef BRENLO_LINENO_CHECK_PROGRAM_H_
#define BRENLO_LINENO_CHECK_PROGRAM_H_

#include <vector>

#include "engine/TextEdit.h"
#include "lineno/program_reading.h"

namespace brenlo::lineno {

// The findings for `text` (NUL-terminated) read with `settings`, ordered by
// line and column. Throws std::bad_alloc.
std::vector<CTextEdit::JumpFinding> CheckProgram(const WCHAR* text, const ReadingSettings& settings);

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_CHECK_PROGRAM_H_
