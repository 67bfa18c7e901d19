// MessageWindow: one window of the platform's messaging and the pump of its
// thread, the one part of the command-line host that differs between
// platforms. On Linux it is a window of the library's own messaging layer
// (platform/host_api.h: CreateHostWindow, PumpHostMessages); a Windows build
// gives the same class a real window and a GetMessage/DispatchMessage loop
// in a file of its own.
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
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);

  MessageHandler& handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_MESSAGE_WINDOW_H_
