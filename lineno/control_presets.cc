#include "lineno/control_presets.h"

#include <cstring>

#include "lineno/program_reading.h"

namespace brenlo::lineno {
namespace {

// The kinds of known form a preset declares.
enum FormKinds : unsigned {
  kReturn = 1,     // M99 P
  kLocalCall = 2,  // M97 P
  kContours = 4,   // G70 to G73 P Q
};

struct Preset {
  const char* name;
  unsigned kinds;
};

constexpr Preset kPresets[] = {
    {"fanuc", kReturn},
    {"haas", kReturn | kLocalCall},
    {"fanuc-lathe", kReturn | kContours},
    {"haas-lathe", kReturn | kLocalCall | kContours},
    {"generic", 0},
};

unsigned KindOf(const ProgramReading::KnownForm& form) {
  if (form.contour) return kContours;
  return std::strcmp(form.blockWord, "M99") == 0 ? kReturn : kLocalCall;
}

std::basic_string<WCHAR> Widen(const char* ascii) {
  std::basic_string<WCHAR> text;
  for (; *ascii != 0; ++ascii) text.push_back(static_cast<WCHAR>(*ascii));
  return text;
}

}  // namespace

std::vector<std::string> ControlPresetNames() {
  std::vector<std::string> names;
  for (const Preset& preset : kPresets) names.emplace_back(preset.name);
  return names;
}

bool DeclareControlForms(CTextEdit& edit, std::string_view name) {
  for (const Preset& preset : kPresets) {
    if (name != preset.name) continue;
    edit.ClearJumpForms();
    for (const ProgramReading::KnownForm& form : ProgramReading::KnownForms()) {
      // Letters and digits, and far fewer than the limit: never refused.
      if ((KindOf(form) & preset.kinds) != 0)
        (void)edit.AddJumpForm(Widen(form.blockWord).c_str(), Widen(form.addresses).c_str());
    }
    return true;
  }
  return false;
}

}  // namespace brenlo::lineno
