// Reading a whole text as a control reads its programs.

#include "lineno/program_reading.h"

#include <algorithm>
#include <utility>

#include "engine/allocation.h"
#include "engine/char_class.h"
#include "engine/decimal.h"
#include "engine/program_line.h"
#include "engine/text_scan.h"
#include "lineno/skip_mark.h"

namespace brenlo::lineno {
namespace {

// Blanks before a block's first word: whitespace other than line ends, as
// the transforms read them too.
const WCHAR* SkipBlanks(const WCHAR* p, const WCHAR* end) {
  while (p != end && IsSpaceNotEol(*p)) ++p;
  return p;
}

const WCHAR* SkipSpaces(const WCHAR* p, const WCHAR* end) {
  while (p != end && *p == u' ') ++p;
  return p;
}

WCHAR AsciiUpper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// Whether `word` is the block word spelled `spelled` (letters, then its
// number): the same letters (case counts) and digits of the same value with
// no '.' after them, so ‹G010› is G10 and ‹G10.1› is not.
bool WordIs(const LineWord& word, const WCHAR* end, const char* spelled) {
  const WCHAR* p = word.word;
  const char* s = spelled;
  for (; *s != 0 && (*s < '0' || *s > '9'); ++s, ++p) {
    if (p == word.digits || *p != static_cast<WCHAR>(*s)) return false;
  }
  if (p != word.digits || word.digits == word.digitsEnd) return false;
  if (word.digitsEnd != end && *word.digitsEnd == u'.') return false;
  int value = 0;
  for (; *s != 0; ++s) value = value * 10 + (*s - '0');
  return ReadDecimal(word.digits, word.digitsEnd) == value;
}

// Plain digits right after a one-letter word: ‹P200›, not ‹P200.› or ‹P#1›.
bool IsAddressWithDigits(const LineWord& word, const WCHAR* end, WCHAR letter) {
  return word.digits - word.word == 1 && *word.word == letter && word.digits != word.digitsEnd &&
         (word.digitsEnd == end || *word.digitsEnd != u'.');
}

// Whether the line may hold a block word of a known jump form: an M or G,
// then any zeros, then 97, 99 or 70 to 73. A quick test before the words
// are read.
bool MayHoldKnownForm(const WCHAR* p, const WCHAR* end) {
  for (;; ++p) {
    p = FindFirstOf(p, end, u'M', u'G');
    if (p == end) return false;
    const WCHAR* d = p + 1;
    while (d != end && *d == u'0') ++d;
    if (end - d < 2) continue;
    if ((d[0] == u'9' && (d[1] == u'7' || d[1] == u'9')) || (d[0] == u'7' && d[1] >= u'0' && d[1] <= u'3')) return true;
  }
}

}  // namespace

ReadingSettings ReadingSettingsOf(const CTextEdit& edit) {
  ReadingSettings settings;
  settings.keyword = edit.m_strGotoKeyWord;
  settings.forms = &edit.m_JumpForms;
  settings.commentStart = edit.m_chCommentStart;
  settings.commentEnd = edit.m_chCommentEnd;
  settings.commentHasEnd = edit.m_bCommentEnd;
  settings.address = edit.m_strLineNoAddress;
  settings.filter = edit.m_strLineNoFilterChar;
  settings.skipMark = SkipMarkOf(edit.m_bSkipFirst, edit.m_strSkipChar);
  settings.start = edit.m_nLineNoStart;
  settings.step = edit.m_nLineNoStep;
  settings.max = edit.m_nLineNoMax;
  settings.digits = std::max(edit.m_nLineNoDigitNumber, 0);  // negative: no zeros
  settings.numbered = edit.m_NumberedLines;
  settings.acrossPrograms = edit.m_bNumberAcrossPrograms;
  settings.cancel = CancelCheckOf(edit);
  return settings;
}

ProgramLineStart ParseProgramLineStart(const WCHAR* line, const WCHAR* lineEnd, std::basic_string_view<WCHAR> address,
                                       std::basic_string_view<WCHAR> skipMark) {
  ProgramLineStart start;
  start.blankEnd = SkipBlanks(line, lineEnd);
  const WCHAR* p = start.blankEnd;
  // The mark, and a level that belongs to a ‹/› mark: all the digits right
  // after it, so that none of them is ever read as a line number.
  if (!skipMark.empty() && static_cast<std::size_t>(lineEnd - p) >= skipMark.size() &&
      std::equal(skipMark.begin(), skipMark.end(), p)) {
    p += skipMark.size();
    if (skipMark.back() == u'/') {
      start.levelBegin = p;
      while (p != lineEnd && IsDigit(*p)) ++p;
      start.levelEnd = p;
    }
    p = SkipBlanks(p, lineEnd);
  }
  start.wordStart = p;
  if (!address.empty() && p != lineEnd && IsLetter(*p)) {
    const std::size_t n = address.size();
    const bool fits = static_cast<std::size_t>(lineEnd - p) >= n;
    if (fits && std::equal(address.begin(), address.end(), p)) {
      start.label = p + n != lineEnd && IsLetter(p[n]);
    } else if (fits && p + n != lineEnd && IsDigit(p[n])) {
      bool folded = true;
      for (std::size_t i = 0; i < n && folded; ++i) folded = AsciiUpper(p[i]) == AsciiUpper(address[i]);
      start.otherCase = folded;
    }
  }
  start.word = ClassifyLineStart(p, lineEnd, LineStartSyntax{address, {}});
  // The address without digits goes with the spaces after it, as a whole
  // word does, so that a renumbered ‹N X1› reads the same the next time.
  if (start.word.rule == LineStart::kAddressOnly) start.word.rest = SkipSpaces(start.word.rest, lineEnd);
  return start;
}

const std::vector<ProgramReading::KnownForm>& ProgramReading::KnownForms() {
  static const std::vector<KnownForm> forms = {
      {"M99", "P", false}, {"M97", "P", false}, {"G70", "PQ", true},
      {"G71", "PQ", true}, {"G72", "PQ", true}, {"G73", "PQ", true},
  };
  return forms;
}

ProgramReading::ProgramReading(const WCHAR* text, std::size_t length, std::size_t lines, const JumpSyntax& syntax,
                               const ReadingSettings& settings)
    : text_(text),
      textEnd_(text + length),
      syntax_(syntax),
      settings_(settings),
      lineStart_{settings.address, {}},
      sequence_(settings.start, settings.step, settings.max) {
  CheckAllocation();
  lines_.reserve(lines);
  programs_.push_back(Program{});
  const std::vector<CTextEdit::JumpForm>& forms = syntax.forms();
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (forms[i].letters.size() != 1) continue;
    if (forms[i].letters[0] == u'M' && forms[i].number == 99) m99Forms_ |= FormSet{1} << i;
    if (forms[i].letters[0] == u'G' && forms[i].number >= 70 && forms[i].number <= 73) contourForms_ |= FormSet{1} << i;
  }
  nextL_ = FindFirstOf(text_, textEnd_, u'L');
  for (const WCHAR* line = text_; line != textEnd_;) {
    settings_.cancel.Poll();
    bool mayJump = false;
    const WCHAR* const lineEnd = syntax_.LineEnd(line, textEnd_, &mayJump);
    ReadLine(line, lineEnd, mayJump);
    line = lineEnd == textEnd_ ? textEnd_ : lineEnd + 1;
  }
  programs_.back().endLine = lines_.size();
}

