// The C interface's static strings: the status messages and the names of
// the finding kinds (the version is in the generated version.cc).

#include "capi/c_interface.h"
#include "engine/TextEdit.h"

extern "C" {

const char* brenlo_status_message(brenlo_status status) {
  switch (status) {
    case BRENLO_OK: return "success";
    case BRENLO_INVALID_ARGUMENT: return "an argument is not valid";
    case BRENLO_OUT_OF_MEMORY: return "there was not enough memory";
    case BRENLO_CANCELLED: return "the operation was cancelled";
    case BRENLO_BAD_TEXT: return "the text cannot be taken (a NUL character, or not valid UTF-8)";
    case BRENLO_REFUSED: return "the operation would change what the program does, so it was not run";
  }
  return "unknown status";
}

const char* brenlo_finding_kind_name(brenlo_finding_kind kind) {
  if (kind < BRENLO_FINDING_MISSING_TARGET || kind > BRENLO_FINDING_NEGATIVE_NUMBER) return "unknown";
  return CTextEdit::JumpFindingKindName(static_cast<CTextEdit::JumpFinding::Kind>(static_cast<int>(kind)));
}

}  // extern "C"
