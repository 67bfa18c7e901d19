// Fuzz target: comments (AddComment, DeleteComment).
//
// Settings line: opening|closing|closing in use (0 or 1). The first
// character of each of the first two fields is the character; a missing
// field keeps the default ("(", ")", 1).
//
// Checked for every text and settings:
//   * AddComment: every line (its content ends at a '\r', a '\n' or the end
//     of the text) becomes the opening character, the content, the closing
//     character when it is in use, then the line end ("\r", "\n" or "\r\n")
//     as it was; nothing follows a line end that ends the text;
//   * DeleteComment: every opening character, and every closing character
//     while it is in use, is gone, and nothing else changed;
//   * round trip: DeleteComment after AddComment gives what DeleteComment
//     gives for the text itself, so a text without comment characters
//     comes back unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_ops.h"

namespace brenlo::fuzz {
namespace {

Text Commented(const Text& text, WCHAR open, WCHAR close, bool hasClose) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    out += open;
    std::size_t end = i;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    out.append(text, i, end - i);
    if (hasClose) out += close;
    if (end < text.size() && text[end] == u'\r') out += text[end++];
    if (end < text.size() && text[end] == u'\n') out += text[end++];
    i = end;
  }
  return out;
}

Text Uncommented(const Text& text, WCHAR open, WCHAR close, bool hasClose) {
  Text out;
  for (WCHAR c : text)
    if (c != open && !(hasClose && c == close)) out += c;
  return out;
}

void Check(const FuzzInput& input) {
  FuzzHost& host = ThreadHost();
  const auto edit = std::make_unique<CTextEdit>();
  edit->SetHWnd(host.hwnd());
  const Text* openField = FieldText(input, 0);
  const Text* closeField = FieldText(input, 1);
  const WCHAR open = openField != nullptr && !openField->empty() ? (*openField)[0] : u'(';
  const WCHAR close = closeField != nullptr && !closeField->empty() ? (*closeField)[0] : u')';
  const bool hasClose = FieldNumber(input, 2, 0, 1).value_or(1) == 1;
  edit->SetCommentChar(open, close, hasClose);
  const Text& text = input.text;

  const Text commented = RunOperation(host, *edit, &CTextEdit::AddComment, "AddComment", text, input);
  ExpectText("AddComment wraps every line's content", input, Commented(text, open, close, hasClose), commented);
  const Text uncommented = RunOperation(host, *edit, &CTextEdit::DeleteComment, "DeleteComment", text, input);
  ExpectText("DeleteComment takes every comment character out", input, Uncommented(text, open, close, hasClose),
             uncommented);
  ExpectText("DeleteComment after AddComment", input, uncommented,
             RunOperation(host, *edit, &CTextEdit::DeleteComment, "DeleteComment", commented, input));
}

}  // namespace
}  // namespace brenlo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brenlo::fuzz::Check(brenlo::fuzz::ParseFuzzInput(data, size));
  return 0;
}
