#include "cli/big_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace brenlo::cli {

namespace {
// Below this, one writer's faults cost less than starting threads.
constexpr std::size_t kTouchThreshold = std::size_t{32} << 20;
constexpr std::size_t kPage = 4096;

// Threads that TouchPages may start beside its caller, shared by every
// call of the process (so -j N jobs touching at once stay within the
// cores).
std::atomic<int>& SpareTouchThreads() {
  static std::atomic<int> spare{static_cast<int>(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1))};
  return spare;
}

void TouchStretch(char* p, std::size_t begin, std::size_t end) {
  for (std::size_t i = (begin + kPage - 1) / kPage * kPage; i < end; i += kPage) p[i] = 0;
}
}  // namespace

void TouchPages(char* p, std::size_t size) {
  if (p == nullptr || size < kTouchThreshold) return;
  std::atomic<int>& spare = SpareTouchThreads();
  int helpers = spare.exchange(0);
  std::vector<std::thread> threads;
  const std::size_t parts = static_cast<std::size_t>(helpers) + 1;
  for (std::size_t t = 1; t < parts; ++t) {
    try {
      threads.emplace_back(TouchStretch, p, size * t / parts, size * (t + 1) / parts);
    } catch (const std::system_error&) {
      // No thread: the writer's own faults cover that stretch.
    }
  }
  TouchStretch(p, 0, size / parts);
  for (std::thread& thread : threads) thread.join();
  spare.fetch_add(helpers);
}

BigBuffer::~BigBuffer() { Reset(); }

BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool BigBuffer::Allocate(std::size_t size) {
  Reset();
  // malloc(0) may give null; a one-byte block keeps data() usable.
  char* p = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  if (p == nullptr) return false;
  AdviseHugePages(p, size);
  data_ = p;
  size_ = size;
  return true;
}

bool BigBuffer::Resize(std::size_t size) {
  if (data_ == nullptr) return Allocate(size);
  char* p = static_cast<char*>(std::realloc(data_, size == 0 ? 1 : size));
  if (p == nullptr) return false;
  if (size > size_) AdviseHugePages(p, size);
  data_ = p;
  size_ = size;
  return true;
}

void BigBuffer::Reset() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace brenlo::cli
