// Which line of an operation's result came from which line of its input.
//
// Every operation keeps every line, in order, but delete-empty, which drops
// the blank lines and the leading blanks of the others: a kept line's
// result is then a non-empty tail of its own text, and lines are matched
// in order by that. The line ends and the unified diff of the command line
// both go by this one alignment.
//
// Pure functions; any thread.
#ifndef BRENLO_CLI_LINE_ALIGNMENT_H_
#define BRENLO_CLI_LINE_ALIGNMENT_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace brenlo::cli {

// The lines of a NUL-terminated text, each without its '\n'; no line after
// a final '\n'. Throws std::bad_alloc.
std::vector<std::u16string_view> SplitLines(const char16_t* text);

// For each result line, the index of the input line it came from.
// `dropsLines`: delete-empty. Throws std::bad_alloc.
std::vector<std::size_t> AlignLines(const std::vector<std::u16string_view>& input,
                                    const std::vector<std::u16string_view>& result, bool dropsLines);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_LINE_ALIGNMENT_H_
