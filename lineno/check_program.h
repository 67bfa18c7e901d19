// CheckJumps with the program-aware reading on (see check_program.cc), and
// the entry of the character-by-character checker (check_jumps.cc) for a
// set of forms other than the object's own.
#ifndef BRENLO_LINENO_CHECK_PROGRAM_H_
#define BRENLO_LINENO_CHECK_PROGRAM_H_

#include <memory>
#include <vector>

#include "engine/TextEdit.h"
#include "lineno/jump_syntax.h"
#include "lineno/program_reading.h"

namespace brenlo::lineno {

// One text read by the checker: its findings, and, for the control kAuto,
// the same reading with more known forms declared, read again only where
// they change it (ProgramReading::Redeclare).
//
// Holds the text, the forms and its own copy of the settings by reference
// or value as noted; one thread at a time. Throws std::bad_alloc.
class ProgramCheck {
 public:
  // Reads `text` (NUL-terminated) with `settings` (their forms among them).
  // REQUIRES: the text and *settings.forms outlive this unchanged.
  ProgramCheck(const WCHAR* text, const ReadingSettings& settings);
  ~ProgramCheck();
  ProgramCheck(const ProgramCheck&) = delete;
  ProgramCheck& operator=(const ProgramCheck&) = delete;

  // The findings, ordered by line and column.
  std::vector<CTextEdit::JumpFinding> Findings() const;

  // Declares `forms` instead of the forms read with so far.
  // REQUIRES: both declare M99 P and differ in known forms alone
  // (ProgramReading::KnownForms); *forms outlives this unchanged.
  void Redeclare(const std::vector<CTextEdit::JumpForm>* forms);

 private:
  const WCHAR* text_;
  ReadingSettings settings_;
  std::unique_ptr<JumpSyntax> syntax_;
  std::unique_ptr<ProgramReading> reading_;
};

// The findings of `reading`, a resolved reading of `text` with `settings`
// (the reading of an operation that keeps its findings, SetRunFindings),
// ordered by line and column: those CheckProgram(text, settings) gives.
// REQUIRES: `reading` was made forChecker and resolved. Throws
// std::bad_alloc.
std::vector<CTextEdit::JumpFinding> FindingsOf(const WCHAR* text, const ReadingSettings& settings,
                                               const ProgramReading& reading);

// The findings for `text` (NUL-terminated) read with `settings`, ordered by
// line and column. Throws std::bad_alloc.
std::vector<CTextEdit::JumpFinding> CheckProgram(const WCHAR* text, const ReadingSettings& settings);

// CheckJumps of `edit` reading character by character, with `forms` in
// place of the object's own. Throws std::bad_alloc.
std::vector<CTextEdit::JumpFinding> CheckLiterally(const CTextEdit& edit, const std::vector<CTextEdit::JumpForm>& forms,
                                                   const WCHAR* text);

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_CHECK_PROGRAM_H_
