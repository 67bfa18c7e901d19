#include "cli/jump_report.h"

#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/encoding.h"
#include "cli/library_text.h"

namespace brenlo::cli {

namespace {

// Walks the text forward to the lines the findings name (they come ordered
// by line) and turns the library's columns, counted in 16-bit units, into
// characters.
class ColumnCounter {
 public:
  explicit ColumnCounter(const char16_t* text) : lineStart_(text) {}

  // REQUIRES: `line` is no smaller than in the previous call.
  int CharacterColumn(int line, int unitColumn) {
    while (line_ < line && *lineStart_ != 0) {
      while (*lineStart_ != 0 && *lineStart_ != u'\n') ++lineStart_;
      if (*lineStart_ == u'\n') ++lineStart_;
      ++line_;
    }
    int column = 1;
    for (int i = 0; i + 1 < unitColumn && lineStart_[i] != 0; ++i) {
      // The second unit of a pair belongs to the character the first began.
      if (i > 0 && IsLowSurrogate(lineStart_[i]) && IsHighSurrogate(lineStart_[i - 1])) continue;
      ++column;
    }
    return column;
  }

 private:
  const char16_t* lineStart_;
  int line_ = 1;
};

}  // namespace

std::string FindingFileName(const std::string& input) { return input == "-" ? "<stdin>" : input; }

bool FindingStops(const OperationSettings& settings, const CTextEdit::JumpFinding& f) {
  // The library's reading gives warnings, as it always did.
  return !settings.literal && CTextEdit::FindingStops(f);
}

namespace {

// The finding's message as the command line shows it: an undeclared form
// also names the --control that declares it.
void AppendMessage(const CTextEdit::JumpFinding& f, std::string* out) {
  AppendUtf8(FromLibrary(f.message), out);
  if (f.kind != CTextEdit::JumpFinding::Kind::kUnfollowedJump) return;
  if (const char* control = ControlFollowing(FromLibrary(f.blockWord))) {
    *out += " (--control ";
    *out += control;
    *out += " declares it)";
  }
}

}  // namespace

namespace {

Status NoMemoryToCheck() {
  return Status::Error(
      "there was not enough memory to check its jumps; the file was left as it was. Free some "
      "memory and try again");
}

// Formats `findings` (the library's, for `text`) into `report`.
void Report(const OperationSettings& settings, const char16_t* text, const std::string& fileName, Severity severity,
            const std::vector<CTextEdit::JumpFinding>& findings, JumpReport* report) {
  const bool deleting = settings.operation == Operation::kDeleteNumbers;
  ColumnCounter columns(text);
  for (const CTextEdit::JumpFinding& f : findings) {
    if (deleting && f.renumberingOnly) continue;
    std::string& out = report->text;
    out += fileName + ":" + std::to_string(f.line) + ":" + std::to_string(columns.CharacterColumn(f.line, f.column)) +
           ": ";
    const bool stops = severity == Severity::kStrict || (severity == Severity::kOperation && FindingStops(settings, f));
    if (severity != Severity::kNone) out += stops ? "error: " : "warning: ";
    out += std::string(CTextEdit::JumpFindingKindName(f.kind)) + ": ";
    AppendMessage(f, &out);
    out += "\n";
    ++report->findings;
    if (stops) ++report->errors;
  }
}

}  // namespace

Status CheckJumpsOf(const OperationSettings& settings, const char16_t* text, const std::string& fileName,
                    Severity severity, JumpReport* report) {
  try {
    CTextEdit edit;
    ApplyLineNumberSettings(edit, settings);
    const bool commenting = settings.operation == Operation::kComment;
    Report(settings, text, fileName, severity,
           commenting ? edit.CheckComments(ToLibrary(text)) : edit.CheckJumps(ToLibrary(text)), report);
  } catch (const std::bad_alloc&) {
    return NoMemoryToCheck();
  }
  return Status::Ok();
}

Status ReportFindings(const OperationSettings& settings, const char16_t* text, const std::string& fileName,
                      Severity severity, const std::vector<CTextEdit::JumpFinding>& findings, JumpReport* report) {
  try {
    Report(settings, text, fileName, severity, findings, report);
  } catch (const std::bad_alloc&) {
    return NoMemoryToCheck();
  }
  return Status::Ok();
}

Status DetectAndCheckJumpsOf(OperationSettings* settings, const char16_t* text, const std::string& fileName,
                             Severity severity, JumpReport* report) {
  try {
    CTextEdit edit;
    ApplyLineNumberSettings(edit, *settings);
    unsigned detected = 0;
    const std::vector<CTextEdit::JumpFinding> findings = edit.DetectAndCheckJumps(ToLibrary(text), &detected);
    settings->detected = detected;
    Report(*settings, text, fileName, severity, findings, report);
  } catch (const std::bad_alloc&) {
    return NoMemoryToCheck();
  }
  return Status::Ok();
}

BackgroundCheck::BackgroundCheck(const OperationSettings& settings, const char16_t* text, std::size_t length,
                                 std::string fileName, Severity severity)
    : BackgroundCheck(false, settings, text, length, std::move(fileName), severity) {}

BackgroundCheck::BackgroundCheck(Detecting, const OperationSettings& settings, const char16_t* text, std::size_t length,
                                 std::string fileName, Severity severity)
    : BackgroundCheck(true, settings, text, length, std::move(fileName), severity) {}

BackgroundCheck::BackgroundCheck(bool detects, const OperationSettings& settings, const char16_t* text,
                                 std::size_t length, std::string fileName, Severity severity)
    : settings_(settings), text_(text), fileName_(std::move(fileName)), severity_(severity), detects_(detects) {
  if (length < kOwnThread) {
    Check();
    return;
  }
  try {
    thread_ = std::thread([this] { Check(); });
  } catch (const std::system_error&) {
    Check();
  } catch (const std::bad_alloc&) {
    Check();
  }
}

BackgroundCheck::BackgroundCheck(JumpReport done) : report_(std::move(done)) {}

BackgroundCheck::~BackgroundCheck() { (void)Wait(); }

Status BackgroundCheck::Wait() {
  if (thread_.joinable()) thread_.join();
  return status_;
}

void BackgroundCheck::Check() {
  status_ = detects_ ? DetectAndCheckJumpsOf(&settings_, text_, fileName_, severity_, &report_)
                     : CheckJumpsOf(settings_, text_, fileName_, severity_, &report_);
}

}  // namespace brenlo::cli
