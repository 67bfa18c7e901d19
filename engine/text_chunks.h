// Cutting a text into chunks at line ends for the operations that run on
// several cores (engine/parallel.h), and the policy of when a text is worth
// it.
//
// A chunk holds whole lines: every chunk but the last ends right after a
// '\n', so a line scan that starts at a chunk's begin reads what it would
// read going on from the line before, and stops at the chunk's end as it
// stops at a line end.
//
// Any thread; the test hook is process-wide.
#ifndef BRENLO_ENGINE_TEXT_CHUNKS_H_
#define BRENLO_ENGINE_TEXT_CHUNKS_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/allocation.h"

namespace brenlo {

// The least characters of a text that the operations cut into chunks: below
// it, starting helpers costs more than a few milliseconds of one thread.
inline constexpr std::size_t kChunkedTextChars = std::size_t{1} << 18;

// The size of a chunk for a text of `length` characters (a few chunks per
// core, so that a slow chunk leaves no core idle for long), or 0 when the
// text stays in one piece on one thread: it is smaller than
// kChunkedTextChars, or no helper is free (ParallelHelpersFree), so that
// its chunks would run on one thread anyway. With a size forced by the test
// hook, that size, for every text that is not empty, helpers or not.
std::size_t ChunkCharsFor(std::size_t length);

// The bounds of the chunks of [text, end): text, then for each chunk the
// position after its last character, end last. Each chunk but the last
// takes at least `chunkChars` characters and ends right after a '\n'; none
// is empty. An empty text has no chunk (the bounds are {end}).
// REQUIRES: chunkChars >= 1; text <= end. Storage: CheckAllocation, then a
// vector; throws std::bad_alloc.
std::vector<const WCHAR*> CutAtLineEnds(const WCHAR* text, const WCHAR* end, std::size_t chunkChars);

// The chunks of [text, end) (CutAtLineEnds) as records of a caller's type,
// each with its `begin` and `end` set and the rest value-initialised.
// Storage: CheckAllocation before each vector; throws std::bad_alloc.
template <typename Chunk>
std::vector<Chunk> ChunksOf(const WCHAR* text, const WCHAR* end, std::size_t chunkChars) {
  const std::vector<const WCHAR*> bounds = CutAtLineEnds(text, end, chunkChars);
  CheckAllocation();
  std::vector<Chunk> chunks(bounds.size() - 1);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    chunks[i].begin = bounds[i];
    chunks[i].end = bounds[i + 1];
  }
  return chunks;
}

// ParallelFor over `count` chunks, for an operation to which storage for
// the call itself running out is a failure of storage like any other:
// throws std::bad_alloc then, having run no body.
void OnCores(std::size_t count, const std::function<void(std::size_t)>& body);

namespace testing {

// Makes ChunkCharsFor answer `chars` for every text that is not empty, so
// that tests cut small texts into many chunks (1: a chunk per line); 0
// restores the policy.
BRENLO_TESTING_API void ForceChunkChars(std::size_t chars);

}  // namespace testing
}  // namespace brenlo

#endif  // BRENLO_ENGINE_TEXT_CHUNKS_H_
