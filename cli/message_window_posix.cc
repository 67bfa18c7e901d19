// MessageWindow on the library's own messaging layer (Linux).

#include "cli/message_window.h"

namespace brenlo::cli {

struct MessageWindow::Platform {
  static LRESULT Procedure(HWND, UINT msg, WPARAM wParam, LPARAM lParam, void* context) {
    static_cast<MessageWindow*>(context)->handler_.OnMessage(msg, wParam, lParam);
    return 0;
  }
};

MessageWindow::MessageWindow(MessageHandler& handler)
    : handler_(handler), hwnd_(CreateHostWindow(&Platform::Procedure, this)) {}

MessageWindow::~MessageWindow() {
  if (hwnd_ != nullptr) DestroyHostWindow(hwnd_);
}

void MessageWindow::PumpUntil(const bool& done) {
  while (!done) PumpHostMessages(-1);
}

void MessageWindow::DispatchPending() {
  while (PumpHostMessages(0) > 0) {
  }
}

}  // namespace brenlo::cli