void ProgramReading::BeginProgram(std::size_t line, bool hasNumber, int number) {
  programs_.back().endLine = line;
  CheckAllocation();
  Program program;
  program.firstLine = line;
  program.hasNumber = hasNumber;
  program.number = number;
  programs_.push_back(program);
  if (!settings_.acrossPrograms) sequence_.Restart();
  inData_ = false;
}

bool ProgramReading::HoldsWords(const WCHAR* line, const WCHAR* lineEnd, const char* first, const char* second,
                                const char* orSecond) const {
  bool haveFirst = false;
  bool haveSecond = second == nullptr;
  LineWord word;
  for (const WCHAR* cursor = line; syntax_.NextWord(&cursor, line, lineEnd, &word);) {
    haveFirst = haveFirst || WordIs(word, lineEnd, first);
    if (second != nullptr) {
      haveSecond = haveSecond || WordIs(word, lineEnd, second) || WordIs(word, lineEnd, orSecond);
    }
    if (haveFirst && haveSecond) return true;
  }
  return false;
}

void ProgramReading::ReadLine(const WCHAR* line, const WCHAR* lineEnd, bool mayJump) {
  const std::size_t index = lines_.size();
  Line facts;
  const WCHAR* const blankEnd = SkipBlanks(line, lineEnd);

  // A program-number or tape-mark line begins a program (and ends any data
  // block of the one before).
  if (IsProgramStartLine(blankEnd, lineEnd)) {
    const bool numberLine = *blankEnd != u'%';
    {
      const WCHAR* digitsEnd = blankEnd + 1;
      while (numberLine && digitsEnd != lineEnd && IsDigit(*digitsEnd)) ++digitsEnd;
      BeginProgram(index, numberLine, numberLine ? ReadDecimal(blankEnd + 1, digitsEnd) : 0);
      facts.kind = kScope;
      facts.program = static_cast<std::uint32_t>(programs_.size() - 1);
      lines_.push_back(facts);
      return;
    }
  }
  facts.program = static_cast<std::uint32_t>(programs_.size() - 1);

  // The 'L' test: a line without an 'L' holds no G10 L50 (and the text's
  // 'L's are found with one scan in all).
  if (nextL_ < line) nextL_ = FindFirstOf(line, textEnd_, u'L');
  const bool holdsL = nextL_ < lineEnd;
  if (holdsL) nextL_ = FindFirstOf(lineEnd, textEnd_, u'L');

  if (inData_) {
    if (!HoldsWords(line, lineEnd, "G11", nullptr, nullptr)) {
      facts.kind = kData;
      lines_.push_back(facts);
      return;
    }
    inData_ = false;  // the G11 line is a program line again
  }

  const ProgramLineStart start = ParseProgramLineStart(line, lineEnd, settings_.address, settings_.skipMark);
  const WCHAR* const w = start.wordStart;
  // An empty line's first character, for the filter, is its '\n' (a NUL
  // there is no character of the line and never matches).
  const WCHAR first = w != lineEnd ? *w : *lineEnd;
  if (first != 0 && settings_.filter.find(first) != std::basic_string_view<WCHAR>::npos) facts.flags |= kFiltered;
  if (w == lineEnd || (w + 1 == lineEnd && *w == u'\r')) facts.flags |= kBlank;
  if (start.label) facts.kind = kLabel;
  if (start.otherCase) facts.kind = kOtherCase;
  if (facts.kind == kCode && start.word.digits != nullptr) {
    facts.flags |= kCarries;
    facts.carried = ReadDecimal(start.word.digits, start.word.digitsEnd);
  }
  bool numbered = facts.kind == kCode && (facts.flags & kFiltered) == 0;
  if (settings_.numbered == CTextEdit::NumberedLines::kCode) numbered = numbered && (facts.flags & kBlank) == 0;
  if (settings_.numbered == CTextEdit::NumberedLines::kNumbered) numbered = numbered && (facts.flags & kCarries) != 0;
  const WCHAR* rest = line;
  if (numbered) {
    facts.flags |= kNumbered;
    facts.assigned = sequence_.Next();
    rest = start.word.rest;
    // The new word (address, digits, a space) replaces the old one.
    const int digits = std::max(settings_.digits, DecimalLength(facts.assigned));
    growth_ += static_cast<long long>(settings_.address.size()) + digits + 1 - (start.word.rest - w);
  }

  if (settings_.forChecker) {
    if (start.levelBegin != nullptr && start.levelEnd != start.levelBegin &&
        !(start.levelEnd - start.levelBegin == 1 && *start.levelBegin >= u'1' && *start.levelBegin <= u'9')) {
      CheckAllocation();
      remarks_.push_back(Remark{Remark::kSkipLevel, index, static_cast<std::size_t>(line - text_),
                                static_cast<std::size_t>(start.levelBegin - 1 - text_),
                                static_cast<std::size_t>(start.levelEnd - text_)});
    }
    if (start.otherCase) {
      const WCHAR* e = w + settings_.address.size();
      while (e != lineEnd && IsDigit(*e)) ++e;
      CheckAllocation();
      remarks_.push_back(Remark{Remark::kAddressCase, index, static_cast<std::size_t>(line - text_),
                                static_cast<std::size_t>(w - text_), static_cast<std::size_t>(e - text_)});
    }
  }
  lines_.push_back(facts);

  if (mayJump) {
    ReadJumps(const_cast<WCHAR*>(line), const_cast<WCHAR*>(lineEnd), rest);
    if (m99Forms_ != 0) ReadWords(line, lineEnd);
  }
  if (settings_.forChecker) ReadRemarks(line, lineEnd);
  // The data block begins after its G10 line.
  if (holdsL && HoldsWords(line, lineEnd, "G10", "L50", "L52")) inData_ = true;
}

