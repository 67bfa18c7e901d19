// The program's global allocation functions: malloc and free, with one
// addition: a block of many megabytes is advised to the kernel for
// transparent huge pages (AdviseHugePages) before anyone touches it.
//
// Why: the largest blocks of a run are the library's result texts, tens of
// megabytes each, allocated with new[] inside the library. On first touch
// every 4 KiB page of fresh memory costs a fault; in huge pages the same
// block costs a few hundred. Defining the allocation functions in the
// program (not in the library) applies this to every block of the process,
// the library's included, without the library knowing: the dynamic linker
// binds the library's calls to the program's definitions.
//
// Left out of sanitizer builds, whose runtimes bring their own allocation
// functions to check every new against its delete.

#if defined(__has_feature)  // clang's way of telling a sanitizer build
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRENLO_SANITIZER_ALLOCATES 1
#endif
#endif

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(BRENLO_SANITIZER_ALLOCATES)

#include <cstdlib>
#include <new>

#include "cli/big_buffer.h"

namespace {

void* Allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  brenlo::cli::AdviseHugePages(p, n);
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#endif
