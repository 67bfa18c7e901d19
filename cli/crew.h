// Crew: a few threads for the command line's own passes over a whole text
// (decoding and encoding it), so that a large program's bytes are handled
// on several cores instead of in one long serial pass.
//
// A crew is the calling thread and the helpers it could take from an
// allowance that the whole process shares, the core count less one: jobs
// of -j N that decode at once never put more threads on the cores than
// there are, and a crew that finds the allowance taken works on the calling
// thread alone. The helpers are threads started the first time a crew wants
// them and parked between crews for the rest of the process; a crew's
// helpers wait between its passes.
//
// Threads: one thread makes a crew, runs its passes and destroys it.
#ifndef BRENLO_CLI_CREW_H_
#define BRENLO_CLI_CREW_H_

#include <cstddef>
#include <functional>
#include <memory>

namespace brenlo::cli {

// Whether a pass over `bytes` bytes is worth a crew (from 4 MiB; starting
// threads costs more than a smaller pass).
bool CrewPays(std::size_t bytes);

// The least bytes or units a pass gives a piece (64 Ki), so that handing
// pieces out costs little beside their work.
std::size_t CrewLeastPiece();

class Crew {
 public:
  // At most `wanted` workers, the calling thread included (always at least
  // that one).
  explicit Crew(std::size_t wanted);
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // The workers, the calling thread included.
  std::size_t size() const;

  // Runs body(i) once for every i in [0, n) on the workers and returns once
  // every body has returned. The indices go in increasing order to
  // whichever worker is free.
  // REQUIRES: `body` does not throw; bodies that run at once share nothing
  // they write.
  void For(std::size_t n, const std::function<void(std::size_t)>& body);

  // What the crew shares with its helpers (crew.cc).
  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
};

namespace testing {

// Makes CrewPays true from `bytes` on and CrewLeastPiece `bytes`, so that
// tests run the crews' passes on small texts cut into many pieces; 0
// restores 4 MiB and 64 Ki.
void SetCrewThreshold(std::size_t bytes);

// SetCrewThreshold(bytes) for its lifetime, then the defaults again.
class ScopedCrewThreshold {
 public:
  explicit ScopedCrewThreshold(std::size_t bytes) { SetCrewThreshold(bytes); }
  ~ScopedCrewThreshold() { SetCrewThreshold(0); }
  ScopedCrewThreshold(const ScopedCrewThreshold&) = delete;
  ScopedCrewThreshold& operator=(const ScopedCrewThreshold&) = delete;
};

}  // namespace testing
}  // namespace brenlo::cli

#endif  // BRENLO_CLI_CREW_H_
