// The control presets: for each kind of machine control, which jump forms
// it reads besides the jump keyword, by the names the command line's
// --control takes ("fanuc", "haas", "fanuc-lathe", "haas-lathe",
// "generic"). The forms are the known ones of the program-aware reading
// (ProgramReading::KnownForms): M99 P (a return to a block) on every
// control but the generic one, M97 P (a local subprogram) on Haas, and the
// P and Q of G70 to G73 (a contour's first and last block) on lathes; the
// mill controls declare no G73, whose Q is a peck depth there.
//
// Pure data and functions; any thread.
#ifndef BRENLO_LINENO_CONTROL_PRESETS_H_
#define BRENLO_LINENO_CONTROL_PRESETS_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/TextEdit.h"

namespace brenlo::lineno {

// The preset names, in the order above.
std::vector<std::string> ControlPresetNames();

// Replaces the jump forms of `edit` with those of the preset `name`; the
// keyword stays. False, with nothing changed, for a name that is no
// preset. Storage exhausted: std::bad_alloc, and the forms may be cut
// short. REQUIRES: no operation runs on `edit`.
bool DeclareControlForms(CTextEdit& edit, std::string_view name);

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_CONTROL_PRESETS_H_
