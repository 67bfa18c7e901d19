// How a fuzz target reports a broken guarantee: it prints what was checked,
// the settings and the text it ran on, and what it expected and got, all
// escaped so that every character is visible, then aborts, so that
// libFuzzer keeps the input as a finding.
#ifndef BRENLO_FUZZ_FUZZ_CHECK_H_
#define BRENLO_FUZZ_FUZZ_CHECK_H_

#include <string>

#include "fuzz/fuzz_input.h"

namespace brenlo::fuzz {

// ASCII printable characters as they are; \r, \n, \t; \uXXXX for the rest.
std::string Show(const Text& text);

// The settings fields and the program text, as Show renders them.
std::string ShowInput(const FuzzInput& input);

[[noreturn]] void Fail(const std::string& what, const FuzzInput& input, const Text& expected, const Text& got);
[[noreturn]] void Fail(const std::string& what, const FuzzInput& input);

// Fails unless got == expected.
inline void ExpectText(const std::string& what, const FuzzInput& input, const Text& expected, const Text& got) {
  if (got != expected) Fail(what, input, expected, got);
}

inline void Expect(bool ok, const std::string& what, const FuzzInput& input) {
  if (!ok) Fail(what, input);
}

}  // namespace brenlo::fuzz

#endif  // BRENLO_FUZZ_FUZZ_CHECK_H_
