#include "cli/big_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace brenlo::cli {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block gains too little from huge pages to be worth a call.
constexpr std::size_t kHugePageThreshold = std::size_t{8} << 20;
}  // namespace

void AdviseHugePages(void* p, std::size_t size) {
  if (p == nullptr || size < kHugePageThreshold) return;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last <= first) return;
  // Advice only: a kernel without transparent huge pages refuses it, and the
  // block works as before.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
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
