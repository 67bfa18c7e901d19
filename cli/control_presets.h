// The control presets that --control names: for each kind of machine
// control, which words of a program jump besides the jump keyword (--jump),
// and so which targets renumber, delete-numbers and check follow.
//
// Each preset is a fixed list of jump forms, a block word and the
// addresses that name its targets (M97 with P: ‹M97 P18› calls the block
// N18). The mill controls declare no G73, whose Q is a peck depth there;
// the lathe controls declare G70 to G73 with P and Q, the first and last
// block of a finishing contour.
//
// Pure data and functions; any thread.
#ifndef BRENLO_CLI_CONTROL_PRESETS_H_
#define BRENLO_CLI_CONTROL_PRESETS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TextEdit.h"

namespace brenlo::cli {

enum class Control { kFanuc, kHaas, kFanucLathe, kHaasLathe, kGeneric };

// "fanuc", "haas", "fanuc-lathe", "haas-lathe", "generic"; nullopt for
// anything else.
std::optional<Control> ParseControl(std::string_view name);
// The name ParseControl takes for `control`.
const char* ControlName(Control control);
// The names ParseControl accepts, in that order.
std::vector<std::string> ControlNames();

// Replaces the jump forms of `edit` with those of `control`. The jump
// keyword is not touched: --jump sets it for every control.
// REQUIRES: no operation runs on `edit`.
void DeclareJumpForms(CTextEdit& edit, Control control);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_CONTROL_PRESETS_H_
