// ProgressBar: the percentage line that --progress shows on standard error.
//
// It is fed by the library's own messages: WM_TEXTEDIT_BEGIN draws 0%, each
// WM_TEXTEDIT_PROGRESS moves it on. The host sets the expected line count to
// the program's real one, so the library sends just under a hundred ticks
// and the bar knows exactly how many will come; it stays below 100% until
// the result is in. Operations that send no progress show 0% at the start
// and 100% at the end.
//
// Thread rules: one bar belongs to one run and is fed on its window's
// thread; lines of bars of parallel runs are written whole, under one lock.
#ifndef BRENLO_CLI_PROGRESS_H_
#define BRENLO_CLI_PROGRESS_H_

#include <cstddef>
#include <string>

#include "cli/host_window.h"

namespace brenlo::cli {

class ProgressBar : public ProgressListener {
 public:
  // `name` is what the line shows; `lines` the program's line count.
  ProgressBar(std::string name, std::size_t lines);

  // Draws 0% (for the operations that send no WM_TEXTEDIT_BEGIN).
  void Start();
  void OnBegin() override;
  void OnTick() override;
  // Draws 100% and ends the line.
  void Finish();
  // Ends a line that was drawn, so that an error message starts afresh.
  void Abandon();

  // The number of ticks the numbering workers send for `lines` lines when
  // the expected count is `lines` (first tick at line K = lines / 100 + 1,
  // then one every K + 1 lines).
  static std::size_t ExpectedTicks(std::size_t lines);

 private:
  void Draw(int percent);

  std::string name_;
  std::size_t expected_;
  std::size_t ticks_ = 0;
  int shown_ = -1;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_PROGRESS_H_
