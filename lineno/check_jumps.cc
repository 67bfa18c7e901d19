// The jump checker: CheckJumps and JumpFindingKindName.
//
// One pass over the text collects, line by line, the number each line
// carries (as the line-start rules read it), the number a renumbering would
// give it, and its jumps (read as the deleting pass reads them: the
// keyword's, then the jump forms'). The findings follow from those three.
// Nothing of the object changes; the text is only read.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/fault_injection.h"
#include "lineno/decimal.h"
#include "lineno/jump_syntax.h"
#include "lineno/line_start.h"
#include "lineno/number_sequence.h"
#include "lineno/skip_mark.h"
#include "lineno/text_shape.h"

namespace brenlo::lineno {
namespace {

using Finding = CTextEdit::JumpFinding;
using Kind = CTextEdit::JumpFinding::Kind;
using WString = std::basic_string<WCHAR>;

// The longest stretch of a jump quoted in a message.
constexpr std::size_t kMaxQuoted = 40;

struct Jump {
  int line;
  int column;
  int number;  // the target; unused when computed
  bool computed;
  WString quoted;  // the jump as written, from its keyword or address on
};

// The lines that carry one number: the first two and how many in all.
struct Carriers {
  int first = 0;
  int second = 0;
  int count = 0;
};

// Where the renumbering first gives a line a number that an earlier line got.
struct Repeat {
  int line = 0;  // 0: no number repeats
  int number = 0;
  int firstLine = 0;
};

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

class Checker {
 public:
  Checker(const CTextEdit& edit, const std::vector<CTextEdit::JumpForm>& forms, std::basic_string_view<WCHAR> skipMark)
      : edit_(edit),
        forms_(forms),
        skipMark_(skipMark),
        sequence_(edit.m_nLineNoStart, edit.m_nLineNoStep, edit.m_nLineNoMax) {}

  std::vector<Finding> Run(const WCHAR* text) {
    const TextShape shape = MeasureText(text);
    CheckAllocation();
    carriers_.reserve(shape.lines);
    renumbered_.reserve(shape.lines);
    const WCHAR* line = text;
    for (int lineNo = 1; *line != 0; ++lineNo) {
      const WCHAR* const lineEnd = FindLineEnd(line);
      ReadLine(lineNo, const_cast<WCHAR*>(line), const_cast<WCHAR*>(lineEnd));
      if (*lineEnd == 0) break;
      line = lineEnd + 1;
    }
    return Findings();
  }

 private:
  void ReadLine(int lineNo, WCHAR* line, WCHAR* lineEnd) {
    // The number the line carries, and the one a renumbering gives it: a
    // filtered line keeps its word and takes no number of the sequence.
    const std::size_t mark = SkipMarkLength(line, lineEnd, skipMark_);
    const LineStartMatch carried = ClassifyLineStart(line + mark, lineEnd, {edit_.m_strLineNoAddress, {}});
    if (carried.digits != nullptr) {
      CheckAllocation();
      Carriers& c = carriers_[ReadDecimal(carried.digits, carried.digitsEnd)];
      if (c.count == 0) {
        c.first = lineNo;
      } else if (c.count == 1) {
        c.second = lineNo;
      }
      ++c.count;
    }
    const LineStartSyntax numbering{edit_.m_strLineNoAddress, edit_.m_strLineNoFilterChar};
    if (ClassifyLineStart(line + mark, lineEnd, numbering).rule != LineStart::kFiltered) {
      const int number = sequence_.Next();
      CheckAllocation();
      const auto [given, inserted] = renumbered_.try_emplace(number, lineNo);
      if (!inserted && repeat_.line == 0) repeat_ = Repeat{lineNo, number, given->second};
    }

    JumpTarget keyword;
    const bool hasKeyword = FindKeywordJump(line, lineEnd, edit_.m_strGotoKeyWord, &keyword);
    if (hasKeyword) AddJump(lineNo, line, keyword);
    if (forms_.empty()) return;
    const FormSyntax syntax{&forms_, edit_.m_chCommentStart, edit_.m_chCommentEnd, edit_.m_bCommentEnd};
    const FormSet active = FindBlockWords(line, lineEnd, syntax);
    WCHAR* cursor = line;
    JumpTarget target;
    while (active != 0 && NextFormTarget(&cursor, line, lineEnd, active, syntax, &target)) {
      // The keyword's target read again as a form's is one jump.
      if (hasKeyword && target.targetEnd == keyword.targetEnd) continue;
      AddJump(lineNo, line, target);
    }
  }

