#include "cli/big_buffer.h"

#include <cstdlib>
#include <utility>

namespace brenlo::cli {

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
