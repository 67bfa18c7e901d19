// The fuzz targets' host window.

#include "fuzz/fuzz_host.h"

#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/worker_count.h"

namespace brenlo::fuzz {
namespace {

LRESULT HostProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
  static_cast<FuzzHost*>(context)->Record(msg, wParam, lParam);
  return 0;
}

// How long one wait for a message, or for the workers' end, lasts before
// the other is looked at again.
constexpr int kPumpSliceMs = 5;
constexpr int kHangMs = 60000;

}  // namespace

FuzzHost::FuzzHost() {
  // A wait whose time is already up (a pump with timeout 0 finding nothing)
  // still sleeps for the thread's timer slack, 50 microseconds by default,
  // which would dominate an input; the workers inherit the setting.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  hwnd_ = CreateHostWindow(&HostProc, this);
}

FuzzHost::~FuzzHost() { DestroyHostWindow(hwnd_); }

void FuzzHost::Clear() {
  trace_.clear();
  result_.clear();
  malformed_ = false;
}

void FuzzHost::Record(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TEXTEDIT_BEGIN: trace_ += 'B'; break;
    case WM_TEXTEDIT_PROGRESS: trace_ += 'P'; break;
    case WM_TEXTEDIT_RESULT: {
      trace_ += 'R';
      const WCHAR* text = reinterpret_cast<const WCHAR*>(lParam);
      if (wParam != TEXTEDIT_RESULT_TEXT || text == nullptr) malformed_ = true;
      result_ = text != nullptr ? Text(text) : Text();  // copied while handled
      break;
    }
    default: trace_ += '?';
  }
}

bool FuzzHost::Finish(bool drainPosts) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kHangMs);
  auto resultCame = [this] { return trace_.find('R') != std::string::npos; };
  // Until every worker has ended: before the result, wait for messages;
  // after it, wait for the worker's end (it frees its output first) and
  // still dispatch what comes, so that a second result would be seen.
  for (;;) {
    const bool came = resultCame();
    if (testing::WaitForWorkersIdle(came ? kPumpSliceMs : 0)) break;
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "fuzz host: a worker is still running %d ms after its operation began\n", kHangMs);
      std::abort();
    }
    PumpHostMessages(came ? 0 : kPumpSliceMs);
  }
  // Ticks posted before the worker ended are queued by now.
  if (drainPosts || !resultCame()) {
    while (PumpHostMessages(0) > 0) {
    }
  }
  return resultCame();
}

}  // namespace brenlo::fuzz
