// The control presets of CTextEdit::DeclareControl and the finding rule
// that hosts refuse a text by (CTextEdit::FindingStops): their one home.
// The members are defined in control_presets.cc; this header names what
// the library's other code may share with them.
//
// Pure data and functions; any thread.
#ifndef BRENLO_LINENO_CONTROL_PRESETS_H_
#define BRENLO_LINENO_CONTROL_PRESETS_H_

#include "engine/TextEdit.h"

namespace brenlo::lineno {

// The ControlForm bit of a known form's block word (‹M97›, ‹G70› to
// ‹G73›); 0 for any other word (‹M99›, which every control but the generic
// one declares).
unsigned ControlFormOf(std::basic_string_view<WCHAR> blockWord);

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_CONTROL_PRESETS_H_
