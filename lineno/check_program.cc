// The checker of the program-aware reading: CheckJumps with
// SetProgramAware(true). It reads the text exactly as the program-aware
// renumbering and deleting read it (one ProgramReading), so it reports
// precisely what those operations cannot keep, program by program.

#include "lineno/check_program.h"

#include <algorithm>
#include <vector>

#include "engine/allocation.h"
#include "engine/text_scan.h"
#include "lineno/finding_text.h"
#include "lineno/program_reading.h"
#include "lineno/sequence_cycle.h"

namespace brenlo::lineno {
namespace {

using Finding = CTextEdit::JumpFinding;
using Kind = CTextEdit::JumpFinding::Kind;
using Reading = ProgramReading;

// Turns one resolved reading into findings. It keeps only a pointer to the text, a reference to
// the settings and a pointer to the reading, so all three must outlive it. Run moves the findings
// out, so a checker is made for one run.
class ProgramChecker {
 public:
  ProgramChecker(const WCHAR* text, const ReadingSettings& settings, const Reading& reading)
      : text_(text), settings_(settings), cycle_(settings.start, settings.step, settings.max), reading_(&reading) {}

  std::vector<Finding> Run() {
    // This must come first: CheckJump asks GivenLine, which searches the table that this call
    // fills and sorts.
    FindGivenLines();
    for (const Reading::Jump& jump : reading_->jumps()) CheckJump(jump);
    for (const Reading::Remark& remark : reading_->remarks()) CheckRemark(remark);
    CheckRepeats();
    CheckNegative();
    // The checks add their findings check by check, not by place in the text, so the sort has to
    // wait until the last of them is done.
    SortFindings(findings_);
    return std::move(findings_);
  }

 private:
  // Takes 0-based lines and text offsets and stores 1-based lines and columns: a word at offset 14
  // in a line that begins at 10 gets column 5. A finding about a whole line passes 0 for both
  // offsets, which gives column 1.
  void Add(std::size_t line, std::size_t lineBegin, std::size_t at, Kind kind, bool renumberingOnly, WString message,
           std::vector<int> related = {}) {
    CheckAllocation();
    findings_.push_back(MakeFinding(static_cast<int>(line) + 1, static_cast<int>(at - lineBegin) + 1, kind,
                                    renumberingOnly, std::move(message)));
    findings_.back().relatedLines = std::move(related);
  }

  WString QuoteOf(std::size_t begin, std::size_t end) const { return Quote(text_ + begin, text_ + end); }

  // Turns the reading's 0-based line indexes into the 1-based numbers that findings show, in the
  // same order.
  std::vector<int> LineNumbers(const std::vector<std::size_t>& lines) const {
    std::vector<int> numbers;
    CheckAllocation();
    numbers.reserve(lines.size());
    for (const std::size_t line : lines) numbers.push_back(static_cast<int>(line) + 1);
    return numbers;
  }

  // The first line of each program that a renumbering gives each number
  // that a jump of that program names but no line of it carries: one pass
  // over the lines for all of them.
  void FindGivenLines() {
    const Reading::LineTable& lines = reading_->lines();
    for (const Reading::Jump& jump : reading_->jumps()) {
      // A return whose one caller lacks its block.
      if (jump.landing == Reading::kUnresolvedReturn && jump.caller != Reading::Jump::kNoCaller) {
        CheckAllocation();
        // The number is looked for in the caller, not in the program that holds the return, so the
        // entry is filed under the caller; CheckJump looks it up the same way.
        given_.push_back(Given{jump.caller, jump.number, Reading::kNowhere});
        continue;
      }
      // A jump to a missing number, or to a line that keeps its number.
      if (jump.computed || jump.landing == Reading::kUnresolvedReturn) continue;
      // kNowhere is tested first, since it is no index into the lines. A jump that lands on a
      // numbered line is left out because CheckJump never asks for its entry.
      if (jump.landing != Reading::kNowhere && (lines[jump.landing].flags & Reading::kNumbered) != 0) continue;
      CheckAllocation();
      given_.push_back(Given{lines[jump.line].program, jump.number, Reading::kNowhere});
    }
    if (given_.empty()) return;
    // The binary searches below and in GivenLine need this order. Many jumps can name one number;
    // after unique each pair of program and number stands once, so one entry serves them all.
    std::sort(given_.begin(), given_.end());
    given_.erase(std::unique(given_.begin(), given_.end()), given_.end());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if ((lines[i].flags & Reading::kNumbered) == 0) continue;
      const auto it = std::lower_bound(given_.begin(), given_.end(), Given{lines[i].program, lines[i].assigned, 0});
      // lower_bound gives the nearest entry, not always an equal one, hence the tests of program
      // and number. The test for kNowhere keeps the first line: if a cycle of 10, 20, 30 gives 10
      // to the first and the fourth line, the entry stays with the first.
      if (it != given_.end() && it->program == lines[i].program && it->number == lines[i].assigned &&
          it->line == Reading::kNowhere) {
        it->line = i;
      }
    }
  }

