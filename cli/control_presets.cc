/*
 * Turns a --control preset into jump forms declared on a CTextEdit. One table ties each name to
 * its control and to the groups of forms it declares, and both name lookups and the listing read
 * it. For auto, a program is first scanned for forms left undeclared, and the resulting bit set is
 * passed back in when the forms are declared. The scan itself leaves only M99 P declared, so
 * declaring has to come after it.
 */
#include "cli/control_presets.h"

#include <string_view>

#include "cli/library_text.h"

namespace brenlo::cli {

namespace {

struct Form {
  const char16_t* blockWord;
  const char16_t* addresses;
};

constexpr Form kReturn[] = {{u"M99", u"P"}};
constexpr Form kLocalCall[] = {{u"M97", u"P"}};
// The order is tied to the kFormG70 to kFormG73 bits: entry i belongs to kFormG70 << i.
constexpr Form kContours[] = {{u"G70", u"PQ"}, {u"G71", u"PQ"}, {u"G72", u"PQ"}, {u"G73", u"PQ"}};

struct ControlInfo {
  const char* name;
  Control control;
  bool localCall;  // M97 P
  bool contours;   // G70 to G73 P Q
  bool ret;        // M99 P
};

// Row order is the order ControlNames returns. The auto row holds only what is declared without
// detection.
constexpr ControlInfo kControls[] = {
    {"auto", Control::kAuto, false, false, true},          {"fanuc", Control::kFanuc, false, false, true},
    {"haas", Control::kHaas, true, false, true},           {"fanuc-lathe", Control::kFanucLathe, false, true, true},
    {"haas-lathe", Control::kHaasLathe, true, true, true}, {"generic", Control::kGeneric, false, false, false},
};

template <std::size_t N>
void Declare(CTextEdit& edit, const Form (&forms)[N]) {
  for (const Form& f : forms) {
    // The forms above are letters and digits, and far fewer than the
    // library's limit, so AddJumpForm cannot refuse them.
    (void)edit.AddJumpForm(ToLibrary(f.blockWord), ToLibrary(f.addresses));
  }
}

}  // namespace

std::optional<Control> ParseControl(std::string_view name) {
  for (const ControlInfo& info : kControls) {
    if (name == info.name) return info.control;
  }
  return std::nullopt;
}

const char* ControlName(Control control) {
  for (const ControlInfo& info : kControls) {
    if (control == info.control) return info.name;
  }
  return "?";
}

std::vector<std::string> ControlNames() {
  std::vector<std::string> names;
  for (const ControlInfo& info : kControls) names.emplace_back(info.name);
  return names;
}

void DeclareJumpForms(CTextEdit& edit, Control control, JumpFormSet detected) {
  edit.ClearJumpForms();
  for (const ControlInfo& info : kControls) {
    if (info.control != control) continue;
    if (info.ret) Declare(edit, kReturn);
    if (info.localCall) Declare(edit, kLocalCall);
    if (info.contours) Declare(edit, kContours);
  }
  // Any other control ignores `detected`: its table row is the whole answer.
  if (control != Control::kAuto) return;
  if (detected & kFormM97) Declare(edit, kLocalCall);
  for (int i = 0; i < 4; ++i) {
    // For i = 2 the mask is 2 << 2 = 8, kFormG72, and kContours[2] is G72.
    if (detected & (kFormG70 << i)) {
      (void)edit.AddJumpForm(ToLibrary(kContours[i].blockWord), ToLibrary(kContours[i].addresses));
    }
  }
}

JumpFormSet DetectJumpForms(CTextEdit& edit, const char16_t* text) {
  // The checker reads with the program-aware reading, which knows the forms
  // that controls use, and names each one it finds undeclared.
  const bool aware = edit.ProgramAware();
  edit.SetProgramAware(true);
  // With only M99 P declared, the other forms a program uses come back as unfollowed jumps; a form
  // declared already would go unnoticed.
  DeclareJumpForms(edit, Control::kAuto, 0);
  JumpFormSet found = 0;
  for (const CTextEdit::JumpFinding& f : edit.CheckJumps(ToLibrary(text))) {
    if (f.kind != CTextEdit::JumpFinding::Kind::kUnfollowedJump) continue;
    const std::u16string_view word = FromLibrary(f.blockWord);
    if (word == u"M97") found |= kFormM97;
    for (int i = 0; i < 4; ++i) {
      if (word == kContours[i].blockWord) found |= kFormG70 << i;
    }
  }
  // The caller's reading mode is put back, but its former jump forms are not.
  edit.SetProgramAware(aware);
  return found;
}

const char* ControlFollowing(std::u16string_view blockWord) {
  if (blockWord == u"M97") return "haas";
  // The haas-lathe preset declares these words too; the answer names just one control that follows
  // them.
  for (const Form& f : kContours) {
    if (blockWord == f.blockWord) return "fanuc-lathe";
  }
  if (blockWord == u"M99") return "fanuc";
  return nullptr;
}

}  // namespace brenlo::cli
