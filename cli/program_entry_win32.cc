#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "cli/program_entry.h"
#include "cli/temp_files.h"
#include "cli/win32_text.h"

namespace brenlo::cli {

std::vector<std::string> EnterProgram(int, char**) {
  // A drive without a disk, or a network drive that is gone, fails the open
  // with an error instead of asking the user in a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The host reads and writes with ReadFile and WriteFile; should anything
  // reach the C runtime's streams, it too moves bytes as they are.
  for (FILE* stream : {stdin, stdout, stderr}) (void)_setmode(_fileno(stream), _O_BINARY);
  // Ctrl-C during -i leaves the program as it was and no temporary file.
  RemoveTempFilesOnSignal();

  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {"brenlo"};
  for (int i = 0; i < count; ++i) args.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace brenlo::cli