void ProgramReading::ReadJumps(WCHAR* line, WCHAR* lineEnd, const WCHAR* rest) {
  // In a line that calls a subprogram (‹M98 P1000›) the P names the
  // program, not a block to jump or return to.
  const bool calls = HoldsWords(line, lineEnd, "M98", nullptr, nullptr);
  // A G70 to G73 block that holds Z or R is a drilling cycle (‹G73 Z-20.
  // R2. Q2000›), whose P and Q are no contour's blocks.
  int drilling = -1;  // unknown until a contour form's target asks
  LineJumps jumps(syntax_, line, lineEnd);
  JumpTarget target;
  const std::size_t index = lines_.size() - 1;
  while (jumps.Next(&target)) {
    Jump jump;
    jump.line = index;
    jump.lineBegin = static_cast<std::size_t>(line - text_);
    jump.word = static_cast<std::size_t>(target.word - text_);
    jump.target = static_cast<std::size_t>(target.target - text_);
    jump.targetEnd = static_cast<std::size_t>(target.targetEnd - text_);
    jump.computed = target.computed;
    jump.number = target.computed ? 0 : ReadDecimal(target.target, target.targetEnd);
    jump.ret = (target.forms & m99Forms_) != 0;
    if (calls && target.form && !target.keyword && *target.word == u'P') continue;
    if (target.form && !target.keyword && (target.forms & ~contourForms_) == 0) {
      if (drilling < 0) drilling = HoldsAddress(line, lineEnd, u'Z') || HoldsAddress(line, lineEnd, u'R') ? 1 : 0;
      if (drilling == 1) continue;
    }
    jump.inWord = target.target < rest;
    if (jump.computed) programs_.back().computedJump = true;
    CheckAllocation();
    jumps_.push_back(jump);
  }
}

