#include "cli/operation.h"

namespace brenlo::cli {

bool SendsProgress(Operation op) { return op == Operation::kRenumber || op == Operation::kDeleteNumbers; }

bool ChecksJumps(Operation op) {
  return op == Operation::kRenumber || op == Operation::kDeleteNumbers || op == Operation::kCheck;
}

void ApplyLineNumberSettings(CTextEdit& edit, const OperationSettings& s) {
  edit.SetLineNoAddress(s.address.c_str());
  edit.SetLineNoStart(s.start);
  edit.SetLineNoStep(s.step);
  edit.SetLineNoMax(s.max);
  edit.SetLineNoDigitNumber(s.digits);
  edit.SetLineNoFilterChar(s.filter.c_str());
  edit.SetGotoKeyWord(s.jump.c_str());
  DeclareJumpForms(edit, s.control);
  edit.SetSkipChar(s.skipMark.c_str());
  edit.SetSkipFirst(s.skipFirst);
}

}  // namespace brenlo::cli
