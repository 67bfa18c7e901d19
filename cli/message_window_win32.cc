// MessageWindow on Windows: a message-only window (parent HWND_MESSAGE) of a
// class registered once per process, on the thread that creates it.
//
// The library's workers reach the window with SendMessageW (begin, progress,
// result) and PostMessageW (NormalMode's ticks). A sent message from another
// thread is dispatched inside PeekMessageW and never returned by it, so the
// pump cannot wait in GetMessageW, which would go on waiting after the
// result has been handled. It waits in MsgWaitForMultipleObjectsEx for any
// input instead, sent messages included, and then dispatches everything
// pending: no polling, no time limit.

#include "cli/message_window.h"

namespace brenlo::cli {

namespace {

constexpr wchar_t kClassName[] = L"BrenloCliMessageWindow";

HINSTANCE ThisModule() { return GetModuleHandleW(nullptr); }

}  // namespace

struct MessageWindow::Platform {
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg >= WM_USER && window != nullptr) {
      window->handler_.OnMessage(msg, wParam, lParam);
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  // Registers the class on first use (thread-safe through the static's
  // initialisation). True when the class exists.
  static bool EnsureClass() {
    static const bool registered = [] {
      WNDCLASSEXW wc = {};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &Procedure;
      wc.hInstance = ThisModule();
      wc.lpszClassName = kClassName;
      return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
  }
};

MessageWindow::MessageWindow(MessageHandler& handler) : handler_(handler) {
  if (!Platform::EnsureClass()) return;
  hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), this);
}

MessageWindow::~MessageWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

void MessageWindow::PumpUntil(const bool& done) {
  while (!done) {
    DispatchPending();
    if (done) return;
    // Input already queued counts too (MWMO_INPUTAVAILABLE), so nothing
    // that came between the dispatch and the wait is missed.
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void MessageWindow::DispatchPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&m);
  }
}

}  // namespace brenlo::cli
