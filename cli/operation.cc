#include "cli/operation.h"

#include "cli/library_text.h"

namespace brenlo::cli {

bool SendsProgress(Operation op) { return op == Operation::kRenumber || op == Operation::kDeleteNumbers; }

bool ChecksJumps(Operation op) {
  return op == Operation::kRenumber || op == Operation::kDeleteNumbers || op == Operation::kCheck;
}

void ApplyTransformSettings(CTextEdit& edit, const OperationSettings& s) {
  edit.SetProgramAware(!s.literal);
  edit.SetCommentChar(s.commentOpen, s.commentClose, s.commentHasClose);
  edit.SetSkipChar(ToLibrary(s.skipMark.c_str()));
  edit.SetLineNoAddress(ToLibrary(s.address.c_str()));
}

void ApplyLineNumberSettings(CTextEdit& edit, const OperationSettings& s) {
  ApplyTransformSettings(edit, s);
  edit.SetLineNoStart(s.start);
  edit.SetLineNoStep(s.step);
  edit.SetLineNoMax(s.max);
  edit.SetLineNoDigitNumber(s.digits);
  edit.SetLineNoFilterChar(ToLibrary(s.filter.c_str()));
  edit.SetGotoKeyWord(ToLibrary(s.jump.c_str()));
  edit.DeclareControl(s.control, s.detected);
  edit.SetSkipFirst(s.skipFirst);
  edit.SetNumberedLines(s.lines);
  edit.SetNumberAcrossPrograms(s.acrossPrograms);
}

}  // namespace brenlo::cli