  void AddJump(int lineNo, const WCHAR* line, const JumpTarget& target) {
    CheckAllocation();
    const int number = target.computed ? 0 : ReadDecimal(target.target, target.targetEnd);
    jumps_.push_back(Jump{lineNo, static_cast<int>(target.word - line) + 1, number, target.computed,
                          Quote(target.word, target.targetEnd)});
  }

  std::vector<Finding> Findings() {
    std::vector<Finding> findings;
    auto add = [&findings](int line, int column, Kind kind, MessageText& message) {
      CheckAllocation();
      findings.push_back(
          Finding{line, column, kind, kind == Kind::kNumbersRepeat || kind == Kind::kRetargeted, message.Take()});
    };
    for (const Jump& jump : jumps_) {
      MessageText message;
      if (jump.computed) {
        message << jump.quoted
                << " computes its target, so a renumbering cannot rewrite it and deleting numbers cannot tell"
                   " which line it needs: check it by hand afterwards";
        add(jump.line, jump.column, Kind::kComputedTarget, message);
        continue;
      }
      const auto carried = carriers_.find(jump.number);
      if (carried == carriers_.end()) {
        message << jump.quoted << " jumps to " << jump.number
                << ", but no line carries that number: correct the target, or number the line it means "
                << jump.number;
        add(jump.line, jump.column, Kind::kMissingTarget, message);
        const auto given = renumbered_.find(jump.number);
        if (given != renumbered_.end()) {
          MessageText retarget;
          retarget << jump.quoted << " jumps to " << jump.number << ", which no line carries, but renumbering"
                   << " would give line " << given->second << " that number and send the jump there: correct"
                   << " the target before renumbering";
          add(jump.line, jump.column, Kind::kRetargeted, retarget);
        }
        continue;
      }
      const Carriers& c = carried->second;
      if (c.count < 2) continue;
      message << jump.quoted << " jumps to " << jump.number << ", which ";
      if (c.count == 2) {
        message << "lines " << c.first << " and " << c.second << " both carry";
      } else {
        message << c.count << " lines carry (the first on lines " << c.first << " and " << c.second << ")";
      }
      message << ": give the line it means a number of its own";
      add(jump.line, jump.column, Kind::kDuplicateTarget, message);
    }
    if (repeat_.line != 0 && !jumps_.empty()) {
      MessageText message;
      message << "renumbering would give this line " << repeat_.number << ", the number of line " << repeat_.firstLine
              << " too";
      const int start = edit_.m_nLineNoStart;
      const int max = edit_.m_nLineNoMax;
      if (edit_.m_nLineNoStep == 0) {
        message << " (a step of 0 repeats one number), so the jumps of this text become ambiguous: use a step"
                   " other than 0";
      } else if (start > max) {
        message << " (the start " << start << " lies above the maximum " << max
                << ", so every line gets it), so the jumps of this text become ambiguous: set a start no greater"
                   " than the maximum";
      } else if (edit_.m_nLineNoStep < 0) {
        message << " (the numbers start over at " << start
                << " once they pass -2147483648), so the jumps of this text become ambiguous: raise the start or"
                   " use a step nearer to 0";
      } else {
        message << " (the numbers start over at " << start << " once they pass the maximum " << max
                << "), so the jumps of this text become ambiguous: raise the maximum, or lower the start or the"
                   " step";
      }
      add(repeat_.line, 1, Kind::kNumbersRepeat, message);
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return findings;
  }

  const CTextEdit& edit_;
  const std::vector<CTextEdit::JumpForm>& forms_;
  const std::basic_string_view<WCHAR> skipMark_;
  NumberSequence sequence_;
  std::unordered_map<int, Carriers> carriers_;  // old number -> the lines that carry it
  std::unordered_map<int, int> renumbered_;     // new number -> the first line given it
  Repeat repeat_;
  std::vector<Jump> jumps_;
};

}  // namespace
}  // namespace brenlo::lineno

std::vector<CTextEdit::JumpFinding> CTextEdit::CheckJumps(const WCHAR* text) const {
  if (text == nullptr) return {};
  brenlo::lineno::Checker checker(*this, m_JumpForms, brenlo::lineno::SkipMarkOf(m_bSkipFirst, m_strSkipChar));
  return checker.Run(text);
}

const char* CTextEdit::JumpFindingKindName(JumpFinding::Kind kind) {
  switch (kind) {
    case JumpFinding::Kind::kMissingTarget: return "missing-target";
    case JumpFinding::Kind::kDuplicateTarget: return "duplicate-target";
    case JumpFinding::Kind::kComputedTarget: return "computed-target";
    case JumpFinding::Kind::kNumbersRepeat: return "numbers-repeat";
    case JumpFinding::Kind::kRetargeted: return "retargeted-jump";
  }
  return "unknown";
}
