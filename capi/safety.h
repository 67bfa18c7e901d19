// What the C interface does before an operation or a check reads a text,
// beyond the class's own settings: the jump forms of the control "auto"
// for this very text, and, with the refusal on (brenlo_set_refuse_unsafe),
// the findings after which the program would not run the same, which
// leave the text as it is.
//
// Threads: the handle's thread.
#ifndef BRENLO_CAPI_SAFETY_H_
#define BRENLO_CAPI_SAFETY_H_

#include "capi/c_interface.h"
#include "capi/handle.h"
#include "engine/TextEdit.h"

namespace brenlo::capi {

// What an operation is judged by before it runs.
enum class Judge {
  kNone,           // nothing: it changes no jump and no comment
  kJumps,          // renumber: every jump finding
  kJumpsDeleting,  // delete_numbers: those a renumbering alone brings about left out
  kComments,       // comment: the lines whose comments nest or do not close
};

// With the control "auto" on the handle: declares M99 P and the forms the
// program `text` shows (CTextEdit::DetectControlForms). Nothing otherwise.
// Throws std::bad_alloc (the forms may then be cut short; the next call
// declares them again).
void DeclareShownForms(brenlo_handle& handle, const WCHAR* text);

// With the refusal on and the program-aware reading: BRENLO_REFUSED,
// recorded with the first finding that stops the operation (its line,
// kind and message) and how many more there are, when `judge` finds any
// (CTextEdit::FindingStops); else BRENLO_OK, recording nothing. `function`
// names the call in the message. Throws std::bad_alloc.
brenlo_status JudgeText(brenlo_handle& handle, Judge judge, const char* function, const WCHAR* text);

}  // namespace brenlo::capi

#endif  // BRENLO_CAPI_SAFETY_H_
