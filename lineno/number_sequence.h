// NumberSequence: the running line numbers of one renumbering, from the
// start, by the step, back to the start once past the maximum. The
// renumbering worker writes them; the checker foresees them.
//
// A value type; used by one thread at a time.
#ifndef BRENLO_LINENO_NUMBER_SEQUENCE_H_
#define BRENLO_LINENO_NUMBER_SEQUENCE_H_

#include <climits>
#include <cstdint>

#include "lineno/sequence_cycle.h"

namespace brenlo::lineno {

class NumberSequence {
 public:
  NumberSequence(int start, int step, int max) : start_(start), step_(step), max_(max), current_(start) {}

  // The sequence as it stands after `calls` calls of Next, computed from its
  // cycle (sequence_cycle.h), so that a chunk of a text can start numbering
  // where the chunks before it stop.
  static NumberSequence After(int start, int step, int max, std::uint64_t calls) {
    NumberSequence sequence(start, step, max);
    const std::uint64_t length = static_cast<std::uint64_t>(SequenceCycle(start, step, max).Length());
    // Every term of the cycle lies in the 32-bit range.
    sequence.current_ = static_cast<int>(start + static_cast<long long>(calls % length) * step);
    return sequence;
  }

  // Starts the sequence over at the start.
  void Restart() { current_ = start_; }

  // The number for this line; advances to the next. The sum is computed
  // wide, so that it cannot overflow: a sum above the maximum, or outside
  // the 32-bit range either way, starts the sequence over.
  int Next() {
    const int number = current_;
    const long long next = static_cast<long long>(current_) + step_;
    current_ = (next > max_ || next > INT_MAX || next < INT_MIN) ? start_ : static_cast<int>(next);
    return number;
  }

 private:
  const int start_;
  const int step_;
  const int max_;
  int current_;
};

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_NUMBER_SEQUENCE_H_
