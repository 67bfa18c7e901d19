// Standard error, where the host writes its messages, warnings and the
// progress line. Messages are UTF-8; on a Windows console they are written
// as UTF-16 (WriteConsoleW) so that every character shows, elsewhere as
// bytes. CMake picks standard_error_posix.cc or standard_error_win32.cc.
//
// Thread rules: any thread. Each call is written whole under one lock, so
// the lines of parallel writers never mix.
#ifndef BRENLO_CLI_STANDARD_ERROR_H_
#define BRENLO_CLI_STANDARD_ERROR_H_

#include <string_view>

namespace brenlo::cli {

// Writes `text` as far as it can: a message that cannot be shown is no
// error of the run.
void WriteStandardError(std::string_view text);

// True when standard error is a terminal (on Windows: a console).
bool StandardErrorIsTerminal();

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_STANDARD_ERROR_H_
