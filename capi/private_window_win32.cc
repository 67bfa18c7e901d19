// PrivateWindow as a message-only window (Windows). Its class is
// registered once, for the library's own module, with the listener in the
// window's user data.

#include <windows.h>

#include "capi/private_window.h"

namespace brenlo::capi {
namespace {

constexpr wchar_t kClassName[] = L"BrenloPrivateWindow";

LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg >= WM_USER) {
    if (auto* listener = reinterpret_cast<WindowListener*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      listener->OnMessage(msg, wParam, lParam);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The module that holds this code: Brenlo.dll, not the host's program.
HINSTANCE LibraryModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Procedure), &module);
  return module;
}

bool RegisterOnce() {
  static const bool registered = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = LibraryModule();
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

PrivateWindow::PrivateWindow(WindowListener& listener) {
  if (!RegisterOnce()) return;
  hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, LibraryModule(), &listener);
}

PrivateWindow::~PrivateWindow() {
  if (hwnd_ == nullptr) return;
  // Posts still queued (progress ticks behind the result) would otherwise
  // wait in this thread's queue for a window that is gone.
  MSG m;
  while (PeekMessageW(&m, hwnd_, 0, 0, PM_REMOVE)) {
  }
  DestroyWindow(hwnd_);
}

void PrivateWindow::PumpUntil(const bool& done) {
  while (!done) {
    // PeekMessageW also handles the messages other threads send; the wait
    // returns for any that came in since the last look.
    MSG m;
    while (!done && PeekMessageW(&m, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (!done) MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0);
  }
}

}  // namespace brenlo::capi
