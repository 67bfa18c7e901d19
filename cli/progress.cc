#include "cli/progress.h"

#include <climits>

#include "cli/standard_error.h"

namespace brenlo::cli {

ProgressBar::ProgressBar(std::string name, std::size_t lines)
    : name_(std::move(name)), expected_(ExpectedTicks(lines)) {}

std::size_t ProgressBar::ExpectedTicks(std::size_t lines) {
  const std::size_t count = lines > INT_MAX ? INT_MAX : lines;
  const std::size_t k = count / 100 + 1;
  return lines < k ? 0 : (lines - k) / (k + 1) + 1;
}

void ProgressBar::Start() { Draw(0); }

void ProgressBar::OnBegin() { Draw(0); }

void ProgressBar::OnTick() {
  ++ticks_;
  std::size_t percent = expected_ == 0 ? 99 : ticks_ * 100 / expected_;
  if (percent > 99) percent = 99;
  Draw(static_cast<int>(percent));
}

void ProgressBar::Finish() {
  Draw(100);
  WriteStandardError("\n");
  shown_ = -1;
}

void ProgressBar::Abandon() {
  if (shown_ >= 0) WriteStandardError("\n");
  shown_ = -1;
}

void ProgressBar::Draw(int percent) {
  if (percent == shown_) return;
  shown_ = percent;
  WriteStandardError("\r" + name_ + ": " + std::to_string(percent) + "%");
}

}  // namespace brenlo::cli
