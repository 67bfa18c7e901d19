#include "cli/operation.h"

#include "cli/library_text.h"

namespace brenlo::cli {

bool SendsProgress(Operation op) { return op == Operation::kRenumber || op == Operation::kDeleteNumbers; }

bool ChecksJumps(Operation op) {
  return op == Operation::kRenumber || op == Operation::kDeleteNumbers || op == Operation::kCheck;
}

void ApplyLineNumberSettings(CTextEdit& edit, const OperationSettings& s) {
  edit.SetLineNoAddress(ToLibrary(s.address.c_str()));
  edit.SetLineNoStart(s.start);
  edit.SetLineNoStep(s.step);
  edit.SetLineNoMax(s.max);
  edit.SetLineNoDigitNumber(s.digits);
  edit.SetLineNoFilterChar(ToLibrary(s.filter.c_str()));
  edit.SetGotoKeyWord(ToLibrary(s.jump.c_str()));
  DeclareJumpForms(edit, s.control);
  edit.SetSkipChar(ToLibrary(s.skipMark.c_str()));
  edit.SetSkipFirst(s.skipFirst);
}

}  // namespace brenlo::cli
