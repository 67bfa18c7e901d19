// Line ends the library does not end lines at: a carriage return alone.
//
// The library ends a line at '\n' (a '\r' before it belongs to the line), so
// a file written with CR alone (old Macintosh files) would be one long line.
// Before an operation the command line turns every lone '\r' into '\n' and
// notes which line ends were lone ones; when the result comes back, each of
// its line ends goes back to what that line had (cli/line_alignment.h says
// which input line each result line came from), so the file keeps its CR
// line ends, and a file that mixes them keeps each line's own.
//
// Used on one thread at a time.
#ifndef BRENLO_CLI_LINE_ENDS_H_
#define BRENLO_CLI_LINE_ENDS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brenlo::cli {

// True when a '\r' of `text` ends a line alone, where the library (which
// ends lines at '\n') would read on: such a text is read through
// LoneCarriageReturns.
bool HasLoneCarriageReturn(std::u16string_view text);

class LoneCarriageReturns {
 public:
  // Turns every '\r' of [text, text + length) that no '\n' follows into '\n'
  // and notes which lines ended so (nothing when there is none). Throws
  // std::bad_alloc.
  void Normalize(char16_t* text, std::size_t length);
  // Whether Normalize found any.
  bool any() const { return any_; }

  // The result with its line ends given back. `input` is the normalized
  // input (still unchanged), `result` what the operation made of it;
  // `dropsLines` for delete-empty. Throws std::bad_alloc.
  std::u16string Restore(const char16_t* input, const char16_t* result, bool dropsLines) const;

 private:
  std::vector<bool> lone_;  // per line of the input: its end was a lone '\r'
  bool any_ = false;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_LINE_ENDS_H_
