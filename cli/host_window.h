// HostWindow: runs one library operation at a time for the command line, on
// a window of its own: one CTextEdit per run, the setters the operation
// reads, and the pump that waits for its WM_TEXTEDIT_RESULT.
//
// HostWindow owns one window on the thread that creates it; every Run on it
// must come from that thread (the window's handler runs only there). Each
// Run builds a new CTextEdit, so operations share no settings or tables. The
// object of the last run is kept until ReleaseLast, the next Run or the
// destructor: the tables of a large renumbering hold a million entries, and
// freeing them can wait until the result has been written. What differs
// between platforms (the window and its pump) is cli/message_window.h.
//
// How a run ends:
//   * Every object has the library's failure notice on: a worker that cannot
//     finish (storage exhausted, or no thread could start) sends one
//     WM_TEXTEDIT_RESULT with TEXTEDIT_RESULT_FAILED instead of its result,
//     and DeleteLineNo sends it instead of a partial text. So every worker
//     run (renumber, delete-numbers, tab, compact) ends with exactly one
//     WM_TEXTEDIT_RESULT, and the pump waits for it without a time limit.
//   * Synchronous operations (comment, uncomment, skip, unskip, space, upper,
//     lower, delete-empty) have handled their result when the call returns;
//     a call that returns -1 or throws std::bad_alloc sent none (storage
//     exhausted). `space` uses AddSpaceChar_NOMT, the same spacing worker run
//     on this thread, which sends the notice and returns -1 when it fails.
//   * The worker operations but NormalMode run their worker on the
//     window's thread (CTextEdit::SetWorkerOnCaller): its messages are
//     handled during the call, and no thread starts for a file.
//   * A run without its result fails with one message for the file; the
//     sink has then taken nothing.
//   * Progress ticks that come after the result (NormalMode posts one per
//     token; no other operation posts) are drained and ignored before Run
//     returns.
//
// `check` is no library operation with a result text: it calls CheckJumps
// on an object set up by ApplyLineNumberSettings (see cli/jump_report.h),
// and never comes to HostWindow::Run.
#ifndef BRENLO_CLI_HOST_WINDOW_H_
#define BRENLO_CLI_HOST_WINDOW_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "cli/message_window.h"
#include "cli/operation.h"
#include "cli/status.h"
#include "engine/TextEdit.h"

namespace brenlo::cli {

// Receives WM_TEXTEDIT_BEGIN and the progress ticks of the numbering
// operations, on the window's thread.
class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  virtual void OnBegin() = 0;
  virtual void OnTick() = 0;
};

// Takes the result while WM_TEXTEDIT_RESULT is handled: `text` is valid only
// during the call, so the sink copies or encodes it there; `length` is its
// length, as the library noted it (CTextEdit::SetResultLengthNoted). Called
// at most once a run, and only with a complete result.
//
// A sink that WantsFindings() gets, for renumber and delete-numbers with
// the program-aware reading, what CheckJumps finds for the input, from the
// run's own reading (CTextEdit::SetRunFindings): TakeFindings comes just
// before Take, on the same thread.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual Status Take(const char16_t* text, std::size_t length) = 0;
  virtual bool WantsFindings() const { return false; }
  virtual void TakeFindings(const std::vector<CTextEdit::JumpFinding>& /*findings*/) {}
};

class HostWindow : private MessageHandler {
 public:
  // Creates the window on the calling thread.
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Runs one operation on `text` and returns once `sink` has taken the
  // result, or with an error when no complete result came. `length` is the
  // text's length, which the library then need not measure; `lines` is the
  // number of lines of `text` (a last one without '\n' included), which
  // the numbering operations' progress is measured by; `progress` may be
  // null.
  // REQUIRES: called on the window's thread; settings.operation is not
  // kCheck; text is NUL-terminated at text + length and stays unchanged
  // until the sink is called (the sink itself may reuse its storage: the
  // library no longer reads the input then).
  Status Run(const OperationSettings& settings, const char16_t* text, std::size_t length, std::size_t lines,
             ProgressListener* progress, ResultSink& sink);

  // Destroys the object of the last run, if any.
  void ReleaseLast() { last_.reset(); }

 private:
  void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The run in progress, touched only on the window's thread. `sink` is
  // null between runs; `progress` is null unless the operation sends
  // progress and the caller listens.
  struct Current {
    ResultSink* sink = nullptr;
    ProgressListener* progress = nullptr;
    bool done = false;  // WM_TEXTEDIT_RESULT has come
    Status status = Status::Ok();
  };

  MessageWindow window_;
  std::unique_ptr<CTextEdit> last_;
  Current run_;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_HOST_WINDOW_H_