  // Gives kNowhere both when renumbering gives no line the number and when the pair was never
  // collected. A new caller must therefore have its case collected in FindGivenLines as well, or
  // it will silently find nothing.
  std::size_t GivenLine(std::uint32_t program, int number) const {
    const auto it = std::lower_bound(given_.begin(), given_.end(), Given{program, number, 0});
    return it != given_.end() && it->program == program && it->number == number ? it->line : Reading::kNowhere;
  }

  // The order of the branches matters: a computed target has no number to look up, and landing may
  // index the lines only after kUnresolvedReturn and kNowhere are ruled out. One jump can get more
  // than one finding.
  void CheckJump(const Reading::Jump& jump) {
    const WString quoted = QuoteOf(jump.word, jump.targetEnd);
    const Reading::LineTable& lines = reading_->lines();
    const std::uint32_t program = lines[jump.line].program;
    if (jump.computed) {
      MessageText message;
      message << quoted
              << " computes its target, so a renumbering cannot rewrite it: check it by hand afterwards (deleting"
                 " numbers keeps every line number of its program)";
      Add(jump.line, jump.lineBegin, jump.word, Kind::kComputedTarget, true, message.Take());
      return;
    }
    if (jump.landing == Reading::kUnresolvedReturn) {
      // Searched in the program that holds the return, not in its caller: a line here with the
      // same number is only a possible second meaning, which the message adds and the related
      // lines show.
      const std::vector<std::size_t> own = reading_->Carriers(program, jump.number);
      MessageText message;
      message << quoted << " returns to block " << jump.number << " of the program that calls this one, ";
      const Reading::Program& p = reading_->programs()[program];
      message << (p.called ? "but the calls of this text do not tell which block that is"
                           : "and no program of this text calls it");
      message << ", so it is left as it is: check it by hand after renumbering the caller";
      if (!own.empty()) {
        message << "; line " << static_cast<int>(own.front()) + 1 << " of this program carries " << jump.number
                << " too, and if the return means that line, renumbering breaks it";
      }
      Add(jump.line, jump.lineBegin, jump.word, Kind::kReturnIntoCaller, true, message.Take(), LineNumbers(own));
      // Without a known caller there is no program to search, and FindGivenLines has filed no
      // entry for the jump.
      const std::size_t given =
          jump.caller == Reading::Jump::kNoCaller ? Reading::kNowhere : GivenLine(jump.caller, jump.number);
      if (given != Reading::kNowhere) {
        MessageText retarget;
        retarget << quoted << " returns to block " << jump.number << ", which its caller does not carry, but"
                 << " renumbering would give line " << static_cast<int>(given) + 1
                 << " of the caller that number and send the return there: correct the target before renumbering";
        Add(jump.line, jump.lineBegin, jump.word, Kind::kRetargeted, true, retarget.Take(),
            {static_cast<int>(given) + 1});
      }
      return;
    }
    if (jump.landing == Reading::kNowhere) {
      Add(jump.line, jump.lineBegin, jump.word, Kind::kMissingTarget, false, MissingTargetText(quoted, jump.number));
      // The missing target is wrong already, whatever is done to the text; this second finding at
      // the same place holds only for a renumbering, which would give the jump a line to land on.
      const std::size_t given = GivenLine(program, jump.number);
      if (given != Reading::kNowhere) {
        Add(jump.line, jump.lineBegin, jump.word, Kind::kRetargeted, true,
            RetargetedText(quoted, jump.number, static_cast<int>(given) + 1));
      }
      return;
    }
    // The checks below look up numbers in the jump's own program, which would be the wrong one for
    // a return that lands in its caller.
    if (jump.ret && lines[jump.landing].program != program) return;  // into its caller
    if ((lines[jump.landing].flags & Reading::kNumbered) == 0) {
      // It keeps its number; a line that renumbering gives the same one
      // would take the jump from it.
      const std::size_t given = GivenLine(program, jump.number);
      if (given != Reading::kNowhere) {
        MessageText message;
        message << quoted << " jumps to line " << static_cast<int>(jump.landing) + 1 << ", which keeps its number "
                << jump.number << ", but renumbering would give line " << static_cast<int>(given) + 1
                << " that number too and send the jump there: let line " << static_cast<int>(jump.landing) + 1
                << " be numbered too, or number it apart";
        Add(jump.line, jump.lineBegin, jump.word, Kind::kRetargeted, true, message.Take(),
            {static_cast<int>(jump.landing) + 1, static_cast<int>(given) + 1});
      }
    }
    // A duplicated number: the control takes the first carrier after the
    // jump, which a reader sees; only a search that wraps to the program's
    // start takes a line a reader may not expect.
    const std::vector<std::size_t> carriers = reading_->Carriers(program, jump.number);
    // Reports only when no carrier stands after the jump. For a jump on line index 4, carriers at
    // 1 and 3 are reported, since the search has to wrap; carriers at 1 and 6 are not. A carrier
    // on the jump's own line counts as not after it.
    if (carriers.size() < 2 || carriers.back() > jump.line) return;
    MessageText message;
    message << quoted << " jumps to " << jump.number << ", which ";
    AppendCarriers(message, static_cast<int>(carriers.size()), static_cast<int>(carriers[0]) + 1,
                   static_cast<int>(carriers[1]) + 1);
    message << "; the control searches from the jump to the end of the program, then from its start, and takes line "
            << static_cast<int>(jump.landing) + 1 << ": give the line it means a number of its own";
    // The message names at most the first two carriers, but the related lines list them all.
    Add(jump.line, jump.lineBegin, jump.word, Kind::kDuplicateTarget, false, message.Take(), LineNumbers(carriers));
  }

