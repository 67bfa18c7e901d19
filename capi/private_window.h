// PrivateWindow: the window an operation of the C interface reports to,
// created for one call on the calling thread and destroyed before the call
// returns, so that a host of the C interface needs no window of its own.
// On Linux a window of the library's messaging layer; on Windows a
// message-only window of a class the library registers. CMake picks the
// file (private_window_posix.cc or private_window_win32.cc).
//
// A message sent from the window's own thread reaches the listener at
// once, inside the send; one sent from another thread (a worker) or posted
// reaches it inside PumpUntil.
//
// Threads: create, pump and destroy on one thread; the listener runs
// there and outlives the window.
#ifndef BRENLO_CAPI_PRIVATE_WINDOW_H_
#define BRENLO_CAPI_PRIVATE_WINDOW_H_

#include "engine/TextEdit.h"

namespace brenlo::capi {

// Receives the window's messages (on Windows those from WM_USER on).
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) noexcept = 0;
};

class PrivateWindow {
 public:
  // hwnd() is null when no window could be created.
  explicit PrivateWindow(WindowListener& listener);
  // Drops whatever is still queued for the window.
  ~PrivateWindow();
  PrivateWindow(const PrivateWindow&) = delete;
  PrivateWindow& operator=(const PrivateWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Waits for messages and dispatches them until `done` is true.
  // REQUIRES: the window's thread; a message that sets `done` will come.
  void PumpUntil(const bool& done);

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace brenlo::capi

#endif  // BRENLO_CAPI_PRIVATE_WINDOW_H_
