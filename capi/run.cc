#include "capi/run.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "capi/private_window.h"
#include "engine/frames.h"
#include "engine/text_scan.h"

namespace brenlo::capi {
namespace {

// What the private window hears during one run.
class RunListener final : public WindowListener {
 public:
  // `expectedTicks`: the ticks a numbering run sends in all (the fraction
  // is theirs), or 0 when the operation cannot tell.
  RunListener(const brenlo_handle& handle, ResultSink& sink, bool measured, std::size_t expectedTicks)
      : handle_(handle), sink_(sink), measured_(measured), expectedTicks_(expectedTicks) {}

  void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) noexcept override {
    if (done_) return;  // ticks queued behind the result
    switch (msg) {
      case WM_TEXTEDIT_BEGIN: Report(); break;
      case WM_TEXTEDIT_PROGRESS:
        ++ticks_;
        Report();
        break;
      case WM_TEXTEDIT_RESULT:
        done_ = true;
        if (wParam != TEXTEDIT_RESULT_TEXT) break;  // the failure notice
        try {
          taken_ = sink_.Take(reinterpret_cast<const WCHAR*>(lParam), &fault_);
          refused_ = !taken_;
        } catch (...) {
          taken_ = false;  // storage ran out while the sink copied
        }
        break;
      default: break;
    }
  }

  const bool& done() const { return done_; }
  bool taken() const { return taken_; }
  bool refused() const { return refused_; }
  const TextFault& fault() const { return fault_; }

 private:
  void Report() const {
    if (handle_.progress == nullptr) return;
    double fraction = -1.0;
    if (measured_) {
      fraction = expectedTicks_ == 0 ? 1.0 : std::min(1.0, static_cast<double>(ticks_) / expectedTicks_);
    }
    handle_.progress(handle_.progressContext, ticks_ == 0 ? 0.0 : fraction, ticks_);
  }

  const brenlo_handle& handle_;
  ResultSink& sink_;
  const bool measured_;
  const std::size_t expectedTicks_;
  std::uint64_t ticks_ = 0;
  bool done_ = false;
  bool taken_ = false;
  bool refused_ = false;
  TextFault fault_;
};

int Clamp(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

brenlo_status FailCancelled(brenlo_handle& handle, const char* name) {
  return Fail(handle, BRENLO_CANCELLED,
              std::string(name) +
                  " was cancelled (brenlo_cancel) before it returned, so it gives no result; call it again for one");
}

brenlo_status RunOperation(brenlo_handle& handle, const Operation& op, const WCHAR* text, ResultSink& sink) {
  CTextEdit& edit = *handle.edit;
  std::size_t expectedTicks = 0;
  std::size_t length = 0;
  if (op.numbering) {
    const TextShape shape = MeasureText(text);
    const std::size_t lines = shape.lines;
    length = shape.length;
    const int expected = handle.expectedLines > 0 ? handle.expectedLines : Clamp(lines);
    edit.SetCodeLienCount(expected);
    expectedTicks = ProgressTicker::TicksFor(lines, expected);
    edit.InitMapTables();
  }
  RunListener listener(handle, sink, op.numbering, expectedTicks);
  {
    PrivateWindow window(listener);
    if (window.hwnd() == nullptr) {
      return Fail(handle, BRENLO_OUT_OF_MEMORY,
                  std::string("no window could be created to receive the result of ") + op.name +
                      " (the system is out of resources); nothing was changed. Free some resources and try again");
    }
    edit.SetHWnd(window.hwnd());
    int code = -1;
    // Measured above for the ticks: the operation need not measure it
    // again. Told for this run only, since the text goes when it returns.
    if (op.numbering) edit.SetTextLength(text, length);
    try {
      code = op.call(edit, text);
    } catch (const std::bad_alloc&) {
      code = -1;  // a synchronous operation sent nothing
    }
    // A worker ends with its result or the failure notice, both sent; when
    // its thread could not start, the notice came during the call.
    if (code == 0 && op.onWorker) window.PumpUntil(listener.done());
    edit.SetTextLength(nullptr, 0);
    edit.SetHWnd(nullptr);
  }
  if (op.numbering) edit.InitMapTables();  // its positions point into freed texts

  if (handle.cancel.load()) return FailCancelled(handle, op.name);
  if (listener.refused()) {
    const TextFault& fault = listener.fault();
    return Fail(handle, BRENLO_BAD_TEXT,
                "the result of " + std::string(op.name) + " holds " + DescribeFault(fault) + " at code unit " +
                    std::to_string(fault.offset) + " (line " + std::to_string(fault.line) +
                    "), which UTF-8 cannot hold: the operation took one half of a character beyond U+FFFF out "
                    "(the plain unskip does, with a skip mark beyond U+FFFF). Use a setting within U+FFFF, the "
                    "program-aware reading, or the _utf16 call");
  }
  if (!listener.taken()) return FailOutOfMemory(handle, op.doing);
  return Succeed(handle);
}

}  // namespace brenlo::capi
