// RecordingHost on Brenlo's own messaging layer.

#include "tests/support/recording_host.h"

namespace brenlo::test {
namespace {

// The context is the RecordingHost that its constructor passed as `this`, so the object must stay
// at one address while the window exists.
LRESULT RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
  static_cast<RecordingHost*>(context)->Record(msg, wParam, lParam);
  return 0;
}

}  // namespace

RecordingHost::RecordingHost() { hwnd_ = CreateHostWindow(&RecordingProc, this); }

RecordingHost::~RecordingHost() { Destroy(); }

void RecordingHost::Destroy() {
  if (hwnd_ != nullptr) DestroyHostWindow(hwnd_);
  // A null handle turns the destructor's call after an explicit Destroy into a no-op.
  hwnd_ = nullptr;
}

int RecordingHost::PumpPending(int waitMs) { return PumpHostMessages(waitMs); }

}  // namespace brenlo::test
