#include "cli/host_window.h"

#include <climits>
#include <new>
#include <type_traits>

#include "cli/worker_watch.h"

namespace brenlo::cli {

static_assert(std::is_same_v<WCHAR, char16_t>, "the host passes UTF-16 text as char16_t");

namespace {

// How long the pump waits for a message before it looks whether the worker
// still runs. Only a worker that died without a result waits this long.
constexpr int kWatchIntervalMs = 50;

Status NoResult() {
  return Status::Error(
      "the operation ended without a result, most likely for lack of memory; the file was "
      "left as it was. Free some memory and try again");
}

int Clamp(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

HostWindow::HostWindow() { hwnd_ = CreateHostWindow(&HostWindow::Procedure, this); }

HostWindow::~HostWindow() {
  if (hwnd_ != nullptr) DestroyHostWindow(hwnd_);
}

LRESULT HostWindow::Procedure(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
  static_cast<HostWindow*>(context)->Handle(msg, wParam, lParam);
  return 0;
}

void HostWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages outside a run, or after its result (posted ticks), are stale.
  if (!running_ || done_) return;
  switch (msg) {
    case WM_TEXTEDIT_BEGIN:
      if (countTicks_ && progress_ != nullptr) progress_->OnBegin();
      break;
    case WM_TEXTEDIT_PROGRESS:
      if (countTicks_ && progress_ != nullptr) progress_->OnTick();
      break;
    case WM_TEXTEDIT_RESULT:
      if (wParam != TEXTEDIT_RESULT_TEXT) break;
      done_ = true;
      if (lParam == 0) {
        resultStatus_ = NoResult();
        break;
      }
      resultStatus_ = sink_->Take(reinterpret_cast<const char16_t*>(lParam), &resultLineEnds_);
      break;
    default: break;
  }
}

Status HostWindow::Run(const OperationSettings& s, const char16_t* text, TextShape shape, ProgressListener* progress,
                       ResultSink& sink) {
  if (hwnd_ == nullptr) return Status::Error("no host window could be created");
  last_.reset();
  last_ = std::make_unique<CTextEdit>();
  CTextEdit& edit = *last_;
  edit.SetHWnd(hwnd_);
  running_ = true;
  done_ = false;
  countTicks_ = SendsProgress(s.operation);
  progress_ = progress;
  sink_ = &sink;
  resultStatus_ = Status::Ok();
  resultLineEnds_ = 0;

  bool worker = false;
  WorkerWatch watch;
  int code = 0;
  try {
    switch (s.operation) {
      case Operation::kRenumber:
        edit.InitMapTables();
        ApplyLineNumberSettings(edit, s);
        edit.SetCodeLienCount(Clamp(shape.lines));
        worker = true;
        code = watch.Launch([&] { return edit.AddLineNo(text); });
        break;
      case Operation::kDeleteNumbers:
        edit.InitMapTables();
        // Deleting reads the address, keyword, forms and block-skip
        // settings of these, and none of the numbering ones.
        ApplyLineNumberSettings(edit, s);
        edit.SetCodeLienCount(Clamp(shape.lines));
        worker = true;
        code = watch.Launch([&] { return edit.DeleteLineNo(text); });
        break;
      case Operation::kTab:
        worker = true;
        code = watch.Launch([&] { return edit.NormalMode(text); });
        break;
      case Operation::kCompact:
        worker = true;
        code = watch.Launch([&] { return edit.CompactMode(text); });
        break;
      case Operation::kComment:
        edit.SetCommentChar(s.commentOpen, s.commentClose, s.commentHasClose);
        code = edit.AddComment(text);
        break;
      case Operation::kUncomment:
        edit.SetCommentChar(s.commentOpen, s.commentClose, s.commentHasClose);
        code = edit.DeleteComment(text);
        break;
      case Operation::kSkip:
        edit.SetSkipChar(s.skipMark.c_str());
        code = edit.AddSkipChar(text);
        break;
      case Operation::kUnskip:
        edit.SetSkipChar(s.skipMark.c_str());
        code = edit.DeleteSkipChar(text);
        break;
      case Operation::kSpace: code = edit.AddSpaceChar_NOMT(text); break;
      case Operation::kUpper: code = edit.MakeUpperChar(text); break;
      case Operation::kLower: code = edit.MakeLowerChar(text); break;
      case Operation::kDeleteEmpty: code = edit.DeleteEmptyLine(text); break;
      case Operation::kCheck:
        code = -1;  // excluded by REQUIRES: it has no result text to wait for
        break;
    }
  } catch (const std::bad_alloc&) {
    code = -1;
  }

  if (worker && code == 0) {
    while (!done_) {
      if (PumpHostMessages(kWatchIntervalMs) == 0 && !watch.Alive()) {
        // The worker is gone; anything it sent is queued by now.
        while (PumpHostMessages(0) > 0) {
        }
        break;
      }
    }
  }
  // Ticks that a worker posted before its result wait behind it; drop them
  // now, so that they cannot reach the next run.
  while (done_ && PumpHostMessages(0) > 0) {
  }
  running_ = false;
  progress_ = nullptr;
  sink_ = nullptr;

  if (!done_) return NoResult();
  if (!resultStatus_.ok()) return resultStatus_;
  if (s.operation == Operation::kDeleteNumbers && resultLineEnds_ != shape.lineEnds) {
    return NoResult();
  }
  return Status::Ok();
}

}  // namespace brenlo::cli