  // The first three kinds need nothing but the remark and the settings. An undeclared form also
  // depends on which lines the program has, so it is handled apart and may end without a finding.
  void CheckRemark(const Reading::Remark& remark) {
    const WString quoted = QuoteOf(remark.begin, remark.end);
    MessageText message;
    switch (remark.kind) {
      case Reading::Remark::kKeywordCase:
        message << quoted << " is the keyword " << WString(settings_.keyword)
                << " in another case, which renumbering and deleting numbers do not follow: write it as "
                << WString(settings_.keyword) << " if it is a jump";
        Add(remark.line, remark.lineBegin, remark.begin, Kind::kOtherCase, false, message.Take());
        return;
      case Reading::Remark::kAddressCase:
        message << quoted << " is the address " << WString(settings_.address)
                << " in another case, so renumbering and deleting numbers take it for no line number and leave the"
                   " line as it is: write the address as "
                << WString(settings_.address);
        Add(remark.line, remark.lineBegin, remark.begin, Kind::kOtherCase, false, message.Take());
        return;
      case Reading::Remark::kSkipLevel:
        message << quoted << " is a block-skip mark with the level "
                << WString(text_ + remark.begin + 1, text_ + remark.end)
                << ", but the levels go from 1 to 9: correct the level";
        Add(remark.line, remark.lineBegin, remark.begin, Kind::kSkipLevel, false, message.Take());
        return;
      case Reading::Remark::kUndeclaredForm: CheckUndeclared(remark, quoted); return;
    }
  }

  // Reports a form only when the blocks it names exist in the same program; otherwise declaring it
  // would give the jump no line to follow. Where several lines carry a number, the first stands
  // for it.
  void CheckUndeclared(const Reading::Remark& remark, const WString& quoted) {
    const Reading::KnownForm& form = Reading::KnownForms()[static_cast<std::size_t>(remark.form)];
    const std::uint32_t program = reading_->lines()[remark.line].program;
    const std::vector<std::size_t> first = reading_->Carriers(program, remark.number);
    if (first.empty()) return;
    std::vector<std::size_t> named{first.front()};
    MessageText message;
    // A contour names two blocks, its first and its last, and both must be carried by some line
    // for the finding to be made.
    if (form.contour) {
      const std::vector<std::size_t> last = reading_->Carriers(program, remark.second);
      if (last.empty()) return;
      named.push_back(last.front());
      message << quoted << " is read by a lathe control as a contour from block " << remark.number << " to block "
              << remark.second << " (lines " << static_cast<int>(first.front()) + 1 << " and "
              << static_cast<int>(last.front()) + 1 << ")";
    } else {
      message << quoted << " is read by a control as a jump to block " << remark.number << " (line "
              << static_cast<int>(first.front()) + 1 << ")";
    }
    // The form's words are plain char strings, while messages and findings hold WCHAR text, so
    // they are widened one character at a time.
    WString blockWord;
    for (const char* c = form.blockWord; *c != 0; ++c) blockWord.push_back(static_cast<WCHAR>(*c));
    WString addresses;
    for (const char* c = form.addresses; *c != 0; ++c) addresses.push_back(static_cast<WCHAR>(*c));
    message << ", but the jump form " << blockWord << " " << addresses
            << " is not declared, so renumbering and deleting numbers would not follow it: declare the form";
    // The last block of a contour may stand above the first in the text. The related lines go in
    // ascending order, while the message keeps the order from first block to last.
    std::sort(named.begin(), named.end());
    Add(remark.line, remark.lineBegin, remark.begin, Kind::kUnfollowedJump, false, message.Take(), LineNumbers(named));
    // These fields belong to the finding just added, so nothing may be added in between. The
    // strings are moved only now because the message above still needed them.
    findings_.back().blockWord = std::move(blockWord);
    findings_.back().addresses = std::move(addresses);
  }

