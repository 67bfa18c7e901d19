#include "cli/control_presets.h"

#include "cli/library_text.h"

namespace brenlo::cli {

namespace {

struct Form {
  const char16_t* blockWord;
  const char16_t* addresses;
};

constexpr Form kReturn[] = {{u"M99", u"P"}};
constexpr Form kLocalCall[] = {{u"M97", u"P"}};
constexpr Form kContours[] = {{u"G70", u"PQ"}, {u"G71", u"PQ"}, {u"G72", u"PQ"}, {u"G73", u"PQ"}};

struct ControlInfo {
  const char* name;
  Control control;
  bool localCall;  // M97 P
  bool contours;   // G70 to G73 P Q
  bool ret;        // M99 P
};

constexpr ControlInfo kControls[] = {
    {"fanuc", Control::kFanuc, false, false, true},           {"haas", Control::kHaas, true, false, true},
    {"fanuc-lathe", Control::kFanucLathe, false, true, true}, {"haas-lathe", Control::kHaasLathe, true, true, true},
    {"generic", Control::kGeneric, false, false, false},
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

void DeclareJumpForms(CTextEdit& edit, Control control) {
  edit.ClearJumpForms();
  for (const ControlInfo& info : kControls) {
    if (info.control != control) continue;
    if (info.ret) Declare(edit, kReturn);
    if (info.localCall) Declare(edit, kLocalCall);
    if (info.contours) Declare(edit, kContours);
  }
}

}  // namespace brenlo::cli
