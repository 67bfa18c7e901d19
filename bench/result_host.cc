// ResultHost on Brenlo's own messaging layer.

#include "bench/result_host.h"

#include "engine/worker_count.h"

namespace brenlo::bench {

std::size_t TextLength(const WCHAR* text) {
  const WCHAR* p = text;
  while (*p != 0) ++p;
  return static_cast<std::size_t>(p - text);
}

ResultHost::ResultHost() { hwnd_ = CreateHostWindow(&ResultHost::Procedure, this); }

ResultHost::~ResultHost() {
  if (hwnd_ != nullptr) DestroyHostWindow(hwnd_);
}

void ResultHost::Arm() {
  hasResult_ = false;
  begins_ = 0;
  ticks_ = 0;
}

LRESULT ResultHost::Procedure(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
  ResultHost& host = *static_cast<ResultHost*>(context);
  switch (msg) {
    case WM_TEXTEDIT_RESULT: {
      if (wParam != TEXTEDIT_RESULT_TEXT || lParam == 0) break;  // not a result text
      const WCHAR* text = reinterpret_cast<const WCHAR*>(lParam);
      host.kept_.assign(text, TextLength(text));
      host.copiedAt_ = Clock::now();
      host.hasResult_ = true;
      break;
    }
    case WM_TEXTEDIT_BEGIN: ++host.begins_; break;
    case WM_TEXTEDIT_PROGRESS: ++host.ticks_; break;
    default: break;
  }
  return 0;
}

bool ResultHost::PumpUntilResult() {
  // A worker that sent its result waits for this pump, so it cannot have
  // ended meanwhile: all workers idle and nothing queued means none will come.
  constexpr int kIdleCheckMs = 200;
  while (!hasResult_) {
    if (PumpHostMessages(kIdleCheckMs) == 0 && brenlo::testing::WaitForWorkersIdle(0)) {
      PumpHostMessages(0);
      return hasResult_;
    }
  }
  return true;
}

void ResultHost::Drain() {
  while (PumpHostMessages(0) > 0) {
  }
}

}  // namespace brenlo::bench
