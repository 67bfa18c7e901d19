// The host side of one library operation: a window of the messaging layer,
// one CTextEdit per operation, the setters each operation reads, and the
// message pump that waits for WM_TEXTEDIT_RESULT.
//
// HostWindow owns one window on the thread that creates it; every Run on it
// must come from that thread (the window's procedure runs only there). Each
// Run builds a new CTextEdit, so operations share no settings or tables. The
// object of the last run is kept until ReleaseLast, the next Run or the
// destructor: the tables of a large renumbering hold a million entries, and
// freeing them can wait until the result has been written.
//
// How a run ends:
//   * Synchronous operations (comment, uncomment, skip, unskip, space, upper,
//     lower, delete-empty) have handled their result when the call returns;
//     a call that returns -1 or throws std::bad_alloc sent none (storage
//     exhausted). `space` uses AddSpaceChar_NOMT, the same spacing worker run
//     on this thread, so that it, too, reports a missing result.
//   * Worker operations (renumber, delete-numbers, tab, compact) report only
//     by message. The pump waits for messages without a time limit, and
//     whenever none came for a short while asks WorkerWatch whether the
//     worker's thread still exists: a worker that ended without a result
//     (storage exhausted, or no thread could start) ends the run with an
//     error instead of a wait that never ends.
//   * DeleteLineNo sends the text written so far when its storage runs out.
//     Deleting never removes a line end, so a result with fewer line ends
//     than the input is such a partial text and is refused.
//   * Progress ticks that come after the result (NormalMode posts one per
//     token) are drained and ignored before Run returns.
//
// `check` is no library operation with a result text: it calls CheckJumps
// on an object set up by ApplyLineNumberSettings (see cli/jump_report.h),
// and never comes to HostWindow::Run.
#ifndef BRENLO_CLI_HOST_WINDOW_H_
#define BRENLO_CLI_HOST_WINDOW_H_

#include <cstddef>
#include <memory>
#include <string>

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
// during the call, so the sink copies or encodes it there. Sets *lineEnds to
// the number of '\n' characters it saw.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual Status Take(const char16_t* text, std::size_t* lineEnds) = 0;
};

// The input's lines, as the decoder counted them.
struct TextShape {
  std::size_t lineEnds = 0;  // '\n' characters
  std::size_t lines = 0;     // lines, a last one without '\n' included
};

class HostWindow {
 public:
  // Creates the window on the calling thread.
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Runs one operation on `text` and returns once `sink` has taken the
  // result, or with an error when no complete result came. `shape` describes
  // `text`; `progress` may be null.
  // REQUIRES: called on the window's thread; settings.operation is not
  // kCheck; text is NUL-terminated and stays
  // unchanged until the sink is called (the sink itself may reuse its
  // storage: the library no longer reads the input then).
  Status Run(const OperationSettings& settings, const char16_t* text, TextShape shape, ProgressListener* progress,
             ResultSink& sink);

  // Destroys the object of the last run, if any.
  void ReleaseLast() { last_.reset(); }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);
  void Handle(UINT msg, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  std::unique_ptr<CTextEdit> last_;
  // The current run's state, touched only on the window's thread.
  bool running_ = false;
  bool done_ = false;
  bool countTicks_ = false;
  ProgressListener* progress_ = nullptr;
  ResultSink* sink_ = nullptr;
  Status resultStatus_ = Status::Ok();
  std::size_t resultLineEnds_ = 0;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_HOST_WINDOW_H_
