// The texts of the checker's findings.

#include "lineno/finding_text.h"

#include <algorithm>

#include "engine/allocation.h"

namespace brenlo::lineno {
namespace {

// The longest stretch of a jump quoted in a message.
constexpr std::size_t kMaxQuoted = 40;

}  // namespace

// An empty range gives just the two quotes, and exactly 40 characters are still quoted whole. From
// 41 on the result is 45 characters: 40 of text, three dots and the quotes. begin must not lie
// after end, since the negative difference would turn into a huge size.
WString Quote(const WCHAR* begin, const WCHAR* end) {
  CheckAllocation();
  WString quoted(1, WCHAR(u'\''));
  if (static_cast<std::size_t>(end - begin) > kMaxQuoted) {
    quoted.append(begin, kMaxQuoted);
    quoted.append(3, WCHAR(u'.'));
  } else {
    quoted.append(begin, end);
  }
  quoted.push_back(u'\'');
  return quoted;
}

// Fields without a parameter here, such as relatedLines, blockWord and addresses, keep their
// defaults until the caller sets them.
CTextEdit::JumpFinding MakeFinding(int line, int column, CTextEdit::JumpFinding::Kind kind, bool renumberingOnly,
                                   WString message) {
  CTextEdit::JumpFinding finding;
  finding.line = line;
  finding.column = column;
  finding.kind = kind;
  finding.renumberingOnly = renumberingOnly;
  finding.message = std::move(message);
  return finding;
}

WString MissingTargetText(const WString& quoted, int number) {
  MessageText message;
  message << quoted << " jumps to " << number
          << ", but no line carries that number: correct the target, or number the line it means " << number;
  return message.Take();
}

// Renumbering leaves a target no line carries as it is, so GOTO 20 would start to land on
// whichever line becomes N20.
WString RetargetedText(const WString& quoted, int number, int givenLine) {
  MessageText message;
  message << quoted << " jumps to " << number << ", which no line carries, but renumbering"
          << " would give line " << givenLine << " that number and send the jump there: correct"
          << " the target before renumbering";
  return message.Take();
}

void AppendCarriers(MessageText& message, int count, int first, int second) {
  if (count == 2) {
    message << "lines " << first << " and " << second << " both carry";
  } else {
    message << count << " lines carry (the first on lines " << first << " and " << second << ")";
  }
}

WString NumbersRepeatText(int number, int firstLine, int start, int step, int max) {
  MessageText message;
  message << "renumbering would give this line " << number << ", the number of line " << firstLine << " too";
  // The order matters: a step of 0 repeats whatever the maximum is, and a start above the maximum
  // repeats whatever the step is.
  if (step == 0) {
    message << " (a step of 0 repeats one number), so the jumps of this text become ambiguous: use a step"
               " other than 0";
  } else if (start > max) {
    message << " (the start " << start << " lies above the maximum " << max
            << ", so every line gets it), so the jumps of this text become ambiguous: set a start no greater"
               " than the maximum";
  } else if (step < 0) {
    message << " (the numbers start over at " << start
            << " once they pass -2147483648), so the jumps of this text become ambiguous: raise the start or"
               " use a step nearer to 0";
  } else {
    // With start 10, step 10 and maximum 30 the numbers run 10, 20, 30, 10, so the fourth line
    // repeats the first.
    message << " (the numbers start over at " << start << " once they pass the maximum " << max
            << "), so the jumps of this text become ambiguous: raise the maximum, or lower the start or the"
               " step";
  }
  return message.Take();
}

void SortFindings(std::vector<CTextEdit::JumpFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) {
    // The comparison must stay strict, as std::stable_sort requires equal elements to compare
    // false both ways.
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

}  // namespace brenlo::lineno
