// The cancel check of the operations (CTextEdit::SetCancelFlag), and the
// blocks a character-by-character scan is cut into so that it can be
// checked between them.
//
// The long loops of the library (a line, or a block of characters, per
// round) call CancelCheck::Poll once a round: a relaxed load of the host's
// flag, or nothing when the host set none. Once the flag reads true, Poll
// throws OperationCancelled, which the frames turn into the operation's
// end without a result (engine/frames.h: RunWorker for the workers,
// RunSynchronousOperation for the operations on the caller's thread). Poll is the
// one place that reads the flag, so a loop that is made faster keeps its
// check by keeping its call.
//
// Any thread; the flag is the host's and outlives the operation.
#ifndef BRENLO_ENGINE_CANCEL_H_
#define BRENLO_ENGINE_CANCEL_H_

#include <atomic>
#include <cstddef>

#include "engine/TextEdit.h"
#include "engine/text_scan.h"

namespace brenlo {

// Thrown by Poll once the host asked to cancel. Not derived from
// std::exception: only the frames catch it.
struct OperationCancelled {};

class CancelCheck {
 public:
  CancelCheck() = default;
  explicit CancelCheck(const std::atomic<bool>* flag) : flag_(flag) {}

  // REQUIRES: called once per line or per block, not per character.
  void Poll() const {
    if (flag_ != nullptr && flag_->load(std::memory_order_relaxed)) throw OperationCancelled{};
  }
  // False when the host set no flag: then nothing can cancel.
  bool Active() const { return flag_ != nullptr; }

 private:
  const std::atomic<bool>* flag_ = nullptr;
};

inline CancelCheck CancelCheckOf(const CTextEdit& edit) { return CancelCheck(edit.CancelFlag()); }

// The least characters of a block: a few tens of microseconds of scanning.
constexpr std::size_t kCancelBlockChars = std::size_t{1} << 16;

// Calls each(blockBegin, blockEnd) for consecutive blocks that make up
// [begin, end) exactly, polling `cancel` before each. A block holds at
// least kCancelBlockChars characters and ends right before a '\n' (or at
// `end`), so every block after the first begins with that '\n'. A '\n'
// ends every comment, blank run and token of the scanners, so a scan that
// starts afresh at it writes what it would have written going on: such a
// scan can run block by block. A text without line ends is one block, and
// so is the whole text when the check is not active (no host flag).
// REQUIRES: begin <= end; the character at `end` is readable.
template <typename Each>
void ForEachBlock(const WCHAR* begin, const WCHAR* end, const CancelCheck& cancel, Each&& each) {
  if (!cancel.Active()) {
    if (begin != end) each(begin, end);
    return;
  }
  while (begin != end) {
    cancel.Poll();
    const WCHAR* const blockEnd =
        static_cast<std::size_t>(end - begin) > kCancelBlockChars ? FindLineEnd(begin + kCancelBlockChars, end) : end;
    each(begin, blockEnd);
    begin = blockEnd;
  }
}

}  // namespace brenlo

#endif  // BRENLO_ENGINE_CANCEL_H_
