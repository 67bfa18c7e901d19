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

enum class Control { kAuto, kFanuc, kHaas, kFanucLathe, kHaasLathe, kGeneric };

// The jump forms beyond M99 P that `auto` found in a program, one bit each.
using JumpFormSet = unsigned;
enum : JumpFormSet {
  kFormM97 = 1,  // M97 P
  kFormG70 = 2,  // G70 P Q, and G71, G72, G73 on the next bits
  kFormG71 = 4,
  kFormG72 = 8,
  kFormG73 = 16,
};

// "auto", "fanuc", "haas", "fanuc-lathe", "haas-lathe", "generic"; nullopt
// for anything else.
std::optional<Control> ParseControl(std::string_view name);
// The name ParseControl takes for `control`.
const char* ControlName(Control control);
// The names ParseControl accepts, in that order.
std::vector<std::string> ControlNames();

// Replaces the jump forms of `edit` with those of `control`; for kAuto,
// M99 P and the forms of `detected`. The jump keyword is not touched: --jump
// sets it for every control.
// REQUIRES: no operation runs on `edit`.
void DeclareJumpForms(CTextEdit& edit, Control control, JumpFormSet detected = 0);

// The forms `auto` declares for a program: those of its blocks that a
// control reads as a jump to a line of the same program (M97 P naming a
// line; a G70 to G73 block whose P and Q both name lines and that holds no
// Z or R), as the program-aware checker finds them. `edit` carries the
// other settings (ApplyLineNumberSettings); its forms are replaced.
// REQUIRES: no operation runs on `edit`; text is NUL-terminated. Throws
// std::bad_alloc.
JumpFormSet DetectJumpForms(CTextEdit& edit, const char16_t* text);

// The --control that follows a jump of `blockWord` (‹M97›, ‹G71›), for the
// message of a finding: "haas", "fanuc-lathe"; null for other words.
const char* ControlFollowing(std::u16string_view blockWord);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_CONTROL_PRESETS_H_
