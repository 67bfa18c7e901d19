// brenlo_make_program: writes a generated benchmark program to a file.
//
//   brenlo_make_program LINES OUT [SEED]
//
// The program is the one brenlo_bench measures (bench/program_generator.h):
// CAM-style blocks with CRLF line ends, about one jump in fifty lines.
// Prints the counts of lines, numbered lines and jumps, and the size.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/program_generator.h"

namespace {

bool ParseCount(const char* s, unsigned long long* out) {
  char* end = nullptr;
  errno = 0;
  *out = std::strtoull(s, &end, 10);
  return *s != 0 && *end == 0 && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long lines = 0;
  unsigned long long seed = brenlo::bench::kDefaultSeed;
  if (argc < 3 || argc > 4 || !ParseCount(argv[1], &lines) || lines < 4 || (argc == 4 && !ParseCount(argv[3], &seed))) {
    std::fprintf(stderr,
                 "usage: brenlo_make_program LINES OUT [SEED]\n"
                 "  LINES: the number of lines, at least 4; SEED: a whole number (default %llu)\n",
                 static_cast<unsigned long long>(brenlo::bench::kDefaultSeed));
    return 2;
  }
  brenlo::bench::ProgramStats stats;
  const std::string program = brenlo::bench::GenerateProgram(lines, seed, &stats);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "brenlo_make_program: cannot create %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(program.data(), 1, program.size(), f) == program.size();
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "brenlo_make_program: cannot write %s: %s (is the disk full?)\n", argv[2],
                 std::strerror(errno));
    return 1;
  }
  std::printf("%zu lines, %zu numbered, %zu jumps, %zu bytes\n", stats.lines, stats.numbered, stats.jumps,
              program.size());
  return 0;
}
