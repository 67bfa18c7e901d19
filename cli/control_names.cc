/*
 * Answers the name questions of --control by asking CTextEdit, so that the spellings and the
 * meaning of block words stay with the library; only the order of the listing is kept here.
 */
#include "cli/control_names.h"

#include <string>

#include "cli/library_text.h"

namespace brenlo::cli {

namespace {

constexpr Control kControls[] = {Control::kAuto,       Control::kFanuc,     Control::kHaas,
                                 Control::kFanucLathe, Control::kHaasLathe, Control::kGeneric};

}  // namespace

std::optional<Control> ParseControl(std::string_view name) {
  Control control;
  if (!CTextEdit::ControlByName(std::string(name).c_str(), &control)) return std::nullopt;
  return control;
}

std::vector<std::string> ControlNames() {
  std::vector<std::string> names;
  for (Control control : kControls) names.emplace_back(ControlName(control));
  return names;
}

const char* ControlFollowing(std::u16string_view blockWord) {
  Control control;
  // A view need not end in a NUL; the copy supplies one for the library call.
  const std::u16string word(blockWord);
  if (!CTextEdit::ControlFollowing(ToLibrary(word.c_str()), &control)) return nullptr;
  return ControlName(control);
}

}  // namespace brenlo::cli
