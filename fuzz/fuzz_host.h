// FuzzHost: the host window of a fuzz target, on the fuzzing thread.
//
// One window of Brenlo's messaging layer, owned by the thread that
// constructs the host. Its procedure records each message as a host sees it:
// the kinds in order, and a copy of every result text (the library releases
// the text once the message has been handled).
//
// Finish() is the host's side of one operation: it pumps until the result
// has come, or until every worker has ended without one (storage ran out),
// waits until the worker thread has ended, so that one input never overlaps
// the next, and dispatches what is still queued (NormalMode's ticks may
// trail its result). It waits on the layer's own message wait and on the
// library's worker count, never by sleeping.
//
// Thread rules: construct, pump and read on one thread; messages may come
// from any thread. Linux only (it uses the library's worker count).
#ifndef BRENLO_FUZZ_FUZZ_HOST_H_
#define BRENLO_FUZZ_FUZZ_HOST_H_

#include <string>

#include "engine/TextEdit.h"
#include "fuzz/fuzz_input.h"

namespace brenlo::fuzz {

class FuzzHost {
 public:
  FuzzHost();
  ~FuzzHost();
  FuzzHost(const FuzzHost&) = delete;
  FuzzHost& operator=(const FuzzHost&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Forgets every recorded message.
  void Clear();
  // True when a result came. Aborts when a worker is still running after a
  // minute: a hang is a finding too. `drainPosts`: the operation posts (its
  // ticks may trail the result), so what is queued is dispatched as well;
  // otherwise only when no result came, since a pump that finds nothing
  // costs as much as a small operation.
  bool Finish(bool drainPosts);

  // One letter per message, in order: B (begin), P (progress), R (result),
  // ? (anything else).
  const std::string& trace() const { return trace_; }
  // The text of the last result.
  const Text& result() const { return result_; }
  // A result came with a wParam other than 3 or a null text.
  bool malformedResult() const { return malformed_; }

  void Record(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  HWND hwnd_ = nullptr;
  std::string trace_;
  Text result_;
  bool malformed_ = false;
};

}  // namespace brenlo::fuzz

#endif  // BRENLO_FUZZ_FUZZ_HOST_H_
