#include "lineno/control_presets.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lineno/check_program.h"
#include "lineno/program_reading.h"

namespace brenlo::lineno {
namespace {

using Control = CTextEdit::Control;
using Known = ProgramReading::KnownForm;

// The kinds of known form a preset declares.
enum FormKinds : unsigned {
  kReturn = 1,     // M99 P
  kLocalCall = 2,  // M97 P
  kContours = 4,   // G70 to G73 P Q
};

struct Preset {
  const char* name;
  Control control;
  unsigned kinds;
};

constexpr Preset kPresets[] = {
    {"auto", Control::kAuto, kReturn},
    {"fanuc", Control::kFanuc, kReturn},
    {"haas", Control::kHaas, kReturn | kLocalCall},
    {"fanuc-lathe", Control::kFanucLathe, kReturn | kContours},
    {"haas-lathe", Control::kHaasLathe, kReturn | kLocalCall | kContours},
    {"generic", Control::kGeneric, 0},
};

unsigned KindOf(const Known& form) {
  if (form.contour) return kContours;
  return std::strcmp(form.blockWord, "M99") == 0 ? kReturn : kLocalCall;
}

bool SameWord(std::basic_string_view<WCHAR> word, const char* ascii) {
  std::size_t i = 0;
  for (; ascii[i] != 0; ++i) {
    if (i == word.size() || word[i] != static_cast<WCHAR>(ascii[i])) return false;
  }
  return i == word.size();
}

std::basic_string<WCHAR> Widen(const char* ascii) {
  std::basic_string<WCHAR> text;
  for (; *ascii != 0; ++ascii) text.push_back(static_cast<WCHAR>(*ascii));
  return text;
}

void Declare(CTextEdit& edit, const Known& form) {
  // Letters and digits, and far fewer than the limit: never refused.
  (void)edit.AddJumpForm(Widen(form.blockWord).c_str(), Widen(form.addresses).c_str());
}

}  // namespace

unsigned ControlFormOf(std::basic_string_view<WCHAR> blockWord) {
  if (SameWord(blockWord, "M97")) return CTextEdit::kFormM97;
  static constexpr const char* kContourWords[] = {"G70", "G71", "G72", "G73"};
  for (unsigned i = 0; i < 4; ++i) {
    if (SameWord(blockWord, kContourWords[i])) return CTextEdit::kFormG70 << i;
  }
  return 0;
}

}  // namespace brenlo::lineno

const char* CTextEdit::ControlName(Control control) {
  for (const brenlo::lineno::Preset& preset : brenlo::lineno::kPresets) {
    if (preset.control == control) return preset.name;
  }
  return "?";
}

bool CTextEdit::ControlByName(const char* name, Control* control) {
  for (const brenlo::lineno::Preset& preset : brenlo::lineno::kPresets) {
    if (std::strcmp(name, preset.name) == 0) {
      *control = preset.control;
      return true;
    }
  }
  return false;
}

bool CTextEdit::ControlFollowing(const WCHAR* blockWord, Control* control) {
  const std::basic_string_view<WCHAR> word(blockWord);
  const unsigned form = brenlo::lineno::ControlFormOf(word);
  if (form == kFormM97) {
    *control = Control::kHaas;
  } else if (form != 0) {
    *control = Control::kFanucLathe;
  } else if (brenlo::lineno::SameWord(word, "M99")) {
    *control = Control::kFanuc;
  } else {
    return false;
  }
  return true;
}

void CTextEdit::DeclareControl(Control control, unsigned detected) {
  using brenlo::lineno::ProgramReading;
  ClearJumpForms();
  unsigned kinds = 0;
  for (const brenlo::lineno::Preset& preset : brenlo::lineno::kPresets) {
    if (preset.control == control) kinds = preset.kinds;
  }
  for (const ProgramReading::KnownForm& form : ProgramReading::KnownForms()) {
    const bool shown = control == Control::kAuto &&
                       (detected & brenlo::lineno::ControlFormOf(brenlo::lineno::Widen(form.blockWord))) != 0;
    if ((brenlo::lineno::KindOf(form) & kinds) != 0 || shown) brenlo::lineno::Declare(*this, form);
  }
}

unsigned CTextEdit::DetectControlForms(const WCHAR* text) const {
  if (text == nullptr) return 0;
  // The checker, reading with M99 P alone declared, names every known form
  // it finds used as a jump to a line (kUnfollowedJump).
  const std::vector<JumpForm> returnOnly{{brenlo::lineno::Widen("M"), 99, brenlo::lineno::Widen("P")}};
  brenlo::lineno::ReadingSettings settings = brenlo::lineno::ReadingSettingsOf(*this);
  settings.forms = &returnOnly;
  settings.cancel = brenlo::CancelCheck();
  unsigned found = 0;
  for (const JumpFinding& f : brenlo::lineno::CheckProgram(text, settings)) {
    if (f.kind == JumpFinding::Kind::kUnfollowedJump) found |= brenlo::lineno::ControlFormOf(f.blockWord);
  }
  return found;
}

bool CTextEdit::FindingStops(const JumpFinding& finding) {
  switch (finding.kind) {
    case JumpFinding::Kind::kMissingTarget:    // the jump stays as it was
    case JumpFinding::Kind::kDuplicateTarget:  // followed as the control searches
    case JumpFinding::Kind::kSkipLevel:        // the mark stays as it was
      return false;
    case JumpFinding::Kind::kReturnIntoCaller:  // left for its caller, unless a line here may be meant
      return !finding.relatedLines.empty();
    default: return true;
  }
}