bool ProgramReading::HoldsAddress(const WCHAR* line, const WCHAR* lineEnd, WCHAR letter) const {
  LineWord word;
  for (const WCHAR* cursor = line; syntax_.NextWord(&cursor, line, lineEnd, &word);) {
    if (word.digits - word.word == 1 && *word.word == letter) return true;
  }
  return false;
}

void ProgramReading::ReadWords(const WCHAR* line, const WCHAR* lineEnd) {
  // The end words tell a subprogram; ‹M98 P n› calls program n.
  bool call = false;
  LineWord word;
  for (const WCHAR* cursor = line; syntax_.NextWord(&cursor, line, lineEnd, &word);) {
    // The first end word tells: a main program ends with M30 or M02 (local
    // subprograms, M97 ... M99, may follow it), a subprogram with M99.
    const bool m99 = WordIs(word, lineEnd, "M99");
    if (m99 || WordIs(word, lineEnd, "M30") || WordIs(word, lineEnd, "M2")) {
      Program& program = programs_.back();
      if (!program.ended) program.endsWithM99 = m99;
      program.ended = true;
    } else if (WordIs(word, lineEnd, "M98")) {
      call = true;
    }
  }
  if (!call) return;
  for (const WCHAR* cursor = line; syntax_.NextWord(&cursor, line, lineEnd, &word);) {
    if (IsAddressWithDigits(word, lineEnd, u'P')) {
      CheckAllocation();
      calls_.push_back(Call{lines_.size() - 1, ReadDecimal(word.digits, word.digitsEnd)});
      return;
    }
  }
}

