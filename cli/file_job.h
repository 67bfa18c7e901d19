// One input, from its bytes to its written output: read, decode, run the
// operation on the calling thread's HostWindow, encode, write.
//
// Nothing the user owns changes unless every step succeeded: -i and -o write
// only a complete result (through a temporary file and a rename), and for
// standard output the job hands its bytes back to the caller, which writes
// them in input order and only for a job that succeeded.
//
// A file that the operation leaves as it was is not written at all: -i
// keeps the very file (its inode and times), so links and build tools see
// no change.
//
// Memory: the input's bytes are decoded in their own block, and the result
// is encoded back into that same block while WM_TEXTEDIT_RESULT is handled,
// so a run holds at most two copies of the text: its own and the library's.
//
// Jumps: renumber and delete-numbers judge the text's jumps
// (cli/jump_report.h) and hand the findings back as warnings, or as errors
// that stop the job before anything is encoded or written. With the
// program-aware reading the run itself finds them, from the one reading it
// works on (CTextEdit::SetRunFindings); under --control auto it starts on
// the forms most programs show and runs again, the first result dropped,
// for a program whose findings name another form (with a progress line
// the forms are found first). With --literal a check runs on a thread
// beside the library's worker, its arrays (an int per line) held
// meanwhile besides the two copies of the text. For check the findings are
// the job's whole output.
//
// Thread rules: RunJob runs on the thread that owns `host`; jobs on different
// threads share nothing.
#ifndef BRENLO_CLI_FILE_JOB_H_
#define BRENLO_CLI_FILE_JOB_H_

#include <cstddef>
#include <string>

#include "cli/big_buffer.h"
#include "cli/host_window.h"
#include "cli/options.h"
#include "cli/status.h"

namespace brenlo::cli {

// Where a job's output goes.
// kCheck and kDiff write nothing: they tell whether (and how) the file
// would change.
enum class OutputMode { kStdout, kFile, kInPlace, kCheck, kDiff };

struct JobSettings {
  OperationSettings operation;
  EncodingChoice encoding = EncodingChoice::kAuto;
  ProgressMode progress = ProgressMode::kAuto;
  OutputMode output = OutputMode::kStdout;
  std::string outputPath;  // for kFile
  bool strict = false;     // a jump finding stops renumber and delete-numbers
};

struct JobResult {
  Status status = Status::Ok();
  // For standard error ahead of `status`: the jump findings of renumber and
  // delete-numbers, each line complete.
  std::string diagnostics;
  // check: the findings, for standard output; `findings` tells whether
  // there were any (the run then exits 1).
  std::string report;
  bool findings = false;
  // kStdout: the output is the first `size` bytes of `bytes`.
  BigBuffer bytes;
  std::size_t size = 0;
  // The operation changed the text (--check, --diff: the file would change;
  // -i). Left false for the other outputs, which do not ask.
  bool changed = false;
  // The failure was reading or writing a file (the run then exits 3).
  bool fileError = false;
};

// The name messages use for an input: "standard input" for "-".
std::string DisplayName(const std::string& input);

// Handles `input` ("-" for standard input) as `settings` say.
JobResult RunJob(HostWindow& host, const std::string& input, const JobSettings& settings);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_FILE_JOB_H_
