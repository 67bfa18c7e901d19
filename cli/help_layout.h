// The help pages of brenlo: the top-level help (every operation, every
// option with its default, exit statuses, examples) and the help of one
// operation. Both are built from the subcommands' own options, so they
// always show what the parser accepts, with its defaults.
//
// Layout: option groups in a fixed order, each option as a row of a label
// column and its text, paragraphs and rows word-wrapped within 79 columns by
// one routine, WrapWords.
//
// Functions only; any thread, on apps that no other thread changes.
#ifndef BRENLO_CLI_HELP_LAYOUT_H_
#define BRENLO_CLI_HELP_LAYOUT_H_

#include <CLI/CLI.hpp>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/operation_table.h"

namespace brenlo::cli {

// The option groups, as the help names them; it lists them in this order.
inline constexpr const char* kLineNumberGroup = "Line numbers";
inline constexpr const char* kJumpGroup = "Jumps";
inline constexpr const char* kNumberingGroup = "Numbering";
inline constexpr const char* kCommentGroup = "Comments";
inline constexpr const char* kSkipGroup = "Block skip";
inline constexpr const char* kFilesGroup = "Files";
inline constexpr const char* kOutputGroup = "Output";

// The width the help keeps to.
inline constexpr std::size_t kHelpColumns = 79;

// Writes the words of `text` (separated by any white space), one space
// apart, and a line end. The first word goes where the caller left the
// line, at `column`; each further word that would end past kHelpColumns
// starts a new line indented by `indent` spaces. A word longer than a line
// stands alone on its line.
void WrapWords(std::ostream& out, std::string_view text, std::size_t column, std::size_t indent);

// A row of two columns: `label` in the first, `width` characters wide (a
// longer label takes a line of its own), then `text`, wrapped within the
// second column; as every option and operation of the help is shown.
void HelpRow(std::ostream& out, const std::string& label, const std::string& text, std::size_t width);

// The help that `brenlo --help` prints; `app` holds every operation as a
// subcommand.
std::string TopHelp(const CLI::App& app);

// The help that `brenlo OPERATION --help` prints; `sub` is the subcommand
// of `info`.
std::string OperationHelp(const CLI::App& sub, const OperationInfo& info);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_HELP_LAYOUT_H_