void ProgramReading::ReadRemarks(const WCHAR* line, const WCHAR* lineEnd) {
  const std::size_t index = lines_.size() - 1;
  const std::size_t lineBegin = static_cast<std::size_t>(line - text_);
  // The keyword in another case, followed by spaces and digits, outside
  // comments.
  // Only a line that holds the keyword's last letter in either case can
  // hold it (found four characters a step).
  const std::basic_string_view<WCHAR> keyword = syntax_.keyword();
  const WCHAR last = keyword.empty() ? WCHAR(0) : keyword.back();
  const WCHAR lower = last >= u'A' && last <= u'Z' ? static_cast<WCHAR>(last - u'A' + u'a') : last;
  const bool hasCase = lower != last || (last >= u'a' && last <= u'z');
  if (hasCase && FindFirstOf(line, lineEnd, lower, AsciiUpper(last)) != lineEnd) {
    for (const WCHAR* p = line; static_cast<std::size_t>(lineEnd - p) >= keyword.size(); ++p) {
      if (*p == syntax_.commentStart()) {
        p = syntax_.SkipComment(p, lineEnd) - 1;
        continue;
      }
      bool folded = true;
      bool exact = true;
      for (std::size_t i = 0; i < keyword.size() && folded; ++i) {
        folded = AsciiUpper(p[i]) == AsciiUpper(keyword[i]);
        exact = exact && p[i] == keyword[i];
      }
      if (!folded || exact) continue;
      const WCHAR* d = SkipBlanks(p + keyword.size(), lineEnd);
      const WCHAR* e = d;
      while (e != lineEnd && IsDigit(*e)) ++e;
      if (e == d) continue;
      CheckAllocation();
      remarks_.push_back(Remark{Remark::kKeywordCase, index, lineBegin, static_cast<std::size_t>(p - text_),
                                static_cast<std::size_t>(e - text_)});
      break;
    }
  }
  // A known jump form that is not declared: its block word, then its
  // addresses with plain digits in the same line. Only a line with an M or
  // G followed by (zeros and) 97, 99 or 70 to 73 may hold one.
  if (!MayHoldKnownForm(line, lineEnd)) return;
  const std::vector<KnownForm>& known = KnownForms();
  const std::vector<CTextEdit::JumpForm>& declared = syntax_.forms();
  LineWord word;
  for (const WCHAR* cursor = line; syntax_.NextWord(&cursor, line, lineEnd, &word);) {
    for (std::size_t f = 0; f < known.size(); ++f) {
      if (!WordIs(word, lineEnd, known[f].blockWord)) continue;
      bool isDeclared = false;
      for (const CTextEdit::JumpForm& form : declared) {
        if (form.letters.size() == 1 && form.letters[0] == static_cast<WCHAR>(known[f].blockWord[0]) &&
            form.number == ReadDecimal(word.digits, word.digitsEnd) &&
            form.addresses.find(static_cast<WCHAR>(known[f].addresses[0])) != std::basic_string<WCHAR>::npos) {
          isDeclared = true;
        }
      }
      if (isDeclared) continue;
      // Its targets, and for a contour the words that make it drilling.
      const WCHAR* targetBegin = nullptr;
      const WCHAR* targetEnd = nullptr;
      int values[2] = {0, 0};
      bool found[2] = {false, false};
      LineWord other;
      for (const WCHAR* c = line; syntax_.NextWord(&c, line, lineEnd, &other);) {
        for (int a = 0; known[f].addresses[a] != 0; ++a) {
          if (found[a] || !IsAddressWithDigits(other, lineEnd, static_cast<WCHAR>(known[f].addresses[a]))) continue;
          found[a] = true;
          values[a] = ReadDecimal(other.digits, other.digitsEnd);
          if (targetBegin == nullptr) targetBegin = other.word;
          targetEnd = std::max(targetEnd == nullptr ? other.digitsEnd : targetEnd, other.digitsEnd);
        }
      }
      const bool complete = known[f].contour ? found[0] && found[1] && !HoldsAddress(line, lineEnd, u'Z') &&
                                                   !HoldsAddress(line, lineEnd, u'R')
                                             : found[0];
      if (!complete) continue;
      CheckAllocation();
      // Quoted from the first of the block word and its targets to the last.
      const WCHAR* const quoteBegin = std::min(word.word, targetBegin);
      const WCHAR* const quoteEnd = std::max(word.digitsEnd, targetEnd);
      Remark remark{Remark::kUndeclaredForm, index, lineBegin, static_cast<std::size_t>(quoteBegin - text_),
                    static_cast<std::size_t>(quoteEnd - text_)};
      remark.form = static_cast<int>(f);
      remark.number = values[0];
      remark.second = values[1];
      remarks_.push_back(remark);
    }
  }
}

std::size_t ProgramReading::Search(std::uint32_t program, int number, std::size_t from) const {
  const Carrier low{program, number, 0};
  const auto first = std::lower_bound(carriers_.begin(), carriers_.end(), low);
  if (first == carriers_.end() || first->program != program || first->number != number) return kNowhere;
  const auto after = std::upper_bound(first, carriers_.end(), Carrier{program, number, from});
  if (after != carriers_.end() && after->program == program && after->number == number) return after->line;
  return first->line;
}

