// Fuzz target: the block-skip mark (AddSkipChar, DeleteSkipChar).
//
// Settings line: the skip string. A missing field keeps the default (an
// empty string).
//
// Checked for every text and skip string:
//   * AddSkipChar puts the whole skip string before every line (ended by
//     '\n'), empty lines included, and changes nothing else;
//   * DeleteSkipChar takes every occurrence of the skip string's first
//     character out and changes nothing else (nothing at all for an empty
//     skip string);
//   * round trip, for a one-character mark: DeleteSkipChar after
//     AddSkipChar gives what DeleteSkipChar gives for the text itself, so a
//     text without the mark comes back unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_ops.h"

namespace brenlo::fuzz {
namespace {

Text Marked(const Text& text, const Text& mark) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find(u'\n', i);
    end = end == Text::npos ? text.size() : end + 1;
    out += mark;
    out.append(text, i, end - i);
    i = end;
  }
  return out;
}

Text Unmarked(const Text& text, const Text& mark) {
  if (mark.empty()) return text;
  Text out;
  for (WCHAR c : text)
    if (c != mark[0]) out += c;
  return out;
}

void Check(const FuzzInput& input) {
  FuzzHost& host = ThreadHost();
  const auto edit = std::make_unique<CTextEdit>();
  edit->SetHWnd(host.hwnd());
  Text mark;
  if (const Text* f = FieldText(input, 0)) mark = *f;
  edit->SetSkipChar(mark.c_str());
  const Text& text = input.text;

  const Text marked = RunOperation(host, *edit, &CTextEdit::AddSkipChar, "AddSkipChar", text, input);
  ExpectText("AddSkipChar puts the mark before every line", input, Marked(text, mark), marked);
  const Text unmarked = RunOperation(host, *edit, &CTextEdit::DeleteSkipChar, "DeleteSkipChar", text, input);
  ExpectText("DeleteSkipChar takes the mark's first character out", input, Unmarked(text, mark), unmarked);
  if (mark.size() == 1) {
    ExpectText("DeleteSkipChar after AddSkipChar", input, unmarked,
               RunOperation(host, *edit, &CTextEdit::DeleteSkipChar, "DeleteSkipChar", marked, input));
  }
}

}  // namespace
}  // namespace brenlo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brenlo::fuzz::Check(brenlo::fuzz::ParseFuzzInput(data, size));
  return 0;
}
