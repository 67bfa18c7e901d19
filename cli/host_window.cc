#include "cli/host_window.h"

#include <climits>
#include <new>
#include <utility>

#include "cli/library_text.h"

namespace brenlo::cli {

namespace {

Status NoResult() {
  return Status::Error(
      "the operation ended without a result, most likely for lack of memory; the file was "
      "left as it was. Free some memory and try again");
}

int Clamp(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// True for the operations that start a library worker and report only by
// message.
bool RunsOnWorker(Operation op) {
  return op == Operation::kRenumber || op == Operation::kDeleteNumbers || op == Operation::kTab ||
         op == Operation::kCompact;
}

// Sets `edit` up for `s.operation` and calls it: a worker operation returns
// once its worker has started, a synchronous one once its result was
// handled. `lines` sets the interval of the progress ticks; 0 asks for
// none worth sending (one in millions of lines). Returns the library's
// status code; throws std::bad_alloc where the library does.
int Call(CTextEdit& edit, const OperationSettings& s, const char16_t* hostText, std::size_t lines) {
  const WCHAR* text = ToLibrary(hostText);
  switch (s.operation) {
    case Operation::kRenumber:
      edit.InitMapTables();
      ApplyLineNumberSettings(edit, s);
      edit.SetCodeLienCount(lines == 0 ? INT_MAX : Clamp(lines));
      return edit.AddLineNo(text);
    case Operation::kDeleteNumbers:
      edit.InitMapTables();
      // Deleting reads the address, keyword, forms and block-skip
      // settings of these, and none of the numbering ones.
      ApplyLineNumberSettings(edit, s);
      edit.SetCodeLienCount(lines == 0 ? INT_MAX : Clamp(lines));
      return edit.DeleteLineNo(text);
    default: break;
  }
  // The block transforms: comments, marks and word spacing read the text
  // with the same reading and characters.
  ApplyTransformSettings(edit, s);
  switch (s.operation) {
    case Operation::kTab: return edit.NormalMode(text);
    case Operation::kCompact: return edit.CompactMode(text);
    case Operation::kComment: return edit.AddComment(text);
    case Operation::kUncomment: return edit.DeleteComment(text);
    case Operation::kSkip: return edit.AddSkipChar(text);
    case Operation::kUnskip: return edit.DeleteSkipChar(text);
    case Operation::kSpace: return edit.AddSpaceChar_NOMT(text);
    case Operation::kUpper: return edit.MakeUpperChar(text);
    case Operation::kLower: return edit.MakeLowerChar(text);
    case Operation::kDeleteEmpty: return edit.DeleteEmptyLine(text);
    default: break;  // kCheck is excluded by REQUIRES: no result text to wait for
  }
  return -1;
}

}  // namespace

HostWindow::HostWindow() : window_(*this) {}

HostWindow::~HostWindow() = default;

void HostWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages outside a run, or after its result (posted ticks), are stale.
  if (run_.sink == nullptr || run_.done) return;
  switch (msg) {
    case WM_TEXTEDIT_BEGIN:
      if (run_.progress != nullptr) run_.progress->OnBegin();
      break;
    case WM_TEXTEDIT_PROGRESS:
      if (run_.progress != nullptr) run_.progress->OnTick();
      break;
    case WM_TEXTEDIT_RESULT:
      if (wParam == TEXTEDIT_RESULT_TEXT) {
        run_.done = true;
        if (run_.sink->WantsFindings()) run_.sink->TakeFindings(last_->RunFindings());
        run_.status = run_.sink->Take(FromLibrary(reinterpret_cast<const WCHAR*>(lParam)), last_->ResultLength());
      } else if (wParam == TEXTEDIT_RESULT_FAILED) {
        run_.done = true;
        run_.status = NoResult();
      }
      break;
    default: break;
  }
}

Status HostWindow::Run(const OperationSettings& s, const char16_t* text, std::size_t length, std::size_t lines,
                       ProgressListener* progress, ResultSink& sink) {
  if (window_.hwnd() == nullptr) return Status::Error("no host window could be created");
  last_.reset();
  last_ = std::make_unique<CTextEdit>();
  CTextEdit& edit = *last_;
  edit.SetHWnd(window_.hwnd());
  edit.SetFailureNotice(true);
  // The worker runs on this thread, which would only wait for it: no thread
  // to start and no message to carry between threads, for every file of a
  // batch. NormalMode posts a tick for every token, which would pile up in
  // the queue until the run ends: it keeps its own thread, drained by the
  // pump as it runs.
  edit.SetWorkerOnCaller(s.operation != Operation::kTab);
  // Nothing here reads the line map, which a large program-aware
  // renumbering would otherwise fill on one thread.
  edit.SetLineMapSkipped(true);
  edit.SetRunFindings(sink.WantsFindings());
  edit.SetResultLengthNoted(true);              // the sinks take the text without measuring it
  edit.SetTextLength(ToLibrary(text), length);  // nor does the library measure it
  run_ = Current{};
  run_.sink = &sink;
  if (SendsProgress(s.operation)) run_.progress = progress;

  int code = -1;
  try {
    // Without a listener, each tick would be a round trip between threads
    // for nothing.
    code = Call(edit, s, text, run_.progress != nullptr ? lines : 0);
  } catch (const std::bad_alloc&) {
    code = -1;  // a synchronous operation ran out of storage and sent nothing
  }
  // A worker sends its result or the failure notice; on this thread, or
  // when no thread could start, it came during the call already.
  if (code == 0 && RunsOnWorker(s.operation)) window_.PumpUntil(run_.done);
  // Ticks that a worker posted before its result wait behind it; drop them
  // now, so that they cannot reach the next run. Only NormalMode posts any:
  // for the others the queue is empty, and asking costs a wait in the
  // kernel on every file of a batch.
  if (run_.done && s.operation == Operation::kTab) window_.DispatchPending();
  Status status = run_.done ? std::move(run_.status) : NoResult();
  run_ = Current{};
  return status;
}

}  // namespace brenlo::cli
