// The texts of the checker's findings, shared by the character-by-character
// checker (check_jumps.cc) and the program-aware one (check_program.cc), so
// that a finding of one kind reads the same from both.
//
// Pure functions of their arguments; any thread. Throw std::bad_alloc.
#ifndef BRENLO_LINENO_FINDING_TEXT_H_
#define BRENLO_LINENO_FINDING_TEXT_H_

#include <string>
#include <utility>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/decimal.h"

namespace brenlo::lineno {

using WString = std::basic_string<WCHAR>;

// Builds a message: ASCII text, numbers, and quoted library text.
class MessageText {
 public:
  MessageText& operator<<(const char* ascii) {
    for (; *ascii != 0; ++ascii) text_.push_back(static_cast<WCHAR>(*ascii));
    return *this;
  }
  MessageText& operator<<(int number) {
    WCHAR digits[kMaxDecimalChars];
    text_.append(digits, static_cast<std::size_t>(WriteDecimal(digits, number, 0)));
    return *this;
  }
  MessageText& operator<<(const WString& text) {
    text_ += text;
    return *this;
  }
  WString Take() { return std::move(text_); }

 private:
  WString text_;
};

// [begin, end) in single quotes, cut after 40 characters with "...".
WString Quote(const WCHAR* begin, const WCHAR* end);

// One finding; renumberingOnly as given.
CTextEdit::JumpFinding MakeFinding(int line, int column, CTextEdit::JumpFinding::Kind kind, bool renumberingOnly,
                                   WString message);

// "<quoted> jumps to N, but no line carries that number: ..."
WString MissingTargetText(const WString& quoted, int number);
// "<quoted> jumps to N, which no line carries, but renumbering would give
// line L that number ..."
WString RetargetedText(const WString& quoted, int number, int givenLine);
// "lines A and B both carry" or "C lines carry (the first on lines A and B)".
void AppendCarriers(MessageText& message, int count, int first, int second);
// "renumbering would give this line N, the number of line L too (why), so
// the jumps of this text become ambiguous: what to do".
WString NumbersRepeatText(int number, int firstLine, int start, int step, int max);

// Orders findings by line, then column, keeping the order of equals.
void SortFindings(std::vector<CTextEdit::JumpFinding>& findings);

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_FINDING_TEXT_H_
