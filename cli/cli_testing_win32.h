// The Windows part of the command-line test harness, for the Windows-only
// tests that start brenlo themselves (cli/cli_e2e_win32_test.cc).
#ifndef BRENLO_CLI_CLI_TESTING_WIN32_H_
#define BRENLO_CLI_CLI_TESTING_WIN32_H_

#include <windows.h>

#include <string>
#include <vector>

namespace brenlo::test {

// UTF-8 to UTF-16, for the W functions.
std::wstring Wide(const std::string& utf8);

// The command line that CommandLineToArgvW splits into `program` and
// `args` again, whatever spaces, quotes and backslashes they hold.
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args);

// Starts `program` with `args` in `folder`, its standard streams on the
// null device, with `flags` for CreateProcessW (CREATE_NEW_PROCESS_GROUP,
// ...). Returns the process handle, which the caller closes, or null after
// a test failure.
HANDLE StartQuietly(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                    DWORD flags);

}  // namespace brenlo::test

#endif  // BRENLO_CLI_CLI_TESTING_WIN32_H_
