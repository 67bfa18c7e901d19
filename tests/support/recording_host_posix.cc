// RecordingHost on Brenlo's own messaging layer.

#include <chrono>

#include "tests/support/recording_host.h"

namespace brenlo::test {
namespace {

LRESULT RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
  static_cast<RecordingHost*>(context)->Record(msg, wParam, lParam);
  return 0;
}

}  // namespace

RecordingHost::RecordingHost() { hwnd_ = CreateHostWindow(&RecordingProc, this); }

RecordingHost::~RecordingHost() { Destroy(); }

void RecordingHost::Destroy() {
  if (hwnd_ != nullptr) DestroyHostWindow(hwnd_);
  hwnd_ = nullptr;
}

bool RecordingHost::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    PumpHostMessages(static_cast<int>(left));
  }
  return true;
}

int RecordingHost::PumpPending(int waitMs) { return PumpHostMessages(waitMs); }

}  // namespace brenlo::test
