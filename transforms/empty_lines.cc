// DeleteEmptyLine: lines of whitespace alone out, and the leading whitespace
// of every line that stays.

#include "engine/TextEdit.h"
#include "engine/allocation.h"
#include "engine/cancel.h"
#include "engine/char_class.h"
#include "engine/frames.h"
#include "engine/text_scan.h"

// Skipping whitespace before each line ('\r' and '\n' are whitespace) passes
// over every empty or blank line together with the indentation of the next
// line that holds something. A kept line is copied from its first
// non-whitespace character up to and including its '\n', so it keeps its
// inner and trailing whitespace and its own line end ("\r\n" or "\n"); a
// last line without '\n' gets none. A lone '\r' inside a line is content.
int CTextEdit::DeleteEmptyLine(const WCHAR* text) {
  if (text == nullptr) return -1;
  m_pText = text;
  const brenlo::CancelCheck cancel = brenlo::CancelCheckOf(*this);
  return brenlo::RunSynchronousOperation(cancel, [&]() -> int {
    const std::size_t n = brenlo::TextLength(text);
    // The result is never longer than the input.
    const brenlo::TextBlock block = brenlo::NewTextBlock(n + 1);
    WCHAR* out = block.get();

    // The kept lines are copied in the pass that looks for the lines to
    // drop: the copy stops only after a line end that whitespace may follow
    // (a blank line, or an indented one, comes next), and IsWhitespace
    // decides.
    const WCHAR* const end = text + n;
    const WCHAR* p = text;
    while (brenlo::IsWhitespace(*p)) ++p;  // stops at the NUL, no whitespace
    while (p != end) {
      cancel.Poll();  // once per line that whitespace follows, or per block
      const WCHAR* const limit =
          static_cast<std::size_t>(end - p) > brenlo::kCancelBlockChars ? p + brenlo::kCancelBlockChars : end;
      p = brenlo::CopyToLineEndBeforeMaybeBlank(p, limit, &out);
      while (brenlo::IsWhitespace(*p)) ++p;
    }
    *out = 0;
    brenlo::DeliverResult(*this, block.get(), static_cast<std::size_t>(out - block.get()));
    return 0;
  });
}