std::vector<std::size_t> ProgramReading::Carriers(std::uint32_t program, int number) const {
  std::vector<std::size_t> lines;
  auto it = std::lower_bound(carriers_.begin(), carriers_.end(), Carrier{program, number, 0});
  for (; it != carriers_.end() && it->program == program && it->number == number; ++it) {
    CheckAllocation();
    lines.push_back(it->line);
  }
  return lines;
}

void ProgramReading::Resolve() {
  // The numbers that jumps (and the checker's undeclared forms) name, and
  // the lines of each program that carry one of them.
  std::vector<int> targets;
  CheckAllocation();
  targets.reserve(jumps_.size() + 2 * remarks_.size());
  for (const Jump& jump : jumps_) {
    if (!jump.computed) targets.push_back(jump.number);
  }
  for (const Remark& remark : remarks_) {
    if (remark.kind != Remark::kUndeclaredForm) continue;
    targets.push_back(remark.number);
    targets.push_back(remark.second);
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  if (!targets.empty()) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if ((line.flags & kCarries) == 0 || line.carried < targets.front() || line.carried > targets.back()) continue;
      if (!std::binary_search(targets.begin(), targets.end(), line.carried)) continue;
      CheckAllocation();
      carriers_.push_back(Carrier{line.program, line.carried, i});
    }
    std::sort(carriers_.begin(), carriers_.end());
  }

  // Which program a call names: the one with its number, or, for a ‹P›
  // of more than four digits that names none, the one with its last four
  // (a repeat count before the program number).
  std::vector<int> numbers;
  for (const Program& program : programs_) {
    if (!program.hasNumber) continue;
    CheckAllocation();
    numbers.push_back(program.number);
  }
  std::sort(numbers.begin(), numbers.end());
  auto named = [&numbers](int value) {
    if (value > 9999 && !std::binary_search(numbers.begin(), numbers.end(), value)) return value % 10000;
    return value;
  };
  for (const Call& call : calls_) {
    const int number = named(call.program);
    for (Program& program : programs_) {
      if (program.hasNumber && program.number == number) program.called = true;
    }
  }

  for (Jump& jump : jumps_) {
    if (jump.computed) continue;
    const std::uint32_t program = lines_[jump.line].program;
    jump.local = Search(program, jump.number, jump.line);
    const Program& own = programs_[program];
    if (!jump.ret || !(own.called || own.endsWithM99)) {
      jump.landing = jump.local;
    } else {
      // A return: into the one program that calls this one, searched from
      // each of its calls; left unresolved when the text shows no single
      // caller or its calls would land apart.
      jump.landing = kUnresolvedReturn;
      std::uint32_t caller = 0;
      bool oneProgram = own.hasNumber;
      bool oneLanding = true;
      bool anyCall = false;
      std::size_t landing = kNowhere;
      for (const Call& call : calls_) {
        if (!own.hasNumber || named(call.program) != own.number) continue;
        const std::uint32_t from = lines_[call.line].program;
        const std::size_t here = Search(from, jump.number, call.line);
        if (anyCall && from != caller) oneProgram = false;
        if (anyCall && here != landing) oneLanding = false;
        caller = from;
        landing = here;
        anyCall = true;
        // Deleting keeps every block a return may come back to.
        if (here != kNowhere) lines_[here].flags |= kTargeted;
      }
      if (oneProgram && anyCall) jump.caller = caller;
      if (oneProgram && oneLanding && anyCall && landing != kNowhere) jump.landing = landing;
      // Deleting keeps the subprogram's own line n as well, in case the
      // return is a jump of its own after all.
      if (jump.local != kNowhere) lines_[jump.local].flags |= kTargeted;
    }
    if (jump.landing < lines_.size()) lines_[jump.landing].flags |= kTargeted;
    // A rewritten target takes the new number of the line it lands on.
    if (jump.landing < lines_.size() && (lines_[jump.landing].flags & kNumbered) != 0 && !jump.inWord) {
      growth_ += DecimalLength(lines_[jump.landing].assigned) - static_cast<long long>(jump.targetEnd - jump.target);
    }
  }
}

}  // namespace brenlo::lineno
