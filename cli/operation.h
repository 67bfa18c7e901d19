// The operations of brenlo and the settings the library receives for them.
//
// Operation names what one run does; OperationSettings holds every value a
// setter of CTextEdit gets for it. Its defaults are the command line's
// defaults: the option parser (cli/options.h) takes them from here, so the
// help, the parser and a run without options agree.
//
// Pure data and functions; any thread.
#ifndef BRENLO_CLI_OPERATION_H_
#define BRENLO_CLI_OPERATION_H_

#include <string>

#include "cli/control_names.h"
#include "engine/TextEdit.h"

namespace brenlo::cli {

enum class Operation {
  kRenumber,       // AddLineNo
  kDeleteNumbers,  // DeleteLineNo
  kComment,        // AddComment
  kUncomment,      // DeleteComment
  kSkip,           // AddSkipChar
  kUnskip,         // DeleteSkipChar
  kSpace,          // AddSpaceChar (on the host's thread)
  kTab,            // NormalMode
  kCompact,        // CompactMode
  kUpper,          // MakeUpperChar
  kLower,          // MakeLowerChar
  kDeleteEmpty,    // DeleteEmptyLine
  kCheck,          // CheckJumps (no result text; findings instead)
};

// True for the operations whose worker sends WM_TEXTEDIT_BEGIN and
// percent-like progress ticks (the numbering ones).
bool SendsProgress(Operation op);

// True for the operations whose jumps are checked: renumber,
// delete-numbers and check.
bool ChecksJumps(Operation op);

// What the setters receive. The defaults are those of the command line.
struct OperationSettings {
  Operation operation = Operation::kRenumber;
  std::u16string address = u"N";
  int start = 10;
  int step = 10;
  int max = 99999;
  int digits = 0;
  std::u16string filter = u"%:O(";
  std::u16string jump = u"GOTO";
  Control control = Control::kAuto;  // the jump forms besides the keyword
  // For Control::kAuto: the forms the program shows (CTextEdit::DetectControlForms),
  // besides M99 P.
  JumpFormSet detected = 0;
  bool skipFirst = true;  // number block-skipped lines after skipMark
  char16_t commentOpen = u'(';
  char16_t commentClose = u')';
  bool commentHasClose = true;
  std::u16string skipMark = u"/";
  // --literal: the library's character-by-character reading instead of the
  // program-aware one (CTextEdit::SetProgramAware).
  bool literal = false;
  // Which lines renumber numbers, and whether the numbers run on across the
  // programs of a file (both only with the program-aware reading).
  CTextEdit::NumberedLines lines = CTextEdit::NumberedLines::kCode;
  bool acrossPrograms = false;

  bool operator==(const OperationSettings&) const = default;
};

// Gives `edit` every setting that decides which line carries which number,
// what a renumbering would give it, and where the jumps are: the address,
// start, step, maximum, digits and filter characters, the keyword and the
// control's jump forms, the block-skip mark and block-skip numbering, the
// comment characters and the reading (program-aware unless --literal). So
// the checker judges exactly what the operation will do.
// REQUIRES: no operation runs on `edit`.
void ApplyLineNumberSettings(CTextEdit& edit, const OperationSettings& s);

// Gives `edit` what a block transform reads: the reading, the comment
// characters, the block-skip mark and the line-number address (after whose
// word a block-skip mark may stand).
// REQUIRES: no operation runs on `edit`.
void ApplyTransformSettings(CTextEdit& edit, const OperationSettings& s);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_OPERATION_H_
