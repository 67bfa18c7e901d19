// DeleteEmptyLine: lines of whitespace alone out, and the leading whitespace
// of every line that stays.

#include <string>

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
    std::basic_string<WCHAR> out;
    brenlo::CheckAllocation();
    out.reserve(n);  // the result is never longer than the input

    const WCHAR* const end = text + n;
    const WCHAR* p = text;
    for (;;) {
      cancel.Poll();                         // once per kept line
      while (brenlo::IsWhitespace(*p)) ++p;  // stops at the NUL, no whitespace
      if (p == end) break;
      const WCHAR* lineEnd = brenlo::FindFirstOf(p, end, u'\n');
      if (lineEnd != end) ++lineEnd;  // the '\n' belongs to its line
      out.append(p, static_cast<std::size_t>(lineEnd - p));
      p = lineEnd;
    }
    brenlo::DeliverResult(m_hWnd, out.c_str());
    return 0;
  });
}
