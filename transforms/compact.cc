// CompactMode and its worker: blanks out, except between two letters.

#include "engine/TextEdit.h"
#include "engine/frames.h"
#include "engine/text_scan.h"
#include "transforms/char_table.h"
#include "transforms/workers.h"

namespace {

constexpr unsigned kNoResult = static_cast<unsigned>(-1);

// Writes the compacted form of `src`, with its NUL, into `dst`.
// A blank is whitespace other than '\r' and '\n' (IsSpaceNotEol); a blank
// run is a maximal run of them. A run stays whole, every character as it
// was, only when the characters on both sides of it are letters; every
// other run goes. Line ends are no blanks, so they always stay, and with
// them every line; the indentation and trailing blanks of each line go,
// since a line end, the start or the NUL stands on one side of them.
// REQUIRES: src is NUL-terminated; dst holds strlen(src) + 1 characters.
void Compact(const WCHAR* src, WCHAR* dst) {
  using brenlo::transforms::ClassOf;
  using brenlo::transforms::kBlankChar;
  using brenlo::transforms::kLetterChar;
  while (ClassOf(*src) & kBlankChar) ++src;  // the text's leading blanks
  for (WCHAR c = *src; c != 0; c = *src) {
    if ((ClassOf(c) & kBlankChar) == 0) {
      *dst++ = c;
      ++src;
      continue;
    }
    const WCHAR* run = src;
    do ++src;
    while (ClassOf(*src) & kBlankChar);
    // run[-1] is inside the text: a run never starts it, as the leading
    // blanks were skipped. The NUL behind a trailing run is no letter.
    if ((ClassOf(run[-1]) & kLetterChar) && (ClassOf(*src) & kLetterChar)) {
      while (run != src) *dst++ = *run++;
    }
  }
  *dst = 0;
}

}  // namespace

int CTextEdit::CompactMode(const WCHAR* text) { return brenlo::LaunchWorker<CompactModeThreadProc>(this, text); }

unsigned CompactModeThreadProc(void* object) {
  CTextEdit* self = static_cast<CTextEdit*>(object);
  if (self == nullptr || self->m_pText == nullptr) return kNoResult;
  return brenlo::RunWorker(
      brenlo::FailureNoticeOf(*self),
      [self]() -> unsigned {
        const WCHAR* text = self->m_pText;
        // The result is never longer than the input.
        brenlo::TextBlock block = brenlo::NewTextBlock(brenlo::TextLength(text) + 1);
        Compact(text, block.get());
        brenlo::DeliverResult(self->m_hWnd, block.get());
        return 0;
      },
      kNoResult);
}
