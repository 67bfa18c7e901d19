// RecordingHost: a fake host window for the tests, on both platforms.
//
// It owns one window on the thread that constructs it (on Linux a window of
// Brenlo's messaging layer, on Windows a real message-only window). Its
// procedure records each message that reaches it with its wParam and, for
// WM_TEXTEDIT_RESULT, a copy of the result text, as a host must copy it
// while it handles the message.
//
// Files: recording_host.cc holds the shared members (Record, result, Count,
// Trace, PumpUntil, PumpUntilResult); each platform file
// (recording_host_posix.cc, recording_host_win32.cc) holds only the
// constructor, the destructor, Destroy and PumpPending.
//
// Thread rules: construct, pump, read and destroy on one thread; messages may
// come from any thread. Waiting never sleeps: it blocks in the platform's own
// message wait until something arrives.
#ifndef BRENLO_TESTS_SUPPORT_RECORDING_HOST_H_
#define BRENLO_TESTS_SUPPORT_RECORDING_HOST_H_

#include <functional>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/text.h"

namespace brenlo::test {

struct Message {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool textNull = false;  // WM_TEXTEDIT_RESULT only: lParam was null
  Text text;              // WM_TEXTEDIT_RESULT only: a copy of the result
};

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Pumps the calling thread's messages until a WM_TEXTEDIT_RESULT has been
  // recorded, or until timeoutMs passed without one. True when it came.
  bool PumpUntilResult(int timeoutMs = 20000);
  // Pumps until `done()` is true or timeoutMs passed; true when done.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
  // Dispatches what is pending now, waiting at most waitMs for the first.
  int PumpPending(int waitMs = 0);

  const std::vector<Message>& messages() const { return messages_; }
  // The text of the first WM_TEXTEDIT_RESULT ("" if none came yet).
  Text result() const;
  int results() const { return Count(WM_TEXTEDIT_RESULT); }
  int Count(UINT msg) const;
  // The message names in order, e.g. "BEGIN PROGRESS PROGRESS RESULT"; a
  // failure notice (wParam TEXTEDIT_RESULT_FAILED) shows as FAILED.
  std::string Trace() const;
  void Clear() { messages_.clear(); }

  // Runs inside the window procedure after each message is recorded.
  void OnMessage(std::function<void(const Message&)> hook) { hook_ = std::move(hook); }

  // Destroys the window now (the destructor then does nothing more).
  void Destroy();

  // Called by the platform's window procedure.
  void Record(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND hwnd_ = nullptr;
  std::vector<Message> messages_;
  std::function<void(const Message&)> hook_;
};

}  // namespace brenlo::test

#endif  // BRENLO_TESTS_SUPPORT_RECORDING_HOST_H_
