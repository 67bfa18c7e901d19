// PrivateWindow on the library's own messaging layer (Linux).

#include "capi/private_window.h"

namespace brenlo::capi {
namespace {

LRESULT Deliver(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
  static_cast<WindowListener*>(context)->OnMessage(msg, wParam, lParam);
  return 0;
}

}  // namespace

PrivateWindow::PrivateWindow(WindowListener& listener) : hwnd_(CreateHostWindow(&Deliver, &listener)) {}

PrivateWindow::~PrivateWindow() {
  if (hwnd_ != nullptr) DestroyHostWindow(hwnd_);  // drops its queued posts
}

void PrivateWindow::PumpUntil(const bool& done) {
  while (!done) PumpHostMessages(-1);
}

}  // namespace brenlo::capi
