// NumberSequence: the running line numbers of one renumbering, from the
// start, by the step, back to the start once past the maximum. The
// renumbering worker writes them; the checker foresees them.
//
// A value type; used by one thread at a time.
#ifndef BRENLO_LINENO_NUMBER_SEQUENCE_H_
#define BRENLO_LINENO_NUMBER_SEQUENCE_H_

#include <climits>

namespace brenlo::lineno {

class NumberSequence {
 public:
  NumberSequence(int start, int step, int max) : start_(start), step_(step), max_(max), current_(start) {}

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
