// The temporary files that -i and -o are writing, so that an interrupted
// run (Ctrl-C, kill, a closed terminal) removes them before it ends.
//
// A temporary file never is the user's program: it replaces the program
// only once complete, by a rename. An interrupted run therefore always
// leaves the program whole; this registry only keeps it from also leaving a
// half-written ".NAME.brenlo-XXXXXX" beside it. (SIGKILL, or TerminateProcess
// on Windows, cannot be caught: after it such a file may remain.)
//
// CMake picks the platform's file: temp_files_posix.cc handles signals,
// temp_files_win32.cc the console's control events (Ctrl-C, Ctrl-Break, the
// console closed, logoff, shutdown), which Windows delivers on a thread of
// their own.
//
// Thread rules: Register and Unregister may be called from any thread; the
// handler runs on whichever thread the signal reaches, or on the event's.
#ifndef BRENLO_CLI_TEMP_FILES_H_
#define BRENLO_CLI_TEMP_FILES_H_

namespace brenlo::cli {

// Installs the handler for SIGINT, SIGTERM and SIGHUP (those not ignored),
// or on Windows for the console's control events: it removes every
// registered file, then ends the process as the signal or event would.
void RemoveTempFilesOnSignal();

// Notes `path` (UTF-8) as a temporary file being written. The string must stay
// unchanged until Unregister. Returns the slot to pass to Unregister, or -1
// when all slots are taken (the file is then not removed on a signal).
int RegisterTempFile(const char* path);
void UnregisterTempFile(int slot);

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_TEMP_FILES_H_
