// ResultHost: the host side of a benchmarked operation.
//
// It owns one window of the messaging layer on the thread that constructs
// it, and does what every host must do with WM_TEXTEDIT_RESULT: it copies the
// result text, while it handles the message, into a string it keeps (the
// string's storage is reused from run to run, as an editor reuses its
// buffer). The moment the copy is complete ends the timing of a run. It
// counts WM_TEXTEDIT_BEGIN and WM_TEXTEDIT_PROGRESS and keeps nothing else.
//
// Thread rules: construct, arm, pump and destroy on one thread; messages may
// come from any thread (the workers send theirs from their own).
#ifndef BRENLO_BENCH_RESULT_HOST_H_
#define BRENLO_BENCH_RESULT_HOST_H_

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/TextEdit.h"

namespace brenlo::bench {

using Clock = std::chrono::steady_clock;

class ResultHost {
 public:
  ResultHost();
  ~ResultHost();
  ResultHost(const ResultHost&) = delete;
  ResultHost& operator=(const ResultHost&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Forgets the previous run: no result, no ticks. The kept text stays
  // allocated for the next copy.
  void Arm();

  // Pumps until a result has been copied. False when every worker of the
  // library has ended and none came (the operation failed without a
  // result); never false while a worker still runs.
  bool PumpUntilResult();
  // After the worker has ended: dispatches what is still queued (NormalMode's
  // posted ticks may outlast its sent result).
  void Drain();

  bool hasResult() const { return hasResult_; }
  Clock::time_point copiedAt() const { return copiedAt_; }
  const std::u16string& kept() const { return kept_; }
  long begins() const { return begins_; }
  long ticks() const { return ticks_; }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);

  HWND hwnd_ = nullptr;
  std::u16string kept_;
  bool hasResult_ = false;
  Clock::time_point copiedAt_;
  long begins_ = 0;
  long ticks_ = 0;
};

// The length of a NUL-terminated text, scanned as lstrlenW does: one code
// unit at a time. The host measures every result so, the reference's
// included, as an editor built on the Win32 calls would.
std::size_t TextLength(const WCHAR* text);

}  // namespace brenlo::bench

#endif  // BRENLO_BENCH_RESULT_HOST_H_
