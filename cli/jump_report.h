// The jump checker as the command line shows it: CheckJumps on an object
// set up for the operation about to run, each finding formatted the way
// compilers print theirs, so that editors and scripts can jump to it:
//
//   FILE:LINE:COLUMN: kind: message               (brenlo check)
//   FILE:LINE:COLUMN: warning: kind: message      (renumber, delete-numbers)
//   FILE:LINE:COLUMN: error: kind: message        (a finding that stops them)
//
// Which findings stop renumber and delete-numbers: with --strict all of
// them; otherwise, with the program-aware reading, those after which the
// program would not run the same (FindingStops). A finding that only warns
// leaves every jump where it was: a jump to a missing number, a duplicate
// the control resolves, a return left for its caller, a block-skip level.
//
// FILE is the name as given on the command line, or <stdin> for standard
// input. LINE counts from 1. COLUMN counts characters from 1 (a tab is one
// character, and so is a character beyond U+FFFF, which the library counts
// as two 16-bit units). The message is written in UTF-8 whatever the file's
// encoding.
//
// Any thread; calls share nothing.
#ifndef BRENLO_CLI_JUMP_REPORT_H_
#define BRENLO_CLI_JUMP_REPORT_H_

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "cli/operation.h"
#include "cli/status.h"

namespace brenlo::cli {

// The name a finding gives its file: "<stdin>" for "-", else `input`.
std::string FindingFileName(const std::string& input);

struct JumpReport {
  std::string text;          // one line per finding, each ending in '\n'
  std::size_t findings = 0;  // the number of those lines
  std::size_t errors = 0;    // the findings that stop the operation
};

// How findings are labelled: not at all (brenlo check), or as warnings and
// errors of the operation about to run (strict: every finding an error).
enum class Severity { kNone, kOperation, kStrict };

// Whether `finding` stops settings.operation when not --strict.
bool FindingStops(const OperationSettings& settings, const CTextEdit::JumpFinding& finding);

// Checks `text` as settings.operation would read it and formats the
// findings. Before delete-numbers the findings that only a renumbering
// brings about are left out. Fails only for lack of memory.
// REQUIRES: ChecksJumps(settings.operation) or settings.operation is
// kComment; text is NUL-terminated.
Status CheckJumpsOf(const OperationSettings& settings, const char16_t* text, const std::string& fileName,
                    Severity severity, JumpReport* report);

// Formats `findings`, those CheckJumps found for `text` with the object set
// up for settings.operation (CTextEdit::RunFindings of its run), as
// CheckJumpsOf does. Fails only for lack of memory.
// REQUIRES: ChecksJumps(settings.operation); text is NUL-terminated.
Status ReportFindings(const OperationSettings& settings, const char16_t* text, const std::string& fileName,
                      Severity severity, const std::vector<CTextEdit::JumpFinding>& findings, JumpReport* report);

// CheckJumpsOf for --control auto, with the forms the program shows
// declared: fills settings->detected with them (as
// CTextEdit::DetectControlForms gives them) and `report` with the findings
// CheckJumpsOf gives once they are declared, reading the text once where
// it shows none. Fails only for lack of memory.
// REQUIRES: ChecksJumps(settings->operation), settings->control is
// Control::kAuto; text is NUL-terminated.
Status DetectAndCheckJumpsOf(OperationSettings* settings, const char16_t* text, const std::string& fileName,
                             Severity severity, JumpReport* report);

// CheckJumpsOf on a thread of its own, so that checking a large program
// overlaps the operation's worker instead of adding to its time: both only
// read the text, each with its own CTextEdit.
//
// The owner keeps `text` unchanged until Wait has returned (the result of
// the operation is encoded over the input text, so the sink waits first).
// Wait, and the destructor, may be called from any one thread at a time.
class BackgroundCheck {
 public:
  // Starts the check on a thread of its own, or checks at once instead for
  // a text of fewer than kOwnThread characters (starting a thread costs
  // more than checking it) and when no thread can start. `length` is the
  // text's length.
  static constexpr std::size_t kOwnThread = std::size_t{1} << 16;
  BackgroundCheck(const OperationSettings& settings, const char16_t* text, std::size_t length, std::string fileName,
                  Severity severity);
  // A check that has already ended with `done` (DetectAndCheckJumpsOf).
  explicit BackgroundCheck(JumpReport done);
  // DetectAndCheckJumpsOf instead, on a thread of its own as above: the
  // forms settings.control auto declares for the text are detected() once
  // Wait has returned Ok. For an operation that runs meanwhile with forms
  // of its own guess: its result stands only if the guess was detected().
  // REQUIRES: settings.control is Control::kAuto and
  // ChecksJumps(settings.operation).
  struct Detecting {};
  BackgroundCheck(Detecting, const OperationSettings& settings, const char16_t* text, std::size_t length,
                  std::string fileName, Severity severity);
  ~BackgroundCheck();
  BackgroundCheck(const BackgroundCheck&) = delete;
  BackgroundCheck& operator=(const BackgroundCheck&) = delete;

  // Waits until the check has ended and gives its outcome; the report is
  // valid once Wait has returned Ok.
  Status Wait();
  JumpReport& report() { return report_; }
  // Whether this detects the forms (Detecting), and the forms it detected.
  bool detects() const { return detects_; }
  JumpFormSet detected() const { return settings_.detected; }

 private:
  BackgroundCheck(bool detects, const OperationSettings& settings, const char16_t* text, std::size_t length,
                  std::string fileName, Severity severity);
  void Check();

  OperationSettings settings_;  // detected is filled in by a Detecting check
  const char16_t* const text_ = nullptr;
  const std::string fileName_;
  const Severity severity_ = Severity::kNone;
  const bool detects_ = false;
  Status status_ = Status::Ok();
  JumpReport report_;
  std::thread thread_;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_JUMP_REPORT_H_
