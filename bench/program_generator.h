// Realistic NC part programs of any length, for the benchmarks.
//
// A generated program looks like CAM output: a "%" line and a program
// number, then numbered blocks (N10, N20, ... in steps of 10) of linear and
// circular moves ("N1230 G01 X12.3450 Y-3.2100 Z-1.0000 F300."), rapid moves,
// tool changes and spindle words, with comment lines, some trailing
// comments, a few block-skip lines and blank lines in between. About one line
// in fifty is a conditional jump ("N4560 IF [#3 GT 12] GOTO 7890") to a
// numbered line of the same program, forward or backward, up to a couple of
// thousand lines away. Every line ends with "\r\n"; the program ends with
// "M30" and "%".
//
// The text is a pure function of (lines, seed): the same arguments give the
// same bytes on every machine and every run. The bytes are ASCII, so that one
// byte is one character of the library's 16-bit text.
//
// Thread-safe: no shared state.
#ifndef BRENLO_BENCH_PROGRAM_GENERATOR_H_
#define BRENLO_BENCH_PROGRAM_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace brenlo::bench {

inline constexpr std::uint64_t kDefaultSeed = 20240611;

// What a generated program holds, as the generator counted it.
struct ProgramStats {
  std::size_t lines = 0;     // lines, each ending with "\r\n"
  std::size_t numbered = 0;  // lines that carry an N word
  std::size_t jumps = 0;     // lines with "GOTO n"
};

// Returns a program of exactly `lines` lines (at least 4: the header and the
// end are always there). `stats`, when not null, receives the counts.
std::string GenerateProgram(std::size_t lines, std::uint64_t seed = kDefaultSeed, ProgramStats* stats = nullptr);

// The program as the library's 16-bit text (one code unit per byte).
std::u16string Widen(const std::string& ascii);

}  // namespace brenlo::bench

#endif  // BRENLO_BENCH_PROGRAM_GENERATOR_H_