  // Within each program that jumps, the first line whose new number an
  // earlier line of the program got: its numbers are a stretch of the
  // cycle, so the line after a whole cycle of numbered lines repeats the
  // first.
  void CheckRepeats() {
    const Reading::LineTable& lines = reading_->lines();
    // The programs that jumps start from or land in (a return's caller too).
    std::vector<bool> jumps(reading_->programs().size(), false);
    for (const Reading::Jump& jump : reading_->jumps()) {
      jumps[lines[jump.line].program] = true;
      // The comparison with the size keeps a landing that is no line, such as kNowhere, from being
      // used as an index.
      if (jump.landing < lines.size()) jumps[lines[jump.landing].program] = true;
      if (jump.caller != Reading::Jump::kNoCaller) jumps[jump.caller] = true;
    }
    CheckKeptNumbers(jumps);
    for (std::uint32_t p = 0; p < reading_->programs().size(); ++p) {
      if (!jumps[p]) continue;
      const Reading::Program& program = reading_->programs()[p];
      // Only a program with more numbered lines than the cycle has numbers
      // repeats one.
      if (static_cast<long long>(program.numbered) <= cycle_.Length()) continue;
      long long seen = 0;
      std::size_t firstLine = 0;
      for (std::size_t i = program.firstLine; i < program.endLine; ++i) {
        if ((lines[i].flags & Reading::kNumbered) == 0) continue;
        // The first numbered line need not be the first line of the program, as lines without a
        // number may stand before it.
        if (seen == 0) firstLine = i;
        // With a cycle of 3 numbers, the first three numbered lines see 0, 1 and 2 and pass; the
        // fourth sees 3 and is reported. Lines that get no number do not advance the count.
        if (seen++ < cycle_.Length()) continue;
        Add(i, 0, 0, Kind::kNumbersRepeat, true,
            NumbersRepeatText(lines[i].assigned, static_cast<int>(firstLine) + 1, settings_.start, settings_.step,
                              settings_.max));
        // Later lines repeat numbers as well, but one finding for the program is enough to name
        // the cause.
        break;
      }
    }
  }

  // Within each program that jumps, a line that renumbering gives a number
  // that a line it leaves unnumbered keeps (a filtered line that carries
  // one): a jump to either could land on the other.
  void CheckKeptNumbers(const std::vector<bool>& jumps) {
    const Reading::LineTable& lines = reading_->lines();
    std::vector<std::pair<std::uint32_t, int>> kept;  // (program, number), sorted
    // Runs in step with kept: entry i of both describes the same line, so the two must grow
    // together.
    std::vector<std::size_t> keeper;                  // the line of each, the first that keeps it
    for (const std::size_t i : reading_->keptLines()) {
      if (!jumps[lines[i].program]) continue;
      CheckAllocation();
      kept.emplace_back(lines[i].program, lines[i].carried);
      keeper.push_back(i);
    }
    if (kept.empty()) return;
    // Sorted by (program, number), the first keeper of each pair first.
    std::vector<std::size_t> order(kept.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes, so that kept and keeper stay in step. Being stable, it leaves equal pairs in
    // the order they were added: for the numbers 20, 10, 20 of one program the order is 1, 0, 2,
    // and a search for 20 finds entry 0, the earlier keeper.
    std::stable_sort(order.begin(), order.end(), [&kept](std::size_t a, std::size_t b) { return kept[a] < kept[b]; });
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Programs without jumps need no test here: none of their kept numbers were collected, so
      // their lines match nothing.
      if ((lines[i].flags & Reading::kNumbered) == 0) continue;
      const std::pair<std::uint32_t, int> key{lines[i].program, lines[i].assigned};
      const auto it = std::lower_bound(order.begin(), order.end(), key,
                                       [&kept](std::size_t a, const auto& k) { return kept[a] < k; });
      // The iterator points into order, so it takes a second step through kept to reach the pair
      // itself.
      if (it == order.end() || kept[*it] != key) continue;
      MessageText message;
      message << "renumbering would give this line " << lines[i].assigned << ", which line "
              << static_cast<int>(keeper[*it]) + 1
              << " keeps, since it gets no number, so the jumps of this program become ambiguous: let that line be"
                 " numbered, or choose a start, step or maximum that pass its number by";
      Add(i, 0, 0, Kind::kNumbersRepeat, true, message.Take(), {static_cast<int>(keeper[*it]) + 1});
      return;
    }
  }

