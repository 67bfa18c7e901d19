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

Status CheckJumpsOf(const OperationSettings& settings, const char16_t* text, const std::string& fileName,
                    const char* severity, JumpReport* report) {
  try {
    CTextEdit edit;
    ApplyLineNumberSettings(edit, settings);
    const std::vector<CTextEdit::JumpFinding> findings = edit.CheckJumps(ToLibrary(text));
    const bool deleting = settings.operation == Operation::kDeleteNumbers;
    ColumnCounter columns(text);
    for (const CTextEdit::JumpFinding& f : findings) {
      if (deleting && f.renumberingOnly) continue;
      std::string& out = report->text;
      out += fileName + ":" + std::to_string(f.line) + ":" + std::to_string(columns.CharacterColumn(f.line, f.column)) +
             ": ";
      if (severity != nullptr) out += std::string(severity) + ": ";
      out += std::string(CTextEdit::JumpFindingKindName(f.kind)) + ": ";
      AppendUtf8(FromLibrary(f.message), &out);
      out += "\n";
      ++report->findings;
    }
  } catch (const std::bad_alloc&) {
    return Status::Error(
        "there was not enough memory to check its jumps; the file was left as it was. Free some "
        "memory and try again");
  }
  return Status::Ok();
}

BackgroundCheck::BackgroundCheck(const OperationSettings& settings, const char16_t* text, std::string fileName,
                                 const char* severity)
    : settings_(settings), text_(text), fileName_(std::move(fileName)), severity_(severity) {
  try {
    thread_ = std::thread([this] { Check(); });
  } catch (const std::system_error&) {
    Check();
  } catch (const std::bad_alloc&) {
    Check();
  }
}

BackgroundCheck::~BackgroundCheck() { (void)Wait(); }

Status BackgroundCheck::Wait() {
  if (thread_.joinable()) thread_.join();
  return status_;
}

void BackgroundCheck::Check() { status_ = CheckJumpsOf(settings_, text_, fileName_, severity_, &report_); }

}  // namespace brenlo::cli
