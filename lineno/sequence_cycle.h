// SequenceCycle: the shape of one renumbering's numbers, computed instead of
// walked. A NumberSequence (number_sequence.h) with the same start, step and
// maximum gives start, start + step, start + 2 * step, ... and goes back to
// the start in place of any sum above the maximum or outside the 32-bit
// range; so it repeats one cycle, whose numbers are all different (the step
// is not 0) or the start alone (the step is 0). The checker reads from it
// which line a renumbering gives a number and where the numbers first repeat.
//
// A value type; pure functions; any thread may use it.
#ifndef BRENLO_LINENO_SEQUENCE_CYCLE_H_
#define BRENLO_LINENO_SEQUENCE_CYCLE_H_

#include <climits>

namespace brenlo::lineno {

class SequenceCycle {
 public:
  SequenceCycle(int start, int step, int max) : start_(start), step_(step), length_(CycleLength(start, step, max)) {}

  // How many numbers the cycle holds, from 1 to 2^32: NumberSequence::Next
  // gives the start at the call of 0-based index 0 and next at the call of
  // this index.
  long long Length() const { return length_; }

  // The 0-based index of the call of NumberSequence::Next that first gives
  // `number`, or -1 when no call ever gives it.
  long long FirstIndexOf(int number) const {
    const long long offset = static_cast<long long>(number) - start_;
    if (step_ == 0) return offset == 0 ? 0 : -1;
    if (offset % step_ != 0) return -1;
    const long long index = offset / step_;
    return index >= 0 && index < length_ ? index : -1;
  }

 private:
  // The terms start + i * step that the sequence reaches before it starts
  // over: the sums rise to the maximum (a positive step), or fall to
  // INT_MIN once the first of them lies within the maximum (a negative
  // step). A step of 0 gives the start alone.
  static long long CycleLength(int start, int step, int max) {
    if (step == 0) return 1;
    if (step > 0) return start > max ? 1 : 1 + (static_cast<long long>(max) - start) / step;
    if (static_cast<long long>(start) + step > max) return 1;
    return 1 + (static_cast<long long>(start) - INT_MIN) / -static_cast<long long>(step);
  }

  const int start_;
  const int step_;
  const long long length_;
};

}  // namespace brenlo::lineno

#endif  // BRENLO_LINENO_SEQUENCE_CYCLE_H_