  // The first line that renumbering would give a number below 0.
  void CheckNegative() {
    // Unlike the repeats, this is checked whether or not the text has jumps, since the number
    // itself is the trouble.
    const std::size_t i = reading_->firstNegative();
    if (i == Reading::kNowhere) return;
    MessageText message;
    message << "renumbering would write " << WString(settings_.address) << reading_->lines()[i].assigned
            << " on this line, a number below 0, which no control reads as a line number: use a start of 0 or"
               " more, and a step and maximum that keep the numbers there";
    Add(i, 0, 0, Kind::kNegativeNumber, true, message.Take());
  }

  const WCHAR* text_;
  const ReadingSettings& settings_;
  const SequenceCycle cycle_;
  const Reading* reading_ = nullptr;
  std::vector<Finding> findings_;
  // Both comparisons leave out the line, so filling it in later does not disturb the sorted order,
  // and a search key can put any value there.
  struct Given {
    std::uint32_t program;
    int number;
    std::size_t line;  // the first line given `number`, or kNowhere
    bool operator<(const Given& o) const { return program != o.program ? program < o.program : number < o.number; }
    bool operator==(const Given& o) const { return program == o.program && number == o.number; }
  };
  std::vector<Given> given_;
};

}  // namespace

// The flag is set on the object's own settings before the syntax and the reading are made from
// them. The syntax comes before the reading that uses it, and the reading must be resolved before
// findings are drawn from it. The text is not copied, so it must outlive the object.
ProgramCheck::ProgramCheck(const WCHAR* text, const ReadingSettings& settings) : text_(text), settings_(settings) {
  settings_.forChecker = true;
  const TextShape shape = MeasureText(text_);
  syntax_ = std::make_unique<JumpSyntax>(AwareSyntax(settings_));
  reading_ = std::make_unique<ProgramReading>(text_, shape.length, shape.lines, *syntax_, settings_);
  reading_->Resolve();
}

// Defined here, where JumpSyntax and ProgramReading are complete types, as unique_ptr needs in
// order to delete them.
ProgramCheck::~ProgramCheck() = default;

// Makes a new checker on each call and leaves the reading as it is, so it can be called again,
// also after Redeclare.
std::vector<CTextEdit::JumpFinding> ProgramCheck::Findings() const { return FindingsOf(text_, settings_, *reading_); }

std::vector<CTextEdit::JumpFinding> FindingsOf(const WCHAR* text, const ReadingSettings& settings,
                                               const ProgramReading& reading) {
  ProgramChecker checker(text, settings, reading);
  return checker.Run();
}

// Changes the declared forms without measuring the text or building the reading anew. Only the
// pointer to the forms is stored, so the list must stay alive as long as the settings are used.
void ProgramCheck::Redeclare(const std::vector<CTextEdit::JumpForm>* forms) {
  settings_.forms = forms;
  // Held in a local until the reading has switched over: assigning it to syntax_ at once would
  // destroy the old syntax while the reading still uses it.
  std::unique_ptr<JumpSyntax> syntax = std::make_unique<JumpSyntax>(AwareSyntax(settings_));
  reading_->Redeclare(*syntax);
  syntax_ = std::move(syntax);  // the reading reads with the new one from now on
  // The landings found under the old forms no longer hold, so the jumps are resolved again before
  // the next call of Findings.
  reading_->Resolve();
}

std::vector<CTextEdit::JumpFinding> CheckProgram(const WCHAR* text, const ReadingSettings& settings) {
  // The temporary lives until the end of this statement, and the findings are returned by value,
  // so nothing returned depends on it.
  return ProgramCheck(text, settings).Findings();
}

}  // namespace brenlo::lineno
