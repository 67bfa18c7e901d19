// Chunks of a text and their sizes.

#include "engine/text_chunks.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "engine/allocation.h"
#include "engine/parallel.h"
#include "engine/text_scan.h"

namespace brenlo {
namespace {

std::atomic<std::size_t> g_forcedChunkChars{0};

// Chunks of at least this size keep the bookkeeping per chunk small against
// the scan, and at most this many keep the last one short.
constexpr std::size_t kLeastChunkChars = std::size_t{1} << 16;
constexpr std::size_t kMostChunks = 64;

}  // namespace

std::size_t ChunkCharsFor(std::size_t length) {
  const std::size_t forced = g_forcedChunkChars.load(std::memory_order_relaxed);
  if (forced != 0) return length != 0 ? forced : 0;
  if (length < kChunkedTextChars || ParallelHelpersFree() == 0) return 0;
  return std::max(kLeastChunkChars, length / kMostChunks + 1);
}

std::vector<const WCHAR*> CutAtLineEnds(const WCHAR* text, const WCHAR* end, std::size_t chunkChars) {
  CheckAllocation();
  std::vector<const WCHAR*> bounds;
  const std::size_t length = static_cast<std::size_t>(end - text);
  bounds.reserve(std::min(length / chunkChars, length) + 2);
  bounds.push_back(text);
  for (const WCHAR* begin = text; begin != end;) {
    // The chunk's last character is the first '\n' from its least size on.
    const WCHAR* const least = static_cast<std::size_t>(end - begin) > chunkChars ? begin + chunkChars - 1 : end;
    const WCHAR* const newline = FindLineEnd(least, end);
    begin = newline == end ? end : newline + 1;
    bounds.push_back(begin);
  }
  return bounds;
}

void OnCores(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (!ParallelFor(count, body)) throw std::bad_alloc();
}

namespace testing {

void ForceChunkChars(std::size_t chars) { g_forcedChunkChars.store(chars, std::memory_order_relaxed); }

}  // namespace testing
}  // namespace brenlo
