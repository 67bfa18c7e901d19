#include "capi/safety.h"

#include <string>
#include <vector>

#include "capi/utf.h"

namespace brenlo::capi {

void DeclareShownForms(brenlo_handle& handle, const WCHAR* text) {
  if (!handle.autoControl) return;
  CTextEdit& edit = *handle.edit;
  edit.DeclareControl(CTextEdit::Control::kAuto, edit.DetectControlForms(text));
}

brenlo_status JudgeText(brenlo_handle& handle, Judge judge, const char* function, const WCHAR* text) {
  const CTextEdit& edit = *handle.edit;
  if (judge == Judge::kNone || !handle.refuseUnsafe || !edit.ProgramAware()) return BRENLO_OK;
  using Finding = CTextEdit::JumpFinding;
  const std::vector<Finding> findings = judge == Judge::kComments ? edit.CheckComments(text) : edit.CheckJumps(text);
  const Finding* first = nullptr;
  std::size_t stopping = 0;
  for (const Finding& f : findings) {
    if (judge == Judge::kJumpsDeleting && f.renumberingOnly) continue;
    if (!CTextEdit::FindingStops(f)) continue;
    if (stopping++ == 0) first = &f;
  }
  if (stopping == 0) return BRENLO_OK;
  std::string message = std::string(function) + " left the text as it is: line " + std::to_string(first->line) + ": " +
                        CTextEdit::JumpFindingKindName(first->kind) + ": " + ToUtf8(first->message);
  CTextEdit::Control following;
  if (first->kind == Finding::Kind::kUnfollowedJump &&
      CTextEdit::ControlFollowing(first->blockWord.c_str(), &following)) {
    message += std::string(" (brenlo_set_control \"") + CTextEdit::ControlName(following) + "\" declares it)";
  }
  if (stopping > 1) {
    message += " (and " + std::to_string(stopping - 1) +
               (stopping == 2 ? " more finding that stops" : " more findings that stop") + " it; " +
               (judge == Judge::kComments ? "brenlo_check_comments" : "brenlo_check") + " lists them)";
  }
  message += judge == Judge::kComments
                 ? ". Or turn the program-aware reading off to wrap every line as it is"
                 : ". Correct the program, or change the settings the message names; brenlo_set_refuse_unsafe(handle, "
                   "0) runs the operation anyway";
  return Fail(handle, BRENLO_REFUSED, message);
}

}  // namespace brenlo::capi
