// BigBuffer: an owned, uninitialised block of bytes for whole texts.
//
// The command-line host keeps each program whole in memory, several times
// tens of megabytes for a large one. Fresh memory is costly on first touch,
// so a BigBuffer is never zero-filled (pages it never writes are never
// touched), and a large one asks the kernel for transparent huge pages, which
// cuts the first-touch cost of a block several times over.
//
// Ownership: the buffer owns its block and releases it when destroyed or
// reset. Not thread-safe; one thread uses a buffer at a time.
#ifndef BRENLO_CLI_BIG_BUFFER_H_
#define BRENLO_CLI_BIG_BUFFER_H_

#include <cstddef>

namespace brenlo::cli {

// Advises the kernel to back the whole 2 MiB-aligned stretches of
// [p, p + size) with huge pages. Does nothing for small blocks or where the
// kernel does not offer them, and nothing on Windows, whose large pages are
// for privileged processes only (huge_pages_posix.cc, huge_pages_win32.cc).
// May be called from any thread.
void AdviseHugePages(void* p, std::size_t size);

class BigBuffer {
 public:
  BigBuffer() = default;
  ~BigBuffer();
  BigBuffer(BigBuffer&& other) noexcept;
  BigBuffer& operator=(BigBuffer&& other) noexcept;
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;

  // Replaces the block by a new uninitialised one of `size` bytes. False
  // (and the buffer empty) when the memory is not there.
  bool Allocate(std::size_t size);
  // Grows or shrinks the block to `size` bytes, keeping the first
  // min(old, new) bytes. False (block unchanged) when memory is lacking.
  bool Resize(std::size_t size);
  // Releases the block.
  void Reset();

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_BIG_BUFFER_H_
