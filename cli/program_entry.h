// What differs between platforms when brenlo starts: CMake picks
// program_entry_posix.cc or program_entry_win32.cc.
#ifndef BRENLO_CLI_PROGRAM_ENTRY_H_
#define BRENLO_CLI_PROGRAM_ENTRY_H_

#include <string>
#include <vector>

namespace brenlo::cli {

// Sets the process up for a run and returns its arguments in UTF-8, the
// program's name first.
//   POSIX: a closed standard descriptor is filled with /dev/null, a write
//   past a file-size limit fails instead of killing the process, and the
//   signals that end a run remove its temporary files; `argv` is taken as it
//   is.
//   Windows: the arguments come from the UTF-16 command line
//   (GetCommandLineW, CommandLineToArgvW), so that any file name reaches the
//   run, `argv` is not used; the standard streams move bytes without
//   text-mode translation; the console's control events remove the
//   temporary files; a drive without a disk gives an error, not a dialog.
// REQUIRES: called once, first in main, before any other thread starts.
std::vector<std::string> EnterProgram(int argc, char** argv);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_PROGRAM_ENTRY_H_
