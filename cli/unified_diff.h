// A unified diff of what an operation would change, for --diff: the input's
// lines against the result's, in the format `diff -u` and `patch` read,
// with three lines of context.
//
// The lines are matched as cli/line_alignment.h matches them (every
// operation keeps its lines in order; delete-empty drops some), so the
// diff costs one pass however many lines change, as when a renumbering
// changes every one.
//
// Pure; any thread.
#ifndef BRENLO_CLI_UNIFIED_DIFF_H_
#define BRENLO_CLI_UNIFIED_DIFF_H_

#include <string>
#include <string_view>

namespace brenlo::cli {

// The diff of `input` and `result` (NUL-terminated), under the file name
// `name`; empty when they are equal. A line keeps its '\r'; a last line
// without a line end is marked "\ No newline at end of file". Throws
// std::bad_alloc.
std::u16string UnifiedDiff(std::u16string_view name, const char16_t* input, const char16_t* result, bool dropsLines);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_UNIFIED_DIFF_H_
