// Fuzz target: the word spacing modes: InternalAddSpaceChar,
// AddSpaceChar_NOMT (which runs AddSpaceChar's worker), and the workers of
// NormalMode and CompactMode, called directly. The settings line is not
// read; these operations have no settings.
//
// Checked for every text:
//   * the spacing rule: the result is the text with one separator (a space,
//     or a tab for NormalMode) behind every number run (digits, '+', '-',
//     '.') that is followed by something other than whitespace, the end of
//     the text included, and nothing else changed;
//   * InternalAddSpaceChar stays inside a buffer of the documented size,
//     n + ceil(n/2) + 1 characters, allocated exactly;
//   * AddSpaceChar_NOMT changes nothing in its own result;
//   * NormalMode posts exactly one tick per token (letter run, number run,
//     other character), before or after its result;
//   * CompactMode drops every run of blanks (whitespace but '\r' and '\n')
//     except one between two letters, which stays whole, and changes
//     nothing in its own result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/char_class.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_ops.h"
#include "transforms/workers.h"

namespace brenlo::fuzz {
namespace {

bool IsNumberChar(WCHAR c) { return IsDigit(c) || c == u'+' || c == u'-' || c == u'.'; }

// The character at i, or the NUL past the end.
WCHAR At(const Text& text, std::size_t i) { return i < text.size() ? text[i] : WCHAR(0); }

// True when `spaced` is `text` with `separator` after each number run that
// something other than whitespace follows, and nothing else added.
bool IsSpacedForm(const Text& text, const Text& spaced, WCHAR separator) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (j == spaced.size() || spaced[j++] != text[i]) return false;
    const WCHAR next = At(text, i + 1);
    if (IsNumberChar(text[i]) && !IsNumberChar(next) && !IsWhitespace(next)) {
      if (j == spaced.size() || spaced[j++] != separator) return false;
    }
  }
  return j == spaced.size();
}

int CountTokens(const Text& text) {
  int tokens = 0;
  for (std::size_t i = 0; i < text.size(); ++tokens) {
    bool (*same)(WCHAR) = IsNumberChar(text[i]) ? IsNumberChar : IsLetter(text[i]) ? IsLetter : nullptr;
    ++i;
    if (same != nullptr)
      while (i < text.size() && same(text[i])) ++i;
  }
  return tokens;
}

// True when `compact` is `text` with each blank run dropped, except a run
// between two letters (not at the text's start), which stays whole.
bool IsCompactForm(const Text& text, const Text& compact) {
  Text expected;
  for (std::size_t i = 0; i < text.size();) {
    if (!IsSpaceNotEol(text[i])) {
      expected += text[i++];
      continue;
    }
    const std::size_t run = i;
    while (i < text.size() && IsSpaceNotEol(text[i])) ++i;
    if (run > 0 && IsLetter(text[run - 1]) && IsLetter(At(text, i))) expected.append(text, run, i - run);
  }
  return compact == expected;
}

void CheckInternalAddSpaceChar(const FuzzInput& input, const Text& expected) {
  const std::size_t n = input.text.size();
  const std::unique_ptr<WCHAR[]> src(new WCHAR[n + 1]);
  std::copy(input.text.begin(), input.text.end(), src.get());
  src[n] = 0;
  const std::size_t bound = n + (n + 1) / 2 + 1;
  const std::unique_ptr<WCHAR[]> dst(new WCHAR[bound]);
  CTextEdit edit;
  Expect(edit.InternalAddSpaceChar(src.get(), dst.get()) == 0, "InternalAddSpaceChar: status not 0", input);
  // The NUL is inside the bound, or the read below is reported.
  ExpectText("InternalAddSpaceChar writes what AddSpaceChar_NOMT sends", input, expected, Text(dst.get()));
}

void Check(const FuzzInput& input) {
  FuzzHost& host = ThreadHost();
  const auto edit = std::make_unique<CTextEdit>();
  edit->SetHWnd(host.hwnd());
  const Text& text = input.text;

  const Text spaced = RunOperation(host, *edit, &CTextEdit::AddSpaceChar_NOMT, "AddSpaceChar_NOMT", text, input);
  Expect(IsSpacedForm(text, spaced, u' '),
         "AddSpaceChar_NOMT: a space after each number run, nothing else; got " + Show(spaced), input);
  Expect(host.trace() == "R", "AddSpaceChar_NOMT: messages " + host.trace() + ", not R", input);
  ExpectText("AddSpaceChar_NOMT changes nothing in its own result", input, spaced,
             RunOperation(host, *edit, &CTextEdit::AddSpaceChar_NOMT, "AddSpaceChar_NOMT", spaced, input));
  CheckInternalAddSpaceChar(input, spaced);

  const Text tabbed = RunWorkerProc(host, *edit, &NormalModeThreadProc, "NormalModeThreadProc", text, input,
                                    /*posts=*/true);
  Expect(IsSpacedForm(text, tabbed, u'\t'),
         "NormalMode: a tab after each number run, nothing else; got " + Show(tabbed), input);
  const auto ticks = std::count(host.trace().begin(), host.trace().end(), 'P');
  Expect(ticks == CountTokens(text) && ticks + 1 == static_cast<long>(host.trace().size()),
         "NormalMode: messages " + host.trace() + ", not one tick per token (" + std::to_string(CountTokens(text)) +
             ") and the result",
         input);

  const Text compact = RunWorkerProc(host, *edit, &CompactModeThreadProc, "CompactModeThreadProc", text, input);
  Expect(IsCompactForm(text, compact), "CompactMode: blanks kept only between letters; got " + Show(compact), input);
  Expect(host.trace() == "R", "CompactMode: messages " + host.trace() + ", not R", input);
  ExpectText("CompactMode changes nothing in its own result", input, compact,
             RunWorkerProc(host, *edit, &CompactModeThreadProc, "CompactModeThreadProc", compact, input));
}

}  // namespace
}  // namespace brenlo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brenlo::fuzz::Check(brenlo::fuzz::ParseFuzzInput(data, size));
  return 0;
}
