// MessageWindow: one window of the platform's messaging and the pump of its
// thread. CMake picks the file that implements it: on Linux
// message_window_posix.cc, a window of the library's own messaging layer
// (platform/host_api.h: CreateHostWindow, PumpHostMessages); on Windows
// message_window_win32.cc, a real message-only window and a loop that waits
// with MsgWaitForMultipleObjectsEx and dispatches with PeekMessageW.
//
// The handler gets the application's messages (WM_USER and above), which
// are all the library sends; on Windows the system's own messages to the
// window (creation, destruction) go to DefWindowProcW.
//
// Ownership and threads: the window belongs to the thread that creates the
// object, and the handler runs only on that thread: inside a message sent
// from it, or inside PumpUntil and DispatchPending, which only that thread
// calls. The handler must outlive the window. Destroying the object
// destroys the window; messages still queued for it are dropped.
#ifndef BRENLO_CLI_MESSAGE_WINDOW_H_
#define BRENLO_CLI_MESSAGE_WINDOW_H_

#include "engine/TextEdit.h"

namespace brenlo::cli {

// Receives every message of a MessageWindow, on the window's thread.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  virtual void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

class MessageWindow {
 public:
  // Creates the window on the calling thread; hwnd() is null when the
  // platform could not create one.
  explicit MessageWindow(MessageHandler& handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Waits for messages and dispatches them until `done` is true; the
  // handler sets it. Returns at once when it is true already.
  // REQUIRES: called on the window's thread; a message that sets `done`
  // will come.
  void PumpUntil(const bool& done);

  // Dispatches every message already pending, without waiting for more.
  // REQUIRES: called on the window's thread.
  void DispatchPending();

 private:
  // The window procedure of the platform's file, a nested class so that it
  // reaches the handler.
  struct Platform;

  MessageHandler& handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_MESSAGE_WINDOW_H_
