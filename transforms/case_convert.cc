// MakeUpperChar and MakeLowerChar: the whole text in one case.
//
// Only 'a' to 'z' and 'A' to 'Z' change; digits, punctuation, line ends and
// every character above 127 (accented, Greek, full-width letters) stay, on
// every platform alike. Every character is converted, comments included.
// Neither touches m_pText.

#include <new>

#include "engine/TextEdit.h"
#include "engine/char_class.h"
#include "engine/frames.h"

namespace {

// Copies `text` through Map into one block of n + 1 characters and delivers
// it. Storage exhausted: -1 and nothing sent. The ASCII mapping cannot fail,
// so a delivered result always answers 0.
template <WCHAR (*Map)(WCHAR)>
int DeliverConverted(HWND hwnd, const WCHAR* text) {
  if (text == nullptr) return -1;
  const std::size_t n = brenlo::TextLength(text);
  brenlo::TextBlock block;
  try {
    block = brenlo::NewTextBlock(n + 1);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  WCHAR* out = block.get();
  for (std::size_t i = 0; i < n; ++i) out[i] = Map(text[i]);
  out[n] = 0;
  brenlo::DeliverResult(hwnd, out);
  return 0;
}

}  // namespace

int CTextEdit::MakeUpperChar(const WCHAR* text) {
  return DeliverConverted<brenlo::ToUpperAscii>(m_hWnd, text);
}

int CTextEdit::MakeLowerChar(const WCHAR* text) {
  return DeliverConverted<brenlo::ToLowerAscii>(m_hWnd, text);
}
