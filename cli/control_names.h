// The names --control takes for the library's control presets
// (CTextEdit::Control, CTextEdit::DeclareControl): "auto", "fanuc",
// "haas", "fanuc-lathe", "haas-lathe", "generic".
//
// Pure functions; any thread.
#ifndef BRENLO_CLI_CONTROL_NAMES_H_
#define BRENLO_CLI_CONTROL_NAMES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextEdit.h"

namespace brenlo::cli {

using Control = CTextEdit::Control;
// The forms beyond M99 P that `auto` found in a program: CTextEdit's
// ControlForm bits.
using JumpFormSet = unsigned;

// The control of `name`; nullopt for anything else.
std::optional<Control> ParseControl(std::string_view name);
// The name ParseControl takes for `control`.
inline const char* ControlName(Control control) { return CTextEdit::ControlName(control); }
// The names ParseControl accepts, "auto" first.
std::vector<std::string> ControlNames();

// The --control that follows a jump of `blockWord` (‹M97›, ‹G71›), for the
// message of a finding: "haas", "fanuc-lathe"; null for other words.
const char* ControlFollowing(std::u16string_view blockWord);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_CONTROL_NAMES_H_
